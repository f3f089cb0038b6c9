#!/usr/bin/env bash
# kelvane-cli end to end, as a script would use it: every outcome of a run,
# the exit status, what goes to standard output and standard error, and what
# is left on disk. Each case runs in a fresh directory that holds the input
# and, unless the case says otherwise, a kelvane.ini.
#
#   end_to_end_test.sh PATH-TO-kelvane-cli VERSION [RUNNER...]
#
# With a RUNNER (the Windows build's: scripts/wine-run.sh PREFIX) the program
# is kelvane-cli.exe, run through it. The cases that need POSIX file types,
# /proc, file-size limits or /dev/full are left out then, and the cases of
# Windows itself run instead; everything else is the same test on both.
set -u
cli=$(realpath "$1")
version=$2
shift 2
runner=("$@")
windows=false
[ ${#runner[@]} -gt 0 ] && windows=true
export LC_ALL=C.UTF-8
# The program's own messages in English: on Windows they follow LANGUAGE
# before the UI language, which Wine takes from its locale (Japanese here).
export LANGUAGE=en

passed=0
failed=0
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvane-e2e-XXXXXX")
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT

S_DROP_FILE='テキストファイルをドロップしてください。'
S_DROPPED='ファイルがドロップされました。'
S_NO_INI='iniファイルのオープンができません。'
S_NO_OUTPUT='書き込みファイルをオープンできません。'
S_LIMIT='ID:XXXなどがないため編集できません。'
S_DONE='編集が終了しました。'

# The synopsis as the README shows it: the help and every usage error begin
# with it.
synopsis=$(grep -m1 '^Usage: kelvane-cli ' "$(dirname "$(realpath "$0")")/../../README.md")
[ -n "$synopsis" ] || { echo "FAIL: README.md shows no synopsis of kelvane-cli" >&2; exit 1; }

# A thread log with CR LF line ends: a leading line, then three posts.
LOG=$'head of thread\r\n2009/10/18 ID:aaa\r\nfirst post\r\n2009/10/18 ID:bbb\r\nspam here\r\n2009/10/19 ID:ccc\r\nlast post\r\n'
LOG_WITHOUT_SPAM=$'head of thread\r\n2009/10/18 ID:aaa\r\nfirst post\r\n2009/10/19 ID:ccc\r\nlast post\r\n'

new_case() {  # new_case NAME: a fresh directory with the log and a keyword file naming "spam"
  name=$1
  dir="$work/$passed-$failed-$RANDOM"
  mkdir -p "$dir" && cd "$dir" || exit 1
  printf '%s' "$LOG" > thread.txt
  printf '// keywords\nspam\n' > kelvane.ini
}

run() {  # run ARGS...: runs the program with no terminal on standard input
  "${runner[@]}" "$cli" "$@" < /dev/null > stdout.txt 2> stderr.txt
  rc=$?
}

ok() { passed=$((passed + 1)); }
fail() { failed=$((failed + 1)); echo "FAIL [$name] $*"; }

expect_rc() { [ "$rc" -eq "$1" ] && ok || fail "exit status $rc, expected $1; stderr: $(cat stderr.txt)"; }
expect_stdout() {
  local want; want=$(printf '%s\n' "$@")
  [ "$(cat stdout.txt)" == "$want" ] && ok || fail "stdout '$(cat stdout.txt)', expected '$want'"
}
expect_file() {  # expect_file PATH BYTES
  if [ ! -f "$1" ]; then fail "$1 missing"; return; fi
  cmp -s "$1" <(printf '%s' "$2") && ok || fail "$1 holds $(od -c "$1" | head -5)"
}
expect_absent() { [ ! -e "$1" ] && [ ! -L "$1" ] && ok || fail "$1 exists"; }
expect_stderr_has() { grep -qF -- "$1" stderr.txt && ok || fail "stderr lacks '$1': $(cat stderr.txt)"; }
expect_stderr_empty() { [ ! -s stderr.txt ] && ok || fail "stderr: $(cat stderr.txt)"; }

# --- outcomes of one run --------------------------------------------------

new_case finished
run thread.txt
expect_rc 0; expect_stdout "$S_DONE"; expect_stderr_empty
expect_file threadJ.txt "$LOG_WITHOUT_SPAM"
expect_file thread.txt "$LOG"

new_case "missing input"
run nothing.txt
expect_rc 1; expect_stdout "$S_DROP_FILE"; expect_absent nothingJ.txt
expect_stderr_has "nothing.txt: cannot open the text file: there is no such file."

new_case "empty path is a run with nothing dropped"
run ""
expect_rc 1; expect_stdout "$S_DROP_FILE"; expect_absent J

new_case "input is a directory"
mkdir folder.d
run folder.d
expect_rc 1; expect_stdout "$S_DROP_FILE"; expect_absent folderJ.d
expect_stderr_has "folder.d: cannot open the text file: it is a folder."

new_case "missing keyword file, keywords given"
rm kelvane.ini
run -k spam thread.txt
expect_rc 1; expect_stdout "$S_NO_INI"; expect_absent threadJ.txt
# The line names the folder where it was looked for.
expect_stderr_has ", the current folder, where it is looked for; an empty kelvane.ini there will do."
$windows || expect_stderr_has "kelvane-cli: kelvane.ini is not in $dir, the current folder"

new_case "kelvane.ini that cannot be read"
rm kelvane.ini && mkdir kelvane.ini
run thread.txt
expect_rc 1; expect_stdout "$S_NO_INI"; expect_absent threadJ.txt
expect_stderr_has "kelvane.ini: cannot open the keyword file: it is a folder; it is looked for in the current folder, "
expect_stderr_has ", and an empty one will do."

new_case "input and keyword file both missing"
rm kelvane.ini
run nothing.txt
expect_rc 1; expect_stdout "$S_DROP_FILE"

new_case "the keyword file itself dropped"
run kelvane.ini
expect_rc 1; expect_stdout "$S_NO_INI"; expect_absent kelvaneJ.ini
expect_stderr_has "kelvane.ini: cannot open the keyword file: this run has it open already;"

new_case "existing output, -n"
printf 'old output\n' > threadJ.txt
run -n thread.txt
expect_rc 1; expect_stdout "$S_DROPPED"; expect_file threadJ.txt $'old output\n'
expect_stderr_has "threadJ.txt exists already and was kept; -y replaces it."

new_case "existing output, no terminal to ask"
printf 'old output\n' > threadJ.txt
run thread.txt
expect_rc 1; expect_stdout "$S_DROPPED"; expect_file threadJ.txt $'old output\n'
expect_stderr_has "threadJ.txt exists already and was kept; -y replaces it."

new_case "existing output, -y"
printf 'old output that is longer than the new one will be, by quite a lot of bytes\n' > threadJ.txt
run -y thread.txt
expect_rc 0; expect_stdout "$S_DONE"; expect_file threadJ.txt "$LOG_WITHOUT_SPAM"

if ! $windows; then
new_case "existing output, asked on a terminal"
printf 'old\n' > threadJ.txt
for answer in n YES; do
  script -qec "'$cli' thread.txt" /dev/null <<< "$answer" > tty.txt 2>&1
  rc=$?
  # One FILE: the question stands alone.
  grep -q '^ファイルを上書きします。 (y/n)' tty.txt && ok || fail "no prompt: $(cat tty.txt)"
  if [ "$answer" = n ]; then
    expect_rc 1; expect_file threadJ.txt $'old\n'
  else
    expect_rc 0; expect_file threadJ.txt "$LOG_WITHOUT_SPAM"
  fi
done

new_case "several files asked on a terminal: each question names its output"
mkdir sub && printf '%s' "$LOG" > sub/other.txt
printf 'old\n' > threadJ.txt
printf 'old\n' > sub/otherJ.txt
script -qec "'$cli' thread.txt sub/other.txt" /dev/null <<< $'n\ny' > tty.txt 2>&1
rc=$?
grep -q '^threadJ.txt: ファイルを上書きします。 (y/n)' tty.txt && ok || fail "first prompt: $(cat tty.txt)"
grep -q 'sub/otherJ.txt: ファイルを上書きします。 (y/n)' tty.txt && ok || fail "second prompt: $(cat tty.txt)"
expect_rc 1; expect_file threadJ.txt $'old\n'; expect_file sub/otherJ.txt "$LOG_WITHOUT_SPAM"
fi

new_case "a directory of the output's name"
mkdir threadJ.txt
run -y thread.txt
expect_rc 1; expect_stdout "$S_NO_OUTPUT"
expect_stderr_has "threadJ.txt: cannot create the output file: it is not a regular file."
[ -d threadJ.txt ] && ok || fail "directory gone"
run -n thread.txt
expect_rc 1; expect_stdout "$S_DROPPED"

if ! $windows; then
new_case "a symbolic link of the output's name"
printf 'precious\n' > target.txt
ln -s target.txt threadJ.txt
run -y thread.txt
expect_rc 1; expect_stdout "$S_NO_OUTPUT"; expect_file target.txt $'precious\n'
expect_stderr_has "threadJ.txt: cannot create the output file: it is a symbolic link, which is never written through."
[ -L threadJ.txt ] && ok || fail "link replaced"

new_case "a dangling symbolic link of the output's name"
ln -s "$dir/not-there.txt" threadJ.txt
run -y thread.txt
expect_rc 1; expect_stdout "$S_NO_OUTPUT"; expect_absent not-there.txt
expect_stderr_has "threadJ.txt: cannot create the output file: it is a symbolic link, which is never written through."
fi

new_case "a read-only output"
printf 'keep me\n' > threadJ.txt
chmod 0444 threadJ.txt
run -y thread.txt
expect_rc 1; expect_stdout "$S_NO_OUTPUT"; expect_file threadJ.txt $'keep me\n'
expect_stderr_has "threadJ.txt: cannot create the output file: it is read-only."

new_case "a hard link to the input under the output's name"
ln thread.txt threadJ.txt
run -y thread.txt
expect_rc 1; expect_stdout "$S_NO_OUTPUT"; expect_file thread.txt "$LOG"
expect_stderr_has "threadJ.txt: cannot create the output file: this run has it open already."

new_case "record limit"
for i in $(seq 1 150); do printf 'line %d\n' "$i"; done > flat.txt
run flat.txt
expect_rc 1; expect_stdout "$S_LIMIT"
expect_stderr_has "flat.txt: at line 101 a record grew past 100 lines; the rest of the file was not read."
for i in $(seq 1 101); do printf 'line %d\r\n' "$i"; done > expected.txt
cmp -s flatJ.txt expected.txt && ok || fail "output is not the first 101 pieces"

new_case "warnings change neither the outcome nor the exit status"
printf '2009/10/18 ID:a\r\nspam\r\n2009/10/19 ID:b\r\nkept\x1aleft out' > z.txt
run z.txt
expect_rc 0; expect_stdout "$S_DONE"; expect_file zJ.txt $'2009/10/19 ID:b\r\nkept'
expect_stderr_has "warning: "
expect_stderr_has "z.txt: the text ends at the Ctrl-Z (0x1A) at offset 44; the 9 bytes from there to the end of the file were left out."
run -y -k "$(printf 'q%.0s' $(seq 1 197))" -k spam thread.txt
expect_rc 0; expect_stdout "$S_DONE"
expect_stderr_has 'warning: the keywords typed are cut at 198 of their 203 bytes in Shift-JIS; left out: "\nspam"'
run -y -k '😀' -k $'\xff' -k kept z.txt
expect_rc 0; expect_stdout "$S_DONE"
expect_stderr_has 'warning: keyword "😀" (typed row 1) is left out: the log'"'"'s encoding has no character for part of it.'
# Windows hands the arguments on as UTF-16: the byte is U+FFFD there.
if $windows; then
  expect_stderr_has 'warning: keyword "�" (typed row 2) is left out: the log'"'"'s encoding has no character for part of it.'
else
  expect_stderr_has 'warning: keyword "\xFF" (typed row 2) is left out: it holds bytes that are no UTF-8 character.'
fi
{ printf '// UTF-8\n\xf0\x9f\x98\x80\n'; for i in $(seq 1 103); do printf 'row%d\n' "$i"; done; } > kelvane.ini
run -y thread.txt
expect_rc 0; expect_stdout "$S_DONE"
expect_stderr_has "kelvane.ini, line 2: keyword \"😀\" is left out: the log's encoding has no character for part of it."
expect_stderr_has "kelvane.ini: the keyword table holds 100 rows; the 3 rows from line 103 on are ignored."

new_case "LF lines come out as CR LF, a lone CR stays"
printf 'a\nb\rc\n2009/10/18\nd' > lf.txt
run lf.txt
expect_rc 0; expect_file lfJ.txt $'a\r\nb\rc\r\n2009/10/18\r\nd'

new_case "a Japanese keyword matches the Shift-JIS log"
# 2009/10/18 の投稿 / 宣伝です / 2009/10/19 おわり, in CP932.
printf '2009/10/18 \x82\xcc\x93\x8a\x8d\x65\r\n\x90\xe9\x93\x60\x82\xc5\x82\xb7\r\n2009/10/19 \x82\xa8\x82\xed\x82\xe8\r\n' > sjis.txt
printf '' > kelvane.ini
run -k 宣伝 sjis.txt
expect_rc 0; expect_file sjisJ.txt $'2009/10/19 \x82\xa8\x82\xed\x82\xe8\r\n'
LC_ALL=C run -k 宣伝 -y sjis.txt
expect_rc 0; expect_file sjisJ.txt $'2009/10/19 \x82\xa8\x82\xed\x82\xe8\r\n'

new_case "a Japanese keyword matches a UTF-8 log, and --encoding overrides the judgement"
printf '2009/10/18 の投稿\r\n宣伝です\r\n2009/10/19 おわり\r\n' > utf8.txt
printf '' > kelvane.ini
run -k 宣伝 utf8.txt
expect_rc 0; expect_stderr_empty; expect_file utf8J.txt $'2009/10/19 おわり\r\n'
# Taken as Shift-JIS, the keyword's CP932 bytes occur nowhere in it.
run -y --encoding=cp932 -k 宣伝 utf8.txt
expect_rc 0; expect_file utf8J.txt $'2009/10/18 の投稿\r\n宣伝です\r\n2009/10/19 おわり\r\n'
# A first line of ASCII longer than 64 KiB: judged Shift-JIS unless told.
{ head -c 70000 /dev/zero | tr '\0' 'x'; printf '\r\n2009/10/18 a\r\n宣伝\r\n2009/10/19 b\r\n'; } > late.txt
run -y -k 宣伝 late.txt
expect_rc 0; cmp -s late.txt lateJ.txt && ok || fail "a log judged Shift-JIS lost a record"
run -y --encoding=utf-8 -k 宣伝 late.txt
expect_rc 0; grep -qF '宣伝' lateJ.txt && fail "--encoding=utf-8 left the 宣伝 record" || ok
run --encoding=latin1 -k 宣伝 utf8.txt
expect_rc 2; expect_stderr_has "--encoding"

new_case "a UTF-16 log or kelvane.ini is refused and named on stderr"
printf '\xff\xfea\x00\r\x00\n\x00' > u16.txt
run -k x u16.txt
expect_rc 1; expect_stdout "$S_DROP_FILE"; expect_absent u16J.txt
expect_stderr_has "u16.txt: the file is UTF-16; save it as UTF-8 or Shift-JIS"
[ "$(wc -l < stderr.txt)" -eq 1 ] && ok || fail "more than one stderr line: $(cat stderr.txt)"
printf '\xfe\xff\x00/\x00/' > kelvane.ini
run thread.txt
expect_rc 1; expect_stdout "$S_NO_INI"; expect_absent threadJ.txt
expect_stderr_has "kelvane.ini: the file is UTF-16; save it as UTF-8 or Shift-JIS"

new_case "spaces in a -k keyword are dropped, as in the box"
printf '2009/10/18\r\nab cd\r\n2009/10/19\r\n' > sp.txt
printf '' > kelvane.ini
run -k 'a b' sp.txt
expect_rc 0; expect_file spJ.txt $'2009/10/19\r\n'

new_case "several files, one line each, FILE as given"
cp thread.txt second.txt
run thread.txt missing.txt second.txt
expect_rc 1
expect_stdout "thread.txt: $S_DONE" "missing.txt: $S_DROP_FILE" "second.txt: $S_DONE"
expect_file secondJ.txt "$LOG_WITHOUT_SPAM"

new_case "relative path in a subdirectory"
mkdir sub && cp thread.txt sub/t.txt
run sub/t.txt
expect_rc 0; expect_file sub/tJ.txt "$LOG_WITHOUT_SPAM"

new_case "options after files, -- and a file named -"
cp thread.txt ./-dash.txt
cp thread.txt ./-
run -- -dash.txt
expect_rc 0; expect_file ./-dashJ.txt "$LOG_WITHOUT_SPAM"
run - -y
expect_rc 0; expect_stdout "$S_DONE"; expect_file ./-J "$LOG_WITHOUT_SPAM"

# --- names ---------------------------------------------------------------

new_case "Japanese names and spaces: the same output names on every system"
cp thread.txt う.txt
cp thread.txt '日記 1.txt'
run -y う.txt '日記 1.txt'
expect_rc 0
expect_stdout "う.txt: $S_DONE" "日記 1.txt: $S_DONE"
expect_file うJ.txt "$LOG_WITHOUT_SPAM"
expect_file '日記 1J.txt' "$LOG_WITHOUT_SPAM"

new_case "a Japanese keyword file entry and a Japanese folder"
mkdir 記録 && printf '2009/10/18\r\n\x90\xe9\x93\x60\r\n2009/10/19\r\nend\r\n' > 記録/ログ.txt
printf '\x90\xe9\x93\x60\r\n' > kelvane.ini
run 記録/ログ.txt
expect_rc 0; expect_file 記録/ログJ.txt $'2009/10/19\r\nend\r\n'

new_case "status lines are UTF-8 and end in LF alone"
run thread.txt missing.txt
cmp -s stdout.txt <(printf 'thread.txt: %s\nmissing.txt: %s\n' "$S_DONE" "$S_DROP_FILE") && ok ||
  fail "stdout bytes: $(od -c stdout.txt | head -3)"

if $windows; then
new_case "Windows: an output name differing only in case is the same file"
printf 'old output\n' > THREADJ.TXT
run -n thread.txt
expect_rc 1; expect_stdout "$S_DROPPED"; expect_file THREADJ.TXT $'old output\n'

new_case "Windows: the messages speak the user's UI language"
(unset LANGUAGE; "${runner[@]}" "$cli" nothing.txt < /dev/null > stdout.txt 2> stderr.txt); rc=$?
expect_rc 1; expect_stdout "$S_DROP_FILE"
expect_stderr_has "kelvane-cli: テキストファイル "
expect_stderr_has "nothing.txt を開けません: そのようなファイルはありません。"
(unset LANGUAGE; "${runner[@]}" "$cli" --bogus < /dev/null > stdout.txt 2> stderr.txt); rc=$?
expect_rc 2; expect_stderr_has "kelvane-cli: 不明なオプションです: --bogus"

new_case "Windows: existing output, asked on the console"
printf 'old\n' > threadJ.txt
for answer in n YES; do
  # A console's Enter is CR. The answer comes a little later, once the
  # question is up.
  (sleep 1; printf '%s\r' "$answer") |
    timeout 120 script -qec "$(printf '%q ' "${runner[@]}" "$cli") thread.txt" /dev/null > tty.txt 2>&1
  rc=$?
  grep -qF 'ファイルを上書きします。 (y/n)' tty.txt && ok || fail "no question: $(cat -A tty.txt)"
  if [ "$answer" = n ]; then
    expect_rc 1; expect_file threadJ.txt $'old\n'
  else
    expect_rc 0; expect_file threadJ.txt "$LOG_WITHOUT_SPAM"
    grep -qF "$S_DONE" tty.txt && ok || fail "no status line on the console: $(cat -A tty.txt)"
  fi
done
fi

# --- failures of the file layer -------------------------------------------

if ! $windows; then

new_case "read failure: the input cannot be read"
ln -s /proc/self/mem mem.txt
run mem.txt thread.txt
expect_rc 1
expect_stdout "mem.txt: $S_DROPPED" "thread.txt: $S_DONE"
expect_stderr_has "$dir/mem.txt"
expect_absent memJ.txt

new_case "write failure: a file-size limit"
# Output of more than two of the 1 MiB blocks it is written in, under a
# limit of 64 KiB.
seq -f '2009/10/18 line number %.0f of a long enough log' 1 60000 > big.txt
printf 'an earlier output\r\n' > bigJ.txt
(ulimit -f 64; "$cli" -y big.txt < /dev/null > stdout.txt 2> stderr.txt); rc=$?
# The failure comes during the pass, before the outcome: the status line
# keeps the drop sentence, and the earlier output stays whole.
expect_rc 1; expect_stdout "$S_DROPPED"
expect_stderr_has "$dir/bigJ.txt: the file could not be written: File too large."
expect_file bigJ.txt $'an earlier output\r\n'
[ -z "$(ls -A | grep '\.tmp$')" ] && ok || fail "a temporary file was left: $(ls -A)"

new_case "write failure at the final close"
# Less than a block of output stays in the buffer until the close, which
# comes before the outcome sentence: the drop's sentence stays.
for i in $(seq 1 60); do printf '2009/10/%02d line %d\n' $((i % 28 + 1)) "$i"; done > small.txt
(ulimit -f 1; "$cli" small.txt < /dev/null > stdout.txt 2> stderr.txt); rc=$?
expect_rc 1; expect_stdout "$S_DROPPED"
expect_stderr_has "$dir/smallJ.txt: the file could not be written: File too large."
expect_absent smallJ.txt
fi

# The failure line ends with the system's own reason for the error: the C
# library's on Linux; on Windows the system's description of the error
# number it gave (GetLastError), which means nothing to the C library. Wine
# gives a read error of the kernel (EIO) as ERROR_NOT_READY, described in
# the language of the prefix (Japanese).
new_case "a failure line gives the system's reason"
ln -s /proc/self/mem mem.txt
run mem.txt
if $windows; then reason='デバイスの準備ができていません'; else reason='Input/output error'; fi
expect_rc 1; expect_stdout "$S_DROPPED"
expect_stderr_has "mem.txt: the file could not be read: $reason."

# --- the command line itself ----------------------------------------------

for args in "" "-x thread.txt" "-k" "-y -n thread.txt" "--bogus thread.txt"; do
  new_case "usage error: '$args'"
  # shellcheck disable=SC2086
  run $args
  expect_rc 2
  grep -qxF "$synopsis" stderr.txt && ok || fail "no usage text: $(cat stderr.txt)"
  [ ! -s stdout.txt ] && ok || fail "stdout: $(cat stdout.txt)"
  expect_absent threadJ.txt
done

new_case "--help and --version run nothing"
run --help thread.txt
expect_rc 0; expect_absent threadJ.txt
[ "$(head -n 1 stdout.txt)" == "$synopsis" ] && ok || fail "help: $(cat stdout.txt)"
run thread.txt --version
expect_rc 0; expect_absent threadJ.txt
[ "$(cat stdout.txt)" == "kelvane-cli $version" ] && ok || fail "version: $(cat stdout.txt)"

new_case "standard output that cannot be written"
for args in "thread.txt" "--help" "--version"; do
  # shellcheck disable=SC2086
  "${runner[@]}" "$cli" -y $args < /dev/null > /dev/full 2> stderr.txt
  rc=$?
  expect_rc 1; expect_stderr_has "cannot write to standard output"
done
expect_file threadJ.txt "$LOG_WITHOUT_SPAM"

new_case "a long option given a value is named in the usage error"
run --help=x thread.txt
expect_rc 2; expect_stderr_has "--help=x"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
