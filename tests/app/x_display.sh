# What the tests that show windows on a real X server share. Sourced by them
# once they have made their folder $work and defined fail, which reports and
# exits; their cleanup stops the server by the pid left in xvfb_pid, and
# the window manager by the one in wm_pid.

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

# An X server on a display nobody uses: it picks the number itself. DISPLAY
# names it once it answers.
start_xvfb() {
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  wait_for 100 test -s "$work/display" || fail "Xvfb did not start: $(cat "$work/xvfb.log")"
  export DISPLAY=:$(head -n1 "$work/display")
  wait_for 100 xdpyinfo || fail "display $DISPLAY does not answer"
  unset WAYLAND_DISPLAY
}

# openbox on the display, without session management. Gives false when it
# has not taken the screen within ten seconds; its log is $work/openbox.log.
start_openbox() {
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_for 100 bash -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'
}
