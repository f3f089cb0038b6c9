// The anchor scanner and the numbers of header lines against a plain model.
//
// The fuzzer's bytes give an encoding and a piece of any bytes. The model
// decodes the piece whole first and then looks for the marks at every
// character; ForEachAnchor must name the same numbers and ranges in the
// same order, each within 0 to 999,999,999, and read nothing outside the
// piece. RecordNumber is checked against a reading of the leading digits.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "filter/ng/anchors.h"
#include "filter/ng/characters.h"
#include "fuzz_input.h"

using kelvane::TextEncoding;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

using Ranges = std::vector<std::pair<uint32_t, uint32_t>>;

int Digit(int32_t c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 0xFF10 && c <= 0xFF19) return c - 0xFF10;
  return -1;
}

Ranges ModelAnchors(TextEncoding encoding, std::string_view bytes) {
  std::vector<int32_t> text;
  while (!bytes.empty()) {
    int32_t c = 0;
    bytes.remove_prefix(kelvane::DecodeCharacter(encoding, bytes, c));
    text.push_back(c);
  }
  const std::vector<std::vector<int32_t>> marks = {
      {'>', '>'}, {0xFF1E, 0xFF1E}, {'&', 'g', 't', ';', '&', 'g', 't', ';'}};
  const auto at = [&text](std::size_t i) { return i < text.size() ? text[i] : -2; };
  const auto number = [&](std::size_t& i) {
    std::string digits;
    while (Digit(at(i)) >= 0) digits += static_cast<char>('0' + Digit(at(i++)));
    const std::size_t first = digits.find_first_not_of('0');
    digits = first == std::string::npos ? "0" : digits.substr(first);
    return digits.size() > 9 ? uint64_t{1'000'000'000} : std::stoull(digits);
  };
  Ranges named;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t markLength = 0;
    for (const auto& mark : marks) {
      if (std::equal(mark.begin(), mark.end(), text.begin() + static_cast<std::ptrdiff_t>(i),
                     text.begin() + static_cast<std::ptrdiff_t>(std::min(text.size(), i + mark.size()))) &&
          i + mark.size() <= text.size()) {
        markLength = mark.size();
      }
    }
    if (markLength == 0 || Digit(at(i + markLength)) < 0) {
      ++i;
      continue;
    }
    i += markLength;
    for (;;) {
      uint64_t a = number(i);
      uint64_t b = a;
      if ((at(i) == '-' || at(i) == 0xFF0D) && Digit(at(i + 1)) >= 0) {
        ++i;
        b = number(i);
      }
      if (a > b) std::swap(a, b);
      if (a <= 999'999'999)
        named.emplace_back(static_cast<uint32_t>(a), static_cast<uint32_t>(std::min<uint64_t>(b, 999'999'999)));
      if ((at(i) == ',' || at(i) == 0xFF0C) && Digit(at(i + 1)) >= 0) {
        ++i;
        continue;
      }
      break;
    }
  }
  return named;
}

int64_t ModelNumber(std::string_view line) {
  std::size_t n = 0;
  while (n < line.size() && line[n] >= '0' && line[n] <= '9') ++n;
  if (n == 0 || n > 9) return -1;
  return std::stoll(std::string(line.substr(0, n)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const TextEncoding encoding = (in.Byte() & 1) != 0 ? TextEncoding::kUtf8 : TextEncoding::kCp932;
  const std::string_view rest = in.Rest();
  // The piece in a block of exactly its size: a read past it is caught.
  const auto piece = std::make_unique<char[]>(rest.size());
  std::memcpy(piece.get(), rest.data(), rest.size());
  const std::string_view text(piece.get(), rest.size());

  const Ranges expected = ModelAnchors(encoding, text);
  for (const kelvane::SimdLevel level : {kelvane::BaselineSimdLevel(), kelvane::DetectedSimdLevel()}) {
    Ranges named;
    kelvane::ForEachAnchor(
        encoding, text,
        [&named](uint32_t first, uint32_t last) {
          Check(first <= last && last <= kelvane::kLargestRecordNumber, "a range out of order or too large");
          named.emplace_back(first, last);
          return true;
        },
        level);
    Check(named == expected, "the anchors differ from the model's");
  }
  Check(kelvane::RecordNumber(text) == ModelNumber(text), "the record number differs from the model's");
  return 0;
}
