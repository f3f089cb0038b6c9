// The first start's flow on calls of the test's own, which fail where a row
// says and record what was done: what is made, written and entered, in which
// order, and the reason given where the start cannot go on. Each front end's
// own test runs the same flow on the real calls.
#include "app/first_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "kelvane/first_keyword_file.h"
#include "test_support.h"

namespace kelvane {
namespace {

using NewFile = FolderCalls::NewFile;

// Runs EnterDesktopFolder on a fake that answers each folder call as the row says and logs it in
// done. A row passes only if the log matches exactly, which fixes both the order (make, look,
// write, enter) and the point where a failure stops the flow. The text handed over for writing is
// kept apart and compared with the built-in keyword file.
class FakeFolderCalls : public FolderCalls {
 public:
  bool MakeFolder(const std::string& folder) override {
    done.push_back("make " + folder);
    return makes;
  }
  // The '|' is no real separator, so a path in the log that holds it shows that the flow asked
  // PathIn and did not join the names itself.
  std::string PathIn(const std::string& folder, const char* name) override { return folder + "|" + name; }
  bool NothingNamed(const std::string& path) override {
    done.push_back("look " + path);
    return nothingThere;
  }
  NewFile WriteNewFile(const std::string& path, std::string_view bytes) override {
    done.push_back("write " + path);
    // Copied, since the view need not outlive the call, and kept even when the answer is kFailed.
    written = std::string(bytes);
    return write;
  }
  bool EnterFolder(const std::string& folder) override {
    done.push_back("enter " + folder);
    return enters;
  }

  bool makes = true;
  bool nothingThere = true;
  // kNotMade lets the start go on, as another start has made the file meanwhile; kFailed ends it
  // before the folder is entered.
  NewFile write = NewFile::kWritten;
  bool enters = true;
  std::vector<std::string> done;
  std::string written;
};

struct StartCase {
  const char* name;
  const char* folder;
  bool makes;
  bool nothingThere;
  NewFile write;
  bool enters;
  // The calls expected, in order; a step the flow must not reach is simply absent. With no folder
  // named the list is empty, so not even "make" may be tried.
  std::vector<std::string> done;
  bool entered;
  // The whole message, compared exactly; empty when the folder is entered.
  const char* error;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

const StartCase kStartCases[] = {
    {"first_start",
     "/u/kelvane",
     true,
     true,
     NewFile::kWritten,
     true,
     {"make /u/kelvane", "look /u/kelvane|kelvane.ini", "write /u/kelvane|kelvane.ini", "enter /u/kelvane"},
     true,
     ""},
    {"keyword_file_there_is_not_touched",
     "/u/kelvane",
     true,
     false,
     NewFile::kWritten,
     true,
     {"make /u/kelvane", "look /u/kelvane|kelvane.ini", "enter /u/kelvane"},
     true,
     ""},
    {"made_meanwhile_by_another_start",
     "/u/kelvane",
     true,
     true,
     NewFile::kNotMade,
     true,
     {"make /u/kelvane", "look /u/kelvane|kelvane.ini", "write /u/kelvane|kelvane.ini", "enter /u/kelvane"},
     true,
     ""},
    {"written_only_in_part",
     "/u/kelvane",
     true,
     true,
     NewFile::kFailed,
     true,
     {"make /u/kelvane", "look /u/kelvane|kelvane.ini", "write /u/kelvane|kelvane.ini"},
     false,
     "cannot write /u/kelvane|kelvane.ini"},
    {"folder_not_made",
     "/u/kelvane",
     false,
     true,
     NewFile::kWritten,
     true,
     {"make /u/kelvane"},
     false,
     "cannot make the folder /u/kelvane"},
    {"folder_not_entered",
     "/u/kelvane",
     true,
     false,
     NewFile::kWritten,
     false,
     {"make /u/kelvane", "look /u/kelvane|kelvane.ini", "enter /u/kelvane"},
     false,
     "cannot enter the folder /u/kelvane"},
    {"no_folder_named",
     "",
     true,
     true,
     NewFile::kWritten,
     true,
     {},
     false,
     "the system names no application data folder"},
};

class FirstStartTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(FirstStartTest, MakesWritesAndEntersInTurn) {
  const StartCase& c = GetParam();
  FakeFolderCalls calls;
  calls.makes = c.makes;
  calls.nothingThere = c.nothingThere;
  calls.write = c.write;
  calls.enters = c.enters;
  std::string error;
  EXPECT_EQ(EnterDesktopFolder(c.folder, calls, error), c.entered);
  EXPECT_EQ(error, c.error);
  EXPECT_EQ(calls.done, c.done);
  // Whatever is written is the first start's file, whole.
  const bool wrote =
      std::find(calls.done.begin(), calls.done.end(), "write /u/kelvane|kelvane.ini") != calls.done.end();
  // The path looked for above is the one every row with a folder would write. Where no write was
  // logged, written must still be empty.
  EXPECT_EQ(calls.written, wrote ? std::string(kFirstKeywordFile) : std::string());
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstStartTest, ::testing::ValuesIn(kStartCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
