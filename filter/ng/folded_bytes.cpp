#include "filter/ng/folded_bytes.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <utility>

#include "filter/limits.h"
#include "filter/ng/characters.h"
#include "filter/ng/folded_bytes_plan.h"
#include "platform/simd.h"

namespace kelvane {
namespace folded {
namespace {

// Begins the UTF-8 bytes of a character that CP932 lacks: no CP932
// character begins with it.
constexpr char kEscape = '\xFD';

// The half-width voiced and semi-voiced marks.
constexpr unsigned char kMarks[2] = {0xDE, 0xDF};

void AppendCharacter(const Plan& plan, int32_t c, std::string& out) {
  if (c < 0x10000 && plan.encodings[static_cast<std::size_t>(c)] != Plan::kNoBytes) {
    const uint16_t bytes = plan.encodings[static_cast<std::size_t>(c)];
    if (bytes >= 0x100) out += static_cast<char>(bytes >> 8);
    out += static_cast<char>(bytes & 0xFF);
    return;
  }
  out += kEscape;
  AppendUtf8(c, out);
}

// The form of text in TextForm's form; a byte that begins no character
// stays as it is.
void AppendEncoded(const Plan& plan, std::string_view utf8, std::string& out) {
  while (!utf8.empty()) {
    int32_t c = 0;
    const std::size_t n = DecodeCharacter(TextEncoding::kUtf8, utf8, c);
    if (c == kNoCharacter) {
      out += utf8.front();
    } else {
      AppendCharacter(plan, c, out);
    }
    utf8.remove_prefix(n);
  }
}

unsigned LeadOfRow(std::size_t row) {
  return row < 31 ? 0x81 + static_cast<unsigned>(row) : 0xE0 + static_cast<unsigned>(row) - 31;
}

// One encoding for each character: single bytes first, then the pairs in
// order of their bytes, the NEC-selected IBM rows (0xED, 0xEE) last, whose
// characters the IBM rows hold too.
void ChooseEncodings(Plan& plan) {
  plan.encodings.assign(0x10000, Plan::kNoBytes);
  for (unsigned b = 0; b < 256; ++b) {
    const int32_t c = characters::kCp932SingleBytes[b];
    if (c >= 0 && c < 0x10000 && plan.encodings[static_cast<std::size_t>(c)] == Plan::kNoBytes) {
      plan.encodings[static_cast<std::size_t>(c)] = static_cast<uint16_t>(b);
    }
  }
  std::vector<std::size_t> rows;
  for (std::size_t row = 0; row < kPairRows; ++row) {
    if (LeadOfRow(row) != 0xED && LeadOfRow(row) != 0xEE) rows.push_back(row);
  }
  rows.push_back(0xED - 0xE0 + 31);
  rows.push_back(0xEE - 0xE0 + 31);
  for (const std::size_t row : rows) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const uint16_t c = characters::kCp932Pairs[row][trail - 0x40];
      if (c != 0 && plan.encodings[c] == Plan::kNoBytes) {
        plan.encodings[c] = static_cast<uint16_t>((LeadOfRow(row) << 8) | trail);
      }
    }
  }
}

void SetForm(Plan& plan, std::size_t u, std::string_view bytes, int32_t c, bool fold, TextForm& form) {
  Unit& unit = plan.units[u];
  unit.kind = fold && FoldJoinsBefore(c) ? Kind::kJoiner : Kind::kCharacter;
  unit.offset = static_cast<uint32_t>(plan.forms.size());
  AppendEncoded(plan, form.Of(bytes), plan.forms);
  unit.length = static_cast<uint8_t>(plan.forms.size() - unit.offset);
}

bool FormIs(const Plan& plan, std::size_t u, unsigned first, unsigned second) {
  const Unit& unit = plan.units[u];
  return unit.kind == Kind::kCharacter && unit.length == 2 &&
         static_cast<unsigned char>(plan.forms[unit.offset]) == first &&
         static_cast<unsigned char>(plan.forms[unit.offset + 1]) == second;
}

// What the kernels may change in place, from the forms themselves, so that
// they give what the units give.
void PlanKernels(Plan& plan, bool fold) {
  plan.kernels = true;
  plan.lowerAscii = fold;
  for (unsigned b = 0; b < 0x80; ++b) {
    const unsigned expected = fold && b >= 'A' && b <= 'Z' ? b + 0x20 : b;
    const Unit& unit = plan.units[b];
    if (unit.kind != Kind::kCharacter || unit.length != 1 ||
        static_cast<unsigned char>(plan.forms[unit.offset]) != expected) {
      plan.kernels = false;
    }
  }
  for (unsigned b = 0; b < 256; ++b) {
    if ((plan.units[b].kind == Kind::kLead) != IsLead(b)) plan.kernels = false;
  }
  // The kernels stop before the half-width marks alone.
  for (std::size_t u = 0; u < kUnits; ++u) {
    if (plan.units[u].kind == Kind::kJoiner && u != kMarks[0] && u != kMarks[1]) plan.kernels = false;
  }
  // Leads all of whose pairs keep, in ranges, the longest first.
  std::vector<std::pair<unsigned, unsigned>> whole;
  for (std::size_t row = 0; row < kPairRows; ++row) {
    const unsigned lead = LeadOfRow(row);
    bool keeps = true;
    for (unsigned trail = 0x40; trail <= 0xFC && keeps; ++trail) {
      if (IsTrail(trail)) keeps = FormIs(plan, PairUnit(lead, trail), lead, trail);
    }
    if (!keeps) continue;
    if (!whole.empty() && whole.back().second + 1 == lead) {
      whole.back().second = lead;
    } else {
      whole.emplace_back(lead, lead);
    }
  }
  std::stable_sort(whole.begin(), whole.end(),
                   [](const auto& a, const auto& b) { return a.second - a.first > b.second - b.first; });
  plan.wholeLeads = static_cast<int>(std::min<std::size_t>(whole.size(), kMaxWholeLeads));
  for (int i = 0; i < plan.wholeLeads; ++i) {
    plan.wholeLo[i] = static_cast<uint8_t>(whole[static_cast<std::size_t>(i)].first);
    plan.wholeHi[i] = static_cast<uint8_t>(whole[static_cast<std::size_t>(i)].second);
  }
  // Of the other leads, the runs of trails written with one change, the
  // longest of the leads that Japanese text uses most first.
  struct Scored {
    Rule rule;
    unsigned score;
  };
  std::vector<Scored> runs;
  const auto busy = [](unsigned lead) {
    return lead == 0x81 || lead == 0x82 || lead == 0x83 || lead == 0x84 || lead == 0x88 || lead == 0x98;
  };
  for (std::size_t row = 0; row < kPairRows; ++row) {
    const unsigned lead = LeadOfRow(row);
    if (std::any_of(whole.begin(), whole.begin() + plan.wholeLeads,
                    [lead](const auto& r) { return lead >= r.first && lead <= r.second; })) {
      continue;
    }
    bool open = false;
    Rule rule{};
    const auto close = [&] {
      if (open) runs.push_back({rule, (rule.hi - rule.lo + 1u) * (busy(lead) ? 1000u : 1u)});
      open = false;
    };
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (!IsTrail(trail)) continue;  // 0x7F is no trail: a run goes on across it
      const Unit& unit = plan.units[PairUnit(lead, trail)];
      if (unit.kind != Kind::kCharacter || unit.length != 2) {
        close();
        continue;
      }
      const auto leadDelta = static_cast<uint8_t>(static_cast<unsigned char>(plan.forms[unit.offset]) - lead);
      const auto trailDelta = static_cast<uint8_t>(static_cast<unsigned char>(plan.forms[unit.offset + 1]) - trail);
      if (open && rule.leadDelta == leadDelta && rule.trailDelta == trailDelta) {
        rule.hi = static_cast<uint8_t>(trail);
        continue;
      }
      close();
      rule = {static_cast<uint8_t>(lead), static_cast<uint8_t>(trail), static_cast<uint8_t>(trail), leadDelta,
              trailDelta};
      open = true;
    }
    close();
  }
  std::stable_sort(runs.begin(), runs.end(), [](const Scored& a, const Scored& b) { return a.score > b.score; });
  plan.ruleCount = static_cast<int>(std::min<std::size_t>(runs.size(), kMaxRules));
  for (int i = 0; i < plan.ruleCount; ++i) plan.rules[i] = runs[static_cast<std::size_t>(i)].rule;

