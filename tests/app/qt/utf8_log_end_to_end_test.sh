#!/usr/bin/env bash
# A UTF-8 thread log through the built dialog on a real X server of the
# test's own: the file dragged onto the dialog over XDND, 宣伝 typed as keys
# (with a UTF-8 kelvane.ini beside it that lists 広告), the button pressed by
# Tab and Enter; the records holding either are gone from the output, which
# is otherwise the log's own bytes.
#
#   utf8_log_end_to_end_test.sh KELVANE DRAG_SOURCE PYTHON
#
# PYTHON is an interpreter with the Atspi typelib: the status line is read
# as a screen reader reads it, so that each step waits for the one before.
set -euo pipefail

kelvane=$(realpath "$1")
drag_source=$(realpath "$2")
python=$3

source "$(dirname "$(realpath "$0")")/../x_display.sh"
show_on_failure "$work/kelvane.log" kelvane

need_tools Xvfb xdotool xdpyinfo xmodmap "$python"

start_xvfb
export QT_QPA_PLATFORM=xcb
start_accessibility_bus

input="$work/スレ.txt"
printf 'スレッドの題\n1 2009/10/18 ID:aaa\n普通の投稿\n2 2009/10/18 ID:bbb\n宣伝です\n3 2009/10/19 ID:ccc\nここに広告\n4 2009/10/19 ID:ddd\n残る投稿\n5 2009/10/20 ID:eee\n最後の宣伝\n' >"$input"
printf '// 注釈の行\n広告\n' >"$work/kelvane.ini"
expected="$work/expected.txt"
printf 'スレッドの題\r\n1 2009/10/18 ID:aaa\r\n普通の投稿\r\n4 2009/10/19 ID:ddd\r\n残る投稿\r\n5 2009/10/20 ID:eee\r\n最後の宣伝\r\n' >"$expected"
output="$work/スレJ.txt"

start_dialog "$work"
start_status_reader "$python"

drop_on_dialog "$drag_source" "$input"

# xdotool types a character that no key holds by binding it to a spare key
# for an instant, and a dialog slow to read the key then finds it unbound.
# 宣 and 伝 get spare keys of their own for the whole test instead. xdotool
# reads its text in the locale's encoding, which has to be UTF-8 for it.
spare=($(xmodmap -pke | awk 'NF == 3 { print $2 }' | tail -n 2))
((${#spare[@]} == 2)) || fail "the X server has no two spare keys"
xmodmap -e "keycode ${spare[0]} = U5BA3" -e "keycode ${spare[1]} = U4F1D"
xdotool windowfocus --sync "$window"
LC_ALL=C.UTF-8 xdotool type --delay 150 '宣伝'
xdotool key --delay 30 Tab
xdotool key --delay 30 Return

wait_for_status '編集が終了しました。' 200 || fail "the run did not finish"
cmp -s "$expected" "$output" ||
  fail "the output is not the log without its 宣伝 and 広告 records: $(od -c "$output" 2>&1 | head -20)"

# Escape in the box ends the program.
xdotool windowfocus --sync "$window"
xdotool key Tab
escape_ends_dialog
echo "PASS"
