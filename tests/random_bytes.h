// The generator behind every generated input of the tests, the fuzz seeds'
// helpers and the benchmark's logs: xorshift64*, small and of our own, so
// that the same seed gives the same bytes with any standard library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace kelvane::testing {

class Random {
 public:
  explicit Random(uint64_t seed) : m_state(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}

  uint64_t Next() {
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1Dull;
  }
  // 0 to n - 1, for n of 1 or more.
  uint32_t Below(uint32_t n) { return static_cast<uint32_t>((Next() >> 32) % n); }
  bool Chance(uint32_t percent) { return Below(100) < percent; }
  bool ChancePerMille(uint32_t perMille) { return Below(1000) < perMille; }

 private:
  uint64_t m_state;
};

// count bytes, each of the 256 values alike.
inline std::string RandomBytes(Random& random, std::size_t count) {
  std::string bytes(count, '\0');
  for (char& c : bytes) c = static_cast<char>(random.Next() >> 56);
  return bytes;
}

inline std::string RandomBytes(std::size_t count, uint64_t seed) {
  Random random(seed);
  return RandomBytes(random, count);
}

}  // namespace kelvane::testing
