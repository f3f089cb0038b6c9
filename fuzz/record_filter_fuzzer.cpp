// The record pass against a small model of the filter written with strings.
//
// The fuzzer's bytes give a keyword table and a log, either raw or built
// from units that matter to the pass: header lines, text lines, lines far
// longer than a piece, lone CRs and LFs and CR LF pairs, Ctrl-Z, NUL,
// double-byte characters, keywords planted in the text, runs of short lines
// that reach the record limit, and the whole log so far once more; with a
// bit of the mode set, every LF of a built log ends its line CR LF, as in a
// thread log. Two bits of the mode choose the SIMD level (at most the
// processor's), four more the blocks the files are read and written in:
// files in memory behind the seam take blocks far smaller than the system's,
// so that a log of a few KiB crosses the read block and the write block many
// times, and both blocks' threads run, in a few reads and writes. The log
// goes through CStdioFile, FilterRecords writes the output, and the output
// and the result must be what the model gives.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/keyword_table.h"
#include "filter/record_filter.h"
#include "fuzz_input.h"
#include "memory_file_system.h"
#include "platform/simd_level.h"
#include "platform/stdio_file.h"
#include "reference_model.h"

using kelvane::CStdioFile;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;
using kelvane::testing::MemoryFileSystem;

namespace {

// The blocks a run may take, chosen by two bits of the mode each: read
// blocks from a few bytes (every piece and CR LF straddles one) to more than
// a piece, write blocks from less than a piece to several.
constexpr std::size_t kReadBlocks[] = {13, 61, 1000, 4096};
constexpr std::size_t kWriteBlocks[] = {64, 509, 2048, 8192};

// The byte budget of a log for these blocks: enough to cross the write block
// three times and to hold two pieces more, but no more than 8 blocks of
// either kind, so that there are many runs a second (each block is a
// hand-off between threads).
std::size_t MaxLog(kelvane::TextFileBlocks blocks) {
  return std::min({3 * blocks.write + 2 * 1000, 8 * blocks.read, 8 * blocks.write});
}

std::string BuildLog(FuzzInput& in, const std::vector<std::string>& keywords, std::size_t maxLog) {
  std::string log;
  std::string last;
  while (!in.empty() && log.size() < maxLog) {
    std::string unit;
    switch (in.Byte() % 14) {
      case 0: {
        const uint8_t n = in.Byte();
        unit =
            std::to_string(n) + " 2009/10/" + std::to_string(10 + n % 20) + " ID:" + std::to_string(in.Byte()) + "\n";
        break;
      }
      case 1:
        unit = std::string(in.Take(in.Byte() % 40)) + "\n";
        break;
      case 2: {
        const char c = static_cast<char>(in.Byte());
        unit.assign(in.Word() % 3000, c);
        if (in.Byte() % 2 == 0) unit += '\n';
        break;
      }
      case 3:
        unit = "\r";
        break;
      case 4:
        unit = "\n";
        break;
      case 5:
        unit = "\r\n";
        break;
      case 6:
        unit = "\x1A";
        break;
      case 7:
        unit.assign(1, '\0');
        break;
      case 8: {
        // A Shift-JIS lead byte and whatever follows, valid or not.
        const uint8_t lead = in.Byte();
        unit += static_cast<char>(lead % 2 == 0 ? 0x81 + lead % 0x1F : 0xE0 + lead % 0x1D);
        unit += static_cast<char>(in.Byte());
        break;
      }
      case 9:
        if (!keywords.empty()) unit = keywords[in.Byte() % keywords.size()];
        break;
      case 10:
        unit = "a/bc/d";
        break;
      case 11:
        unit.assign(in.Byte(), '\n');
        break;
      case 12: {
        const uint8_t times = in.Byte() % 128;
        for (uint8_t i = 0; i < times && log.size() + unit.size() < maxLog; ++i) unit += last;
        break;
      }
      case 13:
        unit = log.substr(0, maxLog - log.size());
        break;
    }
    log += unit;
    if (!unit.empty()) last = unit;
  }
  return log;
}

// Each LF that no CR comes before gets one.
std::string WithCrLfLineEnds(const std::string& log) {
  std::string out;
  out.reserve(log.size() + log.size() / 8);
  std::size_t from = 0;  // the LF found last goes out with the run after it
  for (std::size_t lf = log.find('\n'); lf != std::string::npos; lf = log.find('\n', lf + 1)) {
    out.append(log, from, lf - from);
    if (lf == 0 || log[lf - 1] != '\r') out += '\r';
    from = lf;
  }
  out.append(log, from, std::string::npos);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  // Bit 0 asks for a raw log, bit 5 for a built one with CR LF line ends,
  // bits 1 and 2 for the SIMD level, bits 3 and 4 for the read block, bits 6
  // and 7 for the write block.
  const auto level = static_cast<kelvane::SimdLevel>(mode >> 1 & 3);
  const kelvane::TextFileBlocks blocks{kReadBlocks[mode >> 3 & 3], kWriteBlocks[mode >> 6 & 3]};
  const std::size_t maxLog = MaxLog(blocks);

  // The table as the run would hold it; each row is seen up to its NUL.
  auto table = std::make_unique<kelvane::KeywordTable>();
  std::memset(table.get(), 0x5A, sizeof *table);
  std::vector<std::string> keywords;
  const std::size_t count = in.Byte() % 7;
  for (std::size_t i = 0; i < count; ++i) {
    keywords.emplace_back(kelvane::model::UpToNul(in.Take(in.Byte() % 12)));
  }
  table->count = static_cast<int32_t>(keywords.size());
  for (std::size_t i = 0; i < keywords.size(); ++i) {
    std::memcpy(table->rows[i], keywords[i].c_str(), keywords[i].size() + 1);
  }

  std::string log = (mode & 1) != 0 ? std::string(in.Rest().substr(0, maxLog)) : BuildLog(in, keywords, maxLog);
  if ((mode & 1) == 0 && (mode & 0x20) != 0) log = WithCrLfLineEnds(log);
  const kelvane::model::FilterResult expected =
      kelvane::model::FilterPieces(kelvane::model::Pieces(log, 1000), keywords);

  MemoryFileSystem files;
  files.SetBlocks(blocks);
  files.Put("thread.txt", log);
  bool stopped = false;
  {
    CStdioFile input(files, level);
    CStdioFile output(files, level);
    Check(input.Open("thread.txt", CStdioFile::modeRead), "open the input");
    Check(output.Open("threadJ.txt", CStdioFile::modeCreate | CStdioFile::modeWrite), "create the output");
    auto record = std::make_unique<kelvane::PendingRecord>();
    stopped = kelvane::FilterRecords(input, output, *table, *record, level);
    Check(record->count >= 0 && record->count <= kelvane::kPendingRows, "pending row count");
    input.Close();
    output.Close();
  }
  Check(stopped == expected.stopped, "stop flag");
  Check(files.Content("threadJ.txt") == kelvane::model::TextModeWritten(kelvane::model::Join(expected.written)),
        "output file");
  return 0;
}
