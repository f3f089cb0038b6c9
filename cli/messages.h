// kelvane-cli's own messages (its help, its usage errors and its failure
// lines) in the language of the locale, through the message catalog
// "kelvane-cli": English as written here, Japanese from po/ja.po.
//
// The status sentences and the overwrite question are not among them: they
// are the run's output, the same under every locale (filter/status_text.h).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>

#include "filter/run_notice.h"
#include "platform/file_exception.h"

namespace kelvane {

// Binds the catalog to <program's folder>/../share/locale, where an install
// puts it beside bin/. Call once, after setlocale. Where the C library has
// no message catalogs (Windows), chooses the Japanese catalog built into the
// program when LANGUAGE names Japanese first or, without LANGUAGE, when the
// user's UI language is Japanese (see user_language.h).
void InitMessageCatalog();

// Marks msgid as a message without translating it here: for a message kept
// in a constant and given to Tr where it is shown.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

// The kinds of file failure, each after the file's full path ("%s"); the
// system's reason, where there is one, follows in parentheses, or is the
// second argument.
inline constexpr const char* kFileFailureGeneric =
    TrNoop("%s: an unidentified error occurred while accessing the file.");
inline constexpr const char* kFileFailureDiskFull = TrNoop("%s: the disk became full while writing.");
inline constexpr const char* kFileFailureRead = TrNoop("%1$s: the file could not be read: %2$s.");
inline constexpr const char* kFileFailureWrite = TrNoop("%1$s: the file could not be written: %2$s.");

// Why a file was refused, after its full path ("%s"): a run reads no UTF-16.
inline constexpr const char* kUtf16FileRefused =
    TrNoop("%s: the file is UTF-16; save it as UTF-8 or Shift-JIS and try again.");

// The message in the locale's language: its translation, or msgid itself.
const char* Tr(const char* msgid);

// The translation of msgid in a compiled message catalog (the bytes of a
// .mo file), or null where it has none.
const char* FindInCatalog(const char* catalog, std::size_t size, const char* msgid);

// A message of the form "...%s...", with arg in place of its %s.
std::string TrFormat(const char* msgid, const std::string& arg);
// A message with several arguments: each "%N$s" is args[N - 1], each plain
// "%s" the next of args in turn (a translation may reorder the first kind).
std::string TrFormat(const char* msgid, std::initializer_list<std::string> args);

// The line told on standard error for a file failure: the file's full path,
// the kind of failure, and the system's reason where there is one; a write
// or close that failed for another reason than a full disk says so.
std::string FileFailureText(const CFileException& e);

// The line told on standard error for a notice of a run (without the
// program's name before it).
std::string NoticeText(const RunNotice& notice);

}  // namespace kelvane
