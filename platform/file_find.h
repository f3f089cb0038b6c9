// Looking up whether something of a given name exists, as the overwrite
// question needs it.
#pragma once

namespace kelvane {

class CFileFind {
 public:
  // True when an entry of the path's directory matches the path's last
  // component: a file, a directory, a hidden entry or a dangling link alike.
  // The exact name is looked up first, as the file system compares names
  // (on Windows without regard to case); then '*' (any run of bytes) and '?'
  // (any one byte) match over the entries, leading dots included, byte for
  // byte on every system. '/' is the directory separator, on Windows '' and
  // a drive's "C:" too; a path without one names an entry of the current
  // directory. The second argument is accepted and unused.
  bool FindFile(const char* path, unsigned flags = 0);

  // Releases the search. It keeps nothing open between calls, so this only
  // marks it finished.
  void Close() { m_found = false; }

 private:
  bool m_found = false;
};

// Whether a name matches a pattern of '*' and '?', byte by byte. Every other
// byte, '[' and '\' included, stands for itself.
bool MatchesWildcard(const char* name, const char* pattern);

}  // namespace kelvane
