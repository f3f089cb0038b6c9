// Every character of CP932, as the system's own table decodes it, converts
// back to bytes that decode to the same character: no character of the code
// page is lost to '?' or turned into another. (For the NEC and IBM
// duplicates the bytes may be the other of the two codes.)
#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/ansi_codepage.h"
#include "platform/wide_string.h"

namespace {

// The character the bytes are in CP932, or an empty string when they are
// none.
std::wstring Decode(const std::string& bytes) {
  wchar_t wide[4];
  const int n = ::MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, bytes.data(), static_cast<int>(bytes.size()), wide, 4);
  return n > 0 ? std::wstring(wide, static_cast<std::size_t>(n)) : std::wstring();
}

TEST(Cp932RoundTripTest, EveryCharacterComesBack) {
  int characters = 0;
  int failures = 0;
  for (unsigned code = 0x20; code <= 0xFFFF; ++code) {
    std::string bytes;
    if (code < 0x100) {
      if (code >= 0x80 && code < 0xA1) continue;  // lead bytes and unused single bytes
      if (code >= 0xE0) continue;
      bytes = std::string(1, static_cast<char>(code));
    } else {
      const unsigned lead = code >> 8;
      const unsigned trail = code & 0xFF;
      if (!((lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xFC))) continue;
      if (trail < 0x40 || trail == 0x7F || trail > 0xFC) continue;
      bytes = {static_cast<char>(lead), static_cast<char>(trail)};
    }
    const std::wstring wide = Decode(bytes);
    // Unassigned codes decode to the default character, which is 81 45.
    if (wide.empty() || (wide == L"\u30FB" && bytes != "\x81\x45")) continue;
    ++characters;
    const std::string back = kelvane::ToAnsiCodePage(kelvane::WideToUtf8(wide));
    if (Decode(back) != wide && ++failures <= 10) {
      ADD_FAILURE() << "code " << std::hex << code << " came back as " << back.size() << " bytes";
    }
  }
  EXPECT_EQ(failures, 0);
  // The code page's JIS X 0208 rows, NEC and IBM extensions and half-width
  // katakana: far more than the 7000 or so of JIS X 0208 alone.
  EXPECT_GT(characters, 7700);
}

}  // namespace
