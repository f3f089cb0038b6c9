#!/usr/bin/env bash
# The manual pages, English and Japanese, and the help page against the
# program: they render without a warning, and each tells every status
# sentence and the overwrite question exactly as filter/status_text.h
# defines them, where kelvane.ini is looked for, that an LF log is written
# with CR LF, and (kelvane-cli) every exit code and option; the help page
# tells what Escape does to the overwrite question on each system.
#
#   man_pages_test.sh SOURCE_DIR MAN_DIR
# (MAN_DIR: the pages as the build configured them)
set -euo pipefail
src=$(realpath "$1")
man_dir=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/../checks.sh"

# The sentences, read from the one place they are written.
mapfile -t sentences < <(sed -n 's/^inline constexpr char k\(Status\|Question\)[A-Za-z]*\[\] = "\(.*\)";$/\2/p' \
  "$src/filter/status_text.h")
((${#sentences[@]} == 7)) || fail "expected 6 status sentences and the question, found ${#sentences[@]}"

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
# The pages as a reader sees them, at a width of 200 columns.
render() { LC_ALL=C.UTF-8 MANWIDTH=200 man -E UTF-8 -l -Tutf8 "$1" 2>/dev/null | LC_ALL=C.UTF-8 col -b; }
# The text of one section, from its heading to the next.
section() { sed -n "/^$1\$/,/^[^[:space:]]/p" | sed '1d;$d'; }

# Each language's page: where it lies, its headings (NAME SYNOPSIS
# DESCRIPTION OPTIONS EXIT-STATUS FILES EXAMPLES SEE-ALSO) and its words for
# "kelvane.ini in the current directory".
languages=(en ja)
declare -A page_dir=([en]=$man_dir [ja]=$man_dir/ja)
declare -A headings=(
  [en]='NAME|SYNOPSIS|DESCRIPTION|OPTIONS|EXIT STATUS|FILES|EXAMPLES|SEE ALSO'
  [ja]='名前|書式|説明|オプション|終了ステータス|ファイル|例|関連項目')
declare -A current_directory=([en]='current directory' [ja]='カレントディレクトリー')
# Its words for "an LF log comes out with CR LF", and the words it must not
# say: that the output is the log's bytes without exception.
declare -A lf_as_crlf=([en]='LF is written as CR LF' [ja]='LF はどれも CR LF で書かれ')
declare -A always_own_bytes=([en]="always the log's own bytes" [ja]='いつもログ自身のバイトのまま')

for lang in "${languages[@]}"; do
  IFS='|' read -r -a heads <<<"${headings[$lang]}"
  for page in kelvane-cli.1 kelvane.1; do
    file=${page_dir[$lang]}/$page
    name="$lang/$page"
    [[ -f $file ]] || { fail "$name: no page at $file"; continue; }
    for width in 80 60; do
      warnings=$(LC_ALL=C.UTF-8 MANWIDTH=$width man --warnings -E UTF-8 -l -Tutf8 "$file" 2>&1 >/dev/null)
      [[ -z $warnings ]] || fail "$name: man --warnings at $width columns: $warnings"
    done
    warnings=$(groff -ww -z -man -k -Tutf8 "$file" 2>&1)
    [[ -z $warnings ]] || fail "$name: groff -ww: $warnings"
    rendered=$(render "$file")
    # Lines joined, so that a sentence broken over two lines still counts.
    text=$(tr -s ' \n' '  ' <<<"$rendered")
    for sentence in "${sentences[@]}"; do
      [[ $text == *"$sentence"* ]] || fail "$name does not tell \"$sentence\""
    done
    for head in "${heads[@]}"; do
      grep -q "^\.SH \"\?$head\"\?$" "$file" || fail "$name has no $head section"
    done
    [[ $text == *"kelvane $version"* ]] || fail "$name does not name version $version"
    [[ $text == *"${lf_as_crlf[$lang]}"* ]] || fail "$name does not say that an LF log is written with CR LF"
    [[ $text == *"${always_own_bytes[$lang]}"* ]] && fail "$name says the output is always the log's own bytes"
    [[ $text == *"kelvane.ini"*"${current_directory[$lang]}"* || $text == *"${current_directory[$lang]}"*"kelvane.ini"* ]] ||
      fail "$name does not say where kelvane.ini is looked for"
    if [[ $page == kelvane-cli.1 ]]; then
      exit_codes=$(section "${heads[4]}" <<<"$rendered" | grep -oE '^ +[0-9]+( |$)' | tr -d ' ' | tr '\n' ' ' || true)
      [[ $exit_codes == "0 1 2 " ]] || fail "$name exit codes: $exit_codes"
      options_text=$(section "${heads[3]}" <<<"$rendered")
      for option in -k -y -n --encoding --fold --kana --regex --chain --removed -v --verbose --help --version; do
        grep -qE -- "^ +(-v, )?$option( |=|$|\[|,)" <<<"$options_text" || fail "$name does not describe $option"
      done
    else
      [[ $text == *'${XDG_CONFIG_HOME:-~/.config}/kelvane/'* ]] || fail "$name does not name the desktop's folder"
      for option in --desktop --help --version; do
        grep -qE -- "^ +$option( |$)" <<<"$(section "${heads[3]}" <<<"$rendered")" ||
          fail "$name does not describe $option"
      done
    fi
  done
done
# The Japanese pages say レコード for a record, as the CLI help does.
for page in kelvane-cli.1 kelvane.1; do
  grep -q '記録' "$man_dir/ja/$page" && fail "ja/$page calls a record 記録"
  grep -q 'レコード' "$man_dir/ja/$page" || fail "ja/$page never says レコード"
done

help=$src/res/help/kelvane.html
for sentence in "${sentences[@]}"; do
  grep -qF "$sentence" "$help" || fail "the help page does not tell \"$sentence\""
done
grep -qF '${XDG_CONFIG_HOME:-~/.config}/kelvane/' "$help" || fail "the help page does not name the desktop's folder"
grep -q '<html lang="ja">' "$help" || fail "the help page is not marked Japanese"
grep -qF 'LF はどれも CR LF で書かれます' "$help" || fail "the help page does not say that an LF log is written with CR LF"
grep -q 'いつもログのバイトのまま' "$help" && fail "the help page says the output is always the log's bytes"
# The overwrite question's Escape, told for each system: the toolkit's box
# takes it as No, the Windows Yes/No box ignores it.
grep -qE '<li>Linux: <kbd>Esc</kbd>.*「いいえ」と同じ' "$help" || fail "the help page does not say what Escape does on Linux"
grep -qE '<li>Windows: .*<kbd>Esc</kbd> は効きません' "$help" || fail "the help page does not say what Escape does on Windows"
grep -q "always the log's own bytes" "$src/README.md" && fail "README.md says the output is always the log's own bytes"

checks_done "checks" "both manual pages in English and Japanese and the help page render cleanly and tell all ${#sentences[@]} sentences"
