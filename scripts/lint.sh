#!/usr/bin/env bash
# Static checks of the project's own sources: their layout against
# .clang-format, clang-tidy with the checks of .clang-tidy (it needs the
# compile_commands.json of a configured build) and cppcheck. Exits non-zero
# on any finding.
#
#   lint.sh BUILD-DIR
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath "$1")
cd "$root"
dirs=(platform filter cli)
# The dialog when the build has it (it needs Qt's headers).
grep -q '/app/record_filter_dlg.cpp' "$build/compile_commands.json" && dirs+=(app)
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
# RowWriter's scratch row is read only up to its length, which starts at 0.
cppcheck --enable=warning,performance,portability --std=c++20 --language=c++ --quiet \
  --error-exitcode=1 --inline-suppr -I . -DKELVANE_PLATFORM_INTERNALS \
  --suppress=uninitMemberVar:filter/keyword_table.cpp \
  "${dirs[@]}"
echo "lint: clean"
