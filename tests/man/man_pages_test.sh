#!/usr/bin/env bash
# The manual pages and the help page against the program: they render
# without a warning, and each tells every status sentence and the overwrite
# question exactly as filter/status_text.h defines them, where kelvane.ini
# is looked for, and (kelvane-cli) every exit code.
#
#   man_pages_test.sh SOURCE_DIR MAN_DIR
# (MAN_DIR: the pages as the build configured them)
set -euo pipefail
src=$(realpath "$1")
man_dir=$(realpath "$2")
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# The sentences, read from the one place they are written.
mapfile -t sentences < <(sed -n 's/^inline constexpr char k\(Status\|Question\)[A-Za-z]*\[\] = "\(.*\)";$/\2/p' \
  "$src/filter/status_text.h")
((${#sentences[@]} == 7)) || fail "expected 6 status sentences and the question, found ${#sentences[@]}"

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
for page in kelvane-cli.1 kelvane.1; do
  file=$man_dir/$page
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 "$file" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$page: man --warnings: $warnings"
  warnings=$(groff -ww -z -man -k -Tutf8 "$file" 2>&1)
  [[ -z $warnings ]] || fail "$page: groff -ww: $warnings"
  # The text as a reader sees it, lines joined, so that a sentence broken
  # over two lines still counts.
  text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l -Tutf8 "$file" 2>/dev/null | col -b | tr -s ' \n' '  ')
  for sentence in "${sentences[@]}"; do
    [[ $text == *"$sentence"* ]] || fail "$page does not tell \"$sentence\""
  done
  for section in NAME SYNOPSIS DESCRIPTION OPTIONS "EXIT STATUS" FILES EXAMPLES "SEE ALSO"; do
    grep -q "^\.SH \"\?$section\"\?$" "$file" || fail "$page has no $section section"
  done
  [[ $text == *"kelvane $version"* ]] || fail "$page does not name version $version"
  [[ $text == *"kelvane.ini"*"current directory"* ]] || fail "$page does not say where kelvane.ini is looked for"
done

cli_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l -Tutf8 "$man_dir/kelvane-cli.1" | col -b)
exit_codes=$(sed -n '/^EXIT STATUS/,/^[A-Z]/p' <<<"$cli_text" | grep -oE '^ +[0-9]+( |$)' | tr -d ' ' | tr '\n' ' ' || true)
[[ $exit_codes == "0 1 2 " ]] || fail "kelvane-cli.1 exit codes: $exit_codes"
options_text=$(sed -n '/^OPTIONS/,/^[A-Z]/p' <<<"$cli_text")
for option in -k -y -n --encoding=ENCODING --help --version; do
  grep -qE -- "^ +$option( |$)" <<<"$options_text" || fail "kelvane-cli.1 does not describe $option"
done
dlg_text=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l -Tutf8 "$man_dir/kelvane.1" | col -b | tr -s ' \n' '  ')
[[ $dlg_text == *'${XDG_CONFIG_HOME:-~/.config}/kelvane/'* ]] ||
  fail "kelvane.1 does not name the desktop's folder"

help=$src/res/help/kelvane.html
for sentence in "${sentences[@]}"; do
  grep -qF "$sentence" "$help" || fail "the help page does not tell \"$sentence\""
done
grep -qF '${XDG_CONFIG_HOME:-~/.config}/kelvane/' "$help" || fail "the help page does not name the desktop's folder"
grep -q '<html lang="ja">' "$help" || fail "the help page is not marked Japanese"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "ok: both manual pages and the help page render cleanly and tell all ${#sentences[@]} sentences"
