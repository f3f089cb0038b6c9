// The path split and join, and the output name made from them.
//
// Every part gets a buffer of exactly its size on the heap, so that a byte
// past one is a fault. Where a part fits, it is the model's part; where it
// is cut, it is the longest prefix of whole characters within 255 bytes (a
// byte that begins no well-formed UTF-8 character is one of its own). Where the whole path fits, joining the parts
// gives the path back, and the output name is the path with "J" before its extension.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

#include "filter/output_path.h"
#include "fuzz_input.h"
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

// The bytes of the well-formed UTF-8 character at the start of text, by the
// table of well-formed sequences (lead byte, then the range of the second
// byte; later bytes are 80..BF); 1 for a byte that begins none.
std::size_t CharacterLength(std::string_view text) {
  struct Row {
    unsigned char leadFirst, leadLast, secondFirst, secondLast;
    std::size_t length;
  };
  static constexpr Row kRows[] = {
      {0xC2, 0xDF, 0x80, 0xBF, 2}, {0xE0, 0xE0, 0xA0, 0xBF, 3}, {0xE1, 0xEC, 0x80, 0xBF, 3},
      {0xED, 0xED, 0x80, 0x9F, 3}, {0xEE, 0xEF, 0x80, 0xBF, 3}, {0xF0, 0xF0, 0x90, 0xBF, 4},
      {0xF1, 0xF3, 0x80, 0xBF, 4}, {0xF4, 0xF4, 0x80, 0x8F, 4},
  };
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  for (const Row& row : kRows) {
    if (byte(0) < row.leadFirst || byte(0) > row.leadLast) continue;
    if (text.size() < row.length || byte(1) < row.secondFirst || byte(1) > row.secondLast) return 1;
    for (std::size_t i = 2; i < row.length; ++i) {
      if (byte(i) < 0x80 || byte(i) > 0xBF) return 1;
    }
    return row.length;
  }
  return 1;
}

void CheckPart(const char* got, const std::string& whole, const char* what) {
  std::size_t kept = whole.size();
  if (kept > 255) {
    kept = 0;
    for (std::size_t n = CharacterLength(whole); kept + n <= 255; n = CharacterLength(whole.substr(kept))) kept += n;
  }
  Check(whole.substr(0, kept) == got, what);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);
  const std::string path(kelvane::model::UpToNul(in.Take(1200)));

  const auto drive = std::make_unique<char[]>(kelvane::kDriveSize);
  const auto dir = std::make_unique<char[]>(kelvane::kDirSize);
  const auto fname = std::make_unique<char[]>(kelvane::kFnameSize);
  const auto ext = std::make_unique<char[]>(kelvane::kExtSize);
  kelvane::_splitpath(path.c_str(), drive.get(), dir.get(), fname.get(), ext.get());

  const Parts model = ModelSplit(path);
  Check(model.drive == drive.get(), "drive");
  CheckPart(dir.get(), model.dir, "dir");
  CheckPart(fname.get(), model.fname, "fname");
  CheckPart(ext.get(), model.ext, "ext");

  const bool nothingCut = model.dir.size() <= 255 && model.fname.size() <= 255 && model.ext.size() <= 255;
  if (nothingCut && path.size() <= kelvane::kPathLimit - 1) {
    const auto joined = std::make_unique<char[]>(kelvane::kPathLimit);
    kelvane::_makepath(joined.get(), drive.get(), dir.get(), fname.get(), ext.get());
    Check(path == joined.get(), "split and join give the path back");
  }

  using PathBuffer = char[kelvane::kOutputPathSize];
  const std::unique_ptr<PathBuffer[]> output(new PathBuffer[1]);
  const bool fits = kelvane::MakeOutputPath(path.c_str(), output[0]);
  const std::string expected = kelvane::model::OutputPath(path);
  Check(fits == !expected.empty(), "output path fits");
  Check(expected == output[0], "output path");
  return 0;
}
