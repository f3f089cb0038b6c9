#!/usr/bin/env bash
# The dialog program without a display: DISPLAY, WAYLAND_DISPLAY and
# QT_QPA_PLATFORM unset, or DISPLAY naming a server that is not there.
# --help, --version and a usage error print and exit 0, 0 and 2 as if there
# were one; a start that would show the dialog says that it cannot before
# any line of the toolkit, exits 1 and is not killed by a signal, and makes
# nothing. The help, the usage error and that line are Japanese under a
# ja_JP locale.
#
#   no_display_test.sh KELVANE
set -uo pipefail

kelvane=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/../../checks.sh"

# A display number with no server: no socket and no lock file of its name.
absent=99
while [[ -e /tmp/.X11-unix/X$absent || -e /tmp/.X$absent-lock ]]; do absent=$((absent + 1)); done

# status | DISPLAY ("" for unset) | LANG ("" for unset) | arguments | pattern of
# stdout's first line | pattern of stderr's first line ("" for empty stderr).
# The first line of stderr is the program's own: the toolkit's reasons may
# come only after it.
cases=(
  "0|||--help|^Usage: kelvane \[--desktop\] \[FILE\]$|"
  "0|||-h|^Usage: kelvane|"
  "0|||--version|^kelvane [0-9]+(\.[0-9]+)+$|"
  "0|||-style fusion --help|^Usage: kelvane|"
  "0|||--platform xcb --version|^kelvane [0-9]|"
  "0||ja_JP.UTF-8|--help|^使い方: kelvane \[--desktop\] \[ファイル\]$|"
  "0||ja_JP.UTF-8|-style fusion -h|^使い方: kelvane|"
  "0||C.UTF-8|--help|^Usage: kelvane|"
  "0||ja_JP.UTF-8|--version|^kelvane [0-9]+(\.[0-9]+)+$|"
  "2|||--bogus|^$|^kelvane: unknown option --bogus$"
  "2|||--desktop --bogus thread.txt|^$|^kelvane: unknown option --bogus$"
  "2|||--help --bogus|^$|unknown option --bogus"
  "2||ja_JP.UTF-8|--bogus|^$|^kelvane: 不明なオプションです: --bogus$"
  "1||||^$|^kelvane: the dialog cannot be shown: there is no display to show it on$"
  "1|||thread.txt|^$|^kelvane: the dialog cannot be shown"
  "1|||--desktop|^$|^kelvane: the dialog cannot be shown"
  "1|:$absent|||^$|^kelvane: the dialog cannot be shown"
  "1||ja_JP.UTF-8||^$|^kelvane: 表示するディスプレイがないため、ダイアログを表示できません。$"
  "1|:$absent|ja_JP.UTF-8|thread.txt|^$|^kelvane: 表示するディスプレイがないため"
  "0|:$absent||--version|^kelvane [0-9]|"
)

for row in "${cases[@]}"; do
  IFS='|' read -r want display lang args out_pattern err_pattern <<<"$row"
  name="kelvane $args${display:+ (DISPLAY=$display)}${lang:+ (LANG=$lang)}"
  rm -rf "$work/home" && mkdir -p "$work/home"
  read -ra argv <<<"$args"
  (
    cd "$work/home" || exit 99
    unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM LANG LANGUAGE LC_ALL LC_MESSAGES
    [[ -n $display ]] && export DISPLAY=$display
    [[ -n $lang ]] && export LANG=$lang
    export HOME=$work/home XDG_CONFIG_HOME=$work/home/config XDG_RUNTIME_DIR=$work/home
    exec "$kelvane" "${argv[@]}" >"$work/out" 2>"$work/err"
  )
  status=$?
  ((status > 128)) && fail "$name: killed by signal $((status - 128)): $(head -c 300 "$work/err")"
  [[ $status == "$want" ]] || fail "$name: exit status $status, not $want"
  head -n 1 "$work/out" | grep -Eq -- "$out_pattern" || [[ ! -s $work/out && $out_pattern == '^$' ]] ||
    fail "$name: standard output: $(head -c 200 "$work/out")"
  if [[ -z $err_pattern ]]; then
    [[ -s $work/err ]] && fail "$name: wrote to standard error: $(head -c 200 "$work/err")"
  else
    head -n 1 "$work/err" | grep -Eq -- "$err_pattern" ||
      fail "$name: standard error does not begin with $err_pattern: $(head -c 300 "$work/err")"
  fi
  [[ $out_pattern == '^$' && -s $work/out ]] && fail "$name: wrote to standard output"
  [[ -e $work/home/config/kelvane ]] && fail "$name: made the desktop folder without a dialog"
done
checks_done "starts without a display" "${#cases[@]} starts without a display"
