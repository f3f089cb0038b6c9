// Tests of the Win32 side of the file seam: exclusive use inside the
// process (by any name of a file) and across processes (through the
// system's sharing), the outputs that are refused before anything is
// emptied, and Japanese names on the disk.
#include "platform/file_system.h"

#include <windows.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <thread>

#include "holder_process.h"
#include "platform/wide_string.h"
#include "scratch_folder.h"

namespace kelvane::win32 {
namespace {

// Used for both sides of a sharing test: the opens this process makes, and, through Name, the word
// that tells the other process what to do.
enum class Use { kRead, kWrite };

const char* Name(Use use) { return use == Use::kRead ? "read" : "write"; }

// For callers that only ask whether the output could be opened: the reason for a refusal is
// dropped and null is the whole answer. Bytes written to the result reach path only through
// Publish; a file that is closed or destroyed before that leaves the name as it was.
std::unique_ptr<OsFile> Create(const std::string& path) {
  OpenRefusal refusal;
  return DefaultFileSystem().CreateForWriting(path.c_str(), refusal);
}

// The check is an EXPECT, so a wrongly successful open is reported and the kind is still returned
// for the caller's own comparison. The file from such an open is destroyed at the end of that
// statement, unpublished.
OpenRefusal::Kind RefusalOf(const std::string& path) {
  OpenRefusal refusal;
  EXPECT_EQ(DefaultFileSystem().CreateForWriting(path.c_str(), refusal), nullptr);
  return refusal.kind;
}

// A read fails with null just as a write does, so the table-driven tests can treat both uses
// alike.
std::unique_ptr<OsFile> OpenFor(Use use, const std::string& path) {
  return use == Use::kRead ? DefaultFileSystem().OpenForReading(path.c_str()) : Create(path);
}

// The temporary files left in folder.
int TemporaryFiles(const ScratchFolder& folder) {
  WIN32_FIND_DATAW found;
  const HANDLE search = ::FindFirstFileW(Utf8ToWide(folder / "*.tmp").c_str(), &found);
  // FindFirstFileW gives no handle when nothing matches, which is the usual result here: the
  // folder holds no *.tmp file.
  if (search == INVALID_HANDLE_VALUE) return 0;
  int count = 0;
  // The first match came with the search handle, so it is counted before FindNextFileW is asked
  // for another.
  do {
    ++count;
  } while (::FindNextFileW(search, &found));
  ::FindClose(search);
  return count;
}

// Not empty, so that a refused open that had already emptied the file would show in a later
// comparison.
constexpr char kContent[] = "2009/10/18 ID:abc\r\nbody\r\n";

// --- Inside one process -----------------------------------------------------

struct InProcessCase {
  const char* name;
  Use first;
  Use second;
  bool otherName;  // the second open goes through a hard link
};

void PrintTo(const InProcessCase& c, std::ostream* os) { *os << c.name; }

// Inside one process even two readers exclude each other, unlike two processes (see both_read in
// kCrossProcessCases). The hard link cases reach the same file by a second name, which a
// comparison of path strings would not notice.
const InProcessCase kInProcessCases[] = {
    {"read_then_read", Use::kRead, Use::kRead, false},
    {"read_then_read_by_hard_link", Use::kRead, Use::kRead, true},
    {"read_then_write", Use::kRead, Use::kWrite, false},
    {"read_then_write_by_hard_link", Use::kRead, Use::kWrite, true},
    {"write_then_read", Use::kWrite, Use::kRead, false},
    {"write_then_write_by_hard_link", Use::kWrite, Use::kWrite, true},
};

class InProcessExclusiveUse : public ::testing::TestWithParam<InProcessCase> {};

TEST_P(InProcessExclusiveUse, SecondOpenIsRefusedUntilTheFirstCloses) {
  const InProcessCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder / "thread.txt";
  const std::string link = folder / "link.txt";
  ASSERT_TRUE(WriteWholeFile(path, kContent));
  // Both names now lead to one file on the disk; neither is the original. The link is made in each
  // case, but used only where otherName is set.
  ASSERT_TRUE(::CreateHardLinkW(Utf8ToWide(link).c_str(), Utf8ToWide(path).c_str(), nullptr));
  const std::string& secondPath = c.otherName ? link : path;

  std::unique_ptr<OsFile> first = OpenFor(c.first, path);
  ASSERT_NE(first, nullptr);
  // What path must hold after the first file is published: the old content after a read, the four
  // bytes written below after a write.
  std::string expected = c.first == Use::kWrite ? "" : kContent;
  if (c.first == Use::kWrite) {
    ASSERT_EQ(first->Write("kept", 4).bytes, 4u);
    expected = "kept";
  }
  // The first file is still open here, and a file opened by mistake would be closed again at the
  // end of this statement.
  EXPECT_EQ(OpenFor(c.second, secondPath), nullptr) << Name(c.first) << " then " << Name(c.second);

  // Publish ends the first use for readers too: it returns 0 and leaves a file opened for reading
  // unchanged. The object itself lives on to the end of the test, so the release checked below
  // comes from this call and not from the destructor.
  EXPECT_EQ(first->Publish(), 0);
  EXPECT_EQ(ReadWholeFile(path), expected) << "the refused open changed the file";
  // After a published write, path names the new file while link still names the old one. The hard
  // link case therefore checks that the old file was released as well.
  EXPECT_NE(OpenFor(c.second, secondPath), nullptr) << "the file stayed taken after its close";
}

INSTANTIATE_TEST_SUITE_P(FileSystem, InProcessExclusiveUse, ::testing::ValuesIn(kInProcessCases),
                         [](const auto& p) { return std::string(p.param.name); });

// Neither Close nor Publish is called: leaving the inner scope must be enough to make the file
// available again.
TEST(FileSystemTest, DestroyingAFileReleasesIt) {
  ScratchFolder folder;
  const std::string path = folder / "thread.txt";
  ASSERT_TRUE(WriteWholeFile(path, kContent));
  { auto file = DefaultFileSystem().OpenForReading(path.c_str()); }
  EXPECT_NE(DefaultFileSystem().OpenForReading(path.c_str()), nullptr);
}

// --- Across processes -------------------------------------------------------

struct CrossProcessCase {
  const char* name;
  Use held;  // by the other process
  Use ours;
  bool allowed;
};

void PrintTo(const CrossProcessCase& c, std::ostream* os) { *os << c.name; }

// Readers in different processes may share a file; as soon as one side writes, the other is
// refused, whichever came first.
const CrossProcessCase kCrossProcessCases[] = {
    // Parallel runs in one folder share their kelvane.ini.
    {"both_read", Use::kRead, Use::kRead, true},
    {"no_writing_what_another_reads", Use::kRead, Use::kWrite, false},
    {"no_reading_what_another_writes", Use::kWrite, Use::kRead, false},
    {"no_two_writers", Use::kWrite, Use::kWrite, false},
};

class CrossProcessSharing : public ::testing::TestWithParam<CrossProcessCase> {};

TEST_P(CrossProcessSharing, FollowsTheSharingRules) {
  const CrossProcessCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder / "thread.txt";
  ASSERT_TRUE(WriteWholeFile(path, kContent));
  // The content expected after a refusal. A holder that writes puts no bytes into its output but
  // publishes it when released, so the file ends up empty; a holder that reads leaves kContent.
  const std::string before = c.held == Use::kWrite ? "" : kContent;

  HolderProcess holder;
  // The answer "held" means that the other process has the file open, so the open below cannot run
  // ahead of it.
  ASSERT_EQ(holder.Start(Name(c.held), path), "held");
  std::unique_ptr<OsFile> ours = OpenFor(c.ours, path);
  EXPECT_EQ(ours != nullptr, c.allowed) << "another process holds it for " << Name(c.held) << "ing";
  // Noted before the reset, after which ours is null in either case. The reset gives up our own
  // hold, so that the checks that follow meet only the other process's.
  const bool refused = ours == nullptr;
  ours.reset();

  EXPECT_EQ(holder.Release(), 0);
  if (refused) {
    EXPECT_EQ(ReadWholeFile(path), before) << "the refused open changed the file";
  }
  // For a write this opens a new output and drops it at once, so nothing is published.
  EXPECT_NE(OpenFor(c.ours, path), nullptr) << "still refused after the other process ended";
}

INSTANTIATE_TEST_SUITE_P(FileSystem, CrossProcessSharing, ::testing::ValuesIn(kCrossProcessCases),
                         [](const auto& p) { return std::string(p.param.name); });

// The reverse of the table above: this process holds the output and the other one asks. No earlier
// output exists, so a second writer has to be kept off by the unpublished output alone.
TEST(FileSystemTest, AnotherProcessCannotTakeWhatThisOneWrites) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  std::unique_ptr<OsFile> ours = Create(path);
  ASSERT_NE(ours, nullptr);
  ASSERT_EQ(ours->Write("ours", 4).bytes, 4u);
  for (Use use : {Use::kRead, Use::kWrite}) {
    HolderProcess holder;
    EXPECT_EQ(holder.Start(Name(use), path), "refused") << Name(use);
    // A refused holder ends with exit code 1, where one that held its file ends with 0.
    EXPECT_EQ(holder.Release(), 1) << Name(use);
  }
  EXPECT_EQ(ours->Publish(), 0);
  EXPECT_EQ(ReadWholeFile(path), "ours");
}

// --- Outputs refused before anything is emptied ------------------------------

TEST(FileSystemTest, ReadOnlyOutputIsRefusedAndKept) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  ASSERT_TRUE(WriteWholeFile(path, kContent));
  ASSERT_TRUE(::SetFileAttributesW(Utf8ToWide(path).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(RefusalOf(path), OpenRefusal::kReadOnly);
  EXPECT_EQ(ReadWholeFile(path), kContent);
  // A refusal must leave no temporary file beside the output either.
  EXPECT_EQ(TemporaryFiles(folder), 0);
}

TEST(FileSystemTest, DirectoryOutputIsRefused) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  ASSERT_TRUE(::CreateDirectoryW(Utf8ToWide(path).c_str(), nullptr));
  EXPECT_EQ(RefusalOf(path), OpenRefusal::kNotRegular);
  // A directory is no more a readable input than it is an output.
  EXPECT_EQ(DefaultFileSystem().OpenForReading(path.c_str()), nullptr);
  EXPECT_NE(::GetFileAttributesW(Utf8ToWide(path).c_str()) & FILE_ATTRIBUTE_DIRECTORY, 0u);
}

TEST(FileSystemTest, ExistingOutputIsReplacedWhenPublished) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  ASSERT_TRUE(WriteWholeFile(path, "an older and longer output\r\n"));
  std::unique_ptr<OsFile> file = Create(path);
  ASSERT_NE(file, nullptr);
  ASSERT_EQ(file->Write("new", 3).bytes, 3u);
  // The earlier output is held, shared with no one, until it is replaced;
  // its size shows that the name still has it.
  EXPECT_EQ(ReadWholeFile(path), "<missing>") << "another opener got into the output being replaced";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  // Asking for attributes by name does not ask for the file's data, so it succeeds although the
  // output is shared with no one.
  ASSERT_TRUE(::GetFileAttributesExW(Utf8ToWide(path).c_str(), GetFileExInfoStandard, &data));
  // The earlier text is 26 characters plus CR and LF, 28 bytes, against the 3 bytes of "new" that
  // are waiting to be published.
  EXPECT_EQ(data.nFileSizeLow, 28u) << "the name changed before the publish";
  EXPECT_EQ(file->Publish(), 0);
  // The new output is shorter than the old, so writing over the old bytes without cutting the file
  // would leave a tail that this comparison finds.
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(TemporaryFiles(folder), 0);
}

