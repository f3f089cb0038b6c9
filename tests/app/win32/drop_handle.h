// A drop as the shell hands it to a window: a DROPFILES header, then the
// wide paths, each with its terminator, and one more terminator at the end.
// Whoever takes the handle frees it (DragFinish, or GlobalFree).
#pragma once

#include <windows.h>
// After <windows.h>, which it builds on.
#include <shlobj.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvane::testing {

inline HGLOBAL MakeDrop(const std::vector<std::wstring>& files) {
  std::size_t chars = 1;
  for (const std::wstring& f : files) chars += f.size() + 1;
  const HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + chars * sizeof(wchar_t));
  auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
  header->pFiles = sizeof(DROPFILES);
  header->fWide = TRUE;
  auto* list = reinterpret_cast<wchar_t*>(header + 1);
  for (const std::wstring& f : files) {
    std::copy(f.begin(), f.end(), list);
    list += f.size() + 1;
  }
  GlobalUnlock(memory);
  return memory;
}

}  // namespace kelvane::testing
