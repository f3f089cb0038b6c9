// The small thread log most tests run on: a leading record, a record that
// the keyword file's "spam" drops, and a last record. Line ends are LF;
// testing::WithCrLf gives the CR LF form a real log has.
#pragma once

#include <string>

namespace kelvane::testing {

inline const std::string kSampleThread =
    "thread title\n"
    "1 2009/10/18 ID:aaa\nfirst post\n"
    "2 2009/10/18 ID:bbb\nspam here\n"
    "3 2009/10/19 ID:ccc\nlast post\n";
// What a run makes of it with kSampleKeywordFile, before text mode writes it.
inline const std::string kSampleThreadFiltered =
    "thread title\n"
    "1 2009/10/18 ID:aaa\nfirst post\n"
    "3 2009/10/19 ID:ccc\nlast post\n";
inline const std::string kSampleKeywordFile = "// keywords\nspam\n";

// A longer log in CR LF: a title line, then count records "N 2009/10/18
// ID:<tag>N" whose posts say spam, eggs or ham in turn, so that each of
// those keywords drops a different third of it.
inline std::string NumberedThread(int count, const std::string& tag) {
  static const char* const kWords[] = {"spam", "eggs", "ham"};
  std::string log = tag + " thread\r\n";
  for (int i = 0; i < count; ++i) {
    log += std::to_string(i) + " 2009/10/18 ID:" + tag + std::to_string(i) + "\r\n";
    log += std::string(kWords[i % 3]) + " post " + std::to_string(i) + "\r\n";
  }
  return log;
}

}  // namespace kelvane::testing
