#include "filter/output_path.h"

#include <cstring>

namespace kelvane {

namespace {
constexpr char kOutputSuffix[] = "J";
}

bool MakeOutputPath(const char* droppedPath, char (&outputPath)[kOutputPathSize]) {
  outputPath[0] = '\0';
  char drive[kDriveSize];
  char dir[kDirSize];
  char fname[kFnameSize + 1];  // and the "J"
  char ext[kExtSize];
  _splitpath(droppedPath, drive, dir, fname, ext);

  const std::size_t driveLength = std::strlen(drive);
  const std::size_t dirLength = std::strlen(dir);
  const std::size_t fnameLength = std::strlen(fname);
  const std::size_t extLength = std::strlen(ext);
  // The parts hold every byte of the path unless one of them was cut.
  if (driveLength + dirLength + fnameLength + extLength != std::strlen(droppedPath)) return false;
  const std::size_t fnameCounted = PathLimitLength(fname, fnameLength);
  if (fnameCounted + sizeof kOutputSuffix > kFnameLimit) return false;
  // The split keeps each separator it found, so the join adds none and the
  // output is exactly the input's bytes plus the suffix.
  const std::size_t counted = PathLimitLength(drive, driveLength) + PathLimitLength(dir, dirLength) + fnameCounted +
                              PathLimitLength(ext, extLength);
  if (counted + (sizeof kOutputSuffix - 1) > kPathLimit - 1) return false;
  std::memcpy(fname + fnameLength, kOutputSuffix, sizeof kOutputSuffix);
  _makepath(outputPath, drive, dir, fname, ext);
  return true;
}

}  // namespace kelvane
