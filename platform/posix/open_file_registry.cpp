/*
 * Passes each query, claim and release to one process-wide table.
 */
#include "platform/posix/open_file_registry.h"

#include "platform/open_file_table.h"

namespace kelvane {
namespace {

OpenFileTable<FileIdentity>& Table() {
  // Built on first use, so even another file's static initialisers find it ready.
  static OpenFileTable<FileIdentity> table;
  return table;
}

}  // namespace

bool IsFileOpen(const FileIdentity& id) { return Table().IsOpen(id); }

bool ClaimFile(const FileIdentity& id) { return Table().Claim(id); }

void ReleaseFile(const FileIdentity& id) { Table().Release(id); }

}  // namespace kelvane
