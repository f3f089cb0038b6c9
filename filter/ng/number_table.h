// What chain knows of the records decided so far: for a record number, the
// level of the last record that carried it, when that record was left out
// at a level a reply can still reach.
//
// A thread of 1,000,000 posts may leave out every one of them, and their
// numbers may lie anywhere up to 999,999,999, while a run's memory stays
// flat: the table is a quotient table of 2^20 home slots (plus a spill) of
// 16 bits each, 2 MiB at most, whatever the numbers are. A number is first
// mixed by a bijection of 30 bits that keeps numbers in a row in every other
// slot; its top 20 bits choose the home slot and only the other 10 are stored, with a 4-bit value and two bits that
// tell where each home's run of entries lies (the entries of a cluster are kept in the order of their homes). Memory is
// taken from the system only where entries land.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace kelvane {

class NumberTable {
 public:
  // Values stored: 0 to kMaxValue.
  static constexpr int kMaxValue = 13;

  NumberTable();

  // The value stored for number, or -1.
  int Find(uint32_t number) const;
  // Stores value (0 to kMaxValue) for number.
  void Set(uint32_t number, int value);
  // Stores nothing for number from now on.
  void Forget(uint32_t number);
  // The smallest value stored for any number of first to last, or -1.
  int SmallestIn(uint32_t first, uint32_t last) const;
  // Numbers with a value stored.
  std::size_t Count() const { return m_count; }

 private:
  struct Place {
    std::size_t home;
    uint16_t remainder;
  };
  static Place PlaceOf(uint32_t number);
  static uint32_t NumberAt(std::size_t home, uint16_t remainder);
  // The slot of number's entry, or npos.
  std::size_t SlotOf(uint32_t number) const;
  // The value an entry's slot holds, or -1 for a number forgotten.
  int ValueAt(std::size_t slot) const;
  // The first and last slot of home's run (home has one).
  void RunOf(std::size_t home, std::size_t& first, std::size_t& last) const;
  std::size_t ClusterStart(std::size_t slot) const;
  bool Empty(std::size_t slot) const;
  void Grow();

  struct Free {
    void operator()(uint16_t* p) const;
  };
  std::unique_ptr<uint16_t[], Free> m_slots;
  std::size_t m_size = 0;
  std::size_t m_count = 0;
};

}  // namespace kelvane
