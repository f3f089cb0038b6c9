// The once-per-piece keyword scan against the plain decision it replaces:
// FindKeyword tried with every pair of keyword row and piece; and whole
// passes against the reference model of the pass. Pieces, tables and whole
// inputs are generated from fixed seeds over a small alphabet, so that
// matches, near misses, slashes, line ends and NULs are all frequent.
#include "filter/match/keyword_matcher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "filter/keyword_table.h"
#include "filter/limits.h"
#include "filter/record_filter.h"
#include "plain_decisions.h"
#include "platform/stdio_file.h"
#include "random_bytes.h"
#include "reference_model.h"
#include "simd_levels.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::EveryPairHolds;
using kelvane::testing::LevelsOfThisMachine;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

using kelvane::testing::Random;

// Bytes that make near misses likely: few letters, a Shift-JIS katakana ア
// (0x83 0x41) whose second byte is the letter A, the slash of header lines,
// line ends, and now and then a NUL.
constexpr char kAlphabet[] = {'a', 'b', 'A', '\x83', '\x41', '/', ' ', '\r', '\n', '\x82', '\xA0'};

std::string RandomBytes(Random& random, std::size_t length, bool withNul) {
  std::string out;
  for (std::size_t i = 0; i < length; ++i) {
    out += withNul && random.Below(200) == 0 ? '\0' : kAlphabet[random.Below(sizeof kAlphabet)];
  }
  return out;
}

// A row length that often sits at the edges: 0, 1, 2, the longest.
std::size_t RandomRowLength(Random& random) {
  switch (random.Below(8)) {
    case 0:
      return 0;
    case 1:
      return 1;
    case 2:
      return 2;
    case 3:
      return kKeywordRowSize - 1;
    default:
      return 1 + random.Below(12);
  }
}

void AddRow(KeywordTable& table, const std::string& row) {
  std::memset(table.rows[table.count], 0, kKeywordRowSize);
  std::memcpy(table.rows[table.count], row.data(), std::min<std::size_t>(row.size(), kKeywordRowSize - 1));
  ++table.count;
}

// Rows drawn from the alphabet or cut from the pieces themselves, so that
// some rows equal a whole piece, or its start or end.
std::unique_ptr<KeywordTable> RandomTable(Random& random, const std::vector<std::string>& pieces) {
  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  const uint32_t rows = random.Chance(10) ? kKeywordRows : random.Below(12);
  // Half the tables have no short row, so that the scan steps over offsets
  // and each row is found through a window of its pairs.
  const std::size_t shortest = random.Chance(50) ? 2 + random.Below(11) : 1;
  for (uint32_t r = 0; r < rows; ++r) {
    std::string row;
    if (!pieces.empty() && random.Chance(40)) {
      const std::string& piece = pieces[random.Below(static_cast<uint32_t>(pieces.size()))];
      const std::string visible = piece.substr(0, std::strlen(piece.c_str()));
      if (visible.empty()) continue;
      const std::size_t from = random.Chance(30) ? 0 : random.Below(static_cast<uint32_t>(visible.size()));
      const std::size_t n = random.Chance(30) ? visible.size() : 1 + random.Below(kKeywordRowSize - 1);
      row = visible.substr(from, n);
    } else {
      row = RandomBytes(random, RandomRowLength(random), false);
    }
    if (!row.empty() && row.size() < shortest) row += RandomBytes(random, shortest - row.size(), false);
    AddRow(*table, row);
  }
  return table;
}