  // The tables: slot 0 keeps nothing, slot 1 every pair of a lead whose
  // pairs all keep, and the others each the pairs that keep of one of the
  // leads with the most of them (the busy ones first).
  std::fill(std::begin(plan.leadSlots), std::end(plan.leadSlots), uint8_t{0});
  for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
    if (IsTrail(trail))
      plan.keptBits[kSlotBytes + (trail - 0x40) / 8] |= static_cast<uint8_t>(1u << ((trail - 0x40) % 8));
  }
  std::vector<std::pair<unsigned, unsigned>> mapped;  // (weight, lead)
  for (std::size_t row = 0; row < kPairRows; ++row) {
    const unsigned lead = LeadOfRow(row);
    if (std::any_of(whole.begin(), whole.end(),
                    [lead](const auto& r) { return lead >= r.first && lead <= r.second; })) {
      plan.leadSlots[lead & 0x7F] = kSlotBytes;
      continue;
    }
    unsigned keeps = 0;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (IsTrail(trail) && FormIs(plan, PairUnit(lead, trail), lead, trail)) ++keeps;
    }
    if (keeps > 0) mapped.emplace_back(keeps + (busy(lead) ? 1000u : 0u), lead);
  }
  std::stable_sort(mapped.begin(), mapped.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < mapped.size() && i + 2 < kSlots; ++i) {
    const unsigned lead = mapped[i].second;
    const std::size_t slot = (i + 2) * kSlotBytes;
    plan.leadSlots[lead & 0x7F] = static_cast<uint8_t>(slot);
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (IsTrail(trail) && FormIs(plan, PairUnit(lead, trail), lead, trail)) {
        plan.keptBits[slot + (trail - 0x40) / 8] |= static_cast<uint8_t>(1u << ((trail - 0x40) % 8));
      }
    }
  }
  // Rules that change pairs, of trails that are all trails (none across
  // 0x7F), since the tables' kernels do not check trails apart.
  for (const Scored& run : runs) {
    if (plan.shiftRuleCount == kMaxShiftRules) break;
    if (run.rule.lo <= 0x7F && run.rule.hi >= 0x7F) continue;
    if (run.rule.leadDelta != 0 || run.rule.trailDelta != 0) plan.shiftRules[plan.shiftRuleCount++] = run.rule;
  }
}

