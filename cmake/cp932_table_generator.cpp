// Writes the CP932 decoding table that both builds compile in: glibc's
// iconv CP932 on the build machine, asked about every single byte and every
// pair of a lead and a trail byte. A sequence it refuses, or gives more or
// less than one character for, is left out: such a lead byte then begins no
// character. Run on the machine that builds, never on the one that runs, so
// that the Windows build decodes as the Linux build does.
#include <iconv.h>

#include <cstdint>
#include <cstdio>

namespace {

// The one character that bytes decode to, or -1.
long Decode(iconv_t cd, const unsigned char* bytes, std::size_t length) {
  iconv(cd, nullptr, nullptr, nullptr, nullptr);
  char in[2] = {static_cast<char>(bytes[0]), static_cast<char>(length > 1 ? bytes[1] : 0)};
  char* inAt = in;
  std::size_t inLeft = length;
  std::uint32_t out[4] = {};
  char* outAt = reinterpret_cast<char*>(out);
  std::size_t outLeft = sizeof out;
  if (iconv(cd, &inAt, &inLeft, &outAt, &outLeft) == static_cast<std::size_t>(-1) || inLeft != 0) return -1;
  if (sizeof out - outLeft != sizeof out[0]) return -1;
  return static_cast<long>(out[0]);
}

bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

}  // namespace

int main() {
  iconv_t cd = iconv_open("UTF-32LE", "CP932");
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    std::perror("iconv_open CP932");
    return 1;
  }
  std::printf("// Generated at build time from the build machine's iconv CP932.\n");
  std::printf("// Single bytes: the character, -1 for none, -2 for a lead byte.\n");
  std::printf("const int32_t kCp932SingleBytes[256] = {\n");
  for (unsigned b = 0; b < 256; ++b) {
    const unsigned char byte = static_cast<unsigned char>(b);
    const long c = IsLead(b) ? -2 : Decode(cd, &byte, 1);
    std::printf("%ld,%s", c, b % 16 == 15 ? "\n" : "");
  }
  std::printf("};\n");
  std::printf("// Pairs: [lead index][trail - 0x40], 0 for none.\n");
  std::printf("const uint16_t kCp932Pairs[60][189] = {\n");
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if (!IsLead(lead)) continue;
    std::printf("{");
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const unsigned char pair[2] = {static_cast<unsigned char>(lead), static_cast<unsigned char>(trail)};
      const long c = trail == 0x7F ? -1 : Decode(cd, pair, 2);
      std::printf("%ld,", c < 0 || c > 0xFFFF ? 0L : c);
    }
    std::printf("},\n");
  }
  std::printf("};\n");
  iconv_close(cd);
  return 0;
}