TEST(FileSystemTest, MissingFileAndEmptyNameAreNotOpened) {
  ScratchFolder folder;
  EXPECT_EQ(DefaultFileSystem().OpenForReading((folder / "missing.txt").c_str()), nullptr);
  EXPECT_EQ(DefaultFileSystem().OpenForReading(""), nullptr);
  EXPECT_EQ(Create(""), nullptr);
  // A missing folder is a refusal; the folder is not created for the output.
  EXPECT_EQ(Create(folder / "no-such-folder\\threadJ.txt"), nullptr);
}

// Both names are Windows devices, which open without any such file on the disk. Reading CONIN$
// would wait for someone to type.
TEST(FileSystemTest, ConsoleDeviceIsNotOpenedForReading) {
  EXPECT_EQ(DefaultFileSystem().OpenForReading("CONIN$"), nullptr);
  EXPECT_EQ(DefaultFileSystem().OpenForReading("NUL"), nullptr);
}

// --- Reading and writing ----------------------------------------------------

TEST(FileSystemTest, ReadsWhatWasWrittenThenTheEnd) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  // The length is given because the fifth byte is a NUL, at which a plain C string would end. CR
  // LF and 1A are the bytes that the C runtime's text mode changes on reading: it turns the pair
  // into LF and takes 1A for the end of the file.
  const std::string bytes("a\r\n\x1A\0\xFF", 6);
  {
    auto out = Create(path);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write(bytes.data(), bytes.size()).bytes, bytes.size());
    EXPECT_EQ(out->Publish(), 0);
  }
  auto in = DefaultFileSystem().OpenForReading(path.c_str());
  ASSERT_NE(in, nullptr);
  // Larger than the six bytes, so the first read can return them all and the second one meets the
  // end.
  char buffer[16];
  const OsResult got = in->Read(buffer, sizeof buffer);
  EXPECT_EQ(got.osError, 0);
  EXPECT_EQ(std::string(buffer, got.bytes), bytes) << "bytes pass unchanged below the text mode";
  // The end is told from a failure by osError: no bytes with 0 is the end.
  const OsResult end = in->Read(buffer, sizeof buffer);
  EXPECT_EQ(end.bytes, 0u);
  EXPECT_EQ(end.osError, 0) << "the end of the file is no error";
}

