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

// The message in the locale's language: its translation, or msgid itself.
const char* Tr(const char* msgid);

// A message of the form "...%s...", with arg in place of its %s.
std::string TrFormat(const char* msgid, const std::string& arg);

// The line told on standard error for a file failure: the file's full path,
// the kind of failure, and the system's reason where there is one.
std::string FileFailureText(const CFileException& e);

}  // namespace kelvane
