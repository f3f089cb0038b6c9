// A second process for the sharing tests: opens a file through the
// program's own file layer, says "ready" on standard output, and holds the
// file until its standard input ends.
//
//   kelvane_file_holder read|write PATH
// Exits 0 after holding the file, 1 when the open was refused, 2 on a usage
// error.
#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/file_system.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  kelvane::FileSystem& files = kelvane::DefaultFileSystem();
  std::unique_ptr<kelvane::OsFile> file;
  if (std::strcmp(argv[1], "read") == 0) {
    file = files.OpenForReading(argv[2]);
  } else if (std::strcmp(argv[1], "write") == 0) {
    file = files.CreateForWriting(argv[2]);
  } else {
    return 2;
  }
  std::puts(file != nullptr ? "ready" : "refused");
  std::fflush(stdout);
  if (file == nullptr) return 1;
  while (std::getchar() != EOF) {
  }
  return file->Close() == 0 ? 0 : 1;
}
