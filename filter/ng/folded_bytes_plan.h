// The tables behind filter/ng/folded_bytes.h, worked out once per run, and
// the kernels that change runs of characters in place with them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "filter/ng/folded_bytes.h"

namespace kelvane::folded {

// Each single byte, then each pair of 60 leads by 189 trails (0x40 to 0xFC).
inline constexpr std::size_t kPairRows = 60;
inline constexpr std::size_t kTrails = 189;
inline constexpr std::size_t kUnits = 256 + kPairRows * kTrails;

inline std::size_t PairUnit(unsigned lead, unsigned trail) {
  return 256 + (lead <= 0x9F ? lead - 0x81 : lead - 0xE0 + 31) * kTrails + (trail - 0x40);
}

inline bool IsTrail(unsigned b) { return b >= 0x40 && b <= 0xFC && b != 0x7F; }
// The bytes the kernels read as leads; the plan turns them off unless these
// are the single bytes of CP932 that are leads.
inline bool IsLead(unsigned b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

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

inline constexpr int kMaxRules = 8;
inline constexpr int kMaxWholeLeads = 4;
inline constexpr int kMaxShiftRules = 3;
// The tables' slots of 32 bytes: one byte for each eight trails, the last
// eight bytes for bytes below 0x40 (trail - 0x40 wraps to 0xC0 and up),
// which are never set.
inline constexpr std::size_t kSlots = 8;
inline constexpr std::size_t kSlotBytes = 32;

struct Plan {
  std::vector<Unit> units;  // kUnits
  std::string forms;
  // Each code point of the Basic Multilingual Plane's CP932 bytes (one
  // byte below 0x100, else lead and trail), kNoBytes where CP932 lacks it.
  static constexpr uint16_t kNoBytes = 0xFFFF;
  std::vector<uint16_t> encodings;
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
  // The same for the kernels that look pairs up in tables (AVX-512): for
  // each lead (by its low seven bits) the first of its slot's bytes in
  // keptBits, whose bit t - 0x40 says that the pair with trail t keeps;
  // and the rules that change pairs.
  alignas(64) uint8_t leadSlots[128] = {};
  alignas(64) uint8_t keptBits[256] = {};
  int shiftRuleCount = 0;
  Rule shiftRules[kMaxShiftRules] = {};
  // What the kernel with VBMI2 writes beside them, where kernels holds:
  // for the two leads with the most pairs whose form is one byte below
  // 0x80 (0 where there is none), that byte + 0x80 for each trail from 0x40
  // to 0xBF, the first lead's then the second's (0 for any other pair);
  // and the longest range of half-width bytes (0xA0 to 0xDF) whose forms
  // are all one byte or all two (halfBytes), empty where none is, with the
  // bytes of each form by its low six bits. The kernel stops at any other
  // character.
  // Whether any form the tables hold has another length than its
  // character: else the kernel of forms in place does the same for less.
  bool compacts = false;
  uint8_t shrinkLeads[2] = {};
  alignas(64) uint8_t shrinkForms[256] = {};
  uint8_t halfLo = 1;
  uint8_t halfHi = 0;
  uint8_t halfBytes = 0;
  alignas(64) uint8_t halfForms[2][64] = {};
};

// A kernel reads in[0, width + 1) and writes out[0, width) and form[0,
// width) alike: the form of each character that it can write in place
// (kept, or changed byte for byte), and stops at every other start and at
// every byte before a half-width mark. A lead in the last place is a stop
// at AVX2; the AVX-512 kernels end their vector before it instead, so that
// it begins the next. Its starts are those of in[0] on, reading a lead
// before a trail as a pair.
Block BlockAvx2(const Plan& plan, const unsigned char* in, char* out, char* form);
Block BlockAvx512(const Plan& plan, const unsigned char* in, char* out, char* form);
// The same at AVX-512 with VBMI2, which writes in out[0, 128) and form[0,
// 128) the forms of the characters it does not stop at, packed.
Compacted BlockAvx512Vbmi2(const Plan& plan, const unsigned char* in, char* out, char* form);

}  // namespace kelvane::folded
