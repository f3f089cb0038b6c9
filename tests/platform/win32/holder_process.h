// Runs kelvane_held_run (tests/cli/held_run.cpp) beside the test program: a
// second process that holds a file open through the program's file layer
// until it is released.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

namespace kelvane::win32 {

class HolderProcess {
 public:
  HolderProcess() = default;
  ~HolderProcess() { Release(); }
  HolderProcess(const HolderProcess&) = delete;
  HolderProcess& operator=(const HolderProcess&) = delete;

  // Starts the holder on path (ASCII) with mode "read" or "write" and waits
  // for its first line: "held" when it holds the file, "refused" when its
  // open failed, "" when it could not be started.
  std::string Start(const char* mode, const std::string& path);

  // The same with any arguments (ASCII), started in folder (UTF-8).
  std::string StartIn(const std::string& folder, const std::vector<std::string>& args);

  // Ends the holder's standard input, which makes it close the file and
  // exit; gives its exit code, or -1 when it was not running.
  int Release();

  // Ends the holder at once, as a crash or the task manager would, and
  // waits until it is gone.
  void Kill();

 private:
  HANDLE m_process = nullptr;
  HANDLE m_input = nullptr;   // our end of its standard input
  HANDLE m_output = nullptr;  // our end of its standard output
};

}  // namespace kelvane::win32
