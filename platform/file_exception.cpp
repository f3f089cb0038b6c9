#include "platform/file_exception.h"

#include <cstring>

namespace kelvane {

std::string CFileException::GetErrorMessage() const {
  std::string message = m_strFileName;
  if (m_cause == diskFull) {
    message += " への書き込み中にディスクがいっぱいになりました。";
  } else {
    message += " へのアクセス中に原因不明のエラーが発生しました。";
  }
  if (m_lOsError != 0) {
    message += " (";
    message += std::strerror(m_lOsError);
    message += ")";
  }
  return message;
}

}  // namespace kelvane
