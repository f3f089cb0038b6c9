// The options' part of a run: what the command line asks beyond the
// dialog, what it is told afterwards, and the pass with the options.
#pragma once

#include <string>

#include "filter/keyword_table.h"
#include "filter/ng/ng_matcher.h"
#include "filter/ng/ng_options.h"
#include "filter/ng/ng_pass.h"
#include "platform/simd_level.h"
#include "platform/text_encoding.h"

namespace kelvane {

class CStdioFile;

struct NgRunRequest {
  NgOptions options;        // added to those of the keyword file
  std::string removedPath;  // the file for the records left out; empty for none
};

struct NgRunReport {
  bool counting = false;  // asked for the counts: the pass counts records even without an option
  RecordCounts counts;
};

// Builds the keyword test for the table's rows, with the kernels of level,
// and runs the pass with options (FilterRecordsWithOptions). Gives the problem that ends the run
// in its place when the rows cannot be read; stopped is the pass's result,
// and stopLine, when given, the input's line of the piece that stopped it.
// A match past a pattern's limits raises PatternLimitError.
KeywordProblem RunPassWithOptions(const NgOptions& options, TextEncoding logEncoding, SimdLevel level,
                                  const KeywordTable& table, CStdioFile& input, CStdioFile& output, CStdioFile* removed,
                                  PendingRecord& record, RecordCounts& counts, bool& stopped,
                                  int64_t* stopLine = nullptr);

}  // namespace kelvane
