#include "cli/messages.h"

#include "platform/file_system.h"
#include "platform/process.h"

#ifdef KELVANE_HAVE_GETTEXT
#include <libintl.h>
#endif

namespace kelvane {
namespace {

constexpr char kDomain[] = "kelvane-cli";

}  // namespace

void InitMessageCatalog() {
#ifdef KELVANE_HAVE_GETTEXT
  // Found from the program itself, so that any install prefix, and a tree
  // unpacked anywhere, finds its own catalog.
  std::string dir = ProgramFilePath();
  const std::size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return;
  dir.erase(slash + 1);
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
  std::string text =
      TrFormat(e.m_cause == CFileException::diskFull ? kFileFailureDiskFull : kFileFailureGeneric, e.m_strFileName);
  if (e.m_lOsError != 0) {
    text += " (";
    // The error number is the system's own (GetLastError on Windows), and
    // so is its description.
    text += DescribeOsError(e.m_lOsError);
    text += ")";
  }
  return text;
}

}  // namespace kelvane
