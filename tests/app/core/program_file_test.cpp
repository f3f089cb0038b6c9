// The names derived from the program file.
#include "app/core/program_file.h"

#include <gtest/gtest.h>

namespace kelvane {
namespace {

// The name is what follows the last slash or backslash, less its last extension only:
// "/opt/kelvane.app.bin" gives "kelvane.app", while the dot in "/opt/k.v/bin" cuts nothing.
TEST(ProgramFileTest, Name) {
  static const struct {
    const char* path;
    const char* name;
  } cases[] = {
      {"/usr/bin/kelvane", "kelvane"},
      {"/opt/k.v/bin/kelvane", "kelvane"},
      {"D:\\tools\\kelvane.EXE", "kelvane"},
      {"/opt/kelvane.app.bin", "kelvane.app"},
      {"kelvane", "kelvane"},
  };
  for (const auto& c : cases) EXPECT_EQ(ProgramName(c.path), c.name) << c.path;
}

// Paths are compared as text, so the ".." must stay unresolved. A bare "kelvane" counts as lying
// in ".", and "kelvane.app.bin" still leads to kelvane.html.
TEST(ProgramFileTest, HelpPage) {
  static const struct {
    const char* path;
    const char* name;
    const char* help;
  } cases[] = {
      {"/usr/bin/kelvane", "kelvane", "/usr/bin/../share/kelvane/help/kelvane.html"},
      {"/opt/k.v/bin/kelvane", "kelvane", "/opt/k.v/bin/../share/kelvane/help/kelvane.html"},
      {"/opt/kelvane.app.bin", "kelvane.app", "/opt/../share/kelvane/help/kelvane.html"},
      {"/kelvane", "kelvane", "/../share/kelvane/help/kelvane.html"},
      {"kelvane", "kelvane", "./../share/kelvane/help/kelvane.html"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HelpPagePath(c.path), c.help) << c.path;
  }
}

TEST(ProgramFileTest, OwnPathIsThisProgram) {
  const std::string path = ProgramFilePath();
  EXPECT_EQ(path.front(), '/');
  // Tied to the file name of the test executable: renaming that program means changing this string
  // too.
  EXPECT_EQ(ProgramName(path), "kelvane_dialog_core_tests");
}

}  // namespace
}  // namespace kelvane
