#!/usr/bin/env bash
# kelvane.exe end to end under Wine, on a real X server of the test's own
# with openbox as its window manager: a file dragged from a drag source onto
# the keyword box over XDND, Japanese keywords typed as keys, Tab and Enter,
# the output compared byte for byte with what the Linux kelvane-cli writes
# for the same files, the overwrite question answered No and then Yes, and
# Escape ending the process. The status line is read from another process,
# as any program can read it. A screenshot of the dialog after the run is
# kept.
#
#   end_to_end_test.sh WINE_RUN PREFIX KELVANE_EXE STATUS_READER_EXE LINUX_CLI DRAG_SOURCE ARTIFACT_DIR [ENCODING]
#
# WINE_RUN runs a Windows program in PREFIX; every wait is bounded. ENCODING
# is that of the log and the keyword file: sjis (the default) or utf-8, in
# which the typed keywords must match as UTF-8.
set -euo pipefail

wine_run=$(realpath "$1")
prefix=$2
kelvane_exe=$(realpath "$3")
reader_exe=$(realpath "$4")
linux_cli=$(realpath "$5")
drag_source=$(realpath "$6")
artifacts=$7
encoding=${8:-sjis}
shot_suffix=
[[ $encoding == utf-8 ]] && shot_suffix=_utf8
mkdir -p "$artifacts"
artifacts=$(realpath "$artifacts")

source "$(dirname "$(realpath "$0")")/../x_display.sh"
for log in kelvane source openbox reader; do show_on_failure "$work/$log.log" "$log"; done
show_on_failure "$work/status.log" "status line"

need_tools Xvfb openbox xdotool xwininfo xdpyinfo /usr/bin/import /usr/bin/convert

# An X server on a display nobody uses, and a window manager on it.
start_xvfb
start_openbox || fail "openbox did not start"

# The window's place on the screen and size, as the X server has them; under
# a reparenting window manager xdotool gives the frame's offset instead.
geometry() {
  local info
  info=$(xwininfo -id "$1")
  win_x=$(awk '/Absolute upper-left X/ {print $4}' <<<"$info")
  win_y=$(awk '/Absolute upper-left Y/ {print $4}' <<<"$info")
  win_w=$(awk '/Width:/ {print $2}' <<<"$info")
  win_h=$(awk '/Height:/ {print $2}' <<<"$info")
}

# Wine's name for a host path: drive Z: is the root.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }

# A Shift-JIS thread log in a folder whose name holds Japanese and a space,
# and a keyword file; the same files go through the Linux kelvane-cli.
folder="$work/ログ 置き場"
mkdir "$folder" "$work/linux"
case $encoding in
  sjis) encode() { iconv -f UTF-8 -t CP932; } ;;
  utf-8) encode() { cat; } ;;
  *) fail "no such encoding: $encoding" ;;
esac
# A record holding only a part of a typed keyword (伝 of 宣伝) stays: a
# character lost on the way into the box would show in the output.
printf 'スレッドの始まり\n2009/10/18 一 ID:aaa\n宣伝です\n2009/10/19 二 ID:bbb\n残る本文\n2009/10/20 三 ID:ccc\nold junk here\n2009/10/21 四 ID:ddd\nこれも広告\n2009/10/22 五 ID:eee\n伝言は残る\n2009/10/23 最後\n宣伝でも最後は残る\n' |
  encode >"$folder/thread.txt"
printf '// 注釈の行\n広告\n' | encode >"$work/kelvane.ini"
cp "$folder/thread.txt" "$work/kelvane.ini" "$work/linux/"
(cd "$work/linux" && "$linux_cli" -y -k 宣伝 -k junk thread.txt >"$work/linux.log" 2>&1) ||
  fail "kelvane-cli on Linux: $(cat "$work/linux.log")"
expected="$work/linux/threadJ.txt"
output="$folder/threadJ.txt"

# Wine in the prefix, its server and desktop started anew on this display
# (a desktop started without one would have none); the dialog's face mapped
# to the Japanese serif face Debian has.
# shellcheck source=../../../scripts/wine-env.sh
source "$(dirname "$wine_run")/wine-env.sh"
kelvane_wine_prefix "$prefix"
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w 2>/dev/null || true
# The prefix's server and its desktop were started for this display.
at_exit '"$WINESERVER" -k 2>/dev/null'
run_wine() { "$wine_run" "$prefix" "$@"; }
run_wine reg add 'HKLM\Software\Microsoft\Windows NT\CurrentVersion\FontSubstitutes' \
  /v 'ＭＳ Ｐ明朝' /d IPAPMincho /f >/dev/null 2>&1 || fail "cannot map the dialog's font"

# From here on every text the status line takes is read.
status_log=$work/status.log
"$wine_run" "$prefix" "$reader_exe" "$(windows_path "$status_log")" >"$work/reader.log" 2>&1 &
stop_at_exit $!
wait_for 300 test -e "$status_log.ready" || fail "the status line reader did not start"

(cd "$work" && exec "$wine_run" "$prefix" "$kelvane_exe" >"$work/kelvane.log" 2>&1) &
app_pid=$!
stop_at_exit "$app_pid"
window=$(timeout 60 xdotool search --sync --onlyvisible --name '^KelvaneVer1\.1Hello$' | head -n1) ||
  fail "the dialog did not appear"
[[ -n $window ]] || fail "the dialog did not appear"

