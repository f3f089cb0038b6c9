/*
 * Joins the path and a cause text, which brings its own leading space.
 */
#include "platform/file_exception.h"

#include "platform/file_system.h"

namespace kelvane {

std::string CFileException::GetErrorMessage() const {
  std::string message = m_strFileName;
  // Any cause but diskFull gets the generic text.
  message += m_cause == diskFull ? kFileErrorDiskFull : kFileErrorGeneric;
  if (m_lOsError != 0) {
    message += " (";
    message += DescribeOsError(m_lOsError);
    message += ")";
  }
  return message;
}

}  // namespace kelvane