TEST(KeywordMatcher, AgreesWithEveryPairOnGeneratedPieces) {
  for (const SimdLevel level : LevelsOfThisMachine()) {
    SCOPED_TRACE(SimdLevelName(level));
    int64_t holds = 0;
    int64_t tried = 0;
    int32_t tablesBy[5] = {};  // by MatchStrategy
    int32_t withByteRows = 0;
    for (uint64_t seed = 1; seed <= 400; ++seed) {
      Random random(seed);
      std::vector<std::string> pieces;
      for (int i = 0; i < 40; ++i) {
        const std::size_t length = random.Chance(10) ? kInputPieceLimit - 1 : random.Below(60);
        pieces.push_back(RandomBytes(random, length, random.Chance(20)));
      }
      const auto table = RandomTable(random, pieces);
      const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, level);
      ++tablesBy[static_cast<int32_t>(StrategyOf(*matcher))];
      withByteRows += SeeksByteRows(*matcher) ? 1 : 0;
      for (const std::string& bytes : pieces) {
        const std::size_t visible = std::strlen(bytes.c_str());
        const bool expected = EveryPairHolds(*table, bytes.c_str());
        EXPECT_EQ(PieceHoldsKeyword(*matcher, bytes.c_str(), visible), expected)
            << "seed " << seed << ", table of " << table->count << " rows, piece of " << bytes.size() << " bytes";
        holds += expected ? 1 : 0;
        ++tried;
      }
    }
    // The generator must give both answers often, and build every kind of
    // matcher of the level many times, or the comparison proves little.
    EXPECT_GT(holds, tried / 10);
    EXPECT_LT(holds, tried - tried / 10);
    EXPECT_GE(tablesBy[static_cast<int32_t>(MatchStrategy::kNothing)], 20);
    if (level == SimdLevel::kAvx512) {
      EXPECT_GE(tablesBy[static_cast<int32_t>(MatchStrategy::kFingerprint)], 200);
    } else {
      EXPECT_GE(tablesBy[static_cast<int32_t>(MatchStrategy::kFewPairs)], 20);
      EXPECT_GE(tablesBy[static_cast<int32_t>(MatchStrategy::kPairTable)], 20);
      EXPECT_GE(tablesBy[static_cast<int32_t>(MatchStrategy::kQuadTable)], 20);
      EXPECT_GE(withByteRows, 20);
    }
  }
}

struct ScanCase {
  const char* name;
  std::vector<std::string> rows;
  std::string piece;
  bool holds;
};

const ScanCase kScanCases[] = {
    {"EmptyTable", {}, "abc\n", false},
    {"EmptyRowsOnly", {"", ""}, "abc\n", false},
    {"EmptyRowBesideMatch", {"", "bc"}, "abc\n", true},
    {"EmptyPiece", {"a"}, "", false},
    {"RowIsWholePiece", {"abc\n"}, "abc\n", true},
    {"RowLongerThanPiece", {"abc\nx"}, "abc\n", false},
    {"LineFeedRowMatchesLineEnd", {"\n"}, "abc\n", true},
    {"LineFeedRowMissesLastLine", {"\n"}, "abc", false},
    {"LoneCarriageReturnRow", {"\r"}, "a\rb\n", true},
    {"AcrossDoubleByteCharacters", {"A"}, "\x83\x41\n", true},
    {"TrailThenLeadByte", {"\x41\x83"}, "\x83\x41\x83\x41\n", true},
    {"AtVeryEnd", {"xyz"}, "abcxyz", true},
    {"OneByteRowAtEnd", {"z"}, "abcz", true},
    {"OneByteRowAmongLongOnes", {"longer one", "z"}, "abz\n", true},
    {"LongRowsStrideNearEnd", {"0123456789"}, "..0123456789", true},
    {"LongRowsMissByOne", {"0123456789"}, "..012345678", false},
    {"LongestRow", {std::string(kKeywordRowSize - 1, 'q')}, std::string(kInputPieceLimit - 1, 'q'), true},
    {"LongestRowOneShort", {std::string(kKeywordRowSize - 1, 'q')}, std::string(kKeywordRowSize - 2, 'q'), false},
};

class KeywordMatcherCases : public ::testing::TestWithParam<ScanCase> {};