// --- Japanese names ---------------------------------------------------------

struct NameCase {
  const char* name;
  const char* utf8;
  // The expected name written out on its own, so that a mistake in the conversion from UTF-8
  // cannot hide in both sides of the comparison.
  const wchar_t* wide;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << c.name; }

// U+8868 is 95 5C in CP932, and 5C is also the backslash: a path handled byte by byte in that code
// page could be split inside the character. The other names cover hiragana, kanji with a space,
// and half-width katakana.
const NameCase kNameCases[] = {
    {"hiragana", "\xE3\x81\x86.txt", L"\u3046.txt"},                                // う.txt
    {"output_of_hiragana", "\xE3\x81\x86J.txt", L"\u3046J.txt"},                    // うJ.txt
    {"kanji_with_space", "\xE6\x97\xA5\xE8\xA8\x98 1.txt", L"\u65E5\u8A18 1.txt"},  // 日記 1.txt
    {"trail_byte_backslash_in_cp932", "\xE8\xA1\xA8.txt", L"\u8868.txt"},           // 表.txt
    {"halfwidth_kana", "\xEF\xBD\xB1.txt", L"\uFF71.txt"},                          // ｱ.txt
};

class JapaneseNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(JapaneseNames, AreTheSameNameOnTheDisk) {
  const NameCase& c = GetParam();
  ScratchFolder folder;
  const std::string path = folder / c.utf8;
  {
    auto out = Create(path);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out->Write("x", 1).bytes, 1u);
    EXPECT_EQ(out->Publish(), 0);
  }
  // Only the folder goes through Utf8ToWide; the name itself is the literal from the table. No
  // separator is added, so folder.path() has to end in one.
  const std::wstring onDisk = Utf8ToWide(folder.path()) + c.wide;
  EXPECT_NE(::GetFileAttributesW(onDisk.c_str()), INVALID_FILE_ATTRIBUTES) << "the file has another name";
  EXPECT_NE(DefaultFileSystem().OpenForReading(path.c_str()), nullptr);
}

