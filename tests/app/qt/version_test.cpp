// The version block is made once, by the build, from the project's version;
// every place that shows a version must agree with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/core/command_line.h"
#include "app/qt/application_identity.h"
#include "cli/cli_options.h"
#include "kelvane/version.h"

namespace kelvane {
namespace {

// Each program names itself and the version, on one line that scripts read;
// the names of kelvane.exe's version block (its description and product
// name) belong to neither.
TEST(VersionTest, EachProgramPrintsItsOwnNameAndTheVersion) {
  EXPECT_EQ(std::string(VersionText()), std::string("kelvane-cli ") + kVersionDotted + "\n");
  EXPECT_EQ(DialogVersionText(), std::string("kelvane ") + kVersionDotted + "\n");
  for (const std::string& text : {std::string(VersionText()), DialogVersionText()}) {
    EXPECT_EQ(text.find(KELVANE_PRODUCT_NAME), std::string::npos) << text;
    EXPECT_EQ(text.find(KELVANE_FILE_DESCRIPTION), std::string::npos) << text;
  }
}

TEST(VersionTest, EveryFormComesFromTheFourNumbers) {
  const std::string numbers[] = {std::to_string(KELVANE_VERSION_MAJOR), std::to_string(KELVANE_VERSION_MINOR),
                                 std::to_string(KELVANE_VERSION_PATCH), std::to_string(KELVANE_VERSION_TWEAK)};
  const struct {
    const char* value;
    const char* separator;
  } kForms[] = {
      {kVersionDotted, "."},
      {kFileVersion, ", "},
      {kProductVersion, ", "},
  };
  for (const auto& form : kForms) {
    SCOPED_TRACE(form.value);
    std::string expected;
    for (const std::string& n : numbers) expected += (expected.empty() ? "" : form.separator) + n;
    EXPECT_EQ(form.value, expected);
  }
}

TEST(VersionTest, TheToolkitIsToldTheVersion) {
  SetApplicationIdentity();
  EXPECT_EQ(QCoreApplication::applicationVersion().toStdString(), kVersionDotted);
  EXPECT_EQ(QCoreApplication::applicationName().toStdString(), "kelvane");
}

TEST(VersionTest, MetainfoNamesTheVersionAsItsRelease) {
  std::ifstream file(KELVANE_METAINFO_PATH);
  ASSERT_TRUE(file) << KELVANE_METAINFO_PATH;
  std::stringstream text;
  text << file.rdbuf();
  const std::string xml = text.str();
  std::smatch release;
  ASSERT_TRUE(std::regex_search(xml, release, std::regex("<release version=\"([^\"]*)\"")));
  EXPECT_EQ(release[1].str(), kVersionDotted);
}

}  // namespace
}  // namespace kelvane
