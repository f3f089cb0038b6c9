// What the front ends need to know of the running process and its terminal.
#pragma once

#include <cstdio>
#include <string>

namespace kelvane {

// Sets the process up so that every file failure reaches the text-file layer
// as a failed call: a write refused by a file-size limit (POSIX) then fails
// like any other write instead of ending the process, and a drive without
// its medium (Windows) fails the call instead of stopping it with a system
// box. Called once at start-up by each program, before any file is opened.
void PrepareProcessForFileErrors();

// The running program's own path, the file system's bytes; "kelvane" when
// the system cannot tell.
std::string ProgramFilePath();

// True when stream is a terminal that a person can answer on (on Windows a
// console; the NUL device is none).
bool IsInteractive(std::FILE* stream);

}  // namespace kelvane