TEST_P(KeywordMatcherCases, AnswersLikeFindKeyword) {
  const ScanCase& c = GetParam();
  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  for (const std::string& row : c.rows) AddRow(*table, row);
  // Held in storage of its own length, so that a look past it is caught.
  const auto piece = std::make_unique<char[]>(c.piece.size());
  std::memcpy(piece.get(), c.piece.data(), c.piece.size());
  for (const SimdLevel level : LevelsOfThisMachine()) {
    const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, level);
    EXPECT_EQ(PieceHoldsKeyword(*matcher, piece.get(), c.piece.size()), c.holds) << SimdLevelName(level);
  }
  EXPECT_EQ(EveryPairHolds(*table, c.piece.c_str()), c.holds) << "the case itself is wrong";
}

INSTANTIATE_TEST_SUITE_P(Edges, KeywordMatcherCases, ::testing::ValuesIn(kScanCases), kelvane::testing::CaseName());

TEST(KeywordMatcher, WorstTableOfLongestRows) {
  // 100 rows of 99 bytes that differ only in their last byte, never an 'a'.
  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  for (int32_t r = 0; r < kKeywordRows; ++r) {
    AddRow(*table, std::string(kKeywordRowSize - 2, 'a') + static_cast<char>(0x80 + r));
  }
  for (const SimdLevel level : LevelsOfThisMachine()) {
    SCOPED_TRACE(SimdLevelName(level));
    const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, level);
    for (int32_t r = 0; r < kKeywordRows; ++r) {
      const std::string piece = "x" + std::string(table->rows[r]) + "\n";
      EXPECT_TRUE(PieceHoldsKeyword(*matcher, piece.c_str(), piece.size())) << "row " << r;
    }
    const std::string miss = std::string(kInputPieceLimit - 2, 'a') + "\n";
    EXPECT_FALSE(PieceHoldsKeyword(*matcher, miss.c_str(), miss.size()));
  }
}

// Tables of 100 rows that are hard on a multi-literal search, on text of
// the characters their rows are made of: words of two hiragana (in
// Shift-JIS and in UTF-8), words that share a long prefix, and one row of
// one byte among 99 longer ones. A third of the pieces hold a row, a third
// a row with its last byte changed.
struct HardTable {
  const char* name;
  bool utf8;
  int kind;  // 0: hiragana words, 1: a common prefix, 2: one row of one byte
};

const HardTable kHardTables[] = {
    {"HiraganaWordsShiftJis", false, 0}, {"HiraganaWordsUtf8", true, 0},   {"CommonPrefixShiftJis", false, 1},
    {"CommonPrefixUtf8", true, 1},       {"OneByteRowShiftJis", false, 2},
};

// A hiragana in Shift-JIS or UTF-8: one of the first 32 of the syllabary.
std::string Hiragana(Random& random, bool utf8) {
  const uint32_t k = random.Below(32);
  if (utf8) return {'\xE3', '\x81', static_cast<char>(0x81 + k)};
  return {'\x82', static_cast<char>(0x9F + k)};
}

// Hiragana among digits, so that a row's word is met now and then by chance.
std::string HiraganaText(Random& random, bool utf8, std::size_t characters) {
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) {
    text += random.Chance(30) ? Hiragana(random, utf8) : std::string(1, static_cast<char>('0' + random.Below(10)));
  }
  return text;
}

