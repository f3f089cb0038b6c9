#!/usr/bin/env bash
# kelvane-cli's own messages follow the locale: English by default and under
# C.UTF-8, Japanese under ja_JP.UTF-8, from the catalog an install lays out
# beside the program. The status sentences are the same under both. Every
# message the code marks has its Japanese translation in po/ja.po.
#
#   messages_locale_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$(realpath "$1")
src=$(realpath "$2")
source "$(dirname "$(realpath "$0")")/../checks.sh"

locale -a | grep -ix 'ja_JP.utf8' >/dev/null || { echo "FAIL: the locale ja_JP.UTF-8 is not generated" >&2; exit 1; }

# Every marked message is translated, and the catalog holds nothing else.
(cd "$src" && LC_ALL=C.UTF-8 xgettext --from-code=UTF-8 --keyword=Tr --keyword=TrFormat:1 --keyword=TrNoop \
  --omit-header -o "$work/messages.pot" cli/*.cpp cli/*.h) || fail "xgettext"
msgcmp "$src/po/ja.po" "$work/messages.pot" >&2 || fail "a marked message has no Japanese translation"
[[ -z $(msgattrib --only-obsolete "$src/po/ja.po") ]] || fail "po/ja.po has obsolete messages"
[[ -z $(msgattrib --only-fuzzy "$src/po/ja.po") ]] || fail "po/ja.po has fuzzy messages"
stale=$(msgcomm --unique "$work/messages.pot" "$src/po/ja.po" | grep '^msgid' | grep -vx 'msgid ""')
[[ -z $stale ]] || fail "po/ja.po translates messages the code no longer has: $stale"

# The programs as an install lays them out.
cmake --install "$build" --prefix "$work/prefix" >/dev/null || { echo "FAIL: cmake --install" >&2; exit 1; }
cli=$work/prefix/bin/kelvane-cli
[[ -f $work/prefix/share/locale/ja/LC_MESSAGES/kelvane-cli.mo ]] || fail "no Japanese catalog installed"

mkdir "$work/run" && cd "$work/run" || exit 1
printf '2009/10/18 a\nspam\n2009/10/19 b\nkept\n' >thread.txt
printf '// none\r\n' >kelvane.ini
ln -s /proc/self/mem mem.txt
# For the reasons and warnings: a folder, an output there already, a text
# cut by a Ctrl-Z, a record past the limit; a folder without kelvane.ini
# and one where it is a folder.
mkdir folder.d
cp thread.txt old.txt && printf 'old\n' >oldJ.txt
printf '2009/10/18 a\nkept\x1a12345' >ctrlz.txt
seq 1 150 >flat.txt
mkdir "$work/noini" "$work/iniisfolder" "$work/iniisfolder/kelvane.ini"
cp thread.txt "$work/noini/" && cp thread.txt "$work/iniisfolder/"

# Each row: environment, arguments, which stream, and text expected at the
# start of a line of it. Standard input is never a terminal; a row whose
# arguments begin with "@FOLDER" runs in $work/FOLDER.
while IFS='|' read -r env args stream expected; do
  [[ -z $env ]] && continue
  read -ra argv <<<"$args"
  folder=$work/run
  if [[ ${argv[0]:-} == @* ]]; then
    folder=$work/${argv[0]#@}
    argv=("${argv[@]:1}")
  fi
  out=$(cd "$folder" && env -i PATH=/usr/bin:/bin $env "$cli" "${argv[@]}" 2>"$work/err" </dev/null)
  err=$(cat "$work/err")
  text=$([[ $stream == out ]] && echo "$out" || echo "$err")
  expected=${expected//WORK/$work}
  grep -qF -- "$expected" <<<"$text" || fail "$env kelvane-cli $args: no '$expected' in $stream: $text"
done <<'ROWS'
LANG=|--help|out|Usage: kelvane-cli [-k KEYWORD]... [-y | -n] FILE...
LANG=|--help|out|Exit status: 0 every run ended with "編集が終了しました。"
LC_ALL=C.UTF-8|--help|out|  -y             replace an existing output file without asking
LC_ALL=ja_JP.UTF-8|--help|out|使い方: kelvane-cli [-k キーワード]... [-y | -n] ファイル...
LANG=ja_JP.UTF-8|--help|out|  -y             出力ファイルがあれば確認せずに上書きする
LC_ALL=C.UTF-8|-y -n thread.txt|err|kelvane-cli: -y and -n cannot be given together
LC_ALL=C.UTF-8|-y -n thread.txt|err|Try 'kelvane-cli --help' for more information.
LC_ALL=ja_JP.UTF-8|-y -n thread.txt|err|kelvane-cli: -y と -n は同時に指定できません。
LC_ALL=ja_JP.UTF-8|-y -n thread.txt|err|詳しくは kelvane-cli --help を見てください。
LC_ALL=C.UTF-8|--bogus|err|kelvane-cli: unknown option: --bogus
LC_ALL=ja_JP.UTF-8|--bogus|err|kelvane-cli: 不明なオプションです: --bogus
LC_ALL=C.UTF-8|-k|err|kelvane-cli: option -k needs a value
LC_ALL=ja_JP.UTF-8|-k|err|kelvane-cli: オプション -k には値が必要です。
LC_ALL=C.UTF-8||err|kelvane-cli: no FILE given
LC_ALL=ja_JP.UTF-8||err|kelvane-cli: ファイルが指定されていません。
LC_ALL=C.UTF-8|-y mem.txt|err|mem.txt: the file could not be read: Input/output error.
LC_ALL=ja_JP.UTF-8|-y mem.txt|err|mem.txt を読めませんでした: 
LC_ALL=C.UTF-8|none.txt|err|kelvane-cli: WORK/run/none.txt: cannot open the text file: there is no such file.
LC_ALL=ja_JP.UTF-8|none.txt|err|kelvane-cli: テキストファイル WORK/run/none.txt を開けません: そのようなファイルはありません。
LC_ALL=C.UTF-8|folder.d|err|kelvane-cli: WORK/run/folder.d: cannot open the text file: it is a folder.
LC_ALL=ja_JP.UTF-8|folder.d|err|kelvane-cli: テキストファイル WORK/run/folder.d を開けません: フォルダーです。
LC_ALL=C.UTF-8|@noini thread.txt|err|kelvane-cli: kelvane.ini is not in WORK/noini, the current folder, where it is looked for; an empty kelvane.ini there will do.
LC_ALL=ja_JP.UTF-8|@noini thread.txt|err|kelvane-cli: kelvane.ini は現在のフォルダー WORK/noini から読みますが、そこにありません。空の kelvane.ini を置くだけでもかまいません。
LC_ALL=C.UTF-8|@iniisfolder thread.txt|err|kelvane-cli: WORK/iniisfolder/kelvane.ini: cannot open the keyword file: it is a folder; it is looked for in the current folder, WORK/iniisfolder, and an empty one will do.
LC_ALL=ja_JP.UTF-8|@iniisfolder thread.txt|err|kelvane-cli: キーワードファイル WORK/iniisfolder/kelvane.ini を開けません: フォルダーです。kelvane.ini は現在のフォルダー WORK/iniisfolder から読みます。空のファイルでもかまいません。
LC_ALL=C.UTF-8|old.txt|err|kelvane-cli: WORK/run/oldJ.txt exists already and was kept; -y replaces it.
LC_ALL=ja_JP.UTF-8|old.txt|err|kelvane-cli: WORK/run/oldJ.txt はすでにあるので、そのままにしました。-y を付けると置き換えます。
LC_ALL=C.UTF-8|-y ctrlz.txt|err|kelvane-cli: warning: WORK/run/ctrlz.txt: the text ends at the Ctrl-Z (0x1A) at offset 17; the 6 bytes from there to the end of the file were left out.
LC_ALL=ja_JP.UTF-8|-y ctrlz.txt|err|kelvane-cli: 警告: WORK/run/ctrlz.txt: 位置 17 の Ctrl-Z (0x1A) でテキストが終わるので、そこからファイルの終わりまでの 6 バイトは使いませんでした。
LC_ALL=ja_JP.UTF-8|-y ctrlz.txt|out|編集が終了しました。
LC_ALL=C.UTF-8|-y flat.txt|err|kelvane-cli: warning: WORK/run/flat.txt: at line 101 a record grew past 100 lines; the rest of the file was not read.
LC_ALL=ja_JP.UTF-8|-y flat.txt|err|kelvane-cli: 警告: WORK/run/flat.txt: 101 行目でレコードが 100 行を超えたので、ファイルの残りは読みませんでした。
LC_ALL=C.UTF-8|-y -k 😀 -k spam thread.txt|err|kelvane-cli: warning: keyword "😀" (typed row 1) is left out: the log's encoding has no character for part of it.
LC_ALL=ja_JP.UTF-8|-y -k 😀 -k spam thread.txt|err|kelvane-cli: 警告: キーワード "😀" (入力の 1 行目) は、ログの文字コードにない文字を含むので使いません。
LC_ALL=ja_JP.UTF-8|-y -k 😀 -k spam thread.txt|out|編集が終了しました。
LC_ALL=C.UTF-8|-y -k QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ thread.txt|err|kelvane-cli: warning: the keywords typed are cut at 198 of their 200 bytes in Shift-JIS; left out: "QQ"
LC_ALL=ja_JP.UTF-8|-y -k QQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQQ thread.txt|err|kelvane-cli: 警告: 入力したキーワードは Shift-JIS で 200 バイトのうち 198 バイトまでしか使いません。使わない部分: "QQ"
LC_ALL=C.UTF-8|-y -v thread.txt|err|thread.txt: 2 records read, 0 left out by keyword, 0 by anchor; written to threadJ.txt
LC_ALL=ja_JP.UTF-8|-y -v thread.txt|err|thread.txt: 2 件のレコードを読み、キーワードで 0 件、アンカーで 0 件を除きました。出力: threadJ.txt
LC_ALL=ja_JP.UTF-8|--chain=0 thread.txt|err|kelvane-cli: --chain の N は 1 から 9 です。指定された値: 0
LC_ALL=C.UTF-8|-y -k spam thread.txt|out|編集が終了しました。
LC_ALL=ja_JP.UTF-8|-y -k spam thread.txt|out|編集が終了しました。
LANG=|-y mem.txt|out|ファイルがドロップされました。
LC_ALL=ja_JP.UTF-8|-y mem.txt|out|ファイルがドロップされました。
ROWS

checks_done "checks" "English by default and under C.UTF-8, Japanese under ja_JP.UTF-8"
