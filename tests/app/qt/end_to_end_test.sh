#!/usr/bin/env bash
# The built dialog end to end on a real X server of the test's own: a file
# dragged from a drag source onto the keyword box over XDND, keywords typed
# as keys, the button pressed by Tab and Enter, the output checked byte for
# byte, then Escape ends the process; Ctrl+Break and Alt+F4 end it too. The
# status line is read as a screen reader reads it, over an accessibility bus
# of the test's own.
#
#   end_to_end_test.sh KELVANE DRAG_SOURCE ARTIFACT_DIR PYTHON
#
# PYTHON is an interpreter with the Atspi typelib. Every wait is bounded; a
# screenshot of the dialog after the run is kept in ARTIFACT_DIR.
set -euo pipefail

kelvane=$(realpath "$1")
drag_source=$(realpath "$2")
artifacts=$3
python=$4
mkdir -p "$artifacts"

source "$(dirname "$(realpath "$0")")/../x_display.sh"
show_on_failure "$work/kelvane.log" kelvane

need_tools Xvfb xdotool xdpyinfo xprop /usr/bin/import /usr/bin/convert "$python"

start_xvfb
export QT_QPA_PLATFORM=xcb

start_accessibility_bus

# The log in a folder whose name needs escaping in a URI and is not UTF-8:
# "あ" in Shift-JIS and a space.
folder="$work/"$'\x82\xa0'" logs"
mkdir "$folder"
input="$folder/thread.txt"
printf 'intro line\n2009/10/18 first\nthis one is spam\n2009/10/19 second\nkept body\n2009/10/20 third\nold junk here\n2009/10/21 fourth\nsecond kept\n2009/10/22 last\nspam but last\n' >"$input"
printf '// keyword file\nnothing-matches-this\n' >"$work/kelvane.ini"
expected="$work/expected.txt"
printf 'intro line\r\n2009/10/19 second\r\nkept body\r\n2009/10/21 fourth\r\nsecond kept\r\n2009/10/22 last\r\nspam but last\r\n' >"$expected"

start_dialog "$work"

# What the window manager is told: a fixed size, a normal window (a task-bar
# entry of its own), and both images of the icon.
eval "$(xdotool getwindowgeometry --shell "$window")"
hints=$(xprop -id "$window" WM_NORMAL_HINTS)
grep -q "program specified minimum size: $WIDTH by $HEIGHT" <<<"$hints" || fail "not of fixed size: $hints"
grep -q "program specified maximum size: $WIDTH by $HEIGHT" <<<"$hints" || fail "not of fixed size: $hints"
xprop -id "$window" _NET_WM_WINDOW_TYPE | grep -q '_NET_WM_WINDOW_TYPE_NORMAL' || fail "not a normal window"
icons=$(xprop -id "$window" -notype _NET_WM_ICON | grep -o 'Icon ([0-9]* x [0-9]*)' | sort | tr '\n' ' ')
[[ $icons == "Icon (16 x 16) Icon (32 x 32) " ]] || fail "window icons: $icons"

# From here on every sentence the status line is given is heard.
start_status_reader "$python"

drop_on_dialog "$drag_source" "$input"

# The keywords, typed into the box, which has the focus from the start.
type_keywords_and_run spam junk

wait_for_status '編集が終了しました。' 200 || fail "the run did not finish"
printf 'ファイルがドロップされました。\n編集が終了しました。\n' | cmp - "$status_log" ||
  fail "the status line said other sentences"
kill "$status_reader_pid"
wait "$status_reader_pid" 2>/dev/null || true
forget_pid "$status_reader_pid"
output="$folder/threadJ.txt"
[[ -f $output ]] || fail "no output file"
cmp "$expected" "$output" || fail "output differs: $(od -c "$output" | head -20)"

# The dialog after the run, for a person to look at.
sleep 0.3
dialog_shot "$artifacts/dialog_after_run.png"

# Escape in the box ends the program at once.
xdotool windowfocus --sync "$window"
xdotool key Tab
escape_ends_dialog

# The other keys that end the program, as this X server sends them: Ctrl+Break
# (the keysym Break) in the keyword box, and Alt+F4 where no window manager
# takes it.
for keys in ctrl+Pause alt+F4; do
  start_dialog "$work"
  xdotool windowfocus --sync "$window"
  xdotool type --delay 30 'typed'
  xdotool key "$keys"
  wait_for 100 bash -c "! kill -0 $app_pid" || fail "$keys did not end the program"
  wait "$app_pid" || fail "the program ended with status $? after $keys"
  forget_pid "$app_pid"
done
echo "ok: dropped, typed, ran, output matches; Escape, Ctrl+Break and Alt+F4 end it"
