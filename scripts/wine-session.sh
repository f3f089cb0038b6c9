#!/usr/bin/env bash
# Runs a command (usually ctest) with a persistent wineserver for the
# prefix, primed before the command starts and stopped when it ends:
#   wine-session.sh PREFIX COMMAND [ARG]...
# Without the running server each Wine program would start one of its own
# (about 2.5 s); with it primed, a program starts in a few tens of ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=wine-env.sh
source "$here/wine-env.sh"
kelvane_wine_prefix "$1"
shift

"$WINESERVER" -f -p &
server=$!
stop_server() {
  "$WINESERVER" -k 2>/dev/null || true
  # The server ends on -k; should it not, it is ours to end by its pid.
  for _ in $(seq 50); do kill -0 "$server" 2>/dev/null || return 0; sleep 0.1; done
  kill "$server" 2>/dev/null || true
}
trap stop_server EXIT
"$WINE" wineboot >/dev/null 2>&1 || true

status=0
"$@" || status=$?
exit "$status"
