// What the Windows dialog takes from the system, turned into what a run
// works with: the dropped file's path and the keyword box's text.
#pragma once

#include <string>
#include <string_view>

// The shell's drop handle, declared as the system declares it, so that this
// header stays free of the system's headers.
struct HDROP__;
using HDROP = HDROP__*;

namespace kelvane {

// The first file of a drop as UTF-8, however long its path; empty when the
// drop lists none. The other files are not looked at.
std::string FirstDroppedFile(HDROP drop);

// The keyword box's text as a run takes it: UTF-8, the box's CR LF line
// breaks kept.
std::string KeywordBoxBytes(std::wstring_view boxText);

}  // namespace kelvane
