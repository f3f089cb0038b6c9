#!/usr/bin/env bash
# The layering of the sources, as the includes show it:
#   platform/   includes nothing of filter/, cli/ or app/; its headers name no
#               system header and no POSIX or Win32 type;
#   filter/     includes no system header, no Qt, nothing of cli/ or app/;
#   cli/, app/  include no system header (app/win32/, the native Windows
#               dialog, is built on <windows.h> and may);
#   app/core/   the dialog's core, which both windows build on, includes no
#               Qt and nothing of either window (app/qt/, app/win32/);
#   app/        reaches files only through the seam: it names none of the
#               toolkit's or the system's own file calls;
# only platform/ itself includes the headers of platform/posix/ or
# platform/win32/ (which also refuse to compile anywhere else); and the run,
# the text files and the file search reach the system's files only through
# the FileSystem they are handed, never through DefaultFileSystem() or the
# front ends' MakeFullPath.
# Prints every line that breaks a rule and exits non-zero if there is one.
#
#   check_layering.sh SOURCE-DIR
set -uo pipefail
cd "$1"
system='<(unistd\.h|fcntl\.h|dirent\.h|strings\.h|iconv\.h|langinfo\.h|windows\.h|io\.h|sys/[^>]*)>'
found=0
check() {  # description, pattern, files...
  local description=$1 pattern=$2
  shift 2
  local hits
  hits=$(grep -nE "$pattern" "$@" 2>/dev/null) || return 0
  echo "$description:"
  echo "$hits"
  found=1
}
shopt -s nullglob
public=(platform/*.h)
check "platform/ includes a layer above it" '#include "(filter|cli|app)/' platform/*.* platform/*/*.*
check "a header of platform/ includes a system header" "#include $system" "${public[@]}"
check "a header of platform/ names a system type" '\b(ssize_t|dev_t|ino_t|off_t|pid_t|HANDLE|DWORD)\b|\bint fd\b' "${public[@]}"
check "filter/ includes a system header, Qt or a front end" "#include ($system|<Q|\"(cli|app)/)" filter/*.* filter/*/*.*
check "a front end includes a system header" "#include $system" cli/*.* app/core/*.* app/qt/*.*
check "the dialog's core includes a toolkit or a window" '#include (<Q|"app/(qt|win32)/)' app/core/*.*
check "the dialog opens, makes or looks at files around the seam" \
  '\b(QFile|QDir|QSaveFile|QTemporaryFile|CreateFileW?|GetFileAttributesW?|CreateDirectoryW?|DeleteFileW?)\b' \
  app/*/*.*
check "the system's own side of platform/ is included from outside it" \
  '#include "platform/(posix|win32)/' filter/*.* cli/*.* app/*/*.*
check "the run's side reaches the system around the FileSystem it is handed" \
  '#include "platform/full_path.h"|DefaultFileSystem\(' filter/*.* platform/stdio_file.cpp platform/file_find.cpp
exit $found