TEST(KeywordMatcher, HardTablesAgreeWithEveryPair) {
  for (const HardTable& hard : kHardTables) {
    SCOPED_TRACE(hard.name);
    Random random(static_cast<uint64_t>(hard.kind) * 2 + (hard.utf8 ? 1 : 0) + 7);
    auto table = std::make_unique<KeywordTable>();
    table->count = 0;
    const std::string prefix = HiraganaText(random, hard.utf8, 5);
    for (int32_t r = 0; r < kKeywordRows; ++r) {
      if (hard.kind == 0) AddRow(*table, Hiragana(random, hard.utf8) + Hiragana(random, hard.utf8));
      if (hard.kind == 1) AddRow(*table, prefix + "x" + std::to_string(10 + r));
      if (hard.kind == 2) {
        std::string row = r == 50 ? "#" : Hiragana(random, hard.utf8);
        for (uint32_t n = r == 50 ? 0 : 1 + random.Below(4); n > 0; --n) row += Hiragana(random, hard.utf8);
        AddRow(*table, row);
      }
    }
    std::vector<std::string> pieces;
    for (int i = 0; i < 600; ++i) {
      std::string piece = HiraganaText(random, hard.utf8, random.Below(80));
      std::string row = table->rows[random.Below(kKeywordRows)];
      if (i % 3 == 1) row.back() = '9';
      const std::size_t at = piece.empty() ? 0 : random.Below(static_cast<uint32_t>(piece.size()));
      if (i % 3 != 2) piece.insert(at, row);
      if (hard.kind == 1 && i % 2 == 0) piece.insert(0, prefix);
      pieces.push_back(piece);
    }
    for (const SimdLevel level : LevelsOfThisMachine()) {
      const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, level);
      int32_t holds = 0;
      for (const std::string& piece : pieces) {
        const auto stored = std::make_unique<char[]>(piece.size());
        std::memcpy(stored.get(), piece.data(), piece.size());
        const bool expected = EveryPairHolds(*table, piece.c_str());
        EXPECT_EQ(PieceHoldsKeyword(*matcher, stored.get(), piece.size()), expected)
            << SimdLevelName(level) << ", piece of " << piece.size() << " bytes";
        holds += expected ? 1 : 0;
      }
      EXPECT_GT(holds, 150) << SimdLevelName(level);
      EXPECT_LT(holds, 500) << SimdLevelName(level);
    }
  }
}

// Tables of the pair table, each row of which is put at every place of
// pieces of every length up to a few rounds of the scan's widest stride:
// whole, cut by the piece's start or end, and with its last byte changed.
// A piece is held in storage of its own length, so that a look before its
// start or past its end is caught.
struct PlacedTable {
  const char* name;
  std::vector<std::string> rows;
  MatchStrategy strategy;  // below AVX-512
};

const PlacedTable kPlacedTables[] = {
    // Every pair marked by one row alone; a row of four bytes is its head.
    {"PairsOfOneRowEach", {"ABCD", "EFGH", "IJKL", "MNOP", "QRSTUVWXYZ"}, MatchStrategy::kPairTable},
    // Pairs shared by rows, a pair twice in one row's window, and a row
    // whose first four bytes are another's.
    {"SharedPairs", {"ABCD", "BCDE", "xABy", "ABAB", "ABCDEFG", "CDEF"}, MatchStrategy::kPairTable},
    // Rows of two and three bytes beside one that has pairs of its own.
    {"ShortRows", {"ab", "cde", "fgh", "ijk", "lm", "nopq"}, MatchStrategy::kPairTable},
    // The widest stride, rows that share their first four bytes.
    {"LongRows",
     {"abcdefghi", "abcdefghX", "jklmnopqrs", "tuvwxyzkmno", "pqrstuABCEFG", "GHJKLMNOPQRSTUVW"},
     MatchStrategy::kPairTable},
    // Words in UTF-8 of two characters and more (宣伝, 釣り, 稼げる,
    // 在宅ワーク): four bytes across a character's end are looked up, and
    // the last ones of a row that ends in a kana.
    {"Utf8Words",
     {"\xE5\xAE\xA3\xE4\xBC\x9D", "\xE9\x87\xA3\xE3\x82\x8A", "\xE7\xA8\xBC\xE3\x81\x92\xE3\x82\x8B",
      "\xE5\x9C\xA8\xE5\xAE\x85\xE3\x83\xAF\xE3\x83\xBC\xE3\x82\xAF", "ID:xmlIQS1t"},
     MatchStrategy::kQuadTable},
    // Rows of five bytes, the shortest whose four bytes are looked up, with
    // the pairs of kana a UTF-8 log is full of (あé, ゃé, ヲé, é宣, é宣伝,
    // 宣伝é, 在宅勤務): rows that share four bytes at the same place and at
    // another.
    {"Utf8RowsOfFiveBytes",
     {"\xE3\x81\x82\xC3\xA9", "\xE3\x82\x83\xC3\xA9", "\xE3\x83\xB2\xC3\xA9", "\xC3\xA9\xE5\xAE\xA3",
      "\xC3\xA9\xE5\xAE\xA3\xE4\xBC\x9D", "\xE5\xAE\xA3\xE4\xBC\x9D\xC3\xA9",
      "\xE5\x9C\xA8\xE5\xAE\x85\xE5\x8B\xA4\xE5\x8B\x99"},
     MatchStrategy::kQuadTable},
};

