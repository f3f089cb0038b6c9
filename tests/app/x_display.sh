# What the tests that show windows on a real X server share, sourced at
# their start: a folder of their own ($work), cleared away at the end with
# every process they asked to have stopped; fail, which reports and exits;
# bounded waits; the X server and the window manager; a drag with the mouse;
# the dialog started, given a file by a drag and keywords by keys, shot and
# ended by Escape; its status line heard over an accessibility bus of the
# test's own.
#
# A test names the logs that fail shows (show_on_failure), hands each
# process it starts to stop_at_exit and anything else to undo to at_exit;
# at the end these run last first, then $work goes (KEEP_WORK=1 keeps it).

work=$(mktemp -d)
x_exit_steps=()
declare -A x_running=()
x_failure_logs=()

# Runs the command, a string as eval reads it, when the test ends: after
# those given later, before those given earlier.
at_exit() { x_exit_steps+=("$1"); }

# Stops process $1 when the test ends, unless forget_pid has been told that
# it ended (and has been waited for, so that its number may be reused).
stop_at_exit() {
  x_running[$1]=1
  at_exit "x_stop $1"
}
forget_pid() { unset "x_running[$1]"; }
x_stop() {
  [[ -n ${x_running[$1]:-} ]] && kill "$1" 2>/dev/null
  unset "x_running[$1]"
  return 0
}

