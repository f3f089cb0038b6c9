#include "filter/ng/anchors.h"

#include <cstring>

namespace kelvane {

bool MayHoldAnchor(TextEncoding encoding, std::string_view text) {
  if (text.size() < 2) return false;
  if (std::memchr(text.data(), '>', text.size()) != nullptr) return true;
  if (std::memchr(text.data(), '&', text.size()) != nullptr) return true;
  // The last byte of "＞": 81 84 in CP932, EF BC 9E in UTF-8.
  const unsigned char last = encoding == TextEncoding::kUtf8 ? 0x9E : 0x84;
  return std::memchr(text.data(), last, text.size()) != nullptr;
}

int64_t RecordNumber(std::string_view headerLine) {
  int64_t number = 0;
  std::size_t digits = 0;
  while (digits < headerLine.size() && headerLine[digits] >= '0' && headerLine[digits] <= '9') {
    if (digits == 9) return -1;
    number = number * 10 + (headerLine[digits] - '0');
    ++digits;
  }
  return digits == 0 ? -1 : number;
}

}  // namespace kelvane
