#include "filter/ng/number_table.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace kelvane {
namespace {

constexpr unsigned kNumberBits = 30;
constexpr uint32_t kNumberMask = (uint32_t{1} << kNumberBits) - 1;
constexpr unsigned kRemainderBits = 10;
constexpr uint16_t kRemainderMask = (1u << kRemainderBits) - 1;
constexpr std::size_t kHomes = std::size_t{1} << (kNumberBits - kRemainderBits);
// Slots past the last home, for the runs that the last homes push on.
constexpr std::size_t kSpill = 4096;

// A slot: bits 0-9 the remainder, 10-13 the value plus one (0 for an empty
// slot), bit 14 the end of its home's run (both belong to the entry and
// move with it), bit 15 whether the slot's own index is the home of a run
// (which stays with the slot).
constexpr unsigned kValueShift = kRemainderBits;
constexpr uint16_t kValueMask = 0xF << kValueShift;
constexpr uint16_t kRunEnd = 1u << 14;
constexpr uint16_t kOccupied = 1u << 15;
constexpr uint16_t kEntryBits = static_cast<uint16_t>(~kOccupied);
// Stored for a number that was forgotten: the entry stays, names nothing.
constexpr int kForgotten = NumberTable::kMaxValue + 1;

// A number's home is its low 20 bits moved on by a mix of its high 10 (kept
// as the remainder), then turned one bit to the left: numbers that follow
// one another, as a thread's do, have every other home, so that a thread of
// a thousand posts lies in a few KiB of the table, its lookups stay in the
// cache, and its entries make no long cluster that a lookup would walk
// back through. Numbers that share their low bits (k * 2^20 + c) spread out.
constexpr unsigned kLowBits = kNumberBits - kRemainderBits;
constexpr uint32_t kLowMask = (uint32_t{1} << kLowBits) - 1;

uint32_t Spread(uint32_t high) { return (high * 0x9E3779B1u) >> (32 - kLowBits); }

uint32_t RotateLeft(uint32_t low) { return ((low << 1) | (low >> (kLowBits - 1))) & kLowMask; }
uint32_t RotateRight(uint32_t low) { return ((low >> 1) | (low << (kLowBits - 1))) & kLowMask; }

uint32_t Mix(uint32_t n) {
  const uint32_t high = (n & kNumberMask) >> kLowBits;
  const uint32_t home = RotateLeft((n + Spread(high)) & kLowMask);
  return (home << kRemainderBits) | high;
}

uint32_t Unmix(uint32_t h) {
  const uint32_t high = h & kRemainderMask;
  const uint32_t low = (RotateRight(h >> kRemainderBits) - Spread(high)) & kLowMask;
  return (high << kLowBits) | low;
}

}  // namespace

void NumberTable::Free::operator()(uint16_t* p) const { std::free(p); }

NumberTable::NumberTable() : m_size(kHomes + kSpill) {
  // calloc: the system hands out zero pages only as they are first written.
  m_slots.reset(static_cast<uint16_t*>(std::calloc(m_size, sizeof(uint16_t))));
  if (m_slots == nullptr) throw std::bad_alloc();
}

void NumberTable::Grow() {
  const std::size_t size = m_size + kSpill;
  auto* grown = static_cast<uint16_t*>(std::realloc(m_slots.get(), size * sizeof(uint16_t)));
  if (grown == nullptr) throw std::bad_alloc();
  static_cast<void>(m_slots.release());
  m_slots.reset(grown);
  std::memset(grown + m_size, 0, kSpill * sizeof(uint16_t));
  m_size = size;
}

NumberTable::Place NumberTable::PlaceOf(uint32_t number) {
  const uint32_t h = Mix(number);
  return {h >> kRemainderBits, static_cast<uint16_t>(h & kRemainderMask)};
}

uint32_t NumberTable::NumberAt(std::size_t home, uint16_t remainder) {
  return Unmix(static_cast<uint32_t>(home << kRemainderBits) | remainder);
}

bool NumberTable::Empty(std::size_t slot) const { return (m_slots[slot] & kValueMask) == 0; }

std::size_t NumberTable::ClusterStart(std::size_t slot) const {
  while (slot > 0 && !Empty(slot - 1)) --slot;
  return slot;
}

void NumberTable::RunOf(std::size_t home, std::size_t& first, std::size_t& last) const {
  const std::size_t start = ClusterStart(home);
  // home's run is the rank-th of the cluster, rank counting the homes of
  // runs from start to home.
  std::size_t rank = 0;
  for (std::size_t i = start; i <= home; ++i) rank += (m_slots[i] & kOccupied) != 0 ? 1 : 0;
  first = start;
  for (std::size_t i = start;; ++i) {
    if ((m_slots[i] & kRunEnd) == 0) continue;
    if (--rank == 0) {
      last = i;
      return;
    }
    first = i + 1;
  }
}