x_cleanup() {
  local i
  for ((i = ${#x_exit_steps[@]} - 1; i >= 0; i--)); do
    eval "${x_exit_steps[i]}" || true
  done
  wait 2>/dev/null || true
  [[ -n ${KEEP_WORK:-} ]] || rm -rf "$work"
}
trap x_cleanup EXIT

# fail shows file $1, each line after "$2: ", when the file is not empty.
show_on_failure() { x_failure_logs+=("$1" "$2"); }

# Reports the failure, of the case $case_name when that is set, shows the
# logs and exits.
fail() {
  echo "FAIL: ${case_name:+$case_name: }$*" >&2
  local i
  for ((i = 0; i < ${#x_failure_logs[@]}; i += 2)); do
    [[ -s ${x_failure_logs[i]} ]] && sed "s/^/${x_failure_logs[i + 1]}: /" "${x_failure_logs[i]}" >&2
  done
  exit 1
}

# Fails unless every program named is installed.
need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is not installed"
  done
}

# Waits until the command succeeds, at most $1 tenths of a second.
wait_for() {
  local tries=$1 i
  shift
  for ((i = 0; i < tries; i++)); do
    "$@" >/dev/null 2>&1 && return 0
    sleep 0.1
  done
  return 1
}

# An X server on a display nobody uses, with a screen of $1 (default
# 1024x768x24): it picks the number itself. DISPLAY names it once it
# answers, xvfb_pid is its process; the clients on it get a runtime folder
# of the test's own.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "${1:-1024x768x24}" -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  stop_at_exit "$xvfb_pid"
  exec 3>&-
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
  wait_for 100 xdpyinfo || fail "display $DISPLAY does not answer"
  unset WAYLAND_DISPLAY
  export XDG_RUNTIME_DIR=$work/runtime
  mkdir -m 700 "$XDG_RUNTIME_DIR"
}

# openbox on the display, without session management, as process wm_pid.
# Gives false when it has not taken the screen within ten seconds; its log
# is $work/openbox.log.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  stop_at_exit "$wm_pid"
  wait_for 100 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}

# Drags with the left button from ($1, $2) to ($3, $4): pressed there,
# moved over in steps so that each window on the way sees the pointer pass,
# moved a pixel past and back with $5 seconds after each, and released.
drag() {
  local from_x=$1 from_y=$2 to_x=$3 to_y=$4 pause=$5 step
  xdotool mousemove --sync "$from_x" "$from_y"
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8 9 10; do
    xdotool mousemove "$((from_x + (to_x - from_x) * step / 10))" "$((from_y + (to_y - from_y) * step / 10))"
    sleep 0.05
  done
  xdotool mousemove "$((to_x + 1))" "$((to_y + 1))"
  sleep "$pause"
  xdotool mousemove "$to_x" "$to_y"
  sleep "$pause"
  xdotool mouseup 1
}

x_display_dir=$(dirname "${BASH_SOURCE[0]}")

# The dialog, $kelvane with the arguments given, started in folder $1 with
# its output in $work/kelvane.log; app_pid is its process and window its
# window once that shows.
start_dialog() {
  local dir=$1
  shift
  (cd "$dir" && exec "$kelvane" "$@" >"$work/kelvane.log" 2>&1) &
  app_pid=$!
  stop_at_exit "$app_pid"
  window=$(timeout 30 xdotool search --sync --onlyvisible --name '^KelvaneVer1\.1Hello$' | tail -n1) ||
    fail "the dialog did not appear"
  [[ -n $window ]] || fail "the dialog did not appear"
}

# Drags file $2 from the drag source $1, a window of its own, onto the middle
# of the dialog's keyword box (7, 38, 69 x 63 of 84 x 125 dialog units), and
# waits until the status line says that the drop was taken and the source
# that it ended.
drop_on_dialog() {
  local X Y WIDTH HEIGHT SCREEN WINDOW to_x to_y source_pid source_window
  show_on_failure "$work/source.log" "drag source"
  "$1" "$2" >"$work/source.log" 2>&1 &
  source_pid=$!
  stop_at_exit "$source_pid"
  source_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^kelvane-drag-source$' | head -n1) ||
    fail "the drag source did not appear"
  eval "$(xdotool getwindowgeometry --shell "$window")"
  to_x=$((X + WIDTH * 49 / 100)) to_y=$((Y + HEIGHT * 56 / 100))
  eval "$(xdotool getwindowgeometry --shell "$source_window")"
  drag "$((X + WIDTH / 2))" "$((Y + HEIGHT / 2))" "$to_x" "$to_y" 0.1
  wait_for_status 'ファイルがドロップされました。' 100 || fail "the drop did not reach the dialog"
  wait_for 100 grep -q 'drag result' "$work/source.log" || fail "the drag did not end"
  grep -q 'drag result [12]$' "$work/source.log" || fail "the drop was not taken: $(cat "$work/source.log")"
  kill "$source_pid"
  wait "$source_pid" 2>/dev/null || true
  forget_pid "$source_pid"
}

# Types each argument into the dialog's keyword box as a row of its own
# (Enter there only starts a new line), then presses the run button by Tab
# and Enter, as a user does.
type_keywords_and_run() {
  local row first=1
  xdotool windowfocus --sync "$window"
  for row in "$@"; do
    ((first)) || xdotool key --delay 30 Return
    first=0
    xdotool type --delay 30 "$row"
  done
  xdotool key --delay 30 Tab
  xdotool key --delay 30 Return
}

# The dialog's window as the screen shows it, into image $1, with what
# convert is given after that (-strip, say).
dialog_shot() {
  local X Y WIDTH HEIGHT SCREEN WINDOW out=$1
  shift
  eval "$(xdotool getwindowgeometry --shell "$window")"
  /usr/bin/import -window root "$work/root.png"
  /usr/bin/convert "$work/root.png" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage "$@" "$out"
}

# Escape, pressed where the dialog's focus is, ends its process at once,
# with status 0 and without a sanitizer report.
escape_ends_dialog() {
  xdotool windowfocus --sync "$window"
  xdotool key Escape
  wait_for 100 bash -c "! kill -0 $app_pid" || fail "Escape did not end the program"
  local status=0
  wait "$app_pid" || status=$?
  forget_pid "$app_pid"
  ((status == 0)) || fail "the program ended with status $status"
  ! grep -q 'ERROR: \(Address\|Leak\)Sanitizer\|runtime error' "$work/kelvane.log" || fail "sanitizer report"
}

# A session bus and an accessibility bus of the test's own, accessibility
# switched on as a desktop does for a screen reader; programs started from
# here on find them.
start_accessibility_bus() {
  need_tools dbus-daemon dbus-send /usr/libexec/at-spi-bus-launcher
  dbus-daemon --session --fork --print-address=3 --print-pid=4 3>"$work/bus" 4>"$work/bus.pid" ||
    fail "the session bus did not start"
  stop_at_exit "$(cat "$work/bus.pid")"
  export DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$work/bus")
  /usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/a11y.log" 2>&1 &
  stop_at_exit $!
  wait_for 100 dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.a11y.Bus.GetAddress ||
    fail "the accessibility bus did not start: $(cat "$work/a11y.log")"
  dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus org.freedesktop.DBus.Properties.Set \
    string:org.a11y.Status string:IsEnabled variant:boolean:true >/dev/null ||
    fail "accessibility could not be switched on"
}

# Hears the status line of the dialog's process as a screen reader does,
# with the Python interpreter $1 (one with the Atspi typelib): from the
# moment this returns, every sentence the line is given is a line of
# $status_log. status_reader_pid is the listener.
start_status_reader() {
  status_log=$work/status.log
  show_on_failure "$work/reader.log" "status line reader"
  show_on_failure "$status_log" "status line"
  "$1" "$x_display_dir/status_line_reader.py" "$app_pid" "$status_log" >"$work/reader.log" 2>&1 &
  status_reader_pid=$!
  stop_at_exit "$status_reader_pid"
  wait_for 300 test -e "$status_log.ready" || fail "the status line reader found no status line"
}

# Waits until the status line has said sentence $1, at most $2 tenths of a
# second.
wait_for_status() {
  wait_for "$2" grep -qxF "$1" "$status_log"
}