"$drag_source" "$folder/thread.txt" >"$work/source.log" 2>&1 &
stop_at_exit $!
source_window=$(timeout 30 xdotool search --sync --onlyvisible --name '^kelvane-drag-source$' | head -n1) ||
  fail "the drag source did not appear"
sleep 0.5

geometry "$window"
dlg_x=$win_x dlg_y=$win_y dlg_w=$win_w dlg_h=$win_h
geometry "$source_window"
src_x=$((win_x + win_w / 2)) src_y=$((win_y + win_h / 2))
# The middle of the keyword box (7, 38, 69 x 63 of 84 x 125 dialog units).
box_x=$((dlg_x + dlg_w * 49 / 100)) box_y=$((dlg_y + dlg_h * 56 / 100))

drag "$src_x" "$src_y" "$box_x" "$box_y" 0.2
wait_for 100 grep -q 'ファイルがドロップされました。' "$status_log" || fail "the drop did not reach the dialog"

# Drags the log from the source onto the keyword box and waits for the
# dialog to take it: the status line says so once more.
drops=1
drop_again() {
  drops=$((drops + 1))
  drag "$src_x" "$src_y" "$box_x" "$box_y" 0.2
  wait_for 100 bash -c "[[ \$(grep -c 'ファイルがドロップされました。' '$status_log') -eq $drops ]]" ||
    fail "drop $drops did not reach the dialog"
}

# A click puts the focus in the box; the keywords are typed there, Enter
# only starting a new line. Tab goes to the button, Enter runs. Wine takes
# Japanese characters from xdotool only with time between them.
xdotool mousemove "$box_x" "$box_y" click 1
sleep 0.3
# The first character xdotool maps to a spare key can reach Wine before
# Wine has read the new key map: one is typed and taken back first.
xdotool type 'あ'
sleep 0.3
xdotool key BackSpace
sleep 0.3
xdotool type --delay 150 '宣伝'
xdotool key --delay 100 Return
xdotool type --delay 100 'junk'
xdotool key --delay 100 Tab
xdotool key --delay 100 Return
wait_for 300 grep -q '編集が終了しました。' "$status_log" || fail "the run did not finish"
printf 'テキストファイルをドロップしてください。\nファイルがドロップされました。\n編集が終了しました。\n' |
  cmp -s - "$status_log" ||
  fail "status line sentences: $(cat "$status_log")"
[[ -f $output ]] || fail "no output file"
cmp "$expected" "$output" || fail "output differs from kelvane-cli's on Linux: $(od -c "$output" | head -20)"
# Of the records holding 宣伝 only the last one, always kept, is left, and
# the one holding 伝 alone stays.
keyword=$(printf '宣伝' | encode)
kept=$(printf '伝言は残る' | encode)
[[ $(grep -c -F "$keyword" "$output") -eq 1 ]] || fail "a record holding 宣伝 is left: $(od -c "$output" | head -20)"
grep -q -F "$kept" "$output" || fail "the record holding 伝 alone is gone"

# The question before an existing output is replaced. The focus is still on
# the button: Enter runs again and the box asks; No keeps what is there.
printf 'earlier output\r\n' >"$output"
question() {
  box=$(timeout 30 xdotool search --sync --onlyvisible --name '^kelvane$' | head -n1) ||
    fail "the overwrite question did not appear"
  [[ -n $box ]] || fail "the overwrite question did not appear"
  sleep 0.3
}
xdotool key Return
question
xdotool key n
wait_for 100 bash -c "! xdotool search --onlyvisible --name '^kelvane\$'" || fail "No did not close the box"
sleep 0.5
[[ $(cat "$output") == $'earlier output\r' ]] || fail "No replaced the output"
[[ $(wc -l <"$status_log") -eq 3 ]] || fail "No changed the status line: $(cat "$status_log")"

# Dropped once more, so that the next outcome is a change of the line; Yes,
# the default button, is Enter and replaces the output.
drop_again
xdotool mousemove "$box_x" "$box_y" click 1
xdotool key --delay 100 Tab
xdotool key Return
question
xdotool key Return
wait_for 300 bash -c "[[ \$(grep -c '編集が終了しました。' '$status_log') -eq 2 ]]" || fail "Yes did not run"
cmp "$expected" "$output" || fail "output after Yes differs from kelvane-cli's on Linux"

# The dialog after the run, frame and all, for a person to look at.
sleep 0.5
frame=$(xdotool search --onlyvisible --name '^KelvaneVer1\.1Hello$' | head -n1)
/usr/bin/import -window root "$work/root.png"
/usr/bin/convert "$work/root.png" -crop "$((dlg_w + 20))x$((dlg_h + 50))+$((dlg_x - 10))+$((dlg_y - 35))" +repage \
  "$artifacts/win32_dialog_after_run${shot_suffix}.png"
[[ -n $frame ]] || fail "the dialog went away"

# Escape in the box ends the program at once.
xdotool mousemove "$box_x" "$box_y" click 1
sleep 0.3
xdotool key Escape
wait_for 200 bash -c "! kill -0 $app_pid" || fail "Escape did not end the program"
status=0
wait "$app_pid" || status=$?
forget_pid "$app_pid"
[[ $status -eq 0 ]] || fail "the program ended with status $status"
echo "ok: dropped, typed, ran; output matches kelvane-cli on Linux; No kept it, Yes replaced it; Escape ended it"
