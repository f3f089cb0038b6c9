// The planner: chooses how a matcher scans from its rows and its level,
// and the scan of that way from the level's kernels.
#include <algorithm>

#include "filter/match/byte_rows.h"
#include "filter/match/few_rows.h"
#include "filter/match/fingerprint.h"
#include "filter/match/kernels.h"
#include "filter/match/keyword_matcher.h"
#include "filter/match/matcher.h"
#include "filter/match/pair_table.h"
#include "filter/match/quad_table.h"
#include "filter/match/rows.h"

namespace kelvane {
namespace match {
namespace {

bool SeeksNothing(const KeywordMatcher& /*m*/, const char* /*piece*/, std::size_t /*length*/) { return false; }

// The pair table, or the table of four bytes where the rows are long
// enough for it and it is expected to scan faster.
void PlanTable(KeywordMatcher& m, int32_t shortest) {
  m.strategy = MatchStrategy::kPairTable;
  const int32_t pairStride = std::min(shortest - 1, kMatcherStride);
  const int32_t quadStride = std::min(shortest - 3, kMatcherStride);
  BuildPairTable(m, pairStride);
  if (quadStride < 2) return;
  QuadPlan plan;
  PlanQuadTable(m, quadStride, plan);
  if (plan.cost < PairTableCost(m)) {
    m.strategy = MatchStrategy::kQuadTable;
    BuildQuadTable(m, quadStride, plan);
  }
}

// Below AVX-512: the rows of one byte as a set of bytes, the others as few
// rows or through a table.
void PlanRows(KeywordMatcher& m, const KeywordTable& table, const MatchKernels& kernels) {
  const int32_t shortest = CopyRows(m, table, true);
  m.byteScan = m.byteRowCount == 0 ? nullptr : m.byteRowCount <= 4 ? kernels.fewByteRows : kernels.byteRows;
  if (m.rowCount == 0) {
    m.strategy = MatchStrategy::kNothing;
    m.scan = &SeeksNothing;
  } else if (m.rowCount <= kFewRows) {
    m.strategy = MatchStrategy::kFewPairs;
    m.scan = kernels.fewRows[m.rowCount - 1];
    BuildFewRows(m);
  } else {
    PlanTable(m, shortest);
  }
}

// At AVX-512, every row through the fingerprint.
void PlanFingerprint(KeywordMatcher& m, const KeywordTable& table, const MatchKernels& kernels) {
  CopyRows(m, table, false);
  m.byteScan = nullptr;
  if (m.rowCount == 0) {
    m.strategy = MatchStrategy::kNothing;
    m.scan = &SeeksNothing;
    return;
  }
  m.strategy = MatchStrategy::kFingerprint;
  m.scan = kernels.fingerprint;
  BuildFingerprint(m);
}

}  // namespace
}  // namespace match

void KeywordMatcherDeleter::operator()(KeywordMatcher* matcher) const { delete matcher; }

KeywordMatcherPtr BuildKeywordMatcher(const KeywordTable& table, SimdLevel level) {
  // Left uninitialised: the build sets what its way of searching reads, and
  // the tables, a few hundred KiB, cost neither time nor memory when a few
  // keywords need none of them.
  KeywordMatcherPtr matcher(new KeywordMatcher);
  const match::MatchKernels& kernels = match::MatchKernelsFor(level);
  if (kernels.fingerprint != nullptr) {
    match::PlanFingerprint(*matcher, table, kernels);
  } else {
    match::PlanRows(*matcher, table, kernels);
  }
  return matcher;
}

bool PieceHoldsKeyword(const KeywordMatcher& matcher, const char* piece, std::size_t length) {
  if (matcher.byteScan != nullptr && matcher.byteScan(matcher, piece, length)) return true;
  return matcher.scan(matcher, piece, length);
}

MatchStrategy StrategyOf(const KeywordMatcher& matcher) { return matcher.strategy; }

bool SeeksByteRows(const KeywordMatcher& matcher) { return matcher.byteScan != nullptr; }

}  // namespace kelvane
