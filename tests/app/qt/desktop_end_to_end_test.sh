#!/usr/bin/env bash
# The dialog as the desktop starts it, on a real X server of the test's
# own:
#   - `kelvane --desktop FILE`, as the desktop entry runs it for "Open with":
#     it starts in ${XDG_CONFIG_HOME}/kelvane/, made with a kelvane.ini of
#     comments, takes FILE as dropped, and its first run (Tab, Enter)
#     finishes and removes nothing;
#   - `kelvane FILE` from a terminal keeps the terminal's folder and its
#     kelvane.ini, and a second FILE is ignored;
#   - the focus is seen on the 実行 button after Tab: its pixels differ from
#     those with the focus in the box;
#   - under a window manager the whole frame is centred on the work area.
#
#   desktop_end_to_end_test.sh KELVANE ARTIFACT_DIR
set -euo pipefail

kelvane=$(realpath "$1")
artifacts=$2
mkdir -p "$artifacts"

source "$(dirname "$(realpath "$0")")/../x_display.sh"
show_on_failure "$work/kelvane.log" kelvane

need_tools Xvfb xdotool xdpyinfo xprop xwininfo openbox /usr/bin/import /usr/bin/convert

start_xvfb
export QT_QPA_PLATFORM=xcb
export HOME=$work/home
export XDG_CONFIG_HOME=$HOME/config
mkdir -p "$HOME"

# Starts the dialog with the arguments given, in the folder given, and
# gives its window the focus.
start() {
  start_dialog "$@"
  xdotool windowfocus --sync "$window"
}

# The run button's pixels (15, 104, 50 x 14 dialog units of 84 x 125), with
# a unit around them for the focus frame.
button_pixels() {
  eval "$(xdotool getwindowgeometry --shell "$window")"
  local x=$((X + WIDTH * 14 / 84)) y=$((Y + HEIGHT * 103 / 125))
  local w=$((WIDTH * 52 / 84)) h=$((HEIGHT * 16 / 125))
  sleep 0.3
  /usr/bin/import -window root "$work/root.png"
  /usr/bin/convert "$work/root.png" -crop "${w}x${h}+${x}+${y}" +repage "$1"
}

log="$work/downloads/thread log #1.txt"
mkdir -p "$(dirname "$log")"
printf 'intro\n2009/10/18 first\nspam here\n2009/10/19 second\nkept\n2009/10/20 last\nspam but last\n' >"$log"
output="$work/downloads/thread log #1J.txt"

# As "Open with" starts it: a folder of the user's own, made on first start.
start "$HOME" --desktop "$log"
folder=$XDG_CONFIG_HOME/kelvane
[[ -f $folder/kelvane.ini ]] || fail "no $folder/kelvane.ini on first start"
grep -qav '^//' <(tr -d '\r' <"$folder/kelvane.ini") && fail "kelvane.ini holds more than comments"
[[ $(readlink "/proc/$app_pid/cwd") == "$folder" ]] || fail "not started in $folder"
button_pixels "$work/button_unfocused.png"
xdotool key --delay 30 Tab
button_pixels "$work/button_focused.png"
xdotool key --delay 30 Return
wait_for 100 test -f "$output" || fail "the first run from the desktop made no output"
printf 'intro\r\n2009/10/18 first\r\nspam here\r\n2009/10/19 second\r\nkept\r\n2009/10/20 last\r\nspam but last\r\n' |
  cmp - "$output" || fail "the first run removed something"
escape_ends_dialog

# The focus on the button is seen.
/usr/bin/convert "$work/button_unfocused.png" rgb:"$work/unfocused.rgb"
/usr/bin/convert "$work/button_focused.png" rgb:"$work/focused.rgb"
cp "$work/button_unfocused.png" "$work/button_focused.png" "$artifacts/"
cmp -s "$work/unfocused.rgb" "$work/focused.rgb" && fail "the button looks the same with and without the focus"

# A second start keeps what the user wrote in the folder's kelvane.ini.
printf 'spam\r\n' >"$folder/kelvane.ini"
rm "$output"
start "$HOME" --desktop "$log"
xdotool key --delay 30 Tab Return
wait_for 100 test -f "$output" || fail "the second run from the desktop made no output"
printf 'intro\r\n2009/10/19 second\r\nkept\r\n2009/10/20 last\r\nspam but last\r\n' | cmp - "$output" ||
  fail "the user's keyword was not used"
[[ $(tr -d '\r' <"$folder/kelvane.ini") == spam ]] || fail "kelvane.ini was changed"
escape_ends_dialog

# From a terminal: the folder it was started in, its kelvane.ini, a relative
# FILE, and a second FILE that is not taken.
mkdir "$work/terminal"
cp "$log" "$work/terminal/thread.txt"
printf 'kept\r\n' >"$work/terminal/kelvane.ini"
printf '2009/10/18 other\nkept\n' >"$work/terminal/other.txt"
start "$work/terminal" thread.txt other.txt
xdotool key --delay 30 Tab Return
wait_for 100 test -f "$work/terminal/threadJ.txt" || fail "the run from a terminal made no output"
printf 'intro\r\n2009/10/18 first\r\nspam here\r\n2009/10/20 last\r\nspam but last\r\n' |
  cmp - "$work/terminal/threadJ.txt" || fail "the terminal's kelvane.ini was not used"
[[ -e $work/terminal/otherJ.txt ]] && fail "the second FILE was taken"
escape_ends_dialog
# Under a window manager the whole frame, title bar included, is centred on
# the work area, once the frame is known.
start_openbox || fail "the window manager did not start: $(cat "$work/openbox.log")"
start "$work/terminal"
frame_centred() {
  local extents l r t b x y w h area ax ay aw ah
  extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ') || return 1
  IFS=, read -r l r t b <<<"$extents"
  [[ -n $b ]] || return 1
  x=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left X: *//p')
  y=$(xwininfo -id "$window" | sed -n 's/.*Absolute upper-left Y: *//p')
  w=$(xwininfo -id "$window" | sed -n 's/.*Width: *//p')
  h=$(xwininfo -id "$window" | sed -n 's/.*Height: *//p')
  area=$(xprop -root _NET_WORKAREA | grep -o '= .*' | tr -d '= ')
  IFS=, read -r ax ay aw ah _ <<<"$area"
  placed="frame at $((x - l)),$((y - t)) of $((w + l + r))x$((h + t + b)) in ${aw}x$ah+$ax+$ay"
  local want_x=$((ax + (aw - (w + l + r)) / 2)) want_y=$((ay + (ah - (h + t + b)) / 2))
  ((x - l - want_x <= 1 && want_x - (x - l) <= 1 && y - t - want_y <= 1 && want_y - (y - t) <= 1))
}
placed=
wait_for 50 frame_centred || fail "not centred under a window manager: $placed"
escape_ends_dialog
kill "$wm_pid" 2>/dev/null
wait "$wm_pid" 2>/dev/null || true
forget_pid "$wm_pid"
echo "ok: started from the desktop and from a terminal with a FILE; the focus on 実行 is seen; the frame is centred"
