#include "filter/output_path.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <vector>

namespace kelvane {
namespace {

struct PathCase {
  std::string name;
  std::string dropped;
  bool fits;
  std::string output;  // empty when it does not fit
};

// Failures name the case rather than dumping its bytes.
void PrintTo(const PathCase& c, std::ostream* os) { *os << c.name; }

// Windows counts a path's limits in CP932 bytes (a kana two, not three);
// POSIX in bytes.
#ifdef _WIN32
constexpr bool kCountsCp932 = true;
#else
constexpr bool kCountsCp932 = false;
#endif

// "/" + a directory name of dirBytes + "/" + a base name of fnameBytes +
// ext: the parts sized so that each limit can be met exactly.
std::string SizedPath(std::size_t dirBytes, std::size_t fnameBytes, const std::string& ext) {
  return "/" + std::string(dirBytes, 'd') + "/" + std::string(fnameBytes, 'f') + ext;
}

std::string WithJ(const std::string& path, const std::string& ext) {
  return path.substr(0, path.size() - ext.size()) + "J" + ext;
}

std::vector<PathCase> PathCases() {
  std::vector<PathCase> cases = {
      {"DriveBackslash", "D:\\logs\\thread.txt", true, "D:\\logs\\threadJ.txt"},
      {"DriveTwoDots", "D:\\logs\\a.b.txt", true, "D:\\logs\\a.bJ.txt"},
      {"DriveDotInDirectory", "D:\\my.dir\\readme", true, "D:\\my.dir\\readmeJ"},
      {"DriveDotFile", "D:\\logs\\.profile", true, "D:\\logs\\J.profile"},
      {"DriveTrailingDot", "D:\\logs\\name.", true, "D:\\logs\\nameJ."},
      {"DriveOutputDroppedAgain", "D:\\logs\\threadJ.txt", true, "D:\\logs\\threadJJ.txt"},
      {"DriveDottedDirectoryAndName", "D:\\a.b\\c.d.txt", true, "D:\\a.b\\c.dJ.txt"},
      {"DriveDottedDirectoryNoExt", "D:\\x.y\\file", true, "D:\\x.y\\fileJ"},
      {"Posix", "/logs/thread.txt", true, "/logs/threadJ.txt"},
      {"PosixTwoDots", "/logs/a.b.txt", true, "/logs/a.bJ.txt"},
      {"PosixDotInDirectory", "/my.dir/readme", true, "/my.dir/readmeJ"},
      {"PosixDotFile", "/logs/.profile", true, "/logs/J.profile"},
      {"PosixTrailingDot", "/logs/name.", true, "/logs/nameJ."},
      {"PosixOutputDroppedAgain", "/logs/threadJ.txt", true, "/logs/threadJJ.txt"},
      {"BareName", "threadJ.txt", true, "threadJJ.txt"},
      {"ExtensionOnly", ".cfg", true, "J.cfg"},
      {"MixedSeparators", "/a\\b/c.txt", true, "/a\\b/cJ.txt"},
      {"Utf8Name", "/tmp/う.txt", true, "/tmp/うJ.txt"},
      {"Utf8DirectoryAndName", "/ログ/スレッド.log", true, "/ログ/スレッドJ.log"},
      {"Utf8NameWithoutExtension", "/tmp/メモ", true, "/tmp/メモJ"},
  };

  // The base name has room for 254 bytes and the "J".
  const std::string name254 = SizedPath(1, 254, "");
  cases.push_back({"BaseName254Bytes", name254, true, name254 + "J"});
  cases.push_back({"BaseName255BytesNoRoomForJ", SizedPath(1, 255, ""), false, ""});
  cases.push_back({"BaseName255BytesWithExtension", SizedPath(1, 255, ".txt"), false, ""});
  cases.push_back({"BaseNameCut", SizedPath(1, 300, ".txt"), false, ""});
  // Three-byte characters: 85 of them are 255 bytes, 86 would be cut.
  std::string kana85;
  for (int i = 0; i < 85; ++i) kana85 += "う";
  // In CP932 they are 170 bytes, with room for the J.
  cases.push_back(
      {"Utf8BaseName255Bytes", "/" + kana85 + ".txt", kCountsCp932, kCountsCp932 ? "/" + kana85 + "J.txt" : ""});
  // 14 あ in a folder of 217 bytes: 264 bytes in UTF-8 with the J, 250 in
  // CP932.
  std::string a14;
  for (int i = 0; i < 14; ++i) a14 += "あ";
  const std::string folder217 = "/" + std::string(215, 'd') + "/";
  cases.push_back(
      {"KanaNameInLongFolder", folder217 + a14 + ".txt", kCountsCp932, kCountsCp932 ? folder217 + a14 + "J.txt" : ""});
  // An emoji counts 2 where CP932 lacks it, a half-width kana 1 (4 and 3
  // bytes in UTF-8): in a folder of 250 bytes the output is 259 in CP932,
  // one more folder byte too many.
  const std::string oddName = "\xF0\x9F\x98\x80\xEF\xBD\xB1\xEF\xBD\xB1";
  const std::string folder250 = "/" + std::string(248, 'd') + "/";
  cases.push_back({"EmojiAndHalfwidthName259", folder250 + oddName + ".txt", kCountsCp932,
                   kCountsCp932 ? folder250 + oddName + "J.txt" : ""});
  cases.push_back({"EmojiAndHalfwidthName260", "/" + std::string(249, 'd') + "/" + oddName + ".txt", false, ""});
  // 86 kana are cut as 258 bytes, and fit as 172 in CP932.
  cases.push_back(
      {"Utf8BaseNameCut", "/" + kana85 + "う.txt", kCountsCp932, kCountsCp932 ? "/" + kana85 + "うJ.txt" : ""});
  // Each part is cut as the system counts it too: 127 あ are 254 in CP932,
  // with room for the J; one byte or one kana more has none.
  std::string a127;
  for (int i = 0; i < 127; ++i) a127 += "あ";
  cases.push_back({"KanaBaseName254InCp932", "/" + a127, kCountsCp932, kCountsCp932 ? "/" + a127 + "J" : ""});
  cases.push_back({"KanaBaseName255InCp932", "/x" + a127, false, ""});
  cases.push_back({"KanaBaseNameCutInCp932", "/" + a127 + "あ", false, ""});
  // A folder of 120 kanji: 360 bytes, 240 in CP932.
  std::string kanji120;
  for (int i = 0; i < 120; ++i) kanji120 += "漢";
  cases.push_back({"KanjiFolderOver255Bytes", "/" + kanji120 + "/a.txt", kCountsCp932,
                   kCountsCp932 ? "/" + kanji120 + "/aJ.txt" : ""});
  // The directory part holds 255 bytes at most, its separators included.
  // Each of these would fit as a whole; only the one part is too long.
  const std::string dir255 = "/" + std::string(253, 'd') + "/a";
  cases.push_back({"Directory255Bytes", dir255, true, dir255 + "J"});
  cases.push_back({"DirectoryOver255BytesCut", "/" + std::string(254, 'd') + "/a", false, ""});
  const std::string ext255 = "/a." + std::string(254, 'e');
  cases.push_back({"Extension255Bytes", ext255, true, WithJ(ext255, ext255.substr(2))});
  cases.push_back({"ExtensionOver255BytesCut", "/a." + std::string(255, 'e'), false, ""});
  // The joined path holds 259 bytes at most: a dropped path of 258 bytes.
  const std::string path258 = SizedPath(200, 52, ".txt");
  cases.push_back({"Output259Bytes", path258, true, WithJ(path258, ".txt")});
  cases.push_back({"Output260Bytes", SizedPath(200, 53, ".txt"), false, ""});
  cases.push_back({"OutputFarOver259Bytes", SizedPath(250, 250, ".txt"), false, ""});
  return cases;
}

class MakeOutputPathTest : public ::testing::TestWithParam<PathCase> {};

TEST_P(MakeOutputPathTest, AddsJBeforeTheExtension) {
  const PathCase& c = GetParam();
  char output[kOutputPathSize];
  std::memset(output, 'Z', sizeof output);
  EXPECT_EQ(MakeOutputPath(c.dropped.c_str(), output), c.fits);
  EXPECT_EQ(std::string(output), c.output);
}

INSTANTIATE_TEST_SUITE_P(Examples, MakeOutputPathTest, ::testing::ValuesIn(PathCases()),
                         [](const auto& testInfo) { return testInfo.param.name; });

}  // namespace
}  // namespace kelvane
