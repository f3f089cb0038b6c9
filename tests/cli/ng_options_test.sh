#!/usr/bin/env bash
# The filtering options end to end: each option and each pair of them,
# turned on by an option line of kelvane.ini and by kelvane-cli's flags,
# on a Shift-JIS and a UTF-8 log (with kelvane.ini in the log's encoding);
# then --removed, -v and what makes kelvane.ini unreadable or a run fail.
#
#   ng_options_test.sh KELVANE_CLI [EMULATOR...]
set -uo pipefail
cli=$(realpath "$1")
shift
emulator=("$@")
source "$(dirname "$(realpath "$0")")/../checks.sh"
cd "$work" || exit 1

# The program's own messages in English: on Windows they follow LANGUAGE
# (or the user's language), elsewhere the locale.
export LANGUAGE=en
run() { LC_ALL=C.UTF-8 "${emulator[@]}" "$cli" "$@"; }
# UTF-8 text in the encoding of the case.
encode() { if [[ $enc == sjis ]]; then iconv -f UTF-8 -t CP932; else cat; fi; }
# The output's lines end CR LF, as text-mode writing gives them.
decode() { if [[ $enc == sjis ]]; then iconv -f CP932 -t UTF-8; else cat; fi | tr -d '\r'; }

# A log: record i is "i 名無し 2009/10/18" and the i-th body ("^" between
# bodies), then a last record that is always kept.
make_log() {
  local IFS='^' i=0 body
  for body in $1; do
    i=$((i + 1))
    printf '%s 名無し 2009/10/18\n%s\n' "$i" "$body"
  done
  printf '99 名無し 2009/10/19\nlast\n'
}
# The records kept, by their numbers.
kept_log() {
  local IFS='^' i=0 body
  for body in $1; do
    i=$((i + 1))
    [[ " $2 " == *" $i "* ]] && printf '%s 名無し 2009/10/18\n%s\n' "$i" "$body"
  done
  printf '99 名無し 2009/10/19\nlast\n'
}

