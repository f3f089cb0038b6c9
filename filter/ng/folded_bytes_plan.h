// The tables behind filter/ng/folded_bytes.h, worked out once per run, and
// the kernels that change runs of characters in place with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace kelvane::folded {

// Each single byte, then each pair of 60 leads by 189 trails (0x40 to 0xFC).
inline constexpr std::size_t kPairRows = 60;
inline constexpr std::size_t kTrails = 189;
inline constexpr std::size_t kUnits = 256 + kPairRows * kTrails;

inline std::size_t PairUnit(unsigned lead, unsigned trail) {
  return 256 + (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) * kTrails + (trail - 0x40);
}

inline bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }

enum class Kind : uint8_t {
  kCharacter,    // folds to its form, alone
  kNoCharacter,  // begins no character: kept as it is
  kLead,         // a single lead byte: see its pair
  kJoiner,       // joins the character before it (a half-width voiced mark)
};

struct Unit {
  uint32_t offset = 0;  // of its form in Plan::forms
  uint8_t length = 0;   // of its form
  Kind kind = Kind::kNoCharacter;
};

// A pair with lead whose trail is from lo to hi is written as (lead +
// leadDelta, trail + trailDelta), mod 256.
struct Rule {
  uint8_t lead;
  uint8_t lo;
  uint8_t hi;
  uint8_t leadDelta;
  uint8_t trailDelta;
};

inline constexpr int kMaxRules = 16;
inline constexpr int kMaxWholeLeads = 4;

struct Plan {
  std::vector<Unit> units;  // kUnits
  std::string forms;
  // Each code point of the Basic Multilingual Plane's CP932 bytes (one
  // byte below 0x100, else lead and trail), kNoBytes where CP932 lacks it.
  static constexpr uint16_t kNoBytes = 0xFFFF;
  std::vector<uint16_t> encodings;
  // The most bytes a unit's form takes for each of its own.
  std::size_t growth = 1;
  // The form of each character with one half-width voiced (0) or
  // semi-voiced (1) mark after it: offset + 1 into forms, 0 until needed.
  std::vector<uint32_t> markForms[2];
  std::vector<uint8_t> markLengths[2];

  // What the kernels change in place: ASCII capitals to small letters with
  // fold, every pair of the lead ranges whole[i] kept, and the rules.
  bool kernels = false;
  bool lowerAscii = false;
  int wholeLeads = 0;
  uint8_t wholeLo[kMaxWholeLeads] = {};
  uint8_t wholeHi[kMaxWholeLeads] = {};
  int ruleCount = 0;
  Rule rules[kMaxRules] = {};
};

// A kernel: from in (a character's start), writes the form of the run of
// characters it can change in place at out, as many bytes as it takes,
// and gives that number (0 where the first character is none of them). It
// stops before a character that a voiced mark may join. Reads in[0, 33)
// and may write out[0, 32).
using RunKernel = std::size_t (*)(const Plan& plan, const unsigned char* in, char* out);
inline constexpr std::size_t kRunReach = 33;

std::size_t RunAvx2(const Plan& plan, const unsigned char* in, char* out);

}  // namespace kelvane::folded
