#!/usr/bin/env bash
# kelvane.exe's --help, --version and usage error under Wine, with standard
# output and error redirected as a terminal's user does: the help and the
# error in the user's UI language (Japanese under Wine's ja_JP, English
# under C.UTF-8), the version line naming the program alone, and the exit
# statuses 0, 0 and 2.
#
#   help_text_test.sh PREFIX KELVANE_EXE VERSION
set -uo pipefail
prefix=$1
kelvane_exe=$(realpath "$2")
version=$3
source "$(dirname "$(realpath "$0")")/../../checks.sh"
# shellcheck source=../../../scripts/wine-env.sh
source "$(dirname "$(realpath "$0")")/../../../scripts/wine-env.sh"
kelvane_wine_prefix "$prefix" || exit 1

# locale | arguments | status | stream | its first line
while IFS='|' read -r locale args want stream first; do
  [[ -z $locale ]] && continue
  read -ra argv <<<"$args"
  LC_ALL=$locale LANG=$locale "$WINE" "$kelvane_exe" "${argv[@]}" >"$work/out" 2>"$work/err"
  status=$?
  name="kelvane.exe $args under $locale"
  [[ $status == "$want" ]] || fail "$name: exit status $status, not $want"
  line=$(head -n 1 "$work/$stream" | tr -d '\r')
  [[ $line == "$first" ]] || fail "$name: $stream begins '$line', not '$first'"
  other=$([[ $stream == out ]] && echo err || echo out)
  [[ -s $work/$other ]] && fail "$name: wrote to std$other: $(head -c 200 "$work/$other")"
done <<ROWS
ja_JP.UTF-8|--help|0|out|使い方: kelvane [--desktop] [ファイル]
C.UTF-8|--help|0|out|Usage: kelvane [--desktop] [FILE]
ja_JP.UTF-8|--bogus|2|err|kelvane: 不明なオプションです: --bogus
C.UTF-8|--bogus|2|err|kelvane: unknown option --bogus
ja_JP.UTF-8|--version|0|out|kelvane $version
C.UTF-8|--version|0|out|kelvane $version
ROWS

checks_done "checks" "kelvane.exe's help, usage error and version in both languages"
