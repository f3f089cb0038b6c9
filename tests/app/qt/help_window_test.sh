#!/usr/bin/env bash
# F1 on a real X server of the test's own: the help page opens in a window
# of the dialog's own process, drawn with the page's text, and nothing
# outside the program is started for it (every viewer a desktop could hand
# the page to is a stand-in here that would leave a mark). Escape closes the
# help window and leaves the dialog open; Escape there ends the program, and
# its process is gone once its window is.
#
#   help_window_test.sh KELVANE
set -euo pipefail

kelvane=$(realpath "$1")

source "$(dirname "$(realpath "$0")")/../x_display.sh"
show_on_failure "$work/kelvane.log" kelvane

need_tools Xvfb xdotool xdpyinfo xprop /usr/bin/import /usr/bin/convert

# The viewers a desktop hands a page to, each a stand-in that leaves a mark.
mkdir "$work/bin"
for viewer in xdg-open gio kde-open kde-open5 gnome-open exo-open sensible-browser x-www-browser www-browser \
  firefox firefox-esr chromium lynx w3m kelvane; do
  printf '#!/bin/sh\necho "%s $*" >>"%s"\n' "$viewer" "$work/started" >"$work/bin/$viewer"
  chmod +x "$work/bin/$viewer"
done
export PATH=$work/bin:$PATH BROWSER=$work/bin/firefox

start_xvfb
export QT_QPA_PLATFORM=xcb
export HOME=$work/home
mkdir -p "$HOME"

start_dialog "$HOME"
xdotool windowfocus --sync "$window"
xdotool key F1
# The help window is found by the start of its name, since xdotool matches
# the old WM_NAME, which the toolkit writes in the locale's encoding; its
# title is what a window manager shows, _NET_WM_NAME in UTF-8.
help=$(timeout 30 xdotool search --sync --onlyvisible --name '^kelvane ' | head -n1) ||
  fail "F1 showed no help window"
title=$(LC_ALL=C.UTF-8 xprop -id "$help" _NET_WM_NAME)
[[ $title == '_NET_WM_NAME(UTF8_STRING) = "kelvane ヘルプ"' ]] || fail "the help window's title: $title"
[[ $(xdotool getwindowpid "$help") == "$app_pid" ]] || fail "the help window is not the dialog's own"
[[ -e $work/started ]] && fail "F1 started a program: $(cat "$work/started")"

# The page is drawn: more than the background and one colour in the window.
sleep 0.3
/usr/bin/import -window "$help" "$work/help.png"
colours=$(/usr/bin/convert "$work/help.png" -format %k info:)
((colours > 2)) || fail "the help window shows no text ($colours colours)"

xdotool windowfocus --sync "$help"
xdotool key Escape
wait_for 100 bash -c "! xdotool search --onlyvisible --name '^kelvane '" ||
  fail "Escape did not close the help window"
kill -0 "$app_pid" 2>/dev/null || fail "Escape in the help window ended the program"
xdotool search --onlyvisible --name '^KelvaneVer1\.1Hello$' >/dev/null || fail "the dialog went with the help window"

xdotool windowfocus --sync "$window"
xdotool key Escape
wait_for 100 bash -c "! xdotool search --onlyvisible --name '^KelvaneVer1\.1Hello\$'" || fail "Escape did not end the dialog"
# Nothing is waited for once the window is gone: the process has ended by
# the time its window is seen to be gone (the wait has a generous bound only
# so that a hang fails instead of stalling).
wait_for 300 bash -c "! kill -0 $app_pid" || fail "the process lives on after its window"
wait "$app_pid" || fail "the program ended with status $?"
forget_pid "$app_pid"
grep -q 'ERROR: \(Address\|Leak\)Sanitizer\|runtime error' "$work/kelvane.log" && fail "sanitizer report"
[[ -e $work/started ]] && fail "a program was started: $(cat "$work/started")"
echo "ok: F1 shows the page in the dialog's own window; Escape closes it, then the dialog"