// Each table at each level the machine has.
struct PlacedAtLevel {
  std::string name;
  PlacedTable table;
  SimdLevel level;
};

std::vector<PlacedAtLevel> PlacedAtEveryLevel() {
  std::vector<PlacedAtLevel> cases;
  for (const PlacedTable& table : kPlacedTables) {
    for (const SimdLevel level : LevelsOfThisMachine()) {
      cases.push_back({std::string(table.name) + "_" + SimdLevelName(level), table, level});
    }
  }
  return cases;
}

void PrintTo(const PlacedAtLevel* c, std::ostream* os) { *os << c->name; }

class KeywordMatcherPlaced : public ::testing::TestWithParam<const PlacedAtLevel*> {};

TEST_P(KeywordMatcherPlaced, AnswersLikeFindKeywordAtEveryPlace) {
  const PlacedTable& c = GetParam()->table;
  auto table = std::make_unique<KeywordTable>();
  table->count = 0;
  for (const std::string& row : c.rows) AddRow(*table, row);
  const SimdLevel level = GetParam()->level;
  const KeywordMatcherPtr matcher = BuildKeywordMatcher(*table, level);
  ASSERT_EQ(StrategyOf(*matcher), level == SimdLevel::kAvx512 ? MatchStrategy::kFingerprint : c.strategy);
  // A few rounds of the widest stride, and more than two blocks of the
  // widest compare.
  constexpr std::size_t kLongest = 3 * 8 * kMatcherStride + 4;
  int64_t holds = 0;
  int64_t tried = 0;
  const auto expectLikeFindKeyword = [&](const std::string& piece, bool whole) {
    const auto stored = std::make_unique<char[]>(piece.size());
    std::memcpy(stored.get(), piece.data(), piece.size());
    const bool expected = EveryPairHolds(*table, piece.c_str());
    if (whole) {
      EXPECT_TRUE(expected) << "the case itself is wrong: " << piece;
    }
    EXPECT_EQ(PieceHoldsKeyword(*matcher, stored.get(), piece.size()), expected) << "piece \"" << piece << '"';
    holds += expected ? 1 : 0;
    ++tried;
  };
  for (const std::string& row : c.rows) {
    std::string changed = row;
    changed.back() = '.';
    for (std::size_t length = row.size(); length <= kLongest; ++length) {
      for (std::size_t at = 0; at + row.size() <= length; ++at) {
        const std::string before(at, '.');
        const std::string after(length - at - row.size(), '.');
        expectLikeFindKeyword(before + row + after, true);
        expectLikeFindKeyword(before + changed + after, false);
      }
      // Cut by the piece's start and by its end.
      const std::string fill(length - row.size() + 1, '.');
      expectLikeFindKeyword(row.substr(1) + fill, false);
      expectLikeFindKeyword(fill + row.substr(0, row.size() - 1), false);
    }
  }
  // Near misses must be among the pieces, not only rows.
  EXPECT_LT(holds, tried - tried / 4);
}

