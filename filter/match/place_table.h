// What the table of pairs and the table of four bytes share: a table of
// 65536 slots marked where a row's window has a place, the chain of entries
// of each slot, and a scan of every stride-th offset, built for each stride
// from 1 to kMatcherStride so that the loads of a round of the scan come from
// one pointer.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "filter/match/keyword_matcher.h"
#include "filter/match/matcher.h"

namespace kelvane::match {

// The slot of four bytes word in a table of 65536.
inline std::size_t QuadSlot(uint32_t word) { return (word * 0x9E3779B1u) >> 16; }

// The estimated cost of a scan, in instructions for 4096 bytes of a
// thread log, given how often a visited offset meets a marked place (in
// 4096ths) and the entries walked there: a look-up of a pair costs about
// three instructions, of four bytes about five (stride is the scan's), and
// each entry walked about forty.
inline int64_t ScanCost(int64_t lookUp, int32_t stride, int64_t entriesMet) {
  constexpr int64_t kEntryWalked = 40;
  return (lookUp * 4096 + kEntryWalked * entriesMet) / stride;
}

// Empties the table for a scan at stride.
void ClearPlaceTable(KeywordMatcher& m, int32_t stride);

// Chains an entry of row, seen through the place at offset, to slot.
void AddPlace(KeywordMatcher& m, int32_t& used, std::size_t slot, int32_t row, int32_t offset);

template <template <std::size_t> class TableScan, std::size_t... Strides>
constexpr std::array<Scan, sizeof...(Strides)> StrideScans(std::index_sequence<Strides...>) {
  return {&TableScan<Strides + 1>::Holds...};
}

// TableScan<s>::Holds, the scan at stride s, for the stride of the table.
template <template <std::size_t> class TableScan>
Scan ScanOfStride(int32_t stride) {
  static constexpr std::array<Scan, kMatcherStride> kScans =
      StrideScans<TableScan>(std::make_index_sequence<kMatcherStride>());
  return kScans[static_cast<std::size_t>(stride - 1)];
}

}  // namespace kelvane::match
