// chain: the records that reply to a record left out are left out too.
//
// A record that anchors (filter/ng/anchors.h) a record left out by a
// keyword is at level 1, and one that anchors a record at level k is at
// level k + 1; a record naming several takes the lowest level among them,
// plus one. chain=N leaves out the levels 1 to N. A number names the last
// earlier record that carried it (filter/ng/number_table.h); anchors to
// later records never count, and a record without a number can be left out
// but not named. All of it in one pass, as records are decided.
#pragma once

#include <cstdint>
#include <string_view>

#include "filter/ng/number_table.h"
#include "filter/record_verdict.h"
#include "platform/simd_level.h"
#include "platform/text_encoding.h"

namespace kelvane {

class ReplyChain {
 public:
  // levels: 1 to kChainLevelsMax, or kChainEveryLevel. Anchors are sought
  // with the kernels of simd.
  ReplyChain(TextEncoding encoding, int32_t levels, SimdLevel simd = DetectedSimdLevel());

  // A header line begins the next record.
  void BeginRecord(std::string_view headerLine);
  // A piece of the record after its header line (the leading record's
  // pieces too), up to its first NUL.
  void TakePiece(std::string_view piece);
  // Decides the record that a header line closes: holdsKeyword from the
  // keyword test. Its number then names it.
  RecordVerdict Decide(bool holdsKeyword);

 private:
  // The level a record at level reaches replies with: levels past the last
  // one that chain leaves out, and every level when all are, need no
  // number of their own.
  int StoredLevel(int level) const;

  TextEncoding m_encoding;
  int32_t m_levels;
  SimdLevel m_simd;
  NumberTable m_numbers;
  int64_t m_number = -1;
  // The lowest level among the records the current one names, or 0 for none.
  int m_level = 0;
};

}  // namespace kelvane