std::size_t NumberTable::SlotOf(uint32_t number) const {
  const Place place = PlaceOf(number);
  if ((m_slots[place.home] & kOccupied) == 0) return SIZE_MAX;
  std::size_t first = 0;
  std::size_t last = 0;
  RunOf(place.home, first, last);
  for (std::size_t i = first; i <= last; ++i) {
    if ((m_slots[i] & kRemainderMask) == place.remainder) return i;
  }
  return SIZE_MAX;
}

int NumberTable::Find(uint32_t number) const {
  const std::size_t slot = SlotOf(number);
  return slot == SIZE_MAX ? -1 : ValueAt(slot);
}

int NumberTable::ValueAt(std::size_t slot) const {
  const int value = ((m_slots[slot] & kValueMask) >> kValueShift) - 1;
  return value == kForgotten ? -1 : value;
}

void NumberTable::Forget(uint32_t number) {
  const std::size_t slot = SlotOf(number);
  if (slot == SIZE_MAX) return;
  if (ValueAt(slot) >= 0) --m_count;
  m_slots[slot] = static_cast<uint16_t>((m_slots[slot] & ~kValueMask) | ((kForgotten + 1) << kValueShift));
}

void NumberTable::Set(uint32_t number, int value) {
  const auto stored = static_cast<uint16_t>((value + 1) << kValueShift);
  const std::size_t slot = SlotOf(number);
  if (slot != SIZE_MAX) {
    if (ValueAt(slot) < 0) ++m_count;
    m_slots[slot] = static_cast<uint16_t>((m_slots[slot] & ~kValueMask) | stored);
    return;
  }
  ++m_count;
  const Place place = PlaceOf(number);
  const uint16_t entry = static_cast<uint16_t>(place.remainder | stored | kRunEnd);
  if (Empty(place.home)) {
    m_slots[place.home] = static_cast<uint16_t>((m_slots[place.home] & kOccupied) | kOccupied | entry);
    return;
  }
  // The new entry goes at the end of its home's run, or where the run
  // would begin: after the run of the home before it in the cluster.
  std::size_t at = 0;
  if ((m_slots[place.home] & kOccupied) != 0) {
    std::size_t first = 0;
    std::size_t last = 0;
    RunOf(place.home, first, last);
    m_slots[last] = static_cast<uint16_t>(m_slots[last] & ~kRunEnd);
    at = last + 1;
  } else {
    // The runs of the cluster before home's place: home's would be the
    // rank-th, so it begins after the (rank - 1)-th run's end, which lies at
    // or past home (a run of an earlier home holds the slot).
    m_slots[place.home] |= kOccupied;
    const std::size_t start = ClusterStart(place.home);
    std::size_t before = 0;
    for (std::size_t i = start; i < place.home; ++i) before += (m_slots[i] & kOccupied) != 0 ? 1 : 0;
    at = start;
    for (std::size_t i = start; before > 0; ++i) {
      if ((m_slots[i] & kRunEnd) != 0 && --before == 0) at = i + 1;
    }
  }
  std::size_t end = at;
  while (end < m_size && !Empty(end)) ++end;
  if (end == m_size) Grow();
  for (std::size_t i = end; i > at; --i) {
    m_slots[i] = static_cast<uint16_t>((m_slots[i] & kOccupied) | (m_slots[i - 1] & kEntryBits));
  }
  m_slots[at] = static_cast<uint16_t>((m_slots[at] & kOccupied) | entry);
}

int NumberTable::SmallestIn(uint32_t first, uint32_t last) const {
  if (m_count == 0) return -1;
  int smallest = -1;
  const auto take = [&smallest](int value) {
    if (value >= 0 && value != kForgotten && (smallest < 0 || value < smallest)) smallest = value;
  };
  if (last - first < 4096) {
    for (uint32_t n = first;; ++n) {
      take(Find(n));
      if (n == last) break;
    }
    return smallest;
  }
  // A wide range: every entry, its home told by the runs in order.
  std::vector<std::size_t> homes;
  std::size_t next = 0;
  for (std::size_t i = 0; i < m_size; ++i) {
    if (i < kHomes && (m_slots[i] & kOccupied) != 0) homes.push_back(i);
    if (Empty(i)) continue;
    const uint32_t number = NumberAt(homes[next], static_cast<uint16_t>(m_slots[i] & kRemainderMask));
    if (number >= first && number <= last) take(((m_slots[i] & kValueMask) >> kValueShift) - 1);
    if ((m_slots[i] & kRunEnd) != 0) ++next;
  }
  return smallest;
}

}  // namespace kelvane
