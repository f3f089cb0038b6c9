// Where the shortest row has five bytes or more, the scan may look up four
// bytes instead of a pair, at every (m - 3)-th offset, in a table of 65536
// slots by a hash of the four: each row marks one window of m - 3 places
// of four bytes, whose entries are compared, the four bytes first. The
// planner takes it when its estimate of the scan's cost is below the pair
// table's: UTF-8 words are at least six bytes, and every pair of the
// shortest, among them the lead byte of a kana with its second (E3 81, at
// one offset in eight of a Japanese UTF-8 log), would be marked; four bytes
// seldom meet a row's by chance.
#pragma once

#include <cstdint>

#include "filter/limits.h"
#include "filter/match/matcher.h"

namespace kelvane::match {

// The windows of a table of four bytes at stride, and the cost of its
// scan, worked out on the side, so that the pair table's slots need not be
// overwritten to learn that it scans faster.
struct QuadPlan {
  uint8_t windowStart[kKeywordRows];
  int64_t cost;
};

void PlanQuadTable(const KeywordMatcher& m, int32_t stride, QuadPlan& plan);

// Builds the table of the plan's windows, and sets its scan.
void BuildQuadTable(KeywordMatcher& m, int32_t stride, const QuadPlan& plan);

}  // namespace kelvane::match
