/*
 * Decides whether a record goes for a keyword or as a reply to one left out. For each record,
 * m_level gathers the lowest level its anchors give, and Decide turns it into the verdict.
 * m_numbers carries levels on to later records, so anchors reach only records already decided.
 */
#include "filter/ng/reply_chain.h"

#include "filter/ng/anchors.h"
#include "filter/ng/ng_options.h"

namespace kelvane {

ReplyChain::ReplyChain(TextEncoding encoding, int32_t levels, SimdLevel simd)
    : m_encoding(encoding), m_levels(levels), m_simd(simd) {}

void ReplyChain::BeginRecord(std::string_view headerLine) {
  m_number = RecordNumber(headerLine);
  m_level = 0;
}

void ReplyChain::TakePiece(std::string_view piece) {
  // Level 1 is the lowest there is; and with no record left out so far no
  // anchor names one.
  if (m_level == 1 || m_numbers.Count() == 0) return;
  ForEachAnchor(
      m_encoding, piece,
      [this](uint32_t first, uint32_t last) {
        const int named = first == last ? m_numbers.Find(first) : m_numbers.SmallestIn(first, last);
        // Anchors naming levels 2 and 0 give 3, then 1.
        if (named >= 0 && (m_level == 0 || named + 1 < m_level)) m_level = named + 1;
        return m_level != 1;
      },
      m_simd);
}

int ReplyChain::StoredLevel(int level) const {
  if (m_levels == kChainEveryLevel) return 0;
  // With chain=2, a level 2 record is left out but not stored, as its replies would be at level 3.
  return level < m_levels ? level : -1;
}

RecordVerdict ReplyChain::Decide(bool holdsKeyword) {
  RecordVerdict verdict = RecordVerdict::kKept;
  int level = -1;
  if (holdsKeyword) {
    verdict = RecordVerdict::kByKeyword;
    level = 0;
  } else if (m_level > 0 && m_level <= m_levels) {
    verdict = RecordVerdict::kByAnchor;
    level = m_level;
  }
  if (m_number >= 0) {
    const auto number = static_cast<uint32_t>(m_number);
    const int stored = level < 0 ? -1 : StoredLevel(level);
    if (stored >= 0) {
      m_numbers.Set(number, stored);
    } else {
      // A kept record wipes the level an earlier one stored under the same number.
      m_numbers.Forget(number);
    }
  }
  // A record without a header skips BeginRecord and must not inherit this number.
  m_number = -1;
  m_level = 0;
  return verdict;
}

}  // namespace kelvane