INSTANTIATE_TEST_SUITE_P(Tables, KeywordMatcherPlaced,
                         ::testing::ValuesIn(kelvane::testing::RowsOnce<PlacedAtEveryLevel>()),
                         kelvane::testing::CaseName());

// ---------------------------------------------------------------------------
// Whole passes

// An input of records: header lines (with a date, or only a slash pair,
// sometimes cut so that the pair straddles a piece), lines from the alphabet,
// lines of 999 bytes and longer, CR LF and lone CR, NULs, sometimes a record
// long enough to stop the pass, sometimes no final line feed.
std::string RandomInput(Random& random) {
  std::string out;
  const uint32_t records = random.Below(30);
  for (uint32_t r = 0; r < records; ++r) {
    if (r > 0 || random.Chance(70))
      out += random.Chance(80) ? "1 2009/10/18 ID:a\r\n" : "xa/bc/" + RandomBytes(random, 3, false) + "\n";
    const uint32_t lines = random.Chance(3) ? 100 + random.Below(3) : random.Below(8);
    for (uint32_t l = 0; l < lines; ++l) {
      std::size_t length = random.Below(40);
      if (random.Chance(5)) length = kInputPieceLimit - 1;
      if (random.Chance(3)) length = kInputPieceLimit - 3 + random.Below(800);
      out += RandomBytes(random, length, random.Chance(10));
      out += random.Chance(80) ? "\r\n" : "\n";
    }
  }
  if (random.Chance(20)) out += RandomBytes(random, random.Below(20), false);
  return out;
}

TEST(KeywordMatcher, PassAgreesWithTheModelOnGeneratedInputs) {
  TempDir dir;
  const std::string inPath = dir / "in.txt";
  const std::string outPath = dir / "out.txt";
  auto record = std::make_unique<PendingRecord>();
  int dropped = 0;
  for (uint64_t seed = 1; seed <= 150; ++seed) {
    Random random(seed);
    const std::string input = RandomInput(random);
    WriteFile(inPath, input);
    // Pieces for the table to cut rows from, as the pass will read them.
    std::vector<std::string> pieces;
    {
      CStdioFile file;
      ASSERT_TRUE(file.Open(inPath.c_str(), CStdioFile::modeRead));
      char piece[kInputPieceLimit];
      std::size_t length = 0;
      while (file.ReadString(piece, kInputPieceLimit, &length) != nullptr) pieces.emplace_back(piece, length);
    }
    const auto table = RandomTable(random, pieces);

    std::vector<std::string> rows;
    for (int32_t r = 0; r < table->count; ++r) rows.emplace_back(table->rows[r]);
    const model::FilterResult model = model::FilterPieces(model::Pieces(input, kInputPieceLimit), rows);

    const std::string expected = model::TextModeWritten(model::Join(model.written));
    for (const SimdLevel level : LevelsOfThisMachine()) {
      bool stopped = false;
      {
        CStdioFile in(DefaultFileSystem(), level);
        CStdioFile out(DefaultFileSystem(), level);
        ASSERT_TRUE(in.Open(inPath.c_str(), CStdioFile::modeRead));
        ASSERT_TRUE(out.Open(outPath.c_str(), CStdioFile::modeCreate | CStdioFile::modeWrite));
        stopped = FilterRecords(in, out, *table, *record, level);
        out.Close();
      }
      EXPECT_EQ(stopped, model.stopped) << "seed " << seed << ", " << SimdLevelName(level);
      EXPECT_TRUE(ReadFile(outPath) == expected)
          << "seed " << seed << ", " << SimdLevelName(level) << ": output differs from the model";
    }
    if (expected.size() < input.size()) ++dropped;
  }
  // Most inputs must lose a record, or the keyword test went untried.
  EXPECT_GT(dropped, 30);
}

}  // namespace
}  // namespace kelvane
