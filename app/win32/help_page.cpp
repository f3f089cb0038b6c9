#include "app/win32/help_page.h"

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>

#include "platform/wide_string.h"

namespace kelvane {

std::string HelpPageBesideProgram(const std::string& programPath) {
  const std::size_t separator = programPath.find_last_of("\\/");
  const std::string folder = separator == std::string::npos ? std::string() : programPath.substr(0, separator + 1);
  return folder + "help\\kelvane.html";
}

bool OpenInSystemViewer(const std::string& page) {
  // The shell answers with a number above 32 once a viewer has the page;
  // the numbers up to 32 are its reasons for failing.
  const auto result = reinterpret_cast<INT_PTR>(
      ShellExecuteW(nullptr, L"open", Utf8ToWide(page).c_str(), nullptr, nullptr, SW_SHOWNORMAL));
  return result > 32;
}

}  // namespace kelvane
