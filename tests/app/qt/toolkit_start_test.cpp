// The toolkit's own options on the dialog program's command line: stepped
// over by the parser of the dialog's core with Qt's list of them.
#include "app/qt/toolkit_start.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "app/command_line_case.h"
#include "app/core/command_line.h"
#include "test_support.h"

namespace kelvane {
namespace {

using Action = CCommandLineInfo::Action;

using testing::CommandLineCase;

// The toolkit's options are stepped over, with their values, whichever way
// they are written; they are neither files nor usage errors.
const CommandLineCase kToolkitCases[] = {
    {"style_value_not_a_file", {"-style", "fusion", "t.txt"}, Action::kShowDialog, false, "t.txt"},
    {"two_dashes", {"--platform", "xcb", "t.txt"}, Action::kShowDialog, false, "t.txt"},
    {"value_after_equals", {"-style=fusion", "t.txt"}, Action::kShowDialog, false, "t.txt"},
    {"flag_takes_no_value", {"-reverse", "t.txt"}, Action::kShowDialog, false, "t.txt"},
    {"flag_with_equals_is_unknown", {"-reverse=1"}, Action::kUsageError, false, ""},
    {"value_may_look_like_an_option", {"-display", "--help"}, Action::kShowDialog, false, ""},
    {"help_after_toolkit_option", {"-platform", "offscreen", "--help"}, Action::kHelp, false, ""},
    {"prefix_is_not_the_option", {"-platformx", "t.txt"}, Action::kUsageError, false, ""},
    {"missing_value_at_the_end", {"t.txt", "-style"}, Action::kShowDialog, false, "t.txt"},
    {"after_double_dash_a_file", {"--", "-style", "t.txt"}, Action::kShowDialog, false, "-style"},
};

class ToolkitOptionsTest : public ::testing::TestWithParam<CommandLineCase> {};

TEST_P(ToolkitOptionsTest, AreSteppedOver) {
  const CommandLineCase& c = GetParam();
  std::vector<const char*> argv = {"kelvane"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  const CCommandLineInfo info =
      ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data(), ToolkitCommandLineOptions());
  EXPECT_EQ(info.m_action, c.action);
  if (c.action != Action::kUsageError) {
    EXPECT_EQ(info.m_bDesktopFolder, c.desktop);
    EXPECT_EQ(info.m_strFileName, c.file);
  }
  // Without the toolkit's list (the Windows dialog) they are the user's.
  if (c.action == Action::kShowDialog && c.args.front()[0] == '-' && std::string_view(c.args.front()) != "--") {
    EXPECT_EQ(ParseDialogCommandLine(static_cast<int>(argv.size()), argv.data()).m_action, Action::kUsageError);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ToolkitOptionsTest, ::testing::ValuesIn(kToolkitCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
