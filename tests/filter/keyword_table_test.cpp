/*
 * Checks how keyword rows from the text of a box and from an open file land in a table of fixed
 * size. A test starts from a marked, empty table, calls AddBoxKeywords, AddFileKeywords or both,
 * and compares the rows in use with the expected ones. Both calls append at the table's count, so
 * the order of the calls is the order of the rows. The larger suites run from lists of cases that
 * pair an input with its rows; the single tests cover a full table, converted rows and the report.
 */
#include "filter/keyword_table.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/stdio_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

// The marker has to differ from the zero that ends an empty row and from the first byte of the
// rows the tests feed in, or a stray write would go unnoticed. 0x5A is 'Z', and no row in the
// cases begins with it.
constexpr char kUnused = 0x5A;

// A table whose every byte is a marker, so that a byte written outside the
// rows in use shows.
std::unique_ptr<KeywordTable> MarkedTable() {
  auto table = std::make_unique<KeywordTable>();
  // Were the rows left zeroed, an empty row written by mistake would look the same as a row never
  // touched.
  std::memset(table->rows, kUnused, sizeof table->rows);
  table->count = 0;
  return table;
}

// Reads each row up to its terminator, so a row written without one runs on into the marker bytes
// and fails the comparison. Rows at or past the count are not looked at here; ExpectRows covers
// the next one.
std::vector<std::string> RowsOf(const KeywordTable& table) {
  std::vector<std::string> rows;
  for (int32_t i = 0; i < table.count; ++i) rows.emplace_back(table.rows[i]);
  return rows;
}

// The text in a heap block of exactly its size, so that a read past the
// terminator is caught by the address sanitizer.
std::unique_ptr<char[]> ExactCopy(const std::string& text) {
  // The extra byte holds the terminator, which memcpy takes over from c_str().
  auto copy = std::make_unique<char[]>(text.size() + 1);
  std::memcpy(copy.get(), text.c_str(), text.size() + 1);
  return copy;
}

// Checks that the table holds exactly the expected rows and that nothing
// beyond them was touched.
void ExpectRows(const KeywordTable& table, const std::vector<std::string>& expected) {
  EXPECT_EQ(RowsOf(table), expected);
  // A full table has no next row, and the index would lie outside the array. Elsewhere one byte is
  // enough to look at, since even an empty row overwrites it with its terminator.
  if (table.count < kKeywordRows) {
    EXPECT_EQ(table.rows[table.count][0], kUnused) << "the row after the last one in use was written";
  }
}

// ---------------------------------------------------------------------------
// Box rows

struct BoxCase {
  // Becomes part of the test's name, so it must be unique in its list and hold only letters,
  // digits and underscores.
  const char* name;
  std::string text;
  std::vector<std::string> rows;
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const BoxCase& c, std::ostream* os) { *os << c.name; }

// Both strings must stand above kBoxCases: objects at namespace scope in one source file are built
// in the order of their definitions, and the cases copy them.
const std::string k150a(150, 'a');
const std::string k99a(99, 'a');

// A CR ends a row and takes the next byte with it, whatever it is, so the 'x' of "foo\rxbar" is
// lost. An LF met without a CR takes the byte before it instead, which turns "foo\nbar" into "fo"
// and "bar". Spaces are dropped everywhere, and bytes past the 99th of a row are lost, not carried
// into a further row as they are for files.
const BoxCase kBoxCases[] = {
    {"CrLfBetween", "foo\r\nbar", {"foo", "bar"}},
    {"CrLfAtEnd", "foo\r\nbar\r\n", {"foo", "bar"}},
    {"SpaceDropped", "foo bar", {"foobar"}},
    {"LeadingEmptyRows", "\r\n\r\nfoo", {"", "", "foo"}},
    {"SpacesOnlyGiveOneEmptyRow", "   ", {""}},
    {"SpacesAfterLastBreak", "foo\r\n  ", {"foo"}},
    {"CrWithoutLfSkipsNextByte", "foo\rxbar", {"foo", "bar"}},
    {"LfWithoutCrEndsRowAtByteBefore", "foo\nbar", {"fo", "bar"}},
    {"SpacesAroundRows", " f o o \r\n b a r ", {"foo", "bar"}},
    {"CrAtVeryEnd", "foo\r", {"foo"}},
    {"LoneCrOnly", "\r", {""}},
    {"ByteBeforeFinalLf", "foo\n", {"fo"}},
    {"RowCutTo99Bytes", k150a, {k99a}},
    {"CutRowThenNextRow", k150a + "\r\nb", {k99a, "b"}},
    {"Exactly99Bytes", k99a, {k99a}},
    {"ShiftJisBytesKept", "\x83\x41\x83\x43\r\n\x93\xfa", {"\x83\x41\x83\x43", "\x93\xfa"}},
};

