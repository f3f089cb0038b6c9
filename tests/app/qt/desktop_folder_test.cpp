// The folder the desktop starts the dialog in: where it is, what the first
// start leaves in it, and that nothing of the user's is ever replaced.
#include "app/qt/desktop_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFileInfo>
#include <cstdlib>

#include "filter/keyword_encoding.h"
#include "filter/keyword_table.h"
#include "kelvane/first_keyword_file.h"
#include "platform/stdio_file.h"
#include "platform/text_encoding.h"
#include "test_support.h"

namespace kelvane {
namespace {

using testing::Exists;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

std::string CurrentDir() {
  char buffer[4096];
  return ::getcwd(buffer, sizeof buffer) ? buffer : "";
}

// Sets an environment variable for the life of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : m_name(name) {
    if (const char* old = std::getenv(name)) m_old = old, m_had = true;
    if (value) ::setenv(name, value, 1);
    else ::unsetenv(name);
  }
  ~ScopedEnv() {
    if (m_had) ::setenv(m_name, m_old.c_str(), 1);
    else ::unsetenv(m_name);
  }

 private:
  const char* m_name;
  std::string m_old;
  bool m_had = false;
};

TEST(DesktopFolderTest, FollowsXdgConfigHomeOrTheHomeFolder) {
  TempDir home;
  ScopedEnv homeEnv("HOME", home.path().c_str());
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
    EXPECT_EQ(DesktopFolderPath().toStdString(), home / ".config/kelvane");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", "");
    EXPECT_EQ(DesktopFolderPath().toStdString(), home / ".config/kelvane");
  }
  {
    // A relative XDG_CONFIG_HOME is no folder of the user's: ignored.
    ScopedEnv xdg("XDG_CONFIG_HOME", "relative/cfg");
    EXPECT_EQ(DesktopFolderPath().toStdString(), home / ".config/kelvane");
  }
  {
    ScopedEnv xdg("XDG_CONFIG_HOME", (home / "cfg").c_str());
    EXPECT_EQ(DesktopFolderPath().toStdString(), home / "cfg/kelvane");
  }
}

// The first start's kelvane.ini: every line a comment, so that the file
// adds no keyword; UTF-8 without a byte order mark, with CR LF, which an
// editor of any system shows as it is.
TEST(DesktopFolderTest, FirstKeywordFileHoldsOnlyComments) {
  const std::string bytes(kFirstKeywordFile);
  ASSERT_FALSE(bytes.empty());
  EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
  std::size_t lines = 0;
  for (std::size_t start = 0; start < bytes.size(); ++lines) {
    const std::size_t end = bytes.find("\r\n", start);
    ASSERT_NE(end, std::string::npos);
    const std::string line = bytes.substr(start, end - start);
    EXPECT_EQ(line.substr(0, 2), "//") << line;
    EXPECT_LT(line.size(), 99u) << "a line longer than a keyword-file piece: " << line;
    EXPECT_EQ(line.find('\n'), std::string::npos);
    start = end + 2;
  }
  EXPECT_GE(lines, 3u);
  EXPECT_NE(bytes.substr(0, 3), "\xEF\xBB\xBF");
  EXPECT_EQ(DetectTextEncoding(bytes, true), TextEncoding::kUtf8);
  // It tells that both encodings work, in the words of the dialog.
  for (const char* word : {"UTF-8", "Shift-JIS", "レコード", "キーワード"}) {
    EXPECT_NE(bytes.find(word), std::string::npos) << word;
  }
  // It shows the option line as a comment, and a sentence on each word.
  EXPECT_NE(bytes.find("\r\n// //kelvane: fold kana regex chain\r\n"), std::string::npos);
  for (const char* word : {"\r\n// fold: ", "\r\n// kana: ", "\r\n// regex: ", "\r\n// chain: "}) {
    EXPECT_NE(bytes.find(word), std::string::npos) << word;
  }
  // Read as the run reads it beside a log of either encoding, the file
  // gives no keyword at all.
  TempDir dir;
  WriteFile(dir / "kelvane.ini", bytes);
  for (const TextEncoding log : {TextEncoding::kUtf8, TextEncoding::kCp932}) {
    KeywordTable table{};
    CStdioFile file;
    ASSERT_TRUE(file.Open((dir / "kelvane.ini").c_str(), CStdioFile::modeRead));
    AddKeywordFileRows(table, file, TextEncoding::kUtf8, log);
    EXPECT_EQ(table.count, 0);
  }
}

struct FolderCase {
  const char* name;
  void (*prepare)(const std::string& folder);
  bool entered;
  const char* ini;  // what kelvane.ini holds afterwards; null: the first start's
};

void PrintTo(const FolderCase& c, std::ostream* os) { *os << c.name; }

const FolderCase kFolderCases[] = {
    {"missing_with_parents", [](const std::string&) {}, true, nullptr},
    {"folder_without_ini", [](const std::string& f) { QDir().mkpath(QString::fromStdString(f)); }, true, nullptr},
    {"user_ini_kept",
     [](const std::string& f) {
       QDir().mkpath(QString::fromStdString(f));
       WriteFile(f + "/kelvane.ini", "spam\r\n");
     },
     true, "spam\r\n"},
    {"empty_user_ini_kept",
     [](const std::string& f) {
       QDir().mkpath(QString::fromStdString(f));
       WriteFile(f + "/kelvane.ini", "");
     },
     true, ""},
    {"dangling_link_left_alone",
     [](const std::string& f) {
       QDir().mkpath(QString::fromStdString(f));
       ASSERT_EQ(::symlink("nowhere.ini", (f + "/kelvane.ini").c_str()), 0);
     },
     true, "link"},
    {"a_file_in_its_place",
     [](const std::string& f) {
       QDir().mkpath(QFileInfo(QString::fromStdString(f)).path());
       WriteFile(f, "not a folder");
     },
     false, "none"},
};

class EnterDesktopFolderTest : public ::testing::TestWithParam<FolderCase> {};

TEST_P(EnterDesktopFolderTest, MakesAndEnters) {
  const FolderCase& c = GetParam();
  TempDir root;
  const std::string folder = root / "config/kelvane";
  c.prepare(folder);
  const std::string before = CurrentDir();
  QString error;
  const bool entered = EnterDesktopFolder(QString::fromStdString(folder), error);
  const std::string now = CurrentDir();
  ASSERT_EQ(::chdir(before.c_str()), 0);
  EXPECT_EQ(entered, c.entered) << error.toStdString();
  EXPECT_EQ(now, entered ? folder : before);
  EXPECT_EQ(error.isEmpty(), entered);
  const std::string ini = folder + "/kelvane.ini";
  const std::string what = c.ini ? c.ini : "";
  if (what == "none") {
    EXPECT_EQ(ReadFile(folder), "not a folder");
  } else if (what == "link") {
    struct stat st {};
    ASSERT_EQ(::lstat(ini.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_FALSE(Exists(folder + "/nowhere.ini"));
  } else {
    EXPECT_EQ(ReadFile(ini), c.ini ? c.ini : std::string(kFirstKeywordFile));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EnterDesktopFolderTest, ::testing::ValuesIn(kFolderCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
