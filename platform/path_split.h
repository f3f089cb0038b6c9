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

inline constexpr std::size_t kMaxDrive = 3;
inline constexpr std::size_t kMaxDir = 256;
inline constexpr std::size_t kMaxFname = 256;
inline constexpr std::size_t kMaxExt = 256;
inline constexpr std::size_t kMaxPath = 260;

// drive gets "X:" or "", dir everything up to and including the last
// separator, fname the rest of the last component before its last '.', ext
// that '.' and what follows it (empty when there is no dot after the last
// separator). dir, fname and ext are each cut to at most 255 bytes, never
// inside a UTF-8 character. Any output may be null.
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
