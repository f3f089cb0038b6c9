// kelvane_pass_bench: microbenchmarks of the record pass over an input held
// in memory (a file in /dev/shm), so that the disk plays no part.
//
//   kelvane_pass_bench LOG KEYWORD_PREFIX [--benchmark_... flags]
//
// LOG is a thread log from make_thread_log, KEYWORD_PREFIX the prefix of its
// keyword files (KEYWORD_PREFIX1.txt, 10 and 100). Every figure is in bytes
// of LOG per second.
//
//   Pass/K            FilterRecords from the log to an output file, both in
//                     /dev/shm, with the K-keyword table (0 = empty table):
//                     reading, the header test, the keyword decision and
//                     writing, all that a run does but open its files.
//   ReadPieces        ReadString with the pass's limit over the whole log,
//                     nothing else: the text-mode read loop alone.
//   WritePieces       WriteString of every piece of the log, already in
//                     memory, to an output file: the write path alone.
//   PieceScan/K       PieceHoldsKeyword on every piece, already in memory:
//                     the once-per-piece keyword scan alone.
//   EveryPair/K       FindKeyword for every pair of keyword row and piece,
//                     on the first MiB of the log: the plain decision the
//                     scan replaces, for comparison.
//   RunScan/100       PieceHoldsKeyword on runs of whole lines of up to one
//                     read block each, with the 100-keyword table.
//   QuickTest/O/L     NgMatcher::MayHold on the same runs with the same
//                     table, in a CP932 log, with the options O: 1 fold,
//                     2 kana, 3 both; at the SIMD level L (0 none to 3
//                     AVX-512, held to what the processor has). Its time
//                     over RunScan's is what the options' quick test costs
//                     beside the plain scan.
//   ExactTest/O       NgMatcher::Holds on every piece, with the same table
//                     and options: the exact test that the quick one spares
//                     wherever it says no.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/find_keyword.h"
#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/match/keyword_matcher.h"
#include "filter/ng/ng_matcher.h"
#include "filter/record_filter.h"
#include "platform/block_reader.h"
#include "platform/stdio_file.h"

