// The user's own folder on a start from the desktop's menu: made on the
// first start with a kelvane.ini of comment lines, then entered, so that the
// dialog finds its keyword file there. The flow is the same on every
// system; each front end gives it the calls of its own (the toolkit's in
// app/desktop_folder.cpp, the system's in app/win32/desktop_folder.cpp).
#pragma once

#include <string>
#include <string_view>

namespace kelvane {

// The calls the first start makes, on paths as the front end names them.
class FolderCalls {
 public:
  virtual ~FolderCalls() = default;
  // Makes folder and its parents where missing; true when folder is a
  // folder afterwards (one already there included).
  virtual bool MakeFolder(const std::string& folder) = 0;
  // The path of name inside folder.
  virtual std::string PathIn(const std::string& folder, const char* name) = 0;
  // True when nothing at all has that name: no file, no folder, no link (a
  // link is looked at itself, not followed).
  virtual bool NothingNamed(const std::string& path) = 0;
  enum class NewFile {
    kWritten,  // made and written whole
    kNotMade,  // could not be made at all (another start made it meanwhile,
               // or the folder refuses): nothing to undo
    kFailed,   // made but not written whole: removed again
  };
  // Makes path as a new file holding bytes; never replaces one.
  virtual NewFile WriteNewFile(const std::string& path, std::string_view bytes) = 0;
  // Makes folder the current directory.
  virtual bool EnterFolder(const std::string& folder) = 0;
};

// Makes folder (and its parents) when missing, writes kelvane.ini there
// (kFirstKeywordFile of kelvane/first_keyword_file.h) when nothing of that
// name exists (an existing file, folder or link is the user's and never
// touched; the run reports what it finds), and makes the folder the current
// directory. On failure gives false with a reason in error; the current
// directory is then unchanged. An empty folder is the system naming none.
bool EnterDesktopFolder(const std::string& folder, FolderCalls& calls, std::string& error);

}  // namespace kelvane
