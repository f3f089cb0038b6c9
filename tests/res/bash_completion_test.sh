#!/usr/bin/env bash
# kelvane-cli's bash completion as bash runs it: each row is the words typed
# so far (the last one being completed) and the completions expected.
#
#   bash_completion_test.sh COMPLETION_FILE
set -uo pipefail
completion=$(realpath "$1")
source "$(dirname "$(realpath "$0")")/../checks.sh"
cd "$work"
mkdir logs 'old logs'
touch thread.txt 'two words.txt' logs/a.txt -- '-dash.txt'

# shellcheck source=/dev/null
source "$completion"
[[ $(complete -p kelvane-cli) == 'complete -F _kelvane_cli kelvane-cli' ]] || {
  echo "FAIL: no completion registered for kelvane-cli" >&2
  exit 1
}

check() {
  local expected=$1
  shift
  COMP_WORDS=(kelvane-cli "$@")
  COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _kelvane_cli kelvane-cli "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
  local actual
  actual=$(printf '%s\n' "${COMPREPLY[@]}" | sort | paste -sd'|')
  if [[ $actual != "$expected" ]]; then
    fail "kelvane-cli $* -> '$actual', expected '$expected'"
  fi
}

check '--|--chain|--chain=|--encoding=|--fold|--help|--kana|--regex|--removed=|--verbose|--version|-k|-n|-v|-y' -
check '--|--chain|--chain=|--encoding=|--fold|--help|--kana|--regex|--removed=|--verbose|--version' --
check '--help' --h
check '--fold' --f
check '--chain|--chain=' --ch
check '--encoding=' --e
# -y and -n exclude each other: once one is given, neither is offered.
check '--|--chain|--chain=|--encoding=|--fold|--help|--kana|--regex|--removed=|--verbose|--version|-k|-v' -y thread.txt -
check '--|--chain|--chain=|--encoding=|--fold|--help|--kana|--regex|--removed=|--verbose|--version|-k|-v' -k spam -n -
# The values of --encoding, after its "=" (a word of its own in bash), as
# the next word, or within one word.
check 'auto|cp932|utf-8' --encoding =
check 'utf-8' --encoding = u
check 'auto|cp932|utf-8' --encoding ''
check 'cp932' -y --encoding c
check '--encoding=auto|--encoding=cp932|--encoding=utf-8' --encoding=
check '--encoding=utf-8' --encoding=ut
check 'thread.txt' --encoding = utf-8 th
check 'thread.txt' -- --encoding th
# The values of --chain=, and the file of --removed in each of its forms.
check '--chain=1|--chain=2|--chain=3|--chain=4|--chain=5|--chain=6|--chain=7|--chain=8|--chain=9' --chain=
check '--chain=3' --chain=3
check '--removed=thread.txt|--removed=two words.txt' --removed=t
check 'thread.txt|two words.txt' --removed = t
check 'logs/a.txt' --removed logs/
check 'thread.txt' --removed = gone.txt th
check '' -k ''
check '' -k th
check 'thread.txt' -k spam th
check 'two words.txt' two
check 'logs' -y l
check 'old logs' -y -k x old
check 'logs/a.txt' logs/
check '-dash.txt|logs|old logs|thread.txt|two words.txt' -n ''
# After "--" a word starting with '-' is a file name.
check '-dash.txt' -- -d
check '' -- -zz

checks_done "completions" "options and file names complete"
