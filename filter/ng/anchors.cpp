/*
 * Reads the digits that begin a header line as a record number.
 */
#include "filter/ng/anchors.h"

namespace kelvane {

int64_t RecordNumber(std::string_view headerLine) {
  int64_t number = 0;
  std::size_t digits = 0;
  while (digits < headerLine.size() && headerLine[digits] >= '0' && headerLine[digits] <= '9') {
    // A tenth digit gives -1, leading zeros counted too.
    if (digits == 9) return -1;
    number = number * 10 + (headerLine[digits] - '0');
    ++digits;
  }
  return digits == 0 ? -1 : number;
}

}  // namespace kelvane
