#include "app/win32/dialog_text.h"

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shellapi.h>

#include "platform/wide_string.h"

namespace kelvane {

std::string FirstDroppedFile(HDROP drop) {
  if (DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) == 0) return {};
  // The length first, so that a path past MAX_PATH comes whole.
  const UINT length = DragQueryFileW(drop, 0, nullptr, 0);
  std::wstring path(length + 1, L'\0');
  const UINT copied = DragQueryFileW(drop, 0, path.data(), length + 1);
  path.resize(copied < length ? copied : length);
  return WideToUtf8(path);
}

std::string KeywordBoxBytes(std::wstring_view boxText) { return WideToUtf8(boxText); }

}  // namespace kelvane
