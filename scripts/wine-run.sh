#!/usr/bin/env bash
# Runs one Windows program under Wine in the build's own prefix:
#   wine-run.sh PREFIX PROGRAM.exe [ARG]...
# The build's cross-compiling emulator, so ctest runs every Windows test
# program through it. The exit status is the program's.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
kelvane_wine_prefix "$1"
shift
exec "$WINE" "$@"
