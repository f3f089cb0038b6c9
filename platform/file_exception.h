// The failure that reading, writing and closing a text file raise.
//
// Opening never raises: it reports success as true or false. Everything after
// a successful open that goes wrong comes here, carrying the kind of failure
// and the full path of the file, so that whoever catches it can tell the user
// which file failed and how.
#pragma once

#include <string>
#include <utility>

namespace kelvane {

// What GetErrorMessage says after the file's path, for each cause.
inline constexpr char kFileErrorGeneric[] = " へのアクセス中に原因不明のエラーが発生しました。";
inline constexpr char kFileErrorDiskFull[] = " への書き込み中にディスクがいっぱいになりました。";

class CFileException {
 public:
  // The two causes the text-file layer raises; the values are those the
  // user-facing messages were written for.
  enum Cause : int {
    generic = 1,    // an unidentified error while reading
    diskFull = 13,  // a write or close that could not put all its bytes out
  };

  CFileException(Cause cause, std::string fileName, int osError = 0)
      : m_cause(cause), m_strFileName(std::move(fileName)), m_lOsError(osError) {}

  // The message shown to the user: the file's full path, the kind of failure
  // (kFileErrorGeneric or kFileErrorDiskFull), in Japanese like every other
  // text of the tool (UTF-8), and the system's description of m_lOsError in
  // parentheses when there is one.
  std::string GetErrorMessage() const;

  Cause m_cause;
  std::string m_strFileName;  // full path, the file system's own bytes
  int m_lOsError;             // the system's error number of the failing call, 0 when none
};

}  // namespace kelvane
