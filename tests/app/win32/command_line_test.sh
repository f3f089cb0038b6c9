#!/usr/bin/env bash
# kelvane.exe started with a command line under Wine, on a real X server of
# the test's own with openbox, as the Start-menu shortcut and a terminal
# start it. Each case starts it in a folder of its own (the terminal's, with
# a kelvane.ini that takes out the records holding "spam") with the case's
# arguments, reads the status line from another process, runs with Tab and
# Enter, ends it with Escape, and checks the output, the user's folder
# (%APPDATA%\kelvane of the prefix) and the kelvane.ini in it:
#   first_start      --desktop FILE: the folder and its first kelvane.ini are
#                    made, FILE (named relative to the terminal's folder) is
#                    taken as dropped, the run reads the new kelvane.ini and
#                    takes out nothing
#   user_ini_kept    --desktop FILE, the user's kelvane.ini holding 広告: the
#                    file stays as it is, and the run takes out 広告's records
#   from_a_terminal  FILE SECOND: FILE as dropped, SECOND ignored, the
#                    terminal's kelvane.ini read, no user folder made
#   folder_refused   --desktop FILE, a file where the folder would be: the
#                    dialog starts all the same, in the terminal's folder
#
#   command_line_test.sh WINE_RUN PREFIX KELVANE_EXE STATUS_READER_EXE FIRST_INI
#
# WINE_RUN runs a Windows program in PREFIX; FIRST_INI is res/kelvane.ini.
# Every wait is bounded.
set -euo pipefail

wine_run=$(realpath "$1")
prefix=$2
kelvane_exe=$(realpath "$3")
reader_exe=$(realpath "$4")
first_ini=$(realpath "$5")

source "$(dirname "$(realpath "$0")")/../x_display.sh"
case_name=setup
for log in kelvane openbox reader; do show_on_failure "$work/$log.log" "$log"; done
show_on_failure "$work/status.log" "status line"
# The user's folder of the prefix goes last, once every program has ended.
user_folder=
at_exit 'wait 2>/dev/null; [[ -z $user_folder ]] || rm -rf "$user_folder"'

need_tools Xvfb openbox xdotool xwininfo xdpyinfo iconv

start_xvfb
start_openbox || fail "openbox did not start"

# Wine in the prefix, its server and desktop started anew on this display
# (a desktop started without one would have none).
# shellcheck source=../../../scripts/wine-env.sh
source "$(dirname "$wine_run")/wine-env.sh"
kelvane_wine_prefix "$prefix"
"$WINESERVER" -k 2>/dev/null || true
"$WINESERVER" -w 2>/dev/null || true
# The prefix's server and its desktop were started for this display.
at_exit '"$WINESERVER" -k 2>/dev/null'
run_wine() { "$wine_run" "$prefix" "$@"; }

