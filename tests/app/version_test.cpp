// The version block is written once, in res/version.h; every place that
// shows a version must agree with it.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_options.h"
#include "res/version.h"

namespace kelvane {
namespace {

TEST(VersionTest, CommandLinePrintsTheVersionBlock) {
  // If the text had no newline, npos + 1 would wrap to 0 and the empty prefix would fail the
  // comparison.
  const std::string text = VersionText();
  // Scripts read the first line; the second shows the product's own names.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), std::string("kelvane ") + kVersionDotted + "\n");
  const std::string second = text.substr(text.find('\n') + 1);
  EXPECT_NE(second.find(kProductName), std::string::npos) << second;
  EXPECT_NE(second.find(kFileDescription), std::string::npos) << second;
  EXPECT_NE(second.find(kProductVersion), std::string::npos) << second;
}

TEST(VersionTest, DottedAndCommaFormsAgree) {
  std::string commas = kFileVersion;
  std::string dotted;
  for (char c : commas) {
    if (c == ',') dotted += '.';
    else if (c != ' ') dotted += c;
  }
  EXPECT_EQ(dotted, kVersionDotted);
  EXPECT_STREQ(kFileVersion, kProductVersion);
}

}  // namespace
}  // namespace kelvane
