// The output file's name: the input's name with "J" before its extension, in
// the input's directory ("thread.txt" gives "threadJ.txt").
#pragma once

#include "platform/path_split.h"

namespace kelvane {

// Writes the output path for droppedPath into outputPath. False when it does
// not fit: a part of the split was cut, the base name has no room for the
// "J", or the joined path would pass kMaxPath - 1 bytes. outputPath is then
// the empty string and no file may be made from it.
bool MakeOutputPath(const char* droppedPath, char (&outputPath)[kMaxPath]);

}  // namespace kelvane
