// The dropped file's path from the drag's text/uri-list: the first local
// file, percent escapes decoded to the file system's own bytes.
#include "app/core/drop_path.h"

#include <gtest/gtest.h>

#include "test_support.h"

namespace kelvane {
namespace {

struct UriListCase {
  const char* name;
  std::string uriList;
  bool taken;
  // A std::string rather than a const char*, so that the nul_escape row can carry its zero byte;
  // that row gives the length 8 outright because the literal would otherwise be cut at the zero.
  std::string path;
};

void PrintTo(const UriListCase& c, std::ostream* os) { *os << c.name; }

// The first line that is neither empty nor a comment decides: in web_link_first the https line
// refuses the whole list, though a local file follows. Scheme and host match in either letter
// case, and a percent sign without two hex digits after it stays as text, so %zz%4 comes back as
// it was while %25 becomes a single %.
const UriListCase kCases[] = {
    {"plain", "file:///home/u/thread.txt\r\n", true, "/home/u/thread.txt"},
    {"no_line_end", "file:///home/u/thread.txt", true, "/home/u/thread.txt"},
    {"lf_only", "file:///a\nfile:///b\n", true, "/a"},
    {"first_of_several", "file:///first.txt\r\nfile:///second.txt\r\n", true, "/first.txt"},
    {"comment_skipped", "# from a file manager\r\nfile:///x.txt\r\n", true, "/x.txt"},
    {"empty_lines_skipped", "\r\n\r\nfile:///x.txt\r\n", true, "/x.txt"},
    {"localhost", "file://localhost/tmp/x", true, "/tmp/x"},
    {"localhost_upper", "FILE://LocalHost/tmp/x", true, "/tmp/x"},
    {"single_slash", "file:/tmp/x", true, "/tmp/x"},
    {"space_escaped", "file:///tmp/a%20b.txt", true, "/tmp/a b.txt"},
    {"utf8_name", "file:///tmp/%E5%AE%A3%E4%BC%9D.txt", true, "/tmp/\xE5\xAE\xA3\xE4\xBC\x9D.txt"},
    {"shift_jis_name_not_utf8", "file:///tmp/%82%A0%93%FA.txt", true, "/tmp/\x82\xA0\x93\xFA.txt"},
    {"lower_hex", "file:///tmp/%8a%bf", true, "/tmp/\x8A\xBF"},
    {"escaped_percent", "file:///tmp/100%25", true, "/tmp/100%"},
    {"stray_percent_kept", "file:///tmp/50%", true, "/tmp/50%"},
    {"bad_escape_kept", "file:///tmp/%zz%4", true, "/tmp/%zz%4"},
    {"nul_escape", "file:///tmp/a%00b", true, std::string("/tmp/a\0b", 8)},
    {"folder", "file:///tmp/logs/", true, "/tmp/logs/"},
    {"web_link", "https://example.invalid/thread.txt\r\n", false, ""},
    {"web_link_first", "https://example.invalid/\r\nfile:///x.txt\r\n", false, ""},
    {"other_host", "file://fileserver/share/x.txt", false, ""},
    {"relative", "file:x.txt", false, ""},
    {"empty", "", false, ""},
    {"only_comments", "# nothing\r\n", false, ""},
};

class FirstDroppedPathTest : public ::testing::TestWithParam<UriListCase> {};

TEST_P(FirstDroppedPathTest, TakesTheFirstLocalFile) {
  const UriListCase& c = GetParam();
  // Filled beforehand to show that a refused list leaves the caller's string alone; starting from
  // an empty string, a path cleared on refusal would go unnoticed.
  std::string path = "unchanged";
  EXPECT_EQ(FirstDroppedPath(c.uriList, path), c.taken);
  EXPECT_EQ(path, c.taken ? c.path : "unchanged");
}

INSTANTIATE_TEST_SUITE_P(Cases, FirstDroppedPathTest, ::testing::ValuesIn(kCases), testing::CaseName());

}  // namespace
}  // namespace kelvane
