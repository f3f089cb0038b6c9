#!/usr/bin/env bash
# Takes the screenshot of the dialog that the package ships
# (res/screenshots/dialog.png): the real dialog on an X server of its own,
# drawn at SCALE times its size (default 3.5, which makes it wider than the
# 620 pixels a software centre asks for), after a run: a log named on the
# command line as if dropped, two keywords typed in the box, the run button
# pressed with Tab and Enter.
#
#   make_screenshot.sh KELVANE OUT.png [SCALE]
set -euo pipefail
kelvane=$(realpath "$1")
out=$(realpath -m "$2")
scale=${3:-3.5}
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../tests/app/x_display.sh"
show_on_failure "$work/kelvane.log" kelvane
need_tools Xvfb xdotool xdpyinfo /usr/bin/import /usr/bin/convert
# A screen large enough for the scaled dialog.
start_xvfb 1600x1200x24
export QT_QPA_PLATFORM=xcb

printf 'intro\n2009/10/18 first\nspam here\n2009/10/19 second\nkept\n2009/10/20 last\nkept too\n' >"$work/thread.txt"
printf '// keywords\r\n' >"$work/kelvane.ini"
QT_SCALE_FACTOR=$scale start_dialog "$work" thread.txt
type_keywords_and_run spam junk
wait_for 200 test -s "$work/threadJ.txt" || fail "the run wrote no output"
sleep 0.5
dialog_shot "$out" -strip
echo "$out: $(/usr/bin/identify -format %wx%h "$out")"
