// The version block is written once, in res/version.h; every place that
// shows a version must agree with it.
#include <gtest/gtest.h>

#include <string>

#include "cli/cli_options.h"
#include "res/version.h"

namespace kelvane {
namespace {

TEST(VersionTest, CommandLinePrintsTheVersionBlock) {
  EXPECT_EQ(std::string(VersionText()), std::string("kelvane ") + kVersionDotted + "\n");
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
