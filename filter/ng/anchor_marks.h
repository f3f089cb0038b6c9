// Where an anchor's mark may begin, found many bytes at a time: each '>'
// and '&' (bytes that are no part of another character in either
// encoding), and each place that spells "＞" (81 84 in CP932, EF BC 9E in
// UTF-8), whether or not a character begins there, which the caller tells.
// One sweep finds all three kinds, so that the text of a record is read
// once however many anchors it holds.
#pragma once

#include <cstddef>
#include <string_view>

#include "platform/simd_level.h"
#include "platform/text_encoding.h"

namespace kelvane {

// The first place from from on, before size, where a mark's byte or the
// bytes of "＞" (all of them before size) begin; size when there is none.
using MarkScan = std::size_t (*)(const char* text, std::size_t from, std::size_t size);

// The scan for encoding (CP932 or UTF-8) with the kernels of level.
MarkScan MarkScanFor(TextEncoding encoding, SimdLevel level);

namespace anchors {

// The bytes of "＞" in UTF-8 or in CP932.
template <bool kUtf8>
constexpr std::string_view WideMark() {
  return kUtf8 ? std::string_view("\xEF\xBC\x9E") : std::string_view("\x81\x84");
}

// The kernels of each level, for both encodings (filter/ng/anchor_marks*.cpp).
struct MarkKernels {
  MarkScan cp932;
  MarkScan utf8;
};
template <bool kUtf8>
std::size_t NextMarkPlain(const char* text, std::size_t from, std::size_t size);
template <bool kUtf8>
std::size_t NextMarkSse2(const char* text, std::size_t from, std::size_t size);
template <bool kUtf8>
std::size_t NextMarkAvx2(const char* text, std::size_t from, std::size_t size);

}  // namespace anchors
}  // namespace kelvane
