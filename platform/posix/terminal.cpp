#include "platform/terminal.h"

#include <csignal>

namespace kelvane {

std::vector<std::string> ProgramArguments(int argc, char** argv) { return {argv, argv + argc}; }

void PrepareStandardStreams() {
  // A pipe whose reader has gone ("| head -1") would end the process with
  // SIGPIPE at the next status line; ignored, the write fails with EPIPE and
  // the runs go on.
  std::signal(SIGPIPE, SIG_IGN);
}

bool WriteToTerminal(std::FILE* stream, std::string_view text) {
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace kelvane
