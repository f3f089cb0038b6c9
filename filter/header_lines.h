// The header rule's kernels: whether one piece is a header line, and the
// header lines of a run of whole lines found by one sweep of its bytes for
// slash pairs (filter/record_filter.h states the rule).
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/simd_level.h"
#include "platform/stdio_file.h"

namespace kelvane {

// The header test's kernels of one level: of one piece, and of the 64
// bytes at at of a line run (bit k when a slash pair ends at at[k]; the
// kHeaderGap bytes before at are read).
struct HeaderKernels {
  bool (*isHeaderLine)(const char* piece, std::size_t length);
  uint64_t (*pairEndsAt)(const char* at);
};

const HeaderKernels& HeaderKernelsFor(SimdLevel level);

using PairEndsFinder = uint64_t (*)(const char*);

// The header lines of a line run, in order, from one sweep of its bytes for
// slash pairs: a line is a header line when a pair ends at its fourth byte
// or later (a pair's second slash is never a line end's byte, so it ends
// within the content).
class HeaderLines {
 public:
  HeaderLines(const LineRun& run, PairEndsFinder pairEndsAt)
      : m_run(run), m_pairEndsAt(pairEndsAt), m_end(run.ContentEnd(run.Count() - 1)) {}

  // The first header line from line i on, or the run's count when none is.
  std::size_t NextFrom(std::size_t i);

 private:
  // What a Debug build checks: the plain header test agrees.
  void AssertNoHeaderLine(std::size_t from, std::size_t to) const;

  const LineRun& m_run;
  const PairEndsFinder m_pairEndsAt;
  const std::size_t m_end;     // the last line's content end
  std::size_t m_nextPair = 0;  // where the pair found last ends
};

}  // namespace kelvane
