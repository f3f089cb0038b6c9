// The path split and join, and the output name made from them.
//
// Every part gets a buffer of exactly its size on the heap, so that a byte
// past one is a fault. Where a part fits, it is the model's part; where it
// is cut, it is a prefix of 255 bytes or a few less that ends before a
// character. Where the whole path fits, joining the parts gives the path
// back, and the output name is the path with "J" before its extension. The
// wildcard match of the file search is checked against a table-driven one.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "filter/output_path.h"
#include "fuzz_input.h"
#include "platform/file_find.h"
#include "platform/path_split.h"
#include "reference_model.h"

using kelvane::fuzz::Check;
using kelvane::fuzz::FuzzInput;

namespace {

struct Parts {
  std::string drive, dir, fname, ext;
};

// The split with nothing cut: '/' and '\' separate, the last '.' after the
// last separator starts the extension.
Parts ModelSplit(std::string_view path) {
  Parts parts;
  if (path.size() >= 2 && path[1] == ':') {
    parts.drive = path.substr(0, 2);
    path.remove_prefix(2);
  }
  const std::size_t separator = path.find_last_of("/\\");
  const std::size_t nameStart = separator == std::string_view::npos ? 0 : separator + 1;
  parts.dir = path.substr(0, nameStart);
  const std::size_t dot = path.rfind('.');
  if (dot != std::string_view::npos && dot >= nameStart) {
    parts.fname = path.substr(nameStart, dot - nameStart);
    parts.ext = path.substr(dot);
  } else {
    parts.fname = path.substr(nameStart);
  }
  return parts;
}

bool IsContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

void CheckPart(const char* got, const std::string& whole, const char* what) {
  const std::size_t length = std::strlen(got);
  Check(length <= 255, what);
  if (whole.size() <= 255) {
    Check(whole == got, what);
    return;
  }
  Check(whole.compare(0, length, got) == 0, what);
  // A cut steps back over at most three continuation bytes.
  Check(length >= 252, what);
  Check(length == 252 || !IsContinuation(whole[length]), what);
}

// '*' any run of bytes, '?' any one byte, by the usual table.
bool ModelWildcard(std::string_view name, std::string_view pattern) {
  std::vector<std::vector<bool>> match(pattern.size() + 1, std::vector<bool>(name.size() + 1, false));
  match[0][0] = true;
  for (std::size_t p = 1; p <= pattern.size(); ++p) {
    for (std::size_t n = 0; n <= name.size(); ++n) {
      if (pattern[p - 1] == '*') {
        match[p][n] = match[p - 1][n] || (n > 0 && match[p][n - 1]);
      } else if (n > 0) {
        match[p][n] = match[p - 1][n - 1] && (pattern[p - 1] == '?' || pattern[p - 1] == name[n - 1]);
      }
    }
  }
  return match[pattern.size()][name.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::string path(kelvane::model::UpToNul(in.Take(1200)));

  const auto drive = std::make_unique<char[]>(kelvane::kMaxDrive);
  const auto dir = std::make_unique<char[]>(kelvane::kMaxDir);
  const auto fname = std::make_unique<char[]>(kelvane::kMaxFname);
  const auto ext = std::make_unique<char[]>(kelvane::kMaxExt);
  kelvane::_splitpath(path.c_str(), drive.get(), dir.get(), fname.get(), ext.get());

  const Parts model = ModelSplit(path);
  Check(model.drive == drive.get(), "drive");
  CheckPart(dir.get(), model.dir, "dir");
  CheckPart(fname.get(), model.fname, "fname");
  CheckPart(ext.get(), model.ext, "ext");

  const bool nothingCut = model.dir.size() <= 255 && model.fname.size() <= 255 && model.ext.size() <= 255;
  if (nothingCut && path.size() <= kelvane::kMaxPath - 1) {
    const auto joined = std::make_unique<char[]>(kelvane::kMaxPath);
    kelvane::_makepath(joined.get(), drive.get(), dir.get(), fname.get(), ext.get());
    Check(path == joined.get(), "split and join give the path back");
  }

  using PathBuffer = char[kelvane::kOutputPathSize];
  const std::unique_ptr<PathBuffer[]> output(new PathBuffer[1]);
  const bool fits = kelvane::MakeOutputPath(path.c_str(), output[0]);
  const std::string expected = kelvane::model::OutputPath(path);
  Check(fits == !expected.empty(), "output path fits");
  Check(expected == output[0], "output path");

  // The wildcard match, on the two halves of what is left.
  const std::string_view rest = in.Rest();
  const std::string_view pattern = kelvane::model::UpToNul(rest.substr(0, std::min<std::size_t>(rest.size(), 24)));
  const std::string name(kelvane::model::UpToNul(rest.substr(std::min<std::size_t>(rest.size(), 24), 64)));
  Check(kelvane::MatchesWildcard(name.c_str(), std::string(pattern).c_str()) == ModelWildcard(name, pattern),
        "wildcard match");
  return 0;
}
