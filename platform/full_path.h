// Full paths for the front ends, which make a dropped file's path before any
// run: the system's own, as FileSystem::MakeFullPath of DefaultFileSystem()
// makes them (see there). Code that is handed a FileSystem asks that one.
#pragma once

#include <string>
#include <string_view>

#include "platform/file_system.h"

namespace kelvane {

inline std::string MakeFullPath(std::string_view path) { return DefaultFileSystem().MakeFullPath(path); }

}  // namespace kelvane
