// The rows of two bytes or more, when more than a few, through a table of
// all 65536 pairs. Let m be the length of the shortest row. The scan looks
// at the pair of bytes at every s-th offset of the piece only, s being
// m - 1 (at most kMatcherStride): an occurrence of a row of L >= m bytes
// covers L - 1 pairs in a row, so of any s consecutive pairs of the row one
// lies at an offset the scan visits. Each row marks one such window of s
// pairs (the one its fellow rows and a thread log's common bytes share
// least); only where a visited pair is marked are the rows that hold it
// compared, their first four bytes first. A pair that only one row of four
// bytes or more has is compared in place by the scan; at any other marked
// pair the four bytes around it are looked up among the rows' own first,
// and only where some row has them are the pair's entries walked.
#pragma once

#include <cstdint>

#include "filter/match/matcher.h"

namespace kelvane::match {

// Builds the table for the scan at stride, and sets its scan.
void BuildPairTable(KeywordMatcher& m, int32_t stride);

// The estimated cost of the scan of the table just built (see ScanCost).
int64_t PairTableCost(const KeywordMatcher& m);

}  // namespace kelvane::match
