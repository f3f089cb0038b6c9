// The decisions of the record pass as first written, one rule at a time on
// NUL-terminated pieces: the header test byte by byte, and a record held to
// every pair of keyword row and record row with FindKeyword. The pass in
// filter/ reaches the same answers by faster roads (a header test on a known
// length, one matcher scan per piece); the tests hold it to these.
#pragma once

#include <cstdint>

#include "filter/find_keyword.h"
#include "filter/keyword_table.h"
#include "filter/record_filter.h"

namespace kelvane::testing {

// True when bytes k and k + 3 of the piece are both '/' for some k, with
// k + 3 before the piece's first NUL.
inline bool PlainIsHeaderLine(const char* piece) {
  for (const char* p = piece; p[0] != '\0' && p[1] != '\0' && p[2] != '\0' && p[3] != '\0'; ++p) {
    if (p[0] == '/' && p[3] == '/') return true;
  }
  return false;
}

// True when some keyword row occurs in the piece: FindKeyword with every row.
inline bool EveryPairHolds(const KeywordTable& table, const char* piece) {
  for (int32_t k = 0; k < table.count; ++k) {
    if (FindKeyword(piece, table.rows[k]) >= 0) return true;
  }
  return false;
}

// True when some keyword row occurs in one of rows 0 to rowsInRecord - 1 of
// the record.
inline bool RecordHoldsKeyword(const PendingRecord& record, int32_t rowsInRecord, const KeywordTable& table) {
  for (int32_t row = 0; row < rowsInRecord; ++row) {
    if (EveryPairHolds(table, record.rows[row])) return true;
  }
  return false;
}

}  // namespace kelvane::testing
