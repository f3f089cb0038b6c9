// A directory in memory (under /dev/shm where it exists) for the files the
// fuzz targets create, made once per process and removed at its exit.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "fuzz_input.h"

namespace kelvane::fuzz {

class OutputDir {
 public:
  // The path of name in the directory; the file is removed first, so that
  // each run creates it anew.
  static std::string FreshPath(const char* name) {
    static OutputDir dir;
    std::string path = dir.m_path + "/" + name;
    ::unlink(path.c_str());
    return path;
  }

 private:
  OutputDir() {
    struct stat st {};
    std::string pattern = (::stat("/dev/shm", &st) == 0 ? "/dev/shm" : "/tmp");
    pattern += "/kelvane-fuzz-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) Fail("mkdtemp");
    m_path = pattern;
  }
  ~OutputDir() {
    // Only the targets' own file names are ever made here.
    for (const char* name : {"out.txt", "in.txt", "inJ.txt", "kelvane.ini"}) {
      ::unlink((m_path + "/" + name).c_str());
    }
    ::rmdir(m_path.c_str());
  }

  std::string m_path;
};

}  // namespace kelvane::fuzz
