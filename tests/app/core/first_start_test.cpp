// The first start's flow on files held in memory behind the seam, through
// the fault rig, which fails the calls a row names and records every call:
// what is made, written, removed and entered, in which order, and the
// reason given where the start cannot go on. Each front end's own test runs
// the same flow on the system's files.
#include "app/core/first_start.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "fault_file_system.h"
#include "kelvane/first_keyword_file.h"
#include "memory_file_system.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::FaultFileSystem;
using testing::FileCall;
using testing::MemoryFileSystem;

// What is at the keyword file's name before the start.
enum class Before { kNothing, kUserFile, kFolder };

struct StartCase {
  const char* name;
  const char* folder;
  Before before;
  std::vector<FileCall> failing;  // each fails on every call
  std::vector<std::string> calls;
  bool entered;
  const char* error;
  const char* ini;  // what kelvane.ini holds afterwards; null: no file
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

constexpr char kIni[] = "/u/kelvane/kelvane.ini";
const std::string kFirst(kFirstKeywordFile);
const std::string kMake = "make folder /u/kelvane";
const std::string kFull = std::string("full path ") + kIni;
const std::string kCreate = std::string("create new ") + kIni;
const std::string kWrite = std::string("write ") + kIni;
const std::string kClose = std::string("close ") + kIni;
const std::string kRemove = std::string("remove ") + kIni;
const std::string kEnter = "enter folder /u/kelvane";

const StartCase kStartCases[] = {
    {"first_start",
     "/u/kelvane",
     Before::kNothing,
     {},
     {kMake, kFull, kCreate, kWrite, kClose, kEnter},
     true,
     "",
     kFirstKeywordFile.data()},
    {"keyword_file_there_is_not_touched",
     "/u/kelvane",
     Before::kUserFile,
     {},
     {kMake, kFull, kCreate, kEnter},
     true,
     "",
     "spam\r\n"},
    {"a_folder_in_its_place_is_not_touched",
     "/u/kelvane",
     Before::kFolder,
     {},
     {kMake, kFull, kCreate, kEnter},
     true,
     "",
     nullptr},
    {"made_meanwhile_or_refused",
     "/u/kelvane",
     Before::kNothing,
     {FileCall::kCreateNew},
     {kMake, kFull, kCreate, kEnter},
     true,
     "",
     nullptr},
    {"written_only_in_part",
     "/u/kelvane",
     Before::kNothing,
     {FileCall::kWrite},
     {kMake, kFull, kCreate, kWrite, kClose, kRemove},
     false,
     "cannot write /u/kelvane/kelvane.ini",
     nullptr},
    {"lost_as_it_closes",
     "/u/kelvane",
     Before::kNothing,
     {FileCall::kClose},
     {kMake, kFull, kCreate, kWrite, kClose, kRemove},
     false,
     "cannot write /u/kelvane/kelvane.ini",
     nullptr},
    {"folder_not_made",
     "/u/kelvane",
     Before::kNothing,
     {FileCall::kMakeFolder},
     {kMake},
     false,
     "cannot make the folder /u/kelvane",
     nullptr},
    {"folder_not_entered",
     "/u/kelvane",
     Before::kUserFile,
     {FileCall::kEnterFolder},
     {kMake, kFull, kCreate, kEnter},
     false,
     "cannot enter the folder /u/kelvane",
     "spam\r\n"},
    {"no_folder_named", "", Before::kNothing, {}, {}, false, "the system names no application data folder", nullptr},
};

class FirstStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstStartTest, MakesWritesAndEntersInTurn) {
  const StartCase& c = GetParam();
  MemoryFileSystem memory;
  if (c.before == Before::kUserFile) memory.Put(kIni, "spam\r\n");
  if (c.before == Before::kFolder) memory.MakeFolder(kIni);
  FaultFileSystem files(memory);
  for (const FileCall call : c.failing) files.FailCalls(call, 0, EIO, FaultFileSystem::kAll);
  files.RecordCalls();
  std::string error;
  EXPECT_EQ(EnterDesktopFolder(c.folder, files, error), c.entered);
  EXPECT_EQ(error, c.error);
  std::vector<std::string> calls;
  for (const auto& call : files.Calls()) calls.push_back(FileCallName(call.info.call) + (" " + call.info.path));
  EXPECT_EQ(calls, c.calls);
  // Whatever is written is the first start's file, whole, in one piece of
  // the rig's record or several.
  std::string written;
  for (const auto& call : files.Calls()) written += call.written;
  if (!c.failing.empty() && c.failing.front() == FileCall::kWrite) {
    EXPECT_EQ(written, "");
  } else if (written != "") {
    EXPECT_EQ(written, kFirst);
  }
  EXPECT_EQ(memory.Has(kIni), c.ini != nullptr);
  if (c.ini != nullptr) {
    EXPECT_EQ(memory.Content(kIni), c.ini);
  }
  EXPECT_EQ(memory.IsFolder(kIni), c.before == Before::kFolder);
  EXPECT_EQ(memory.CurrentFolder(), c.entered ? c.folder : "");
  EXPECT_EQ(files.OpenFiles(), 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStartTest, ::testing::ValuesIn(kStartCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
