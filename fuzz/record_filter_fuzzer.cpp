// The record pass against a small model of the filter written with strings.
//
// The fuzzer's bytes give a keyword table and a log, either raw or built
// from units that matter to the pass: header lines, text lines, lines far
// longer than a piece, lone CRs and LFs and CR LF pairs, Ctrl-Z, NUL,
// double-byte characters, keywords planted in the text, runs of short lines
// that reach the record limit, and the whole log so far once more, so that a
// few bytes of input make a log past the 256 KiB read block and an output
// past the 1 MiB write block (whose writer's thread then runs); with a bit
// of the mode set, every LF of a built log ends its line CR LF, as in a
// thread log. Two bits of the mode choose the SIMD level (at most the
// processor's). The log goes through CStdioFile with a chosen read buffer
// size, FilterRecords writes the output file, and the file and the result
// must be what the model gives.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "filter/keyword_table.h"
#include "filter/record_filter.h"
#include "fuzz_input.h"
#include "output_dir.h"
#include "platform/simd_level.h"
#include "platform/stdio_file.h"
#include "reference_model.h"
#include "test_files.h"

using kelvane::CStdioFile;
using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;
using kelvane::fuzz::MemoryFile;
using kelvane::testing::FaultFileSystem;

namespace {

// The byte budget of a built log: enough to cross the read block several
// times and, with its line ends doubled, to fill more than one write block,
// and small enough for many runs a second.
constexpr std::size_t kMaxLog = 1088 * 1024;

std::string BuildLog(FuzzInput& in, const std::vector<std::string>& keywords) {
  std::string log;
  std::string last;
  while (!in.empty() && log.size() < kMaxLog) {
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
        for (uint8_t i = 0; i < times && log.size() + unit.size() < kMaxLog; ++i) unit += last;
        break;
      }
      case 13:
        unit = log.substr(0, kMaxLog - log.size());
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
  for (std::size_t i = 0; i < log.size(); ++i) {
    if (log[i] == '\n' && (i == 0 || log[i - 1] != '\r')) out += '\r';
    out += log[i];
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const uint8_t mode = in.Byte();
  // A quarter of the runs read through a tiny buffer (slow, but every piece
  // and CR LF straddles it), the rest through the real one. Bit 0 asks for
  // a raw log, bit 5 for a built one with CR LF line ends, bits 1 and 2 for
  // the SIMD level.
  const std::size_t chunk = mode < 64 ? 1 + mode % 61 : 0;
  const auto level = static_cast<kelvane::SimdLevel>(mode >> 1 & 3);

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

  std::string log = (mode & 1) != 0 ? std::string(in.Rest().substr(0, kMaxLog)) : BuildLog(in, keywords);
  if ((mode & 1) == 0 && (mode & 0x20) != 0) log = WithCrLfLineEnds(log);
  const kelvane::model::FilterResult expected =
      kelvane::model::FilterPieces(kelvane::model::Pieces(log, 1000), keywords);

  const MemoryFile source(log);
  const std::string outPath = kelvane::fuzz::OutputDir::FreshPath("out.txt");
  bool stopped = false;
  {
    FaultFileSystem rig;
    rig.SetReadChunk(chunk);
    CStdioFile input(chunk != 0 ? rig : kelvane::DefaultFileSystem(), level);
    CStdioFile output(kelvane::DefaultFileSystem(), level);
    Check(input.Open(source.path(), CStdioFile::modeRead), "open the input");
    Check(output.Open(outPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite), "create the output");
    auto record = std::make_unique<kelvane::PendingRecord>();
    stopped = kelvane::FilterRecords(input, output, *table, *record, level);
    Check(record->count >= 0 && record->count <= kelvane::kPendingRows, "pending row count");
    input.Close();
    output.Close();
  }
  Check(stopped == expected.stopped, "stop flag");
  Check(kelvane::testing::ReadFile(outPath) == kelvane::model::TextModeWritten(kelvane::model::Join(expected.written)),
        "output file");
  return 0;
}
