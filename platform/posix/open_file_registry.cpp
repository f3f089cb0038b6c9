#include "platform/posix/open_file_registry.h"

#include <array>
#include <cstddef>

namespace kelvane {
namespace {

// A run holds three files; the rest is room for tests and front ends that
// keep a file or two of their own open.
constexpr std::size_t kMaxOpenFiles = 64;

struct Slot {
  FileIdentity id;
  bool used;
};

std::array<Slot, kMaxOpenFiles>& Slots() {
  static std::array<Slot, kMaxOpenFiles> slots{};
  return slots;
}

bool Same(const FileIdentity& a, const FileIdentity& b) { return a.device == b.device && a.inode == b.inode; }

}  // namespace

bool IsFileOpen(const FileIdentity& id) {
  for (const Slot& slot : Slots()) {
    if (slot.used && Same(slot.id, id)) return true;
  }
  return false;
}

bool ClaimFile(const FileIdentity& id) {
  if (IsFileOpen(id)) return false;
  for (Slot& slot : Slots()) {
    if (!slot.used) {
      slot = Slot{id, true};
      return true;
    }
  }
  return false;
}

void ReleaseFile(const FileIdentity& id) {
  for (Slot& slot : Slots()) {
    if (slot.used && Same(slot.id, id)) {
      slot.used = false;
      return;
    }
  }
}

}  // namespace kelvane
