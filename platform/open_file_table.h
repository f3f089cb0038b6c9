// The table of the files this process holds open, behind exclusive use
// inside the process on both sides of the platform layer: each side knows a
// file by its own identity (device and inode, volume and file ID), the same
// for every name of the file, and asks the table before it opens one.
#pragma once

#ifndef KELVANE_PLATFORM_INTERNALS
#error "platform/open_file_table.h is the platform layer's own; include the headers of platform/ instead"
#endif

#include <array>
#include <cstddef>

namespace kelvane {

// Identity is compared with ==. The table is fixed in size, so that opening
// a file never allocates.
template <typename Identity>
class OpenFileTable {
 public:
  // True when the file is in the table now.
  bool IsOpen(const Identity& id) const {
    for (const Slot& slot : m_slots) {
      if (slot.used && slot.id == id) return true;
    }
    return false;
  }

  // Records the file. False when it is in the table already, or when the
  // table is full; nothing is recorded then.
  bool Claim(const Identity& id) {
    if (IsOpen(id)) return false;
    for (Slot& slot : m_slots) {
      if (!slot.used) {
        slot = Slot{id, true};
        return true;
      }
    }
    return false;
  }

  // Forgets the file; one that is not in the table is ignored.
  void Release(const Identity& id) {
    for (Slot& slot : m_slots) {
      if (slot.used && slot.id == id) {
        slot.used = false;
        return;
      }
    }
  }

 private:
  // A run holds three files; the rest is room for tests and front ends that
  // keep a file or two of their own open.
  static constexpr std::size_t kMaxOpenFiles = 64;

  struct Slot {
    Identity id;
    bool used;
  };

  std::array<Slot, kMaxOpenFiles> m_slots{};
};

}  // namespace kelvane
