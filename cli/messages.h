// kelvane-cli's own messages (its help, its usage errors and its failure
// lines) in the language of the locale, through the message catalog
// "kelvane-cli": English as written here, Japanese from po/ja.po.
//
// The status sentences and the overwrite question are not among them: they
// are the run's output, the same under every locale (filter/status_text.h).
#pragma once

#include <string>

#include "platform/file_exception.h"

namespace kelvane {

// Binds the catalog to <program's folder>/../share/locale, where an install
// puts it beside bin/. Call once, after setlocale.
void InitMessageCatalog();

// Marks msgid as a message without translating it here: for a message kept
// in a constant and given to Tr where it is shown.
constexpr const char* TrNoop(const char* msgid) { return msgid; }

// The kinds of file failure, each after the file's full path ("%s").
inline constexpr const char* kFileFailureGeneric =
    TrNoop("%s: an unidentified error occurred while accessing the file.");
inline constexpr const char* kFileFailureDiskFull = TrNoop("%s: the disk became full while writing.");

// Why a file was refused, after its full path ("%s"): a run reads no UTF-16.
inline constexpr const char* kUtf16FileRefused =
    TrNoop("%s: the file is UTF-16; save it as UTF-8 or Shift-JIS and try again.");

// The message in the locale's language: its translation, or msgid itself.
const char* Tr(const char* msgid);

// A message of the form "...%s...", with arg in place of its %s.
std::string TrFormat(const char* msgid, const std::string& arg);

// The line told on standard error for a file failure: the file's full path,
// the kind of failure, and the system's reason where there is one.
std::string FileFailureText(const CFileException& e);

}  // namespace kelvane
