#include "cli/messages.h"

#include <cstring>

#ifdef KELVANE_HAVE_GETTEXT
#include <libintl.h>
#include <unistd.h>
#endif

namespace kelvane {
namespace {

constexpr char kDomain[] = "kelvane-cli";

}  // namespace

void InitMessageCatalog() {
#ifdef KELVANE_HAVE_GETTEXT
  // Found from the program itself, so that any install prefix, and a tree
  // unpacked anywhere, finds its own catalog.
  char program[4096];
  const ssize_t n = ::readlink("/proc/self/exe", program, sizeof program - 1);
  if (n <= 0) return;
  std::string dir(program, static_cast<std::size_t>(n));
  dir.erase(dir.rfind('/') + 1);
  ::bindtextdomain(kDomain, (dir + "../share/locale").c_str());
#endif
}

const char* Tr(const char* msgid) {
#ifdef KELVANE_HAVE_GETTEXT
  return ::dgettext(kDomain, msgid);
#else
  return msgid;
#endif
}

std::string TrFormat(const char* msgid, const std::string& arg) {
  std::string text = Tr(msgid);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, arg);
  return text;
}

std::string FileFailureText(const CFileException& e) {
  std::string text = e.m_cause == CFileException::diskFull
                         ? TrFormat("%s: the disk became full while writing.", e.m_strFileName)
                         : TrFormat("%s: an unidentified error occurred while accessing the file.", e.m_strFileName);
  if (e.m_lOsError != 0) {
    text += " (";
    text += std::strerror(e.m_lOsError);
    text += ")";
  }
  return text;
}

}  // namespace kelvane