// The tables of the kernel with VBMI2, from the forms themselves. Any
// character they leave out is a stop, which the units write.
void PlanCompacted(Plan& plan) {
  const auto shrinks = [&plan](unsigned lead, unsigned trail) {
    const Unit& unit = plan.units[PairUnit(lead, trail)];
    return IsTrail(trail) && unit.kind == Kind::kCharacter && unit.length == 1 &&
           static_cast<unsigned char>(plan.forms[unit.offset]) < 0x80;
  };
  std::vector<std::pair<unsigned, unsigned>> counts;  // (pairs, lead)
  for (std::size_t row = 0; row < kPairRows; ++row) {
    const unsigned lead = LeadOfRow(row);
    unsigned count = 0;
    for (unsigned trail = 0x40; trail < 0xC0; ++trail) count += shrinks(lead, trail) ? 1 : 0;
    if (count > 0) counts.emplace_back(count, lead);
  }
  std::stable_sort(counts.begin(), counts.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t i = 0; i < counts.size() && i < 2; ++i) {
    const unsigned lead = counts[i].second;
    plan.shrinkLeads[i] = static_cast<uint8_t>(lead);
    for (unsigned trail = 0x40; trail < 0xC0; ++trail) {
      if (shrinks(lead, trail)) {
        const Unit& unit = plan.units[PairUnit(lead, trail)];
        plan.shrinkForms[i * 128 + (trail - 0x40)] = static_cast<uint8_t>(plan.forms[unit.offset] | 0x80);
      }
    }
  }
  // The bytes of a half-width byte's form, none where it is no character
  // written alone in one or two bytes.
  const auto halfLength = [&plan](unsigned b) {
    const Unit& unit = plan.units[b];
    return unit.kind == Kind::kCharacter && unit.length <= 2 ? unsigned{unit.length} : 0u;
  };
  unsigned longest = 0;
  for (unsigned lo = 0xA0; lo <= 0xDF;) {
    const unsigned length = halfLength(lo);
    unsigned hi = lo;
    while (hi < 0xDF && halfLength(hi + 1) == length) ++hi;
    if (length > 0 && hi - lo + 1 > longest) {
      longest = hi - lo + 1;
      plan.halfLo = static_cast<uint8_t>(lo);
      plan.halfHi = static_cast<uint8_t>(hi);
      plan.halfBytes = static_cast<uint8_t>(length);
    }
    lo = hi + 1;
  }
  plan.compacts = plan.shrinkLeads[0] != 0 || plan.halfBytes == 2;
  for (unsigned b = plan.halfLo; b <= plan.halfHi; ++b) {
    const Unit& unit = plan.units[b];
    plan.halfForms[0][b & 0x3F] = static_cast<uint8_t>(plan.forms[unit.offset]);
    if (unit.length == 2) plan.halfForms[1][b & 0x3F] = static_cast<uint8_t>(plan.forms[unit.offset + 1]);
  }
}

