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

work=$(mktemp -d)
xvfb_pid= app_pid=
cleanup() {
  [[ -n $app_pid ]] && kill "$app_pid" 2>/dev/null
  [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "make_screenshot.sh: $*" >&2
  exit 1
}
source "$here/../tests/app/x_display.sh"
# A screen large enough for the scaled dialog.
exec 3>"$work/display"
Xvfb -displayfd 3 -screen 0 1600x1200x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
exec 3>&-
wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(head -n1 "$work/display")
wait_for 100 xdpyinfo || fail "display $DISPLAY does not answer"
unset WAYLAND_DISPLAY

printf 'intro\n2009/10/18 first\nspam here\n2009/10/19 second\nkept\n2009/10/20 last\nkept too\n' >"$work/thread.txt"
printf '// keywords\r\n' >"$work/kelvane.ini"
(cd "$work" && QT_SCALE_FACTOR=$scale exec "$kelvane" thread.txt >"$work/kelvane.log" 2>&1) &
app_pid=$!
window=$(timeout 30 xdotool search --sync --onlyvisible --name '^KelvaneVer1\.1Hello$' | head -n1) ||
  fail "the dialog did not appear: $(cat "$work/kelvane.log")"
xdotool windowfocus --sync "$window"
xdotool type --delay 30 'spam'
xdotool key --delay 30 Return
xdotool type --delay 30 'junk'
xdotool key --delay 30 Tab
xdotool key --delay 30 Return
wait_for 200 test -s "$work/threadJ.txt" || fail "the run wrote no output"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$window")"
/usr/bin/import -window root "$work/root.png"
/usr/bin/convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -strip "$out"
echo "$out: ${WIDTH}x$HEIGHT"