# name | option words | keyword rows ("^" between) | bodies | records kept
while IFS='|' read -r name words rows bodies kept; do
  [[ -z $name || $name == \#* ]] && continue
  for enc in sjis utf8; do
    for mode in ini cli; do
      flags=()
      ini=""
      if [[ $mode == ini ]]; then
        [[ -n $words ]] && ini="//kelvane: $words"$'\n'
      else
        for w in $words; do flags+=("--$w"); done
      fi
      ini+=$(tr '^' '\n' <<<"$rows")$'\n'
      printf '%s' "$ini" | encode >kelvane.ini
      make_log "$bodies" | encode >thread.txt
      out=$(run -y "${flags[@]}" thread.txt 2>err.txt)
      [[ $out == "編集が終了しました。" ]] || fail "$name ($enc, $mode): status '$out': $(cat err.txt)"
      if ! diff <(decode <threadJ.txt) <(kept_log "$bodies" "$kept") >diff.txt; then
        fail "$name ($enc, $mode): output differs: $(cat diff.txt)"
      fi
    done
  done
done <<'ROWS'
# Without an option: bytes, case as written.
plain||abc|ＡＢＣ^abc^x|1 3
# fold
fold_full_width|fold|abc123|ＡＢＣ１２３^abd^abc123|2
fold_half_width_katakana|fold|アフィリエイト|ｱﾌｨﾘｴｲﾄです^アフィリエイト^x|3
fold_voiced|fold|ガ|ｶﾞ^カ|2
fold_upper_case|fold|url|see URL^see url^see uri|3
fold_row_folded|fold|ＵＲＬ|url^x|2
fold_ideographic_space|fold|a b|a　b^ab|2
fold_on_characters|fold|A|ア^A|1
# kana
kana_text|kana|あいう|アイウ^あいう^アイ|3
kana_row|kana|アイウ|あいう^x|2
kana_not_fold|kana|あ|ｱ^x|1 2
# regex
regex_pattern|regex|/a.c/|xabcx^xacx|2
regex_literal_too|regex|/zz/^b|abc^zzz^x|3
regex_off_is_literal||/a.c/|abc^/a.c/|1
regex_digit_ascii|regex|/\A\d\d\z/|１２^12|1
regex_japanese|regex|/宣伝.*です/|宣伝のためです^です宣伝|2
# chain
chain_level_one|chain=1|spam|spam^>>1^>>2^x|3 4
chain_every_level|chain|spam|spam^>>1^>>2^＞＞３^x|5
chain_two_levels|chain=2|spam|spam^>>1^>>2^>>3|4
chain_range_and_list|chain=1|spam|x^spam^>>1-3^&gt;&gt;1，2^>>1,4|1 5
chain_forward_anchor|chain|spam|>>2^spam^x|1 3
chain_full_width_digits|chain|spam|spam^>>１^>>>2|
chain_without_number|chain|spam|spam^x|2
# pairs
fold_kana|fold kana|あふぃりえいと|ｱﾌｨﾘｴｲﾄ^アフィリエイト^x|3
fold_regex|fold regex|/abc/|ＡＢＣ^ABC^abd|3
fold_regex_pattern_as_written|fold regex|/ABC/|ABC^x|1 2
fold_chain|fold chain|spam|ＳＰＡＭ^>>1^x|3
kana_regex|kana regex|/あ.う/|アイウ^あいう^あう|3
kana_chain|kana chain=1|あ|ア^>>1^>>2|3
regex_chain|regex chain=1|/sp.m/|spam^>>1^>>2|3
ROWS

# Several option lines add up; the wider chain counts between the file and
# the command line.
enc=utf8
printf '//kelvane: fold\n//kelvane:\tchain=1\nspam\n' >kelvane.ini
make_log "ＳＰＡＭ^>>1^>>2^x" >thread.txt
run -y --chain=2 thread.txt >/dev/null 2>&1
diff -q <(decode <threadJ.txt) <(kept_log "ＳＰＡＭ^>>1^>>2^x" "4") >/dev/null || fail "option lines and flags do not add up"
# A comment of an option line is a comment.
printf '// //kelvane: fold\nspam\n' >kelvane.ini
run -y thread.txt >/dev/null 2>&1
diff -q <(decode <threadJ.txt) <(kept_log "ＳＰＡＭ^>>1^>>2^x" "1 2 3 4") >/dev/null || fail "a commented option line took effect"

# --removed: the records left out, in their order, as written; -v tells
# the counts on standard error.
printf 'spam\n' >kelvane.ini
make_log "spam^>>1^x^spam" >thread.txt
err=$(run -y -v --chain --removed=gone.txt thread.txt 2>&1 >/dev/null)
diff -q <(decode <gone.txt) <(printf '1 名無し 2009/10/18\nspam\n2 名無し 2009/10/18\n>>1\n4 名無し 2009/10/18\nspam\n') \
  >/dev/null || fail "--removed: $(cat gone.txt)"
diff -q <(decode <threadJ.txt) <(kept_log "spam^>>1^x^spam" "3") >/dev/null || fail "--removed changed the output"
[[ $err == "thread.txt: 5 records read, 2 left out by keyword, 1 by anchor; written to threadJ.txt" ]] ||
  fail "-v: '$err'"
# An existing FILE of --removed is asked about like the output.
echo old >gone.txt
run -n --removed=gone.txt thread.txt >/dev/null 2>&1
[[ $(cat gone.txt) == old ]] || fail "--removed replaced a file with -n"
# A symbolic link is POSIX's; Windows refuses it as it refuses the output's.
if ((${#emulator[@]} == 0)); then
  ln -sf threadJ.txt link.txt
  out=$(run -y --removed=link.txt thread.txt 2>/dev/null)
  [[ $out == "書き込みファイルをオープンできません。" ]] || fail "--removed followed a link: '$out'"
fi
out=$(run -y --removed=gone.txt thread.txt other.txt 2>err.txt)
[[ $? -eq 2 && $(cat err.txt) == *"--removed takes one FILE only"* ]] || fail "--removed with two FILEs"

# What makes kelvane.ini unreadable: the status, exit 1, the reason named.
while IFS='|' read -r name ini flags reason; do
  [[ -z $name ]] && continue
  printf '%b' "$ini" >kelvane.ini
  read -ra argv <<<"$flags"
  echo old >threadJ.txt
  rm -f gone.txt
  out=$(run -y --removed=gone.txt "${argv[@]}" thread.txt 2>err.txt)
  status=$?
  [[ $out == "iniファイルのオープンができません。" && $status -eq 1 ]] || fail "$name: '$out', exit $status"
  grep -qF -- "$reason" err.txt || fail "$name: no '$reason' in: $(cat err.txt)"
  # Nothing new takes a name: the old output stays, no file of the removed.
  [[ $(cat threadJ.txt) == old && ! -e gone.txt ]] || fail "$name: an output took its name"
done <<'ROWS'
unknown_word|//kelvane: fold fast\n||has an unknown word: fast
chain_zero|//kelvane: chain=0\n||has an unknown word: chain=0
upper_case_word|//kelvane: Fold\n||has an unknown word: Fold
too_long|//kelvane: fold                                                                                   kana\n||is longer than 99 bytes
bad_pattern|/a(/\n|--regex|the pattern /a(/ does not compile: missing closing parenthesis
lost_closing_slash|/abc\n|--regex|the keyword "/abc" begins with / but has lost its closing /
ROWS
# An option line of exactly 99 bytes fits.
printf '//kelvane: fold%84s\n' '' >kelvane.ini
[[ $(head -1 kelvane.ini | wc -c) -eq 100 ]] || fail "the 99-byte line is not 99 bytes"
out=$(run -y thread.txt 2>err.txt)
[[ $out == "編集が終了しました。" ]] || fail "a 99-byte option line: '$out' $(cat err.txt)"

# A match past PCRE2's limits fails the run: the status from before it,
# exit 1, the pattern and the line named.
printf '/(a+)+$/\n' >kelvane.ini
printf '1 2009/10/18\nok\n2 2009/10/18\n%sb\n3 2009/10/18\n' "$(printf 'a%.0s' {1..60})" >thread.txt
echo old >threadJ.txt
echo old >gone.txt
out=$(run -y --regex --removed=gone.txt thread.txt 2>err.txt)
status=$?
[[ $out == "ファイルがドロップされました。" && $status -eq 1 ]] || fail "pattern limit: '$out', exit $status"
[[ $(cat threadJ.txt) == old && $(cat gone.txt) == old ]] || fail "pattern limit: the old outputs were not kept whole"
# The input is named by its full path, as the system writes it.
grep -qE 'the pattern /\(a\+\)\+\$/ reached the limits of a match in .*thread\.txt at line 4$' err.txt ||
  fail "pattern limit: $(cat err.txt)"

checks_done "option checks" "the filtering options end to end"
