#include "app/core/first_start.h"

#include <memory>
#include <string_view>

#include "filter/status_text.h"
#include "kelvane/first_keyword_file.h"

namespace kelvane {
namespace {

// What became of the first keyword file.
enum class NewFile {
  kWritten,  // made and written whole
  kNotMade,  // not made at all: something has the name (the user's file,
             // or another start's meanwhile) or the folder refuses it;
             // nothing to undo
  kFailed,   // made but not written whole: removed again
};

// Writes bytes whole to a file that file made, and closes it.
bool WriteWhole(OsFile& file, std::string_view bytes) {
  while (!bytes.empty()) {
    const OsResult put = file.Write(bytes.data(), bytes.size());
    if (put.osError != 0 || put.bytes == 0) {
      file.Close();
      return false;
    }
    bytes.remove_prefix(put.bytes);
  }
  return file.Close() == 0;
}

NewFile WriteNewFile(FileSystem& fileSystem, const std::string& path, std::string_view bytes) {
  const std::unique_ptr<OsFile> file = fileSystem.CreateNewFile(path.c_str());
  if (file == nullptr) return NewFile::kNotMade;
  if (WriteWhole(*file, bytes)) return NewFile::kWritten;
  fileSystem.RemoveFile(path.c_str());
  return NewFile::kFailed;
}

}  // namespace

bool EnterDesktopFolder(const std::string& folder, FileSystem& fileSystem, std::string& error) {
  if (folder.empty()) {
    error = "the system names no application data folder";
    return false;
  }
  if (!fileSystem.MakeFolder(folder.c_str())) {
    error = "cannot make the folder " + folder;
    return false;
  }
  // The system's full path turns the '/' into its own separator.
  const std::string iniPath = fileSystem.MakeFullPath(folder + "/" + kKeywordFileName);
  if (WriteNewFile(fileSystem, iniPath, kFirstKeywordFile) == NewFile::kFailed) {
    error = "cannot write " + iniPath;
    return false;
  }
  if (!fileSystem.EnterFolder(folder.c_str())) {
    error = "cannot enter the folder " + folder;
    return false;
  }
  return true;
}

}  // namespace kelvane