INSTANTIATE_TEST_SUITE_P(FileSystem, JapaneseNames, ::testing::ValuesIn(kNameCases),
                         [](const auto& p) { return std::string(p.param.name); });

// --- Outputs published whole --------------------------------------------------

// An output that is not published leaves its name as it was, and nothing of
// it in the folder.
TEST(OutputTest, UnpublishedOutputLeavesTheNameAsItWas) {
  for (const bool earlier : {false, true}) {
    SCOPED_TRACE(earlier ? "earlier output" : "new output");
    ScratchFolder folder;
    const std::string path = folder / "threadJ.txt";
    if (earlier) {
      ASSERT_TRUE(WriteWholeFile(path, kContent));
    }
    {
      std::unique_ptr<OsFile> out = Create(path);
      ASSERT_NE(out, nullptr);
      ASSERT_EQ(out->Write("cut short", 9).bytes, 9u);
      EXPECT_EQ(TemporaryFiles(folder), 1) << "the new file is written beside the output";
      if (earlier) {
        // The two rounds give up the output in different ways: this one by Close without Publish,
        // the other by the destructor at the end of the block.
        EXPECT_EQ(out->Close(), 0);  // else destroyed
      }
    }
    if (earlier) {
      EXPECT_EQ(ReadWholeFile(path), kContent);
    } else {
      EXPECT_EQ(::GetFileAttributesW(Utf8ToWide(path).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    EXPECT_EQ(TemporaryFiles(folder), 0);
    EXPECT_NE(Create(path), nullptr) << "the name stayed taken";
  }
}

TEST(OutputTest, AnotherHardLinkKeepsTheOldBytes) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  const std::string victim = folder / "victim.txt";
  ASSERT_TRUE(WriteWholeFile(victim, kContent));
  // The output's name is now a second name of victim's file, so writing in place would change
  // victim too. Publishing must instead give path a new file and leave the old one to victim.
  ASSERT_TRUE(::CreateHardLinkW(Utf8ToWide(path).c_str(), Utf8ToWide(victim).c_str(), nullptr));
  std::unique_ptr<OsFile> out = Create(path);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write("new", 3).bytes, 3u);
  ASSERT_EQ(out->Publish(), 0);
  EXPECT_EQ(ReadWholeFile(path), "new");
  EXPECT_EQ(ReadWholeFile(victim), kContent) << "the output was written in place";
}

// Something that takes a new output's name while it is written is kept:
// the publish fails, and nothing of the output is left.
TEST(OutputTest, PublishFailsWhereTheNameWasTakenMeanwhile) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  std::unique_ptr<OsFile> out = Create(path);
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write("ours", 4).bytes, 4u);
  // This succeeds because the name is still free: until the publish the new bytes are only in the
  // temporary file.
  ASSERT_TRUE(WriteWholeFile(path, "theirs"));
  // An earlier output that was there at the open is replaced, but a file that appeared since then
  // is not, so the rename has to fail here.
  EXPECT_NE(out->Publish(), 0);
  EXPECT_EQ(ReadWholeFile(path), "theirs");
  EXPECT_EQ(TemporaryFiles(folder), 0);
}

