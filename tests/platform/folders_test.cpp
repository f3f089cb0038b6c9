// The first start's calls of the file seam on this system's files: a folder
// made with its parents, a new file made only where nothing has its name
// (not even a dangling link), a name removed as itself, a folder entered.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/file_system.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Uses lstat, which looks at the name itself and not at what it points to, so a dangling link
// counts as a link. A name that is not there gives false.
bool IsLink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

TEST(MakeFolderTest, MakesParentsAndTakesAFolderThatIsThere) {
  TempDir dir;
  FileSystem& files = DefaultFileSystem();
  const std::string deep = dir / "a/b/c";
  EXPECT_TRUE(files.MakeFolder(deep.c_str()));
  EXPECT_TRUE(files.MakeFolder(deep.c_str())) << "a folder already there";
  // From here on the folder holds a file, so the calls below meet one that is not empty.
  WriteFile(deep + "/x", "file");
  EXPECT_TRUE(files.MakeFolder((dir / "a/b/c/").c_str())) << "a trailing separator";
  ASSERT_EQ(::symlink(deep.c_str(), (dir / "link").c_str()), 0);
  EXPECT_TRUE(files.MakeFolder((dir / "link").c_str())) << "a link to a folder is one";
  // Something else on the way, or at the name, is a failure, and is left.
  WriteFile(dir / "file", "bytes");
  EXPECT_FALSE(files.MakeFolder((dir / "file").c_str()));
  // Here a plain file stands where a parent folder would have to be.
  EXPECT_FALSE(files.MakeFolder((dir / "file/under").c_str()));
  EXPECT_EQ(ReadFile(dir / "file"), "bytes");
  EXPECT_FALSE(files.MakeFolder(""));
}

TEST(CreateNewFileTest, MakesAFileOnlyWhereNothingHasTheName) {
  TempDir dir;
  FileSystem& files = DefaultFileSystem();
  {
    const std::unique_ptr<OsFile> file = files.CreateNewFile((dir / "new").c_str());
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->Write("abc", 3).bytes, 3u);
    // Closed by hand so that the result of closing is checked too, before the bytes are read back
    // by name.
    EXPECT_EQ(file->Close(), 0);
  }
  EXPECT_EQ(ReadFile(dir / "new"), "abc");
  WriteFile(dir / "user", "mine");
  ASSERT_EQ(::mkdir((dir / "folder").c_str(), 0777), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "dangling").c_str()), 0);
  ASSERT_EQ(::symlink("user", (dir / "link").c_str()), 0);
  // "new" is the file made above, so a second call for the same name must fail. "missing/file" has
  // no parent folder: unlike MakeFolder, this call makes none.
  for (const char* name : {"new", "user", "folder", "dangling", "link", "missing/file"}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(files.CreateNewFile((dir / name).c_str()), nullptr);
  }
  EXPECT_EQ(ReadFile(dir / "new"), "abc");
  EXPECT_EQ(ReadFile(dir / "user"), "mine");
  // Creating through the dangling link would have made its target, "nowhere", in this folder.
  EXPECT_FALSE(Exists(dir / "nowhere"));
  EXPECT_TRUE(IsLink(dir / "dangling"));
}

// Of several threads that make the same name at once, exactly one gets the
// file.
TEST(CreateNewFileTest, OneOfManyAtOnceGetsTheFile) {
  for (int round = 0; round < 20; ++round) {
    TempDir dir;
    const std::string path = dir / "kelvane.ini";
    // Sized before any thread starts: each thread keeps a reference to its own slot, which a
    // growing vector would leave dangling. No two threads write the same slot, so no lock is
    // needed.
    std::vector<std::unique_ptr<OsFile>> got(8);
    std::vector<std::thread> threads;
    for (auto& file : got) {
      threads.emplace_back([&file, &path] { file = DefaultFileSystem().CreateNewFile(path.c_str()); });
    }
    // The slots may be read only once every thread has finished.
    for (auto& thread : threads) thread.join();
    int made = 0;
    // Each comparison adds 1 for a file and 0 for null, so one winner among the 8 gives 1.
    for (const auto& file : got) made += file != nullptr;
    ASSERT_EQ(made, 1) << "round " << round;
  }
}

TEST(RemoveFileTest, RemovesTheNameItself) {
  TempDir dir;
  FileSystem& files = DefaultFileSystem();
  WriteFile(dir / "target", "kept");
  ASSERT_EQ(::symlink("target", (dir / "link").c_str()), 0);
  // The link goes first, while its target exists, so that a removal following the link would show
  // as a lost target.
  EXPECT_EQ(files.RemoveFile((dir / "link").c_str()), 0);
  EXPECT_FALSE(IsLink(dir / "link"));
  EXPECT_EQ(ReadFile(dir / "target"), "kept");
  EXPECT_EQ(files.RemoveFile((dir / "target").c_str()), 0);
  EXPECT_FALSE(Exists(dir / "target"));
  EXPECT_NE(files.RemoveFile((dir / "target").c_str()), 0) << "nothing left to remove";
}

TEST(EnterFolderTest, EntersAFolderOrLeavesTheCurrentOne) {
  TempDir dir(true);
  FileSystem& files = DefaultFileSystem();
  ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0777), 0);
  WriteFile(dir / "file", "");
  EXPECT_FALSE(files.EnterFolder((dir / "file").c_str()));
  EXPECT_FALSE(files.EnterFolder((dir / "missing").c_str()));
  // A relative name, found only while the test directory is still the current one.
  EXPECT_TRUE(Exists("file")) << "the current folder changed";
  // Also relative: it is looked up from the test directory, which the two refused calls must have
  // left current.
  EXPECT_TRUE(files.EnterFolder("sub"));
  EXPECT_FALSE(Exists("file"));
  EXPECT_TRUE(files.EnterFolder(dir.path().c_str()));
}

}  // namespace
}  // namespace kelvane
