// Absolute paths made the way a dropped file's path looks on each system. On
// POSIX the current directory and the name are joined by one '/', nothing
// resolved, so a symbolic link or ".." in the name stays as the user gave
// it. On Windows the system makes the path as it does for a dropped file:
// "." and ".." are taken away and '/' becomes '', without looking at the
// disk.
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// An absolute path is returned unchanged, an empty one stays empty. When the
// current directory cannot be found (it was removed) the name comes back as
// given.
std::string MakeFullPath(std::string_view path);

}  // namespace kelvane
