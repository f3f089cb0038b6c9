// The version block is made once, by the build, from the project's version;
// every place that shows a version must agree with it.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "app/qt/application_identity.h"
#include "cli/cli_options.h"
#include "kelvane/version.h"

namespace kelvane {
namespace {

TEST(VersionTest, CommandLinePrintsTheVersionBlock) {
  const std::string text = VersionText();
  // Scripts read the first line; the second shows the product's own names.
  EXPECT_EQ(text.substr(0, text.find('\n') + 1), std::string("kelvane ") + kVersionDotted + "\n");
  const std::string second = text.substr(text.find('\n') + 1);
  EXPECT_NE(second.find(kProductName), std::string::npos) << second;
  EXPECT_NE(second.find(kFileDescription), std::string::npos) << second;
  EXPECT_NE(second.find(kProductVersion), std::string::npos) << second;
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
