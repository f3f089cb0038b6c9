#!/usr/bin/env bash
# Runs a command on an X server of its own, started on a free display, with a
# window manager on it; both are stopped by their pids when the command ends.
# Windows under Wine need a display, and Wine waits for a window manager's
# answer when a window goes (two seconds each without one).
#   run_on_display.sh COMMAND [ARG]...
set -euo pipefail
source "$(dirname "$(realpath "$0")")/../x_display.sh"
start_xvfb
start_openbox || true
status=0
"$@" || status=$?
exit "$status"
