// The POSIX side's outputs, made both ways: without a name (O_TMPFILE) and
// under a temporary name, as where the file system makes no nameless files.
// Each refusal tells why and changes nothing; a published output is a new
// file with the old one's mode and owner, so another hard link keeps the old
// bytes; where the folder takes no new file the old output is written in
// place; a publish that finds the name taken fails and leaves it.
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "fault_file_system.h"
#include "platform/file_system.h"
#include "platform/posix/posix_file_system.h"
#include "test_support.h"

namespace kelvane {
namespace {

using kelvane::testing::Exists;
using kelvane::testing::ReadFile;
using kelvane::testing::TempDir;
using kelvane::testing::TemporaryFilesIn;
using kelvane::testing::WriteFile;

// The old output's content, compared whole afterwards, so a file emptied, cut short or partly
// overwritten no longer matches it.
constexpr char kEarlier[] = "an earlier output\r\n";

// The folder's entries with their type, size and inode, hidden ones included.
std::vector<std::string> ListFolder(const std::string& folder) {
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    // lstat describes a symbolic link itself, so a dangling link is listed too and a link swapped
    // for its target shows as a change.
    struct stat st {};
    ::lstat(entry.path().c_str(), &st);
    // The inode tells a file from a replacement with the same name, mode and size. The bytes are
    // not compared here; the refusal test reads them separately.
    entries.push_back(entry.path().filename().string() + " " + std::to_string(st.st_mode) + " " +
                      std::to_string(st.st_size) + " " + std::to_string(st.st_ino));
  }
  // A directory iterator gives entries in no set order, and two listings are compared element by
  // element.
  std::sort(entries.begin(), entries.end());
  return entries;
}

// One way of making outputs: nameless goes to the PosixFileSystem constructor, name into the
// test's name.
struct Way {
  const char* name;
  bool nameless;
};

// GoogleTest finds this by argument lookup and shows the way's name in a failure instead of the
// raw bytes of the struct.
void PrintTo(const Way& w, std::ostream* os) { *os << w.name; }

const Way kWays[] = {{"Nameless", true}, {"TemporaryName", false}};

class OutputTest : public ::testing::TestWithParam<Way> {
 protected:
  std::unique_ptr<OsFile> Create(const std::string& path) { return m_files.CreateForWriting(path.c_str(), m_refusal); }

  std::string Path(const std::string& name) const { return m_dir / name; }

  // The parameter is already set when the fixture is constructed, so GetParam works in an
  // initializer. Outputs that the tests make are locals of the test body and are destroyed before
  // these members.
  PosixFileSystem m_files{GetParam().nameless};
  OpenRefusal m_refusal;
  TempDir m_dir;
};

// --- Refusals -----------------------------------------------------------------

struct RefusalCase {
  const char* name;
  // Makes what is at path (in folder); may keep a file open in held.
  std::function<void(const std::string& folder, const std::string& path, std::unique_ptr<OsFile>& held)> make;
  OpenRefusal::Kind reason;
  // 0 where the refusal comes from what was found at the path. ENOENT also makes the test choose a
  // path inside a folder that does not exist.
  int osError;
};

void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// The lambdas return void, as ASSERT needs. A failed ASSERT leaves only the lambda: the failure is
// recorded and the test body still runs on.
const RefusalCase kRefusalCases[] = {
    {"SymbolicLink",
     [](const std::string& folder, const std::string& path, std::unique_ptr<OsFile>&) {
       WriteFile(folder + "/target.txt", kEarlier);
       ASSERT_EQ(::symlink("target.txt", path.c_str()), 0);
     },
     OpenRefusal::kLink, 0},
    {"DanglingSymbolicLink",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>&) {
       // Nothing can be reached through the path, yet the name is taken, so the answer has to be
       // kLink and not a missing file.
       ASSERT_EQ(::symlink("nowhere.txt", path.c_str()), 0);
     },
     OpenRefusal::kLink, 0},
    {"Folder",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>&) {
       ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
     },
     OpenRefusal::kNotRegular, 0},
    {"Fifo",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>&) {
       // A plain blocking open of a FIFO for writing waits for a reader, and there is none here,
       // so such an open would hang this case.
       ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
     },
     OpenRefusal::kNotRegular, 0},
    {"NoWriteBit",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>&) {
       WriteFile(path, kEarlier);
       // Root can open a 0444 file for writing, and this case is not skipped for root, so the
       // expected refusal cannot rest on a failing open alone.
       ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
     },
     OpenRefusal::kReadOnly, 0},
    {"OpenForReadingInThisProcess",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>& held) {
       WriteFile(path, kEarlier);
       // The file is held through DefaultFileSystem but refused by another PosixFileSystem object,
       // so the claim has to be shared across the process.
       held = DefaultFileSystem().OpenForReading(path.c_str());
       ASSERT_NE(held, nullptr);
     },
     OpenRefusal::kOpenInRun, 0},
    {"HardLinkOfAFileOpenInThisProcess",
     [](const std::string& folder, const std::string& path, std::unique_ptr<OsFile>& held) {
       WriteFile(folder + "/input.txt", kEarlier);
       // Two names for one inode: the refusal has to go by the file's identity, as the paths
       // differ.
       ASSERT_EQ(::link((folder + "/input.txt").c_str(), path.c_str()), 0);
       held = DefaultFileSystem().OpenForReading((folder + "/input.txt").c_str());
       ASSERT_NE(held, nullptr);
     },
     OpenRefusal::kOpenInRun, 0},
    {"NewOutputMadeInThisProcess",
     [](const std::string&, const std::string& path, std::unique_ptr<OsFile>& held) {
       OpenRefusal refusal;
       // The held output has no name at path before it is published, so here the claim must be
       // found without a file to look at.
       held = DefaultFileSystem().CreateForWriting(path.c_str(), refusal);
       ASSERT_NE(held, nullptr);
     },
     OpenRefusal::kOpenInRun, 0},
    {"MissingFolder", [](const std::string&, const std::string&, std::unique_ptr<OsFile>&) {}, OpenRefusal::kSystem,
     ENOENT},
};

