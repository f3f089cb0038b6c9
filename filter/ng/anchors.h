// Anchors: the references to earlier posts that replies carry, as thread
// readers know them. ">>", "＞＞" or "&gt;&gt;", then a number of ASCII or
// full-width digits (leading zeros do not count), perhaps a range with "-"
// or "－" (U+FF0D) and a second number, then any number of items after ","
// or "，", each a number or a range. Anchors stand anywhere in a line, so
// ">>>5" holds ">>5".
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/simd_level.h"
#include "platform/text_encoding.h"

namespace kelvane {

// The largest number a record can carry: nine digits.
inline constexpr uint32_t kLargestRecordNumber = 999'999'999;

// Calls named(first, last) for each number and range the anchors of text
// (in encoding) name, first <= last, both at most kLargestRecordNumber; a
// range that reaches past it is cut there, and a number past it names
// nothing. Stops early when named gives false. The marks are sought with the
// kernels of level.
template <typename Named>
void ForEachAnchor(TextEncoding encoding, std::string_view text, Named named, SimdLevel level = BaselineSimdLevel());

// The number a header line carries: its first 1 to 9 bytes are ASCII
// digits and the byte after them is no digit, or there is none. -1 when it
// carries none.
int64_t RecordNumber(std::string_view headerLine);

}  // namespace kelvane

#include "filter/ng/anchors_impl.h"
