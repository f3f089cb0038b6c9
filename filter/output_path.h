// The output file's name: the input's name with "J" before its extension, in
// the input's directory ("thread.txt" gives "threadJ.txt").
#pragma once

#include <cstddef>

#include "platform/path_split.h"

namespace kelvane {

// Room for every output path that fits: each part whole and the "J". Its
// bytes may pass kPathLimit where the system counts a character as fewer.
inline constexpr std::size_t kOutputPathSize =
    (kDriveSize - 1) + (kDirSize - 1) + (kFnameSize - 1) + (kExtSize - 1) + 2;

// Writes the output path for droppedPath into outputPath. False when it does
// not fit: a part of the split was cut, the base name has no room for the
// "J", or the joined path would pass kPathLimit - 1, each as the system's
// limits count (PathLimitLength). outputPath is then the empty string and no
// file may be made from it.
bool MakeOutputPath(const char* droppedPath, char (&outputPath)[kOutputPathSize]);

}  // namespace kelvane