class RefusalTest : public ::testing::TestWithParam<std::tuple<Way, RefusalCase>> {};

TEST_P(RefusalTest, TellsWhyAndChangesNothing) {
  const Way& way = std::get<0>(GetParam());
  const RefusalCase& c = std::get<1>(GetParam());
  TempDir dir;
  const std::string path = c.osError == ENOENT ? dir / "missing/threadJ.txt" : dir / "threadJ.txt";
  std::unique_ptr<OsFile> held;
  c.make(dir.path(), path, held);
  // Listed after make and while held is open, so a temporary file belonging to a held output would
  // be in both listings.
  const auto before = ListFolder(dir.path());
  PosixFileSystem files(way.nameless);
  OpenRefusal refusal;
  EXPECT_EQ(files.CreateForWriting(path.c_str(), refusal), nullptr);
  EXPECT_EQ(refusal.kind, c.reason);
  EXPECT_EQ(refusal.osError, c.osError);
  EXPECT_EQ(ListFolder(dir.path()), before) << "a refused create changed the folder";
  // These are the kinds whose cases put kEarlier at path, except the unpublished new output, which
  // Exists leaves out.
  if ((c.reason == OpenRefusal::kReadOnly || c.reason == OpenRefusal::kOpenInRun) && Exists(path)) {
    EXPECT_EQ(ReadFile(path), kEarlier);
  }
  // Closed only after the checks, because the claim must still stand when the create is tried.
  if (held != nullptr) held->Close();
}

// Two ways times nine cases give 18 tests, with names such as Nameless_SymbolicLink.
INSTANTIATE_TEST_SUITE_P(Refusals, RefusalTest,
                         ::testing::Combine(::testing::ValuesIn(kWays), ::testing::ValuesIn(kRefusalCases)),
                         [](const auto& p) {
                           return std::string(std::get<0>(p.param).name) + "_" + std::get<1>(p.param).name;
                         });

// --- Publishing -----------------------------------------------------------------

TEST_P(OutputTest, AnotherHardLinkKeepsTheOldBytes) {
  WriteFile(Path("victim"), kEarlier);
  // Both names share one inode, so a write in place would show through victim as well.
  ASSERT_EQ(::link(Path("victim").c_str(), Path("tJ.txt").c_str()), 0);
  std::unique_ptr<OsFile> out = Create(Path("tJ.txt"));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write("new", 3).bytes, 3u);
  ASSERT_EQ(out->Publish(), 0);
  EXPECT_EQ(ReadFile(Path("tJ.txt")), "new");
  EXPECT_EQ(ReadFile(Path("victim")), kEarlier) << "the output was written in place";
  EXPECT_EQ(TemporaryFilesIn(m_dir.path()), std::vector<std::string>{});
}