// The form (fold and kana on or off) folds each character.
std::unique_ptr<Plan> BuildPlan(bool fold, TextForm& form) {
  auto plan = std::make_unique<Plan>();
  ChooseEncodings(*plan);
  plan->units.assign(kUnits, Unit{});
  for (unsigned b = 0; b < 256; ++b) {
    const int32_t c = characters::kCp932SingleBytes[b];
    if (c == characters::kLeadByte) {
      plan->units[b].kind = Kind::kLead;
    } else if (c != kNoCharacter) {
      const char byte = static_cast<char>(b);
      SetForm(*plan, b, std::string_view(&byte, 1), c, fold, form);
    }
  }
  for (std::size_t row = 0; row < kPairRows; ++row) {
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      const uint16_t c = characters::kCp932Pairs[row][trail - 0x40];
      if (c == 0) continue;
      const char pair[2] = {static_cast<char>(LeadOfRow(row)), static_cast<char>(trail)};
      SetForm(*plan, PairUnit(LeadOfRow(row), trail), std::string_view(pair, 2), c, fold, form);
    }
  }
  for (int m = 0; m < 2; ++m) {
    plan->markForms[m].assign(kUnits, 0);
    plan->markLengths[m].assign(kUnits, 0);
  }
  PlanKernels(*plan, fold);
  PlanCompacted(*plan);
  // Room to read any form as 16 bytes; the forms of marks go after.
  plan->forms.append(16, '\0');
  return plan;
}

#if KELVANE_X86_SIMD
constexpr Kernel kKernels[] = {
    {nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {&BlockAvx2, nullptr, 32}, {&BlockAvx512, nullptr, 64}};
constexpr Kernel kCompactKernel = {nullptr, &BlockAvx512Vbmi2, 64};
#else
constexpr Kernel kKernels[] = {
    {nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0}, {nullptr, nullptr, 0}};
constexpr Kernel kCompactKernel = {nullptr, nullptr, 0};
#endif

}  // namespace
}  // namespace folded

using folded::Kind;
using folded::Plan;
using folded::Unit;

FoldedBytes::FoldedBytes(bool fold, bool kana, SimdLevel level, folded::Vbmi2 vbmi2)
    : m_form(TextEncoding::kCp932, fold, kana), m_kernel(KernelsOfLevel(folded::kKernels, level)) {
  m_plan = folded::BuildPlan(fold, m_form);
  if (UsableSimdLevel(level) == SimdLevel::kAvx512 && vbmi2 == folded::Vbmi2::kWherePresent && HasAvx512Vbmi2() &&
      m_plan->compacts) {
    m_kernel = folded::kCompactKernel;
  }
  if (!m_plan->kernels) m_kernel = {nullptr, nullptr, 0};
}

const char* FoldedBytes::KernelName() const {
  if (m_kernel.compact != nullptr) return "avx512vbmi2";
  if (m_kernel.width == 64) return "avx512";
  if (m_kernel.width == 32) return "avx2";
  return "none";
}

FoldedBytes::~FoldedBytes() = default;

std::string FoldedBytes::OfFolded(std::string_view utf8) const {
  std::string out;
  folded::AppendEncoded(*m_plan, utf8, out);
  return out;
}

namespace {

// The unit at in: a pair where its lead and trail make one, else the byte
// alone (a lead byte alone begins no character).
inline std::size_t UnitAt(const Plan& plan, const unsigned char* in, std::size_t left, std::size_t& length) {
  const unsigned b = in[0];
  length = 1;
  if (plan.units[b].kind != Kind::kLead) return b;
  if (left < 2 || !folded::IsTrail(in[1])) return b;
  const std::size_t pair = folded::PairUnit(b, in[1]);
  if (plan.units[pair].kind == Kind::kNoCharacter) return b;
  length = 2;
  return pair;
}

}  // namespace

