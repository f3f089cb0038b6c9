// A directory in memory (under /dev/shm where it exists) for the files the
// fuzz targets create, made once per process and removed at its exit.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "test_files.h"

namespace kelvane::fuzz {

class OutputDir {
 public:
  // The path of name in the directory; the file is removed first, so that
  // each run creates it anew.
  static std::string FreshPath(const char* name) {
    static const testing::TempDir dir(false, InMemoryBase());
    std::string path = dir / name;
    ::unlink(path.c_str());
    return path;
  }

 private:
  // /dev/shm, or the default for a temporary directory where there is none.
  static const char* InMemoryBase() {
    struct stat st {};
    return ::stat("/dev/shm", &st) == 0 ? "/dev/shm" : nullptr;
  }
};

}  // namespace kelvane::fuzz