// Another process that makes the output, then dies or ends.
TEST(OutputTest, SecondProcessIsRefusedUntilTheFirstIsGone) {
  for (const bool earlier : {false, true}) {
    for (const bool killed : {false, true}) {
      SCOPED_TRACE(std::string(earlier ? "earlier output, " : "new output, ") + (killed ? "killed" : "ended"));
      ScratchFolder folder;
      const std::string path = folder / "threadJ.txt";
      if (earlier) {
        ASSERT_TRUE(WriteWholeFile(path, kContent));
      }
      HolderProcess holder;
      ASSERT_EQ(holder.Start("write", path), "held");
      // In the rounds without an earlier output no file has this name yet, and the second writer
      // must still be told that the output is in use.
      EXPECT_EQ(RefusalOf(path), OpenRefusal::kInUse);
      if (killed) {
        holder.Kill();
        // A killed process gets no chance to clean up, so its temporary file has to disappear
        // without its help.
        EXPECT_EQ(TemporaryFiles(folder), 0) << "a killed run left its new file";
        if (earlier) {
          EXPECT_EQ(ReadWholeFile(path), kContent) << "a killed run changed the earlier output";
        } else {
          EXPECT_EQ(::GetFileAttributesW(Utf8ToWide(path).c_str()), INVALID_FILE_ATTRIBUTES);
        }
      } else {
        EXPECT_EQ(holder.Release(), 0);
        // The holder wrote nothing before it published, so even the earlier content gives way to
        // an empty file.
        EXPECT_EQ(ReadWholeFile(path), "") << "the ended run published its (empty) output";
      }
      EXPECT_NE(Create(path), nullptr) << "the output stayed taken";
    }
  }
}