std::string_view FoldedBytes::Cluster(const unsigned char* in, std::size_t length, std::size_t head,
                                      std::size_t headLength) {
  Plan& plan = *m_plan;
  const bool oneMark = length == headLength + 1 && plan.units[head].kind == Kind::kCharacter &&
                       (in[headLength] == folded::kMarks[0] || in[headLength] == folded::kMarks[1]);
  if (oneMark) {
    const int m = in[headLength] == folded::kMarks[0] ? 0 : 1;
    if (plan.markForms[m][head] == 0) {
      const auto offset = static_cast<uint32_t>(plan.forms.size());
      folded::AppendEncoded(plan, m_form.Of(std::string_view(reinterpret_cast<const char*>(in), length)), plan.forms);
      plan.markForms[m][head] = offset + 1;
      plan.markLengths[m][head] = static_cast<uint8_t>(plan.forms.size() - offset);
    }
    return std::string_view(plan.forms).substr(plan.markForms[m][head] - 1, plan.markLengths[m][head]);
  }
  m_cluster.clear();
  folded::AppendEncoded(plan, m_form.Of(std::string_view(reinterpret_cast<const char*>(in), length)), m_cluster);
  return m_cluster;
}

void FoldedBytes::Grow(char*& out, std::size_t bytes) {
  const auto used = static_cast<std::size_t>(out - m_out.data());
  const std::size_t need = used + bytes + kSlack;
  m_out.resize(std::max(need, m_out.size() + m_out.size() / 2));
  out = m_out.data() + used;
}

std::size_t FoldedBytes::Step(const unsigned char* in, std::size_t left, char*& out) {
  const Plan& plan = *m_plan;
  std::size_t length = 0;
  const std::size_t u = UnitAt(plan, in, left, length);
  const Unit& unit = plan.units[u];
  if (unit.kind == Kind::kNoCharacter || unit.kind == Kind::kLead) {
    *out++ = kNoCharacterByte;
    return 1;
  }
  // The characters that join this one.
  std::size_t taken = length;
  while (taken < left) {
    std::size_t next = 0;
    if (plan.units[UnitAt(plan, in + taken, left - taken, next)].kind != Kind::kJoiner) break;
    taken += next;
  }
  if (taken == length && unit.kind == Kind::kCharacter) {
    if (unit.length > length) Reserve(out, unit.length + left - taken);
    // Forms are read 16 bytes at a time (the pool has room after its
    // last), and written within the slack.
    if (unit.length <= 16) {
      std::memcpy(out, plan.forms.data() + unit.offset, 16);
    } else {
      std::memcpy(out, plan.forms.data() + unit.offset, unit.length);
    }
    out += unit.length;
    return taken;
  }
  const std::string_view form = Cluster(in, taken, u, length);
  Reserve(out, form.size() + left - taken);
  std::memcpy(out, form.data(), form.size());
  out += form.size();
  return taken;
}

std::size_t FoldedBytes::Width(const unsigned char* from, std::size_t left, uint64_t trails) const {
  const std::size_t width = m_kernel.width;
  if (left < width) return left;
  // A lead in the last place, whose trail is past the vector, begins the
  // next one: no kernel stops there.
  const bool lastLead = ((trails >> (width - 1)) & 1) == 0 && folded::IsLead(from[width - 1]);
  return lastLead ? width - 1 : width;
}

const unsigned char* FoldedBytes::KernelInput(const unsigned char* in, std::size_t left) {
  if (left > m_kernel.width) return in;
  // The last bytes go through the kernel from a copy with NULs after
  // them: a lead before a NUL begins no character, and stops there.
  std::memset(m_tail, 0, sizeof m_tail);
  std::memcpy(m_tail, in, left);
  return m_tail;
}

std::size_t FoldedBytes::NextStop(uint64_t stops, uint64_t trails, std::size_t at, std::size_t width) {
  const uint64_t pending = stops & (~uint64_t{0} << at);
  std::size_t stop = pending == 0 ? width : std::min<std::size_t>(width, std::countr_zero(pending));
  // A stop on a trail belongs to the lead before it.
  if (stop < width && ((trails >> stop) & 1) != 0) --stop;
  return stop;
}

