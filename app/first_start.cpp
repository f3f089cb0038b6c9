/*
 * Takes the first start through its steps in order and gives up at the first failure; entering the
 * folder comes last, so no earlier failure moves the current directory.
 */
#include "app/first_start.h"

#include "filter/status_text.h"
#include "kelvane/first_keyword_file.h"

namespace kelvane {

bool EnterDesktopFolder(const std::string& folder, FolderCalls& calls, std::string& error) {
  if (folder.empty()) {
    error = "the system names no application data folder";
    return false;
  }
  if (!calls.MakeFolder(folder)) {
    error = "cannot make the folder " + folder;
    return false;
  }
  const std::string iniPath = calls.PathIn(folder, kKeywordFileName);
  // Only kFailed stops the start: after kNotMade the folder is entered all the same.
  if (calls.NothingNamed(iniPath) && calls.WriteNewFile(iniPath, kFirstKeywordFile) == FolderCalls::NewFile::kFailed) {
    error = "cannot write " + iniPath;
    return false;
  }
  if (!calls.EnterFolder(folder)) {
    error = "cannot enter the folder " + folder;
    return false;
  }
  return true;
}

}  // namespace kelvane