// A reader that holds the earlier output without sharing it for deletion
// keeps the run off it, and the output stays whole.
TEST(OutputTest, ReaderOfTheEarlierOutputKeepsItWhole) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  ASSERT_TRUE(WriteWholeFile(path, kContent));
  HolderProcess holder;
  ASSERT_EQ(holder.Start("read", path), "held");
  // Refused already at the open, before anything is written, rather than at the publish.
  EXPECT_EQ(RefusalOf(path), OpenRefusal::kInUse);
  EXPECT_EQ(holder.Release(), 0);
  EXPECT_EQ(ReadWholeFile(path), kContent);
  EXPECT_EQ(TemporaryFiles(folder), 0);
}

// A reader that opens the output again and again, without sharing it for
// deletion, while it is replaced: every open finds a whole output, a publish
// that meets the reader fails and leaves the name as it was, and no
// temporary file is left.
TEST(OutputTest, RacingReaderSeesOnlyWholeOutputs) {
  ScratchFolder folder;
  const std::string path = folder / "threadJ.txt";
  // The two outputs differ in letter and in length, 3002 and 5002 bytes, so a cut or mixed file
  // equals neither of them.
  const std::string outputs[2] = {std::string(3000, 'a') + "\r\n", std::string(5000, 'b') + "\r\n"};
  ASSERT_TRUE(WriteWholeFile(path, outputs[0]));
  std::atomic<bool> stop{false};
  std::atomic<long> reads{0};
  std::atomic<long> parts{0};
  // The thread uses path, outputs and the counters by reference, so it has to be joined before
  // they go out of scope.
  std::thread reader([&] {
    const std::wstring name = Utf8ToWide(path);
    while (!stop.load()) {
      // FILE_SHARE_READ alone: while this handle is open, the file can be neither opened for
      // writing nor replaced by a rename.
      const HANDLE file = ::CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                        FILE_ATTRIBUTE_NORMAL, nullptr);
      // The writer holds the output at this moment. That is expected, so the reader tries again
      // and counts nothing.
      if (file == INVALID_HANDLE_VALUE) continue;
      std::string bytes;
      char chunk[8192];
      DWORD got = 0;
      while (::ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0) bytes.append(chunk, got);
      ::CloseHandle(file);
      ++reads;
      if (bytes != outputs[0] && bytes != outputs[1]) ++parts;
    }
  });
  int published = 0;
  int refused = 0;
  int failed = 0;
  // At least 200 rounds, and on until one publish got through; bounded
  // however the reader is scheduled.
  for (int i = 0; i < 5000 && (i < 200 || published == 0); ++i) {
    // Round 0 takes outputs[1], since outputs[0] is already in place, and the rounds alternate
    // from there. After a refused or failed round the next output may equal the one on the disk,
    // which does no harm to the checks.
    const std::string& next = outputs[(i + 1) % 2];
    std::unique_ptr<OsFile> out = Create(path);
    if (out == nullptr) {
      ++refused;  // the reader held the earlier output: refused at once
      continue;
    }
    ASSERT_EQ(out->Write(next.data(), next.size()).bytes, next.size());
    if (out->Publish() == 0) {
      ++published;
    } else {
      ++failed;  // the reader took the earlier output up before the rename
    }
  }
  // The flag must be set before the join, as the reader loops until it sees it; after the join the
  // counters no longer change.
  stop.store(true);
  reader.join();
  EXPECT_GT(published, 0) << "the reader kept every publish off";
  // Without a single completed read, the zero in parts would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(parts.load(), 0) << "the reader found an output that was not whole";
  const std::string last = ReadWholeFile(path);
  EXPECT_TRUE(last == outputs[0] || last == outputs[1]);
  EXPECT_EQ(TemporaryFiles(folder), 0);
  // How the rounds divide depends on scheduling, so the figures are printed and not checked.
  std::printf("published %d, refused %d, failed at the publish %d, reads %ld\n", published, refused, failed,
              reads.load());
}