# The user's folder as the prefix has it.
appdata_win=$(run_wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(run_wine winepath -u "$appdata_win" 2>/dev/null | tr -d '\r')
[[ -d $appdata ]] || fail "no application data folder in the prefix: $appdata_win"
user_folder=$appdata/kelvane

# The log, record by record, in Shift-JIS with CR LF: what each keyword file
# takes out is known without running anything else.
sjis() { iconv -f UTF-8 -t CP932; }
printf -v intro 'スレッドの始まり\r\n'
printf -v spam '2009/10/18 一 ID:aaa\r\nspam here\r\n'
printf -v ad '2009/10/19 二 ID:bbb\r\n広告です\r\n'
printf -v kept '2009/10/20 三 ID:ccc\r\n残る本文\r\n'
printf -v last '2009/10/21 最後\r\nspam 広告 でも最後は残る\r\n'
terminal="$work/ログ 置き場"
mkdir "$terminal"
log_file="スレ 1.txt"
output_file="スレ 1J.txt"
printf '%s' "$intro$spam$ad$kept$last" | sjis >"$terminal/$log_file"
printf 'second\r\n2009/10/18 x\r\nspam\r\n' >"$terminal/second.txt"
printf '// 端末のフォルダー\r\nspam\r\n' | sjis >"$terminal/kelvane.ini"
cp "$terminal/kelvane.ini" "$work/terminal.ini"
printf '%s' "$intro$spam$ad$kept$last" | sjis >"$work/expected.none"
printf '%s' "$intro$ad$kept$last" | sjis >"$work/expected.spam"
printf '%s' "$intro$spam$kept$last" | sjis >"$work/expected.ad"
printf '広告\r\n' | sjis >"$work/user.ini"

# From here on every text the status line takes is read.
windows_path() { printf 'Z:%s' "${1//\//\\}"; }
status_log=$work/status.log
"$wine_run" "$prefix" "$reader_exe" "$(windows_path "$status_log")" >"$work/reader.log" 2>&1 &
stop_at_exit $!
wait_for 300 test -e "$status_log.ready" || fail "the status line reader did not start"

# Starts kelvane.exe in the terminal's folder with the arguments given, runs
# once with Tab and Enter, and ends it with Escape. The status line must
# have said that FILE was dropped, then that the run finished.
start_and_run() {
  local lines_before
  lines_before=$(wc -l <"$status_log")
  (cd "$terminal" && exec "$wine_run" "$prefix" "$kelvane_exe" "$@" >"$work/kelvane.log" 2>&1) &
  app_pid=$!
  stop_at_exit "$app_pid"
  local window
  window=$(timeout 60 xdotool search --sync --onlyvisible --name '^KelvaneVer1\.1Hello$' | head -n1) ||
    fail "the dialog did not appear"
  [[ -n $window ]] || fail "the dialog did not appear"
  wait_for 100 grep -q 'ファイルがドロップされました。' <(tail -n +"$((lines_before + 1))" "$status_log") ||
    fail "FILE was not taken as dropped"
  local info box_x box_y
  info=$(xwininfo -id "$window")
  # The middle of the keyword box (7, 38, 69 x 63 of 84 x 125 dialog units).
  box_x=$(($(awk '/Absolute upper-left X/ {print $4}' <<<"$info") + $(awk '/Width:/ {print $2}' <<<"$info") * 49 / 100))
  box_y=$(($(awk '/Absolute upper-left Y/ {print $4}' <<<"$info") + $(awk '/Height:/ {print $2}' <<<"$info") * 56 / 100))
  xdotool mousemove --sync "$box_x" "$box_y" click 1
  sleep 0.3
  xdotool key --delay 100 Tab
  xdotool key --delay 100 Return
  wait_for 300 grep -q '編集が終了しました。' <(tail -n +"$((lines_before + 1))" "$status_log") ||
    fail "the run did not finish: $(tail -n +"$((lines_before + 1))" "$status_log")"
  # The template's own sentence may be read once before the dialog has set
  # its own; after it, exactly the drop and the run's outcome.
  tail -n +"$((lines_before + 1))" "$status_log" | grep -vxF 'テキストファイルをドロップしてください。' |
    cmp -s - <(printf 'ファイルがドロップされました。\n編集が終了しました。\n') ||
    fail "status line sentences: $(tail -n +"$((lines_before + 1))" "$status_log")"
  xdotool mousemove "$box_x" "$box_y" click 1
  sleep 0.3
  xdotool key Escape
  wait_for 200 bash -c "! kill -0 $app_pid" || fail "Escape did not end the program"
  local status=0
  wait "$app_pid" || status=$?
  forget_pid "$app_pid"
  [[ $status -eq 0 ]] || fail "the program ended with status $status"
}

# name | arguments, split at ";" | what is in the user's folder's place
# before | what the run took out | what is there afterwards
#   before:  none, user_ini (a kelvane.ini holding 広告), file (a file named
#            kelvane)
#   after:   first_ini, user_ini, none, file
cases=(
  "first_start|--desktop;$log_file|none|none|first_ini"
  "user_ini_kept|--desktop;$log_file|user_ini|ad|user_ini"
  "from_a_terminal|$log_file;second.txt|none|spam|none"
  "folder_refused|--desktop;$log_file|file|spam|file"
)
for row in "${cases[@]}"; do
  IFS='|' read -r case_name arguments before taken after <<<"$row"
  IFS=';' read -r -a argv <<<"$arguments"
  rm -rf "$user_folder"
  rm -f "$terminal/$output_file" "$terminal/secondJ.txt"
  case $before in
    user_ini) mkdir "$user_folder" && cp "$work/user.ini" "$user_folder/kelvane.ini" ;;
    file) printf 'not a folder\r\n' >"$user_folder" ;;
  esac
  start_and_run "${argv[@]}"

  cmp "$work/expected.$taken" "$terminal/$output_file" ||
    fail "the output is not the log without the records of '$taken': $(iconv -f CP932 -t UTF-8 "$terminal/$output_file")"
  [[ ! -e $terminal/secondJ.txt ]] || fail "a second FILE was run"
  cmp -s "$work/terminal.ini" "$terminal/kelvane.ini" || fail "the terminal's kelvane.ini changed"
  case $after in
    first_ini) cmp "$first_ini" "$user_folder/kelvane.ini" || fail "the user's folder has no first kelvane.ini" ;;
    user_ini) cmp "$work/user.ini" "$user_folder/kelvane.ini" || fail "the user's kelvane.ini changed" ;;
    none) [[ ! -e $user_folder ]] || fail "a start without --desktop made the user's folder" ;;
    file)
      [[ $(cat "$user_folder") == $'not a folder\r' ]] || fail "the file in the folder's place changed"
      grep -q 'cannot make the folder' "$work/kelvane.log" || fail "no word of the folder: $(cat "$work/kelvane.log")"
      ;;
  esac
done
case_name=all
echo "ok: ${#cases[@]} starts: --desktop made the folder and kept the user's kelvane.ini, FILE taken as dropped"