class BoxRowsTest : public ::testing::TestWithParam<BoxCase> {};

TEST_P(BoxRowsTest, GivesTheRowsOfTheText) {
  const BoxCase& c = GetParam();
  auto table = MarkedTable();
  // The block matters most for "foo\r", where skipping the byte after the CR without a check would
  // step over the terminator and out of the text.
  const auto text = ExactCopy(c.text);
  AddBoxKeywords(*table, text.get());
  ExpectRows(*table, c.rows);
}

INSTANTIATE_TEST_SUITE_P(AllRows, BoxRowsTest, ::testing::ValuesIn(kBoxCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// No text gives no row at all, unlike a box of spaces, which gives one empty row. The marker check
// shows that not even a terminator was written to row 0.
TEST(BoxRows, EmptyBoxAddsNothing) {
  auto table = MarkedTable();
  AddBoxKeywords(*table, "");
  ExpectRows(*table, {});
}

TEST(BoxRows, AppendAfterRowsAlreadyInTable) {
  auto table = MarkedTable();
  std::strcpy(table->rows[0], "old");
  // Rows are appended at the count, so without this line "old" would be overwritten.
  table->count = 1;
  AddBoxKeywords(*table, "new\r\nrow");
  ExpectRows(*table, {"old", "new", "row"});
}

TEST(BoxRows, RowsBeyondTheTableAreIgnored) {
  // A box never gives more than 99 rows, but the table may already hold some.
  auto table = MarkedTable();
  // Leaves one free row for three offered ones: "last" takes it, "extra" and "more" must neither
  // raise the count nor write past the array.
  table->count = kKeywordRows - 1;
  for (int32_t i = 0; i < table->count; ++i) std::strcpy(table->rows[i], "k");
  AddBoxKeywords(*table, "last\r\nextra\r\nmore");
  EXPECT_EQ(table->count, kKeywordRows);
  EXPECT_STREQ(table->rows[kKeywordRows - 1], "last");
}

// ---------------------------------------------------------------------------
// File rows

struct FileCase {
  const char* name;
  // A std::string, since some cases hold NUL bytes. Those pass an explicit length, such as 9 for
  // ab, NUL, cd, LF, ef, LF; without it the literal would end at the NUL.
  std::string bytes;
  std::vector<std::string> rows;
};

void PrintTo(const FileCase& c, std::ostream* os) { *os << c.name; }

// A line is read in pieces of at most 99 bytes, and each piece gives a row. A line of 98 bytes and
// its LF fit in one piece. After 99 bytes the LF is left over and makes an empty row of its own;
// at the end of a file without an LF nothing is left over, so the same 99 bytes give one row.
std::vector<FileCase> FileCases() {
  const std::string n98(98, 'b');
  const std::string n99(99, 'c');
  // The letter changes exactly at the cut after byte 99, so a cut one byte off shows up in both
  // rows.
  const std::string n150 = std::string(99, 'd') + std::string(51, 'e');
  const std::string n198 = std::string(99, 'f') + std::string(99, 'g');
  const std::string n200 = n198 + "hh";
  const std::string comment98 = "//" + std::string(96, 'x');
  const std::string comment99 = "//" + std::string(97, 'x');
  // The first piece is "//" and 97 bytes, 99 in all. The 'y's form the second piece, which has no
  // slashes and would become a row if it were judged by itself.
  const std::string comment150 = "//" + std::string(97, 'x') + std::string(51, 'y');
  return {
      {"ShortLine", "foo\n", {"foo"}},
      {"EmptyLineGivesEmptyRow", "\n", {""}},
      {"Line98Bytes", n98 + "\n", {n98}},
      {"Line99BytesGivesRowAndEmptyRow", n99 + "\n", {n99, ""}},
      {"Line150Bytes", n150 + "\n", {std::string(99, 'd'), std::string(51, 'e')}},
      {"Line198Bytes", n198 + "\n", {std::string(99, 'f'), std::string(99, 'g'), ""}},
      {"Line200Bytes", n200 + "\n", {std::string(99, 'f'), std::string(99, 'g'), "hh"}},
      {"LastLineWithoutLf", "foo", {"foo"}},
      {"LastLine99BytesWithoutLf", n99, {n99}},
      {"LastLine198BytesWithoutLf", n198, {std::string(99, 'f'), std::string(99, 'g')}},
      {"LastLine150BytesWithoutLf", n150, {std::string(99, 'd'), std::string(51, 'e')}},
      {"ShortComment", "//comment\n", {}},
      {"Comment98Bytes", comment98 + "\n", {}},
      // A comment line is a comment in all its pieces, its line feed too.
      {"Comment99BytesGivesNothing", comment99 + "\n", {}},
      {"Comment150BytesGivesNothing", comment150 + "\n", {}},
      {"Comment300BytesThenRow", "//" + std::string(298, 'x') + "\nrow\n", {"row"}},
      {"LastLineCommentWithoutLf", comment150, {}},
      // A later piece of a keyword line that begins with "//" gives none.
      {"KeywordLineWhoseSecondPieceBeginsWithSlashes", n99 + "//more\nrow\n", {n99, "row"}},
      {"CommentWhoseSecondPieceIsComment", comment99 + "//more\n", {}},
      {"SpaceBeforeSlashes", " //x\n", {" //x"}},
      {"SingleSlash", "/x\n", {"/x"}},
      {"SlashAloneAsLastLine", "/", {"/"}},
      {"SpacesKept", "foo bar\n", {"foo bar"}},
      {"CrLfLineEnd", "foo\r\nbar\r\n", {"foo", "bar"}},
      {"LoneCrStays", "fo\ro\n", {"fo\ro"}},
      {"NulEndsTheRow", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
      {"NulFirst", std::string("\0cd\n", 4), {""}},
      {"CtrlZEndsTheFile",
       "foo\n\x1a"
       "bar\n",
       {"foo"}},
      {"Mixed", "// keywords\nfoo\n\n  bar\n//x\nbaz", {"foo", "", "  bar", "baz"}},
      {"EmptyFile", "", {}},
  };
}

// Pieces that never end inside a character of the file's encoding: the
// character the 99th byte would cut begins the next piece.
struct EncodedFileCase {
  const char* name;
  TextEncoding encoding;
  std::string bytes;
  std::vector<std::string> rows;
};

void PrintTo(const EncodedFileCase& c, std::ostream* os) { *os << c.name; }

std::vector<EncodedFileCase> EncodedFileCases() {
  // In a piece of 99 bytes, 98 letters leave room for one byte and 97 for two. A character of two
  // bytes therefore moves on after x98 but fits after x97, while one of three bytes moves on after
  // x97 as well.
  const std::string x98(98, 'x');
  const std::string x97(97, 'x');
  // 人 in CP932 (90 6C): its trail byte is the letter 'l'.
  const std::string hito = "\x90\x6C";
  // あ in UTF-8: 3 bytes.
  const std::string a = "\xE3\x81\x82";
  // 33 characters of 3 bytes fill a piece exactly. Read as CP932, the same 99 bytes are 49 pairs
  // and a lone lead byte, so that reading cuts at 98 and carries the last byte over.
  std::string a33;
  for (int i = 0; i < 33; ++i) a33 += a;
  std::string comment35;  // "//" and 35 characters of 3 bytes: 107 bytes
  for (int i = 0; i < 34; ++i) comment35 += a;
  // The first piece holds "//" and 32 characters, 98 bytes; the 33rd character would end at byte
  // 101. The second piece thus begins in the middle of the comment and must still give no row.
  comment35 = "//" + comment35 + "\xE3\x80\x82";
  return {
      {"Cp932CharacterAtTheCutBeginsTheNextPiece", TextEncoding::kCp932, x98 + hito + "\n", {x98, hito}},
      {"Cp932CharacterBeforeTheCutStays", TextEncoding::kCp932, x97 + hito + "z\n", {x97 + hito, "z"}},
      {"Cp932HalfWidthKanaIsOneByte", TextEncoding::kCp932, x98 + "\xB1\xB2\n", {x98 + "\xB1", "\xB2"}},
      {"Cp932LeadByteCutAtTheEndOfTheFile", TextEncoding::kCp932, x98 + "\x90", {x98, "\x90"}},
      {"Cp932LongLineGivesSeveralRows",
       TextEncoding::kCp932,
       x98 + hito + std::string(97, 'y') + hito + "\n",
       {x98, hito + std::string(97, 'y'), hito}},
      {"Cp932LoneLeadByteStaysInAShortRow", TextEncoding::kCp932, "ab\x90\n", {"ab\x90"}},
      {"Utf8CharacterAtTheCutBeginsTheNextPiece", TextEncoding::kUtf8, a33 + "b" + a + "\n", {a33, "b" + a}},
      {"Utf8TwoBytesOfACharacterCarried", TextEncoding::kUtf8, x97 + a + "\n", {x97, a}},
      {"Utf8InvalidByteIsACharacterOfItsOwn", TextEncoding::kUtf8, x98 + "\xFF" + "z\n", {x98 + "\xFF", "z"}},
      {"Utf8CommentOf35CharactersGivesNothing", TextEncoding::kUtf8, comment35 + "\nrow\n", {"row"}},
      // The same bytes read as CP932 are cut where CP932 has its characters.
      {"Utf8BytesReadAsCp932",
       TextEncoding::kCp932,
       a33 + "b" + a + "\n",
       {a33.substr(0, 98), a33.substr(98) + "b" + a}},
  };
}

class EncodedFileRowsTest : public ::testing::TestWithParam<EncodedFileCase> {};

TEST_P(EncodedFileRowsTest, CutsPiecesBetweenCharacters) {
  const EncodedFileCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "kelvane.ini", c.bytes);
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  FileRowRules rules;
  // The file's encoding decides where pieces are cut. The row encoding is set to the same value
  // because no conversion takes place here.
  rules.fileEncoding = c.encoding;
  rules.rowEncoding = c.encoding;
  AddFileKeywords(*table, file, rules);
  ExpectRows(*table, c.rows);
}

INSTANTIATE_TEST_SUITE_P(AllRows, EncodedFileRowsTest, ::testing::ValuesIn(EncodedFileCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

// A converted row over 99 bytes is cut at its last whole character within
// them; a dropped row is told by its line.
TEST(FileRows, ConvertedRowsAreCutBetweenCharactersAndDroppedRowsTold) {
  TempDir dir;
  WriteFile(dir / "kelvane.ini", "first\ndrop\n" + std::string(60, 'w') + "\nlast\n");
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  FileRowRules rules;
  // The converter below writes UTF-8, and the cut of a converted row has to follow the characters
  // of its output. The 60 bytes read from the file fit in one piece; only the conversion makes
  // them too long.
  rules.rowEncoding = TextEncoding::kUtf8;
  // Each 'w' becomes "あ" (3 bytes): 180 bytes, cut to 33 characters.
  rules.convert = [](std::string_view row, std::string& out) {
    // Returning false drops the row: it uses no place in the table, so "last" follows directly
    // after the converted row.
    if (row == "drop") return false;
    for (char c : row) out += c == 'w' ? "\xE3\x81\x82" : std::string(1, c);
    return true;
  };
  KeywordReport report;
  AddFileKeywords(*table, file, rules, &report);
  std::string a33;
  for (int i = 0; i < 33; ++i) a33 += "\xE3\x81\x82";
  ExpectRows(*table, {"first", a33, "last"});
  // Stops the test if nothing was reported, since the next lines read the first entry.
  ASSERT_EQ(report.dropped.size(), 1u);
  // Lines are counted from 1, and the text is the row as it stood before conversion.
  EXPECT_EQ(report.dropped[0].number, 2);
  EXPECT_EQ(report.dropped[0].text, "drop");
  // A dropped row is not an ignored one; that count is for rows that found the table full.
  EXPECT_EQ(report.ignoredRows, 0);
}

class FileRowsTest : public ::testing::TestWithParam<FileCase> {};

TEST_P(FileRowsTest, GivesTheRowsOfTheFile) {
  const FileCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "kelvane.ini", c.bytes);
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  AddFileKeywords(*table, file);
  ExpectRows(*table, c.rows);
  // After the call the next read must find the end of the file, and the file must still be open,
  // because closing it is left to the caller.
  char piece[kKeywordPieceLimit];
  EXPECT_EQ(file.ReadString(piece, kKeywordPieceLimit), nullptr) << "the file is read to its end";
  EXPECT_TRUE(file.IsOpen()) << "the file is left open";
}

INSTANTIATE_TEST_SUITE_P(AllRows, FileRowsTest, ::testing::ValuesIn(FileCases()),
                         [](const auto& testInfo) { return std::string(testInfo.param.name); });

TEST(FileRows, RowsBeyondTheHundredthAreReadAndIgnored) {
  TempDir dir;
  std::string bytes;
  for (int i = 0; i < 150; ++i) bytes += "k" + std::to_string(i) + "\n";
  WriteFile(dir / "kelvane.ini", bytes);
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  KeywordReport report;
  // The empty braces stand for default rules, needed only to reach the report argument.
  AddFileKeywords(*table, file, {}, &report);
  ASSERT_EQ(table->count, kKeywordRows);
  EXPECT_EQ(report.ignoredRows, 50);
  // Rows are counted from 1: k0 is row 1, k99 is row 100, and k100 is the first without a place.
  // Of 150 rows, 50 are ignored.
  EXPECT_EQ(report.firstIgnoredRow, 101);
  EXPECT_STREQ(table->rows[0], "k0");
  EXPECT_STREQ(table->rows[kKeywordRows - 1], "k99");
  char piece[kKeywordPieceLimit];
  EXPECT_EQ(file.ReadString(piece, kKeywordPieceLimit), nullptr) << "the rest of the file is read too";
}

// The two sources treat spaces differently: "box 1" loses its space, "file 2" keeps it.
TEST(FileRows, BoxRowsComeBeforeFileRows) {
  TempDir dir;
  WriteFile(dir / "kelvane.ini", "file1\nfile 2\n");
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  AddBoxKeywords(*table, "box 1\r\nbox2");
  AddFileKeywords(*table, file);
  ExpectRows(*table, {"box1", "box2", "file1", "file 2"});
}

TEST(FileRows, FileRowsFillOnlyWhatTheBoxLeft) {
  TempDir dir;
  WriteFile(dir / "kelvane.ini", "first\nsecond\n");
  CStdioFile file;
  ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
  auto table = MarkedTable();
  // 99 line breaks: 99 empty box rows, the most a box can give.
  std::string box;
  for (int i = 0; i < 99; ++i) box += "\r\n";
  AddBoxKeywords(*table, box.c_str());
  ASSERT_EQ(table->count, 99);
  // One row is free, at index 99. "first" takes it, "second" is ignored, and the empty box row at
  // index 98 must stay as it was.
  AddFileKeywords(*table, file);
  ASSERT_EQ(table->count, kKeywordRows);
  EXPECT_STREQ(table->rows[98], "");
  EXPECT_STREQ(table->rows[99], "first");
}

}  // namespace
}  // namespace kelvane
