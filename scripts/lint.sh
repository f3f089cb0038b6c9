#!/usr/bin/env bash
# Static checks of the project's own sources: their layout against
# .clang-format, clang-tidy with the checks of .clang-tidy (it needs the
# compile_commands.json of a configured build; the bar on each function's
# cognitive complexity is set there) and cppcheck. Exits non-zero on any
# finding.
#
#   lint.sh BUILD-DIR [WINDOWS-BUILD-DIR]
#
# BUILD-DIR is a build for this system; WINDOWS-BUILD-DIR, a built MinGW-w64
# cross build, has the Windows sources (platform/win32, app/win32) checked
# with the commands they are compiled with.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
windows=${2:+$(realpath "$2")}
cd "$root"
dirs=(platform filter cli)
# The dialog's core and its Qt window when the build has them (the window
# needs Qt's headers).
grep -q '/app/core/record_filter_dlg.cpp' "$build/compile_commands.json" && dirs+=(app/core)
grep -q '/app/qt/dialog_window.cpp' "$build/compile_commands.json" && dirs+=(app/qt)
sources=()
for d in "${dirs[@]}"; do sources+=("$d"/*.cpp); done
sources+=(platform/posix/*.cpp)
jobs=$(( $(nproc) < 8 ? $(nproc) : 8 ))

# Every C++ file of the project, whichever system it is for.
mapfile -t formatted < <(find platform filter cli app res tests fuzz bench -name '*.cpp' -o -name '*.h' | sort)
echo "clang-format: ${#formatted[@]} files (clang-format -i FILE puts one right)"
printf '%s\n' "${formatted[@]}" | xargs -P "$jobs" -n 8 clang-format --dry-run -Werror

echo "clang-tidy: ${#sources[@]} files"
printf '%s\n' "${sources[@]}" |
  xargs -P "$jobs" -n 1 clang-tidy -p "$build" --quiet 2> >(grep -v 'warnings generated' >&2)

echo "cppcheck"
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --quiet \
  --error-exitcode=1 --inline-suppr -I . -DKELVANE_PLATFORM_INTERNALS \
  "${dirs[@]}"

if [[ -n $windows ]]; then
  win_dirs=(platform/win32)
  grep -q '/app/win32/dialog_window.cpp' "$windows/compile_commands.json" && win_dirs+=(app/win32)
  win_sources=()
  for d in "${win_dirs[@]}"; do win_sources+=("$d"/*.cpp); done

  # clang reads the cross build's commands for its target, with the cross
  # compiler's C++ library and Windows headers; GCC's own builtin headers
  # are left out, as clang has its own.
  # sed stops at the first command itself: a head after it would end the
  # pipe early, and pipefail would take sed's broken pipe for a failure.
  compiler=$(sed -n 's/^ *"command": "\([^ ]*\) .*/\1/p;T;q' "$windows/compile_commands.json")
  win_args=(--extra-arg=--target="$("$compiler" -dumpmachine)")
  while read -r dir; do
    dir=$(realpath "$dir")
    [[ $dir == */gcc/* ]] && [[ $dir == */include || $dir == */include-fixed ]] && continue
    win_args+=(--extra-arg=-isystem"$dir")
  done < <("$compiler" -std=c++20 -x c++ -E -v - </dev/null 2>&1 |
    sed -n '/^#include <...> search starts here:/,/^End of search list/{//!p}' | sed 's/^ *//')

  # A HANDLE, HWND or HINSTANCE is a value the system hands out: `const
  # HANDLE` keeps the handle, which is what is meant.
  echo "clang-tidy (Windows): ${#win_sources[@]} files"
  printf '%s\n' "${win_sources[@]}" |
    xargs -P "$jobs" -n 1 clang-tidy -p "$windows" --quiet --checks=-misc-misplaced-const "${win_args[@]}" \
      2> >(grep -v 'warnings generated' >&2)

  echo "cppcheck (Windows)"
  filters=()
  for d in "${win_dirs[@]}"; do filters+=(--file-filter="$root/$d/*"); done
  cppcheck --enable=warning,performance,portability --std=c++20 --quiet --error-exitcode=1 --inline-suppr \
    --project="$windows/compile_commands.json" -D_WIN32 -D_WIN64 --platform=win64 "${filters[@]}"
fi
echo "lint: clean"