TEST_P(OutputTest, ReplacedOutputKeepsItsModeAndOwner) {
  WriteFile(Path("tJ.txt"), kEarlier);
  // 0640 differs from the 0644 that a new file gets under the common mask 022, so a mode that is
  // not carried over is noticed.
  ASSERT_EQ(::chmod(Path("tJ.txt").c_str(), 0640), 0);
  const bool root = ::geteuid() == 0;
  // Root may give the file to another user; a normal user keeps their own.
  const uid_t owner = root ? 65534 : ::geteuid();
  const gid_t group = root ? 65534 : ::getegid();
  if (root) {
    ASSERT_EQ(::chown(Path("tJ.txt").c_str(), owner, group), 0);
  }
  std::unique_ptr<OsFile> out = Create(Path("tJ.txt"));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Publish(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(Path("tJ.txt").c_str(), &st), 0);
  // 07777 drops the file type bits and keeps the permissions with the set-id and sticky bits.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(st.st_uid, owner);
  EXPECT_EQ(st.st_gid, group);
  EXPECT_EQ(ReadFile(Path("tJ.txt")), "");
}

TEST_P(OutputTest, NewOutputTakesTheUsualMode) {
  // The mask belongs to the whole process, so it is put back before the first ASSERT can leave the
  // test.
  const mode_t mask = ::umask(022);
  std::unique_ptr<OsFile> out = Create(Path("tJ.txt"));
  ::umask(mask);
  ASSERT_NE(out, nullptr);
  EXPECT_FALSE(Exists(Path("tJ.txt"))) << "a new output has its name before it is published";
  ASSERT_EQ(out->Publish(), 0);
  struct stat st {};
  ASSERT_EQ(::stat(Path("tJ.txt").c_str(), &st), 0);
  // 0666 without the bits of 022 is 0644.
  EXPECT_EQ(st.st_mode & 07777, 0644u);
}

TEST_P(OutputTest, PublishFailsWhereTheNameWasTakenMeanwhile) {
  std::unique_ptr<OsFile> out = Create(Path("tJ.txt"));
  ASSERT_NE(out, nullptr);
  ASSERT_EQ(out->Write("ours", 4).bytes, 4u);
  // Create found no file at this name, so Publish has no old output to replace and must not
  // overwrite this one.
  WriteFile(Path("tJ.txt"), "theirs");
  EXPECT_EQ(out->Publish(), EEXIST);
  EXPECT_EQ(ReadFile(Path("tJ.txt")), "theirs");
  EXPECT_EQ(TemporaryFilesIn(m_dir.path()), std::vector<std::string>{});
  EXPECT_NE(Create(Path("other.txt")), nullptr) << "the failed output kept a claim";
}

// A folder the user may not add to, with an output they may write: the one
// case written in place, and so the one a failed run leaves cut short.
TEST_P(OutputTest, FolderThatTakesNoNewFileGetsTheOutputInPlace) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a child as another user";
  // Others may enter the folder and reach the file, but only its owner may add entries.
  ASSERT_EQ(::chmod(m_dir.path().c_str(), 0755), 0);
  WriteFile(Path("tJ.txt"), kEarlier);
  ASSERT_EQ(::chmod(Path("tJ.txt").c_str(), 0666), 0);
  struct stat before {};
  ASSERT_EQ(::stat(Path("tJ.txt").c_str(), &before), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  // The child leaves through _exit on each path, so it never runs the fixture's destructors or the
  // rest of the test run. Its exit code names the step that failed, 10 to 13.
  if (child == 0) {
    // The group goes first: once the user is no longer root, setgid to another group would be
    // refused.
    if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(10);
    PosixFileSystem files(GetParam().nameless);
    OpenRefusal refusal;
    std::unique_ptr<OsFile> out = files.CreateForWriting(Path("tJ.txt").c_str(), refusal);
    if (out == nullptr) ::_exit(11);
    if (out->Write("new", 3).bytes != 3) ::_exit(12);
    ::_exit(out->Publish() == 0 ? 0 : 13);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  struct stat after {};
  ASSERT_EQ(::stat(Path("tJ.txt").c_str(), &after), 0);
  // An output published as a new file would have another inode.
  EXPECT_EQ(after.st_ino, before.st_ino) << "the output was not written in place";
  EXPECT_EQ(ReadFile(Path("tJ.txt")), "new");
}

INSTANTIATE_TEST_SUITE_P(Ways, OutputTest, ::testing::ValuesIn(kWays), kelvane::testing::CaseName());

}  // namespace
}  // namespace kelvane