void FoldedBytes::AppendForm(const char* begin, const char* end) {
  const Plan& plan = *m_plan;
  const auto* in = reinterpret_cast<const unsigned char*>(begin);
  auto left = static_cast<std::size_t>(end - begin);
  char* out = m_out.data() + m_used;
  // Runs are written byte for byte; a step that writes more than it takes
  // makes room first.
  Reserve(out, left);
  if (m_kernel.compact != nullptr) {
    AppendCompacted(in, left, out);
    left = 0;
  } else if (m_kernel.run == nullptr) {
    while (left > 0) {
      const std::size_t taken = Step(in, left, out);
      in += taken;
      left -= taken;
    }
  }
  while (left > 0) {
    const unsigned char* from = KernelInput(in, left);
    const folded::Block block = m_kernel.run(plan, from, out, m_block);
    const std::size_t width = Width(from, left, block.trails);
    // The characters between stops are copied from the kernel's form;
    // each stop is a step of its own, after which the kernel's starts
    // hold on for as long as the step ends at one of them.
    std::size_t at = 0;
    while (at < width) {
      const std::size_t stop = NextStop(block.stops, block.trails, at, width);
      // The first run is in place already.
      if (at > 0) std::memcpy(out, m_block + at, 64);
      out += stop - at;
      in += stop - at;
      left -= stop - at;
      if (stop == width) break;
      const std::size_t taken = Step(in, left, out);
      in += taken;
      left -= taken;
      at = stop + taken;
      if (at < width && ((block.trails >> at) & 1) != 0) break;
    }
  }
  m_used = static_cast<std::size_t>(out - m_out.data());
}

// Runs only with the kernel with VBMI2, and is built for its level, whose
// popcount the offsets into the packed form use.
#if KELVANE_X86_SIMD
KELVANE_TARGET_AVX512_VBMI2
#endif
void FoldedBytes::AppendCompacted(const unsigned char*& in, std::size_t left, char*& out) {
  const Plan& plan = *m_plan;
  while (left > 0) {
    // A run writes up to two bytes for each it takes: room for the
    // kernel's 128 and for a step is made before each.
    Reserve(out, left);
    const unsigned char* from = KernelInput(in, left);
    const folded::Compacted block = m_kernel.compact(plan, from, out, m_block);
    const std::size_t width = Width(from, left, block.trails);
    // As in AppendForm, with the runs' forms where the packed form puts
    // them.
    std::size_t at = 0;
    std::size_t written = 0;
    while (at < width) {
      const std::size_t stop = NextStop(block.stops, block.trails, at, width);
      const std::size_t end = block.Offset(stop);
      if (at > 0) {
        Reserve(out, left);
        std::memcpy(out, m_block + written, 128);
      }
      out += end - written;
      in += stop - at;
      left -= stop - at;
      if (stop == width) break;
      Reserve(out, left);
      const std::size_t taken = Step(in, left, out);
      in += taken;
      left -= taken;
      at = stop + taken;
      if (at < width && ((block.trails >> at) & 1) != 0) break;
      written = block.Offset(at);
    }
  }
}

std::string_view FoldedBytes::Of(const char* bytes, std::size_t length) {
  m_used = 0;
  // A line longer than a piece is written piece by piece. Where every
  // stretch of half a piece holds a line end, no line is longer.
  constexpr std::size_t kPiece = kInputPieceLimit - 1;
  constexpr std::size_t kStretch = (kPiece + 1) / 2;
  bool shortLines = true;
  for (std::size_t at = 0; at < length && shortLines; at += kStretch) {
    shortLines = std::memchr(bytes + at, '\n', std::min(kStretch, length - at)) != nullptr;
  }
  if (shortLines) {
    AppendForm(bytes, bytes + length);
  } else {
    const char* end = bytes + length;
    for (const char* line = bytes; line < end;) {
      const auto* lf = static_cast<const char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
      const char* next = lf == nullptr ? end : lf + 1;
      for (const char* piece = line; piece < next; piece += std::min(kPiece, static_cast<std::size_t>(next - piece))) {
        AppendForm(piece, piece + std::min(kPiece, static_cast<std::size_t>(next - piece)));
      }
      line = next;
    }
  }
  return std::string_view(m_out.data(), m_used);
}

}  // namespace kelvane