namespace {

using namespace kelvane;

std::string g_logPath;     // the copy of LOG in /dev/shm
std::string g_outputPath;  // the pass's output, in /dev/shm
std::string g_keywordPrefix;
std::size_t g_logBytes = 0;

// Every piece of the log, read once with the pass's own limit and kept one
// after the other with its terminator, as compactly as the log itself.
struct Pieces {
  std::vector<char> bytes;
  std::vector<std::size_t> starts;    // offset of each piece in bytes
  std::vector<std::size_t> lengths;   // bytes read, a NUL inside included
  std::vector<std::size_t> visibles;  // bytes before the first NUL
};

const Pieces& LogPieces() {
  static const Pieces pieces = [] {
    Pieces out;
    CStdioFile input;
    if (!input.Open(g_logPath.c_str(), CStdioFile::modeRead)) return out;
    char piece[kInputPieceLimit];
    std::size_t length = 0;
    while (input.ReadString(piece, kInputPieceLimit, &length) != nullptr) {
      out.starts.push_back(out.bytes.size());
      out.lengths.push_back(length);
      out.visibles.push_back(strnlen(piece, length));
      out.bytes.insert(out.bytes.end(), piece, piece + length + 1);
    }
    return out;
  }();
  return pieces;
}

std::unique_ptr<KeywordTable> LoadTable(int64_t keywords) {
  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  if (keywords == 0) return table;
  CStdioFile file;
  const std::string path = g_keywordPrefix + std::to_string(keywords) + ".txt";
  if (file.Open(path.c_str(), CStdioFile::modeRead)) AddFileKeywords(*table, file);
  return table;
}

void Pass(benchmark::State& state) {
  const auto table = LoadTable(state.range(0));
  const auto record = std::make_unique<PendingRecord>();
  for (auto _ : state) {
    CStdioFile input;
    CStdioFile output;
    if (!input.Open(g_logPath.c_str(), CStdioFile::modeRead) ||
        !output.Open(g_outputPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite)) {
      state.SkipWithError("cannot open the files in /dev/shm");
      return;
    }
    benchmark::DoNotOptimize(FilterRecords(input, output, *table, *record, DetectedSimdLevel()));
    output.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void ReadPieces(benchmark::State& state) {
  char piece[kInputPieceLimit];
  for (auto _ : state) {
    CStdioFile input;
    if (!input.Open(g_logPath.c_str(), CStdioFile::modeRead)) {
      state.SkipWithError("cannot open the log in /dev/shm");
      return;
    }
    std::size_t length = 0;
    while (input.ReadString(piece, kInputPieceLimit, &length) != nullptr) benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void WritePieces(benchmark::State& state) {
  const Pieces& pieces = LogPieces();
  for (auto _ : state) {
    CStdioFile output;
    if (!output.Open(g_outputPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite)) {
      state.SkipWithError("cannot create the output in /dev/shm");
      return;
    }
    for (std::size_t i = 0; i < pieces.starts.size(); ++i) {
      output.WriteString(pieces.bytes.data() + pieces.starts[i], pieces.lengths[i]);
    }
    output.Close();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void PieceScan(benchmark::State& state) {
  const auto table = LoadTable(state.range(0));
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, DetectedSimdLevel());
  const Pieces& pieces = LogPieces();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t i = 0; i < pieces.starts.size(); ++i) {
      hits += PieceHoldsKeyword(*matcher, pieces.bytes.data() + pieces.starts[i], pieces.visibles[i]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void EveryPair(benchmark::State& state) {
  const auto table = LoadTable(state.range(0));
  const Pieces& pieces = LogPieces();
  std::size_t bytes = 0;
  std::size_t count = 0;
  while (count < pieces.starts.size() && bytes < (std::size_t{1} << 20)) bytes += pieces.lengths[count++];
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t i = 0; i < count; ++i) {
      const char* piece = pieces.bytes.data() + pieces.starts[i];
      for (int32_t k = 0; k < table->count; ++k) {
        if (FindKeyword(piece, table->rows[k]) >= 0) {
          ++hits;
          break;
        }
      }
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes));
}

// The log in runs of whole lines as the pass hands them on: the lines of
// one record (from a line that begins with a digit to the next such line)
// that lie in one read block.
struct Runs {
  std::vector<char> bytes;
  std::vector<std::size_t> starts;  // and the end after the last
};

const Runs& LogRuns() {
  static const Runs runs = [] {
    Runs out;
    std::FILE* file = std::fopen(g_logPath.c_str(), "rb");
    if (file == nullptr) return out;
    std::vector<char> buffer(1 << 20);
    for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0;) {
      out.bytes.insert(out.bytes.end(), buffer.data(), buffer.data() + n);
    }
    std::fclose(file);
    const std::size_t size = out.bytes.size();
    std::size_t block = 0;
    out.starts.push_back(0);
    for (std::size_t at = 0; at < size;) {
      const void* lf = std::memchr(out.bytes.data() + at, '\n', size - at);
      const std::size_t next =
          lf == nullptr ? size : static_cast<std::size_t>(static_cast<const char*>(lf) - out.bytes.data()) + 1;
      const bool header = next < size && out.bytes[next] >= '0' && out.bytes[next] <= '9';
      if (next / kReadBufferSize != block || header) out.starts.push_back(next);
      block = next / kReadBufferSize;
      at = next;
    }
    if (out.starts.back() != size) out.starts.push_back(size);
    return out;
  }();
  return runs;
}

void RunScan(benchmark::State& state) {
  const auto table = LoadTable(state.range(0));
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, DetectedSimdLevel());
  const Runs& runs = LogRuns();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t i = 0; i + 1 < runs.starts.size(); ++i) {
      hits +=
          PieceHoldsKeyword(*matcher, runs.bytes.data() + runs.starts[i], runs.starts[i + 1] - runs.starts[i]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    state.counters["held"] = static_cast<double>(hits) / static_cast<double>(runs.starts.size() - 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void QuickTest(benchmark::State& state) {
  NgOptions options;
  options.fold = (state.range(0) & 1) != 0;
  options.kana = (state.range(0) & 2) != 0;
  NgMatcher matcher(options, TextEncoding::kCp932, static_cast<SimdLevel>(state.range(1)));
  if (matcher.Build(*LoadTable(100)).kind != KeywordProblem::Kind::kNone) {
    state.SkipWithError("the keyword table is no table of the options");
    return;
  }
  const Runs& runs = LogRuns();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t i = 0; i + 1 < runs.starts.size(); ++i) {
      hits += matcher.MayHold(runs.bytes.data() + runs.starts[i], runs.starts[i + 1] - runs.starts[i]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
    // The share of runs left to the exact test.
    state.counters["held"] = static_cast<double>(hits) / static_cast<double>(runs.starts.size() - 1);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

void ExactTest(benchmark::State& state) {
  NgOptions options;
  options.fold = (state.range(0) & 1) != 0;
  options.kana = (state.range(0) & 2) != 0;
  NgMatcher matcher(options, TextEncoding::kCp932, DetectedSimdLevel());
  if (matcher.Build(*LoadTable(100)).kind != KeywordProblem::Kind::kNone) {
    state.SkipWithError("the keyword table is no table of the options");
    return;
  }
  const Pieces& pieces = LogPieces();
  for (auto _ : state) {
    std::size_t hits = 0;
    for (std::size_t i = 0; i < pieces.starts.size(); ++i) {
      hits += matcher.Holds(pieces.bytes.data() + pieces.starts[i], pieces.visibles[i]) ? 1 : 0;
    }
    benchmark::DoNotOptimize(hits);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * g_logBytes));
}

BENCHMARK(Pass)->Arg(0)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(ReadPieces)->Unit(benchmark::kMillisecond);
BENCHMARK(WritePieces)->Unit(benchmark::kMillisecond);
BENCHMARK(PieceScan)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(EveryPair)->Arg(1)->Arg(10)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(RunScan)->Arg(100)->Unit(benchmark::kMillisecond);
BENCHMARK(ExactTest)->Arg(1)->Arg(3)->Unit(benchmark::kMillisecond);
BENCHMARK(QuickTest)->Args({1, 3})->Args({2, 3})->Args({3, 3})->Args({1, 2})->Args({3, 2})->Args({3, 0})->Unit(
    benchmark::kMillisecond);

bool CopyFile(const char* from, const std::string& to, std::size_t& bytes) {
  std::FILE* in = std::fopen(from, "rb");
  if (in == nullptr) return false;
  std::FILE* out = std::fopen(to.c_str(), "wb");
  if (out == nullptr) {
    std::fclose(in);
    return false;
  }
  std::vector<char> buffer(1 << 20);
  bytes = 0;
  bool ok = true;
  for (std::size_t n; (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0; bytes += n) {
    ok = ok && std::fwrite(buffer.data(), 1, n, out) == n;
  }
  std::fclose(in);
  return std::fclose(out) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: kelvane_pass_bench LOG KEYWORD_PREFIX [--benchmark_... flags]\n");
    return 2;
  }
  const std::string stem = "/dev/shm/kelvane-pass-bench-" + std::to_string(::getpid());
  g_logPath = stem + ".txt";
  g_outputPath = stem + "J.txt";
  g_keywordPrefix = argv[2];
  if (!CopyFile(argv[1], g_logPath, g_logBytes)) {
    std::perror(argv[1]);
    return 1;
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::remove(g_logPath.c_str());
  std::remove(g_outputPath.c_str());
  return 0;
}
