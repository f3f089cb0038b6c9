// Hostile input end to end through kelvane-cli: contents the pass was not
// built for, names that break naive scripts, inputs that are not files,
// users without rights, links planted under the output's name, and keyword
// files that are huge, binary or no file at all.
//
// Each case runs the real binary in a fresh directory and checks the exit
// status, the status line printed, the output against the model of
// tests/reference_model.h, and that nothing else in the directory changed.
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "cli/cli_process.h"
#include "filter/status_text.h"
#include "random_bytes.h"
#include "reference_model.h"
#include "test_support.h"
#include "thread_sample.h"

namespace kelvane {
namespace {

using kelvane::testing::CaseName;
using kelvane::testing::CliRun;
using kelvane::testing::CliRunOptions;
using kelvane::testing::ReadFile;
using kelvane::testing::RunCli;
using kelvane::testing::Snapshot;
using kelvane::testing::TempDir;
using kelvane::testing::WriteFile;

const std::string kDropFile = kStatusDropFile;
const std::string kNoIni = kStatusKeywordFileNotOpened;
const std::string kNoOutput = kStatusOutputNotCreated;
const std::string kLimit = kStatusRecordLimit;
const std::string kFinished = kStatusFinished;

// The sample as a real log has it, in CR LF.
const std::string kThread = testing::WithCrLf(testing::kSampleThread);
const std::string kThreadFiltered = testing::WithCrLf(testing::kSampleThreadFiltered);
const std::string kIni = testing::WithCrLf(testing::kSampleKeywordFile);

std::string Repeat(const std::string& unit, std::size_t atLeast) {
  std::string all;
  all.reserve(atLeast + unit.size());
  while (all.size() < atLeast) all += unit;
  return all;
}

using CliTest = kelvane::testing::CliFixture;

// ---------------------------------------------------------------------------
// Contents: the output is the model's, byte for byte.

struct ContentCase {
  const char* name;
  std::function<std::string()> make;
  std::vector<std::string> keywordArgs;  // -k values, UTF-8
  std::string boxText;                   // the same in CP932, CR LF between
  std::string ini;
  std::string warning = {};  // what standard error says, but for a stop
};

std::vector<ContentCase> ContentCases() {
  const std::string invalidShiftJis =
      "0 2009/10/18 ID:x\r\n\x95\x5c is a keyword\r\n"
      "1 2009/10/18 ID:y\r\nlone lead byte \x81\r\n\x81\r\n"
      "2 2009/10/18 ID:z\r\ntrail bytes alone \x40\x7f\x80\xa0\xfd\xfe\xff\r\n"
      "3 2009/10/18 ID:w\r\nquestion?\r\n"
      "4 2009/10/19 ID:v\r\n\xe0\r\nlast \x9f";
  return {
      {"FiftyMegabyteLine", [] { return std::string(50u << 20, 'x') + "\n"; }, {}, "", kIni},
      // Every piece a header line of its own holding the keyword: each
      // record is dropped once the next piece closes it.
      {"FiftyMegabyteLineOfDates", [] { return Repeat("2009/10/18 spam ", 50u << 20) + "\n"; }, {}, "", kIni},
      {"OnlyCarriageReturns", [] { return std::string(5000, '\r'); }, {}, "", kIni},
      {"OnlyLineFeeds", [] { return std::string(5000, '\n'); }, {}, "", kIni},
      {"OnlyCtrlZ", [] { return std::string(1000, '\x1A'); }, {}, "", kIni},
      {"Empty", [] { return std::string(); }, {}, "", kIni},
      {"RandomBinary", [] { return testing::RandomBytes(1u << 20, 1); }, {"\x01\x02"}, "\x01\x02", kIni},
      {"RandomBinaryWithoutCtrlZ",
       [] {
         std::string bytes = testing::RandomBytes(1u << 20, 2);
         for (char& c : bytes) {
           if (c == '\x1A') c = '/';
         }
         return bytes;
       },
       {"\x01"},
       "\x01",
       "\x02\n/\n"},
      {"NulBytes",
       [] {
         return std::string(
             "1 2009/10/18 ID:a\n\0spam after a NUL\nplain\n"
             "2 2009/10/18\0 ID:b\nkept\n"
             "3 \0 2009/10/18\nspam\n"
             "4 2009/10/19 ID:c\n\0\0\0\n",
             98);
       },
       {},
       "",
       kIni},
      // A -k byte that begins no UTF-8 character can occur nowhere: its row is
      // left out (never matched as '?'), and told.
      {"InvalidShiftJis",
       [invalidShiftJis] { return invalidShiftJis; },
       {"表", "\xff"},
       "\x95\x5c",
       "",
       "kelvane-cli: warning: keyword \"\\xFF\" (typed row 2) is left out: it holds bytes that are no UTF-8 "
       "character.\n"},
  };
}

class ContentTest : public CliTest, public ::testing::WithParamInterface<ContentCase> {};

TEST_P(ContentTest, OutputIsTheModels) {
  const ContentCase& c = GetParam();
  const std::string input = c.make();
  WriteFile(Path("in.txt"), input);
  WriteFile(Path("kelvane.ini"), c.ini);
  const auto before = Snapshot(m_dir.path());

  std::vector<std::string> args;
  for (const std::string& k : c.keywordArgs) args.insert(args.end(), {"-k", k});
  args.push_back("in.txt");
  const CliRun run = Run(args);

  const model::FilterResult expected = model::RunPass(input, c.boxText, c.ini);
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, expected.stopped ? 1 : 0) << run.err;
  EXPECT_EQ(run.out, (expected.stopped ? kLimit : kFinished) + "\n");
  // A stop is told as a warning, and so is a Ctrl-Z that ends the text
  // before the file's end; nothing else is said.
  if (expected.stopped) {
    EXPECT_EQ(run.err.rfind("kelvane-cli: warning: " + Path("in.txt") + ": at line ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  } else {
    std::string warnings = c.warning;
    const std::size_t ctrlZ = input.find('\x1A');
    if (ctrlZ != std::string::npos) {
      warnings += "kelvane-cli: warning: " + Path("in.txt") + ": the text ends at the Ctrl-Z (0x1A) at offset " +
                  std::to_string(ctrlZ) + "; the " + std::to_string(input.size() - ctrlZ) +
                  " bytes from there to the end of the file were left out.\n";
    }
    EXPECT_EQ(run.err, warnings);
  }
  const std::string output = ReadFile(Path("inJ.txt"));
  const std::string want = model::TextModeWritten(model::Join(expected.written));
  EXPECT_EQ(output.size(), want.size());
  EXPECT_TRUE(output == want) << "the output differs from the model";
  ExpectOnlyChanged(before, {"/inJ.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, ContentTest, ::testing::ValuesIn(ContentCases()), CaseName());

// ---------------------------------------------------------------------------
// Keyword arguments: whatever is typed, the box is the characters whose
// CP932 form lies whole within its first 198 bytes, parsed by the box rules;
// a row with a character CP932 lacks is dropped.

struct KeywordArgsCase {
  const char* name;
  std::vector<std::string> keywordArgs;  // -k values, UTF-8
  std::string boxText;                   // all of them in CP932, CR LF between
};

std::vector<KeywordArgsCase> KeywordArgsCases() {
  std::vector<std::string> many(500, "x");
  std::string manyBox;
  for (std::size_t i = 0; i < many.size(); ++i) manyBox += (i > 0 ? "\r\n" : "") + many[i];
  return {
      {"TenThousandBytes", {std::string(10000, 'k')}, std::string(10000, 'k')},
      {"FiveHundredKeywords", many, manyBox},
      {"LineBreaksInside", {"spam\r\nfirst\nlast\rpost"}, "spam\r\nfirst\nlast\rpost"},
      {"SpacesOnly", {"   ", " "}, "   \r\n "},
      {"Empty", {"", ""}, "\r\n"},
      // A row that holds a byte that is no character, or a character CP932
      // lacks, is dropped: no '?' stands for it.
      {"InvalidUtf8", {"\xff\xfe", "\xc3"}, ""},
      {"HalfWidthKana", {"ｱｲ"}, "\xb1\xb2"},
      // The cut leaves out whole the character it would split.
      {"CutInsideADoubleByteCharacter", {std::string(197, 'a') + "表"}, std::string(197, 'a')},
      {"CharacterCp932Lacks", {"😀post"}, ""},
      {"RowsAroundADroppedOne", {"ｱｲ", "😀", "post"}, "\xb1\xb2\r\npost"},
  };
}

class KeywordArgsTest : public CliTest, public ::testing::WithParamInterface<KeywordArgsCase> {};

TEST_P(KeywordArgsTest, BoxIsTheModels) {
  const KeywordArgsCase& c = GetParam();
  // Lines that the rows above would match, whole or cut.
  const std::string log = kThread + "4 2009/10/20 ID:ddd\r\n" + std::string(120, 'k') + "\r\n" + std::string(200, 'a') +
                          "\x95\x5c\r\nx\r\n5 2009/10/20 ID:eee\r\n\xb1\xb2 ? end\r\n" +
                          "6 2009/10/21 ID:fff\r\nlast\r\n";
  WriteFile(Path("in.txt"), log);
  WriteFile(Path("kelvane.ini"), "");
  std::vector<std::string> args;
  for (const std::string& k : c.keywordArgs) args.insert(args.end(), {"-k", k});
  args.push_back("in.txt");
  const CliRun run = Run(args);
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFinished + "\n");
  EXPECT_EQ(ReadFile(Path("inJ.txt")), model::RunOutput(log, c.boxText, ""));
}

INSTANTIATE_TEST_SUITE_P(Cases, KeywordArgsTest, ::testing::ValuesIn(KeywordArgsCases()), CaseName());

// ---------------------------------------------------------------------------
// Names: whatever the bytes of the name, the output lies beside the input
// with "J" before the extension, and nothing is asked or made elsewhere.

struct NameCase {
  const char* name;
  std::string file;       // relative to the test directory
  std::string directory;  // made first when not empty
  bool afterDoubleDash;   // the name could pass for an option
  // Made first when not empty: an output that the name of the output would
  // match if '*' and '?' were wildcards, which must not count as it.
  std::string unrelatedOutput = {};
};

const NameCase kNameCases[] = {
    {"Space", "with space.txt", "", false},
    {"Quotes", "quote'and\"double.txt", "", false},
    {"Newline", "new\nline.txt", "", false},
    {"Star", "star*.txt", "", false, "starxyzJ.txt"},
    {"QuestionMark", "what?.txt", "", false, "whatxJ.txt"},
    {"LeadingDash", "-leading.txt", "", true},
    {"LoneDash", "-", "", false},
    {"Utf8", "スレッド.txt", "", false},
    {"ShiftJis", "\x83\x58\x83\x8c\x83\x62\x83\x68.txt", "", false},
    {"ShiftJisWithBackslashByte", "\x95\x5c.txt", "", false},
    {"Backslash", "back\\slash.txt", "", false},
    {"HiddenFile", ".hidden", "", false},
    {"DotsOnly", "..txt", "", false},
    {"DirectoryWithSpaceAndNewline", "sub dir\nline/in put.log", "sub dir\nline", false},
};

class NameTest : public CliTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(NameTest, OutputLiesBesideTheInput) {
  const NameCase& c = GetParam();
  if (!c.directory.empty()) {
    ASSERT_EQ(::mkdir(Path(c.directory).c_str(), 0755), 0);
  }
  WriteFile(Path(c.file), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  if (!c.unrelatedOutput.empty()) WriteFile(Path(c.unrelatedOutput), "unrelated");
  const auto before = Snapshot(m_dir.path());

  // -n: a question, which only a wrongly found output could raise, would
  // end the run without an output.
  std::vector<std::string> args{"-n"};
  if (c.afterDoubleDash) args.push_back("--");
  args.push_back(c.file);
  const CliRun run = Run(args);

  const std::string output = model::OutputPath(Path(c.file));
  ASSERT_FALSE(output.empty());
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFinished + "\n");
  EXPECT_EQ(ReadFile(output), kThreadFiltered);
  EXPECT_EQ(ReadFile(Path(c.file)), kThread);
  ExpectOnlyChanged(before, {output.substr(m_dir.path().size())});
}

INSTANTIATE_TEST_SUITE_P(Cases, NameTest, ::testing::ValuesIn(kNameCases), CaseName());

// ---------------------------------------------------------------------------
// Inputs that are no regular file: the run ends at once, asking for a file,
// and nothing is made.

void MakeSocket(const std::string& path) {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0) << path;
  ::close(fd);
}

struct SpecialInputCase {
  const char* name;
  std::function<void(const std::string& path)> make;  // makes "in.txt"
};

const SpecialInputCase kSpecialInputs[] = {
    {"SymlinkLoop", [](const std::string& p) { ASSERT_EQ(::symlink("in.txt", p.c_str()), 0); }},
    {"DanglingSymlink", [](const std::string& p) { ASSERT_EQ(::symlink("gone.txt", p.c_str()), 0); }},
    {"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"SymlinkToFifo",
     [](const std::string& p) {
       ASSERT_EQ(::mkfifo((p + ".fifo").c_str(), 0644), 0);
       ASSERT_EQ(::symlink("in.txt.fifo", p.c_str()), 0);
     }},
    {"Socket", [](const std::string& p) { MakeSocket(p); }},
    {"CharacterDevice", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
    {"TerminalDevice", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/tty", p.c_str()), 0); }},
    {"Directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
};

class SpecialInputTest : public CliTest, public ::testing::WithParamInterface<SpecialInputCase> {};

TEST_P(SpecialInputTest, FailsAtOnceAndMakesNothing) {
  GetParam().make(Path("in.txt"));
  WriteFile(Path("kelvane.ini"), kIni);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "in.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, kDropFile + "\n");
  // The one line on standard error names the input and why it was refused.
  EXPECT_EQ(run.err.rfind("kelvane-cli: " + Path("in.txt") + ": cannot open the text file", 0), 0u) << run.err;
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
  ExpectOnlyChanged(before, {});
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialInputTest, ::testing::ValuesIn(kSpecialInputs), CaseName());

TEST_F(CliTest, DeviceByItsOwnPathFailsAndMakesNothing) {
  WriteFile(Path("kelvane.ini"), kIni);
  const CliRun run = Run({"-y", "/dev/null"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, kDropFile + "\n");
  EXPECT_FALSE(kelvane::testing::Exists("/dev/nullJ"));
}

TEST_F(CliTest, SymlinkedInputIsReadAndTheOutputLiesBesideTheLink) {
  ASSERT_EQ(::mkdir(Path("real").c_str(), 0755), 0);
  WriteFile(Path("real/thread.txt"), kThread);
  ASSERT_EQ(::symlink("real/thread.txt", Path("link.txt").c_str()), 0);
  WriteFile(Path("kelvane.ini"), kIni);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-n", "link.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFinished + "\n");
  EXPECT_EQ(ReadFile(Path("linkJ.txt")), kThreadFiltered);
  ExpectOnlyChanged(before, {"/linkJ.txt"});
}

// ---------------------------------------------------------------------------
// Runs as a user without rights (the tests run as root, who has them all).

struct NoRightsCase {
  const char* name;
  std::function<void(CliTest&, const std::string& dir)> prepare;
  std::string status;
};

class NoRightsTest : public CliTest, public ::testing::WithParamInterface<NoRightsCase> {};

TEST_P(NoRightsTest, FailsWithItsSentenceAndChangesNothing) {
  if (!kelvane::testing::CanRunUnprivileged()) GTEST_SKIP() << "needs root to run a child as nobody";
  // The directory is root's: nobody may enter it and read, not write.
  ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  GetParam().prepare(*this, m_dir.path());
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "thread.txt"}, true);
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, GetParam().status + "\n");
  ExpectOnlyChanged(before, {});
}

const NoRightsCase kNoRightsCases[] = {
    {"UnreadableInput", [](CliTest&, const std::string& d) { ::chmod((d + "/thread.txt").c_str(), 0600); }, kDropFile},
    {"UnreadableKeywordFile", [](CliTest&, const std::string& d) { ::chmod((d + "/kelvane.ini").c_str(), 0600); },
     kNoIni},
    {"DirectoryNotWritable", [](CliTest&, const std::string&) {}, kNoOutput},
    {"ExistingOutputNotWritable",
     [](CliTest&, const std::string& d) {
       WriteFile(d + "/threadJ.txt", "old output");
       ::chmod((d + "/threadJ.txt").c_str(), 0644);
     },
     kNoOutput},
};

INSTANTIATE_TEST_SUITE_P(Cases, NoRightsTest, ::testing::ValuesIn(kNoRightsCases), CaseName());

// ---------------------------------------------------------------------------
// Something planted under the output's name: after Yes the creation fails,
// nothing is redirected and nothing changes, the planted thing included.

struct PlantCase {
  const char* name;
  std::function<void(const std::string& dir)> plant;  // makes "threadJ.txt"
};

const PlantCase kPlants[] = {
    {"ReadOnlyFile",
     [](const std::string& d) {
       WriteFile(d + "/threadJ.txt", "old output, kept whole");
       ::chmod((d + "/threadJ.txt").c_str(), 0444);
     }},
    {"SymlinkToAnotherFile",
     [](const std::string& d) {
       WriteFile(d + "/victim.txt", "must not be overwritten");
       ::symlink("victim.txt", (d + "/threadJ.txt").c_str());
     }},
    {"DanglingSymlink", [](const std::string& d) { ::symlink("made-by-the-run.txt", (d + "/threadJ.txt").c_str()); }},
    {"SymlinkToTheInput", [](const std::string& d) { ::symlink("thread.txt", (d + "/threadJ.txt").c_str()); }},
    {"HardLinkToTheInput",
     [](const std::string& d) { ::link((d + "/thread.txt").c_str(), (d + "/threadJ.txt").c_str()); }},
    {"HardLinkToTheKeywordFile",
     [](const std::string& d) { ::link((d + "/kelvane.ini").c_str(), (d + "/threadJ.txt").c_str()); }},
    {"Fifo", [](const std::string& d) { ::mkfifo((d + "/threadJ.txt").c_str(), 0666); }},
    {"Socket", [](const std::string& d) { MakeSocket(d + "/threadJ.txt"); }},
    {"Directory", [](const std::string& d) { ::mkdir((d + "/threadJ.txt").c_str(), 0755); }},
};

class PlantTest : public CliTest, public ::testing::WithParamInterface<PlantCase> {};

TEST_P(PlantTest, NothingIsRedirectedOrChanged) {
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), kIni);
  GetParam().plant(m_dir.path());
  const auto before = Snapshot(m_dir.path());
  ASSERT_EQ(before.count("/threadJ.txt"), 1u) << "the plant was not made";
  const CliRun run = Run({"-y", "thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1) << run.err;
  EXPECT_EQ(run.out, kNoOutput + "\n");
  EXPECT_EQ(ReadFile(Path("thread.txt")), kThread);
  ExpectOnlyChanged(before, {});
}

INSTANTIATE_TEST_SUITE_P(Cases, PlantTest, ::testing::ValuesIn(kPlants), CaseName());

// ---------------------------------------------------------------------------
// Keyword files: huge and binary ones give the model's table; one that is no
// regular file ends the run before the output.

struct IniCase {
  const char* name;
  std::function<std::string()> make;
};

const IniCase kIniCases[] = {
    {"Huge",
     [] {
       // The 100 rows that count, "spam" the last of them, then a million
       // that would drop the first post if they counted, and a last line of
       // 5 MB.
       std::string ini;
       for (int i = 0; i < 99; ++i) ini += "unused keyword " + std::to_string(i) + "\n";
       ini += "spam\n";
       ini += Repeat("first post\n", 10u << 20);
       return ini + std::string(5u << 20, 'k');
     }},
    {"Binary", [] { return testing::RandomBytes(64 * 1024, 3); }},
    {"BinaryWithoutCtrlZ",
     [] {
       std::string bytes = testing::RandomBytes(64 * 1024, 4);
       for (char& c : bytes) {
         if (c == '\x1A') c = '\n';
       }
       return bytes;
     }},
};

class IniContentTest : public CliTest, public ::testing::WithParamInterface<IniCase> {};

TEST_P(IniContentTest, TableIsTheModels) {
  const std::string ini = GetParam().make();
  WriteFile(Path("thread.txt"), kThread);
  WriteFile(Path("kelvane.ini"), ini);
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"thread.txt"});
  if (std::string(GetParam().name) == "Huge") {
    EXPECT_EQ(model::TableRows("", ini).size(), 100u);
  }
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, kFinished + "\n");
  EXPECT_EQ(ReadFile(Path("threadJ.txt")), model::RunOutput(kThread, "", ini));
  ExpectOnlyChanged(before, {"/threadJ.txt"});
}

INSTANTIATE_TEST_SUITE_P(Cases, IniContentTest, ::testing::ValuesIn(kIniCases), CaseName());

const SpecialInputCase kSpecialIniCases[] = {
    {"Directory", [](const std::string& p) { ASSERT_EQ(::mkdir(p.c_str(), 0755), 0); }},
    {"Fifo", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }},
    {"SymlinkLoop", [](const std::string& p) { ASSERT_EQ(::symlink("kelvane.ini", p.c_str()), 0); }},
    {"CharacterDevice", [](const std::string& p) { ASSERT_EQ(::symlink("/dev/zero", p.c_str()), 0); }},
};

class SpecialIniTest : public CliTest, public ::testing::WithParamInterface<SpecialInputCase> {};

TEST_P(SpecialIniTest, EndsBeforeTheOutput) {
  WriteFile(Path("thread.txt"), kThread);
  GetParam().make(Path("kelvane.ini"));
  const auto before = Snapshot(m_dir.path());
  const CliRun run = Run({"-y", "thread.txt"});
  ExpectEnded(run);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.out, kNoIni + "\n");
  ExpectOnlyChanged(before, {});
}

INSTANTIATE_TEST_SUITE_P(Cases, SpecialIniTest, ::testing::ValuesIn(kSpecialIniCases), CaseName());

}  // namespace
}  // namespace kelvane