// A run killed at a point of its output's life (see tests/cli/held_run.cpp)
// leaves the earlier output whole and no temporary file, and the next one
// may make the output.
TEST(OutputTest, KilledRunLeavesTheEarlierOutputWhole) {
  for (const char* point : {"open", "write", "publish"}) {
    SCOPED_TRACE(point);
    ScratchFolder folder;
    std::string log;
    // Numbered entries are added until the log reaches 3 MiB, 3145728 bytes. The first one is 27
    // bytes long, later ones grow with their number, and no two are alike.
    for (int i = 0; log.size() < 3 * 1024 * 1024; ++i) {
      log += std::to_string(i) + " 2009/10/18 ID:x\r\nbody " + std::to_string(i) + "\r\n";
    }
    ASSERT_TRUE(WriteWholeFile(folder / "thread.txt", log));
    ASSERT_TRUE(WriteWholeFile(folder / "kelvane.ini", "spam\r\n"));
    // The output the run makes from thread.txt: the same name with a J before the extension.
    const std::string path = folder / "threadJ.txt";
    ASSERT_TRUE(WriteWholeFile(path, kContent));
    HolderProcess run;
    // The log is given by its bare name, so the run has to work inside the folder. The answer
    // "held" means that it has stopped at the given point and can be killed there.
    ASSERT_EQ(run.StartIn(folder.path(), {"run-at", point, "nameless", "thread.txt", "spam"}), "held");
    run.Kill();
    EXPECT_EQ(ReadWholeFile(path), kContent) << "a killed run changed the earlier output";
    EXPECT_EQ(TemporaryFiles(folder), 0) << "a killed run left its new file";
    // The dead process must not leave a claim on the name that would keep the next run off.
    EXPECT_NE(Create(path), nullptr) << "the output stayed taken";
  }
}

// --- Error descriptions -------------------------------------------------------

TEST(DescribeOsErrorTest, GivesTheSystemsSentenceWithoutItsLineBreak) {
  for (const int error : {ERROR_DISK_FULL, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION}) {
    SCOPED_TRACE(error);
    const std::string text = DescribeOsError(error);
    EXPECT_FALSE(text.empty());
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos) << text;
    // A bare number is not a sentence: for ERROR_ACCESS_DENIED, which is 5, the text must not be
    // just "error 5".
    EXPECT_NE(text, "error " + std::to_string(error)) << "the system had no sentence for it";
  }
  // The value is a Win32 error code, of the same kind as DescribeOsError takes, and not an errno
  // value.
  EXPECT_EQ(OsErrorOfFullDisk(), ERROR_DISK_FULL);
}

}  // namespace
}  // namespace kelvane::win32
