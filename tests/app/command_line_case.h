// One row of the dialog's command-line tables: the arguments after the
// program's name and what the dialog makes of them. The core's own options
// and the toolkit's share it.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "app/core/command_line.h"

namespace kelvane::testing {

struct CommandLineCase {
  const char* name;
  std::vector<const char*> args;
  CCommandLineInfo::Action action;
  bool desktop;
  std::string file;
};

inline void PrintTo(const CommandLineCase& c, std::ostream* os) { *os << c.name; }

}  // namespace kelvane::testing
