// Splitting a path into drive, directory, base name and extension, and
// joining the parts again, on bytes.
//
// '\' and '/' both separate directories and a drive is "X:" at the start, as
// the paths these functions were first written for had them; on a POSIX path
// neither ever changes the result of a split followed by a join. File names
// here are UTF-8 whatever the locale, and UTF-8 never puts '\', '/', '.' or
// ':' inside a character, so every byte is looked at on its own.
#pragma once

#include <cstddef>

namespace kelvane {

// The system's limits on a path, each with room for its NUL, as
// PathLimitLength counts a name: 255 for a directory, a base name or an
// extension, 259 for the whole path.
inline constexpr std::size_t kDirLimit = 256;
inline constexpr std::size_t kFnameLimit = 256;
inline constexpr std::size_t kExtLimit = 256;
inline constexpr std::size_t kPathLimit = 260;

// The room, in bytes with the NUL, for each part of a split. A character
// that the limits count as one may take three bytes of UTF-8 (a half-width
// katakana is one byte in CP932), so a part within its limit may have three
// times its bytes.
inline constexpr std::size_t kMaxBytesPerCounted = 3;
inline constexpr std::size_t kDriveSize = 3;
inline constexpr std::size_t kDirSize = (kDirLimit - 1) * kMaxBytesPerCounted + 1;
inline constexpr std::size_t kFnameSize = (kFnameLimit - 1) * kMaxBytesPerCounted + 1;
inline constexpr std::size_t kExtSize = (kExtLimit - 1) * kMaxBytesPerCounted + 1;

// drive gets "X:" or "", dir everything up to and including the last
// separator, fname the rest of the last component before its last '.', ext
// that '.' and what follows it (empty when there is no dot after the last
// separator). dir, fname and ext are each cut to the longest run of whole
// characters within their limit as PathLimitLength counts it, never inside
// a UTF-8 character (a byte that begins none stands for itself), and need
// kDriveSize, kDirSize, kFnameSize and kExtSize bytes. Any output may be
// null.
void _splitpath(const char* path, char* drive, char* dir, char* fname, char* ext);

// The length of the count bytes at text (UTF-8) as the system's path limits
// count it: on POSIX its bytes; on Windows, as the runtime of the ANSI code
// page counted, each character's CP932 bytes, 2 for one that CP932 lacks
// (and 1 for a byte that is no character). Never more than count. Defined
// with the CP932 conversions of each system's side.
std::size_t PathLimitLength(const char* text, std::size_t count);

// Joins the parts into path: the drive's first byte and ':' when the drive is
// not empty; dir, and a '/' when it ends in neither separator; fname; a '.'
// when ext is not empty and does not start with one; ext. Checks no length:
// the caller makes sure the result fits.
void _makepath(char* path, const char* drive, const char* dir, const char* fname, const char* ext);

}  // namespace kelvane
