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

# Each row: environment, arguments, which stream, and text expected at the
# start of a line of it.
while IFS='|' read -r env args stream expected; do
  [[ -z $env ]] && continue
  read -ra argv <<<"$args"
  out=$(env -i PATH=/usr/bin:/bin $env "$cli" "${argv[@]}" 2>"$work/err")
  err=$(cat "$work/err")
  text=$([[ $stream == out ]] && echo "$out" || echo "$err")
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
LC_ALL=C.UTF-8|-y mem.txt|err|: an unidentified error occurred while accessing the file.
LC_ALL=ja_JP.UTF-8|-y mem.txt|err|mem.txt へのアクセス中に原因不明のエラーが発生しました。
LC_ALL=C.UTF-8|-y -v thread.txt|err|thread.txt: 2 records read, 0 left out by keyword, 0 by anchor; written to threadJ.txt
LC_ALL=ja_JP.UTF-8|-y -v thread.txt|err|thread.txt: 2 件のレコードを読み、キーワードで 0 件、アンカーで 0 件を除きました。出力: threadJ.txt
LC_ALL=ja_JP.UTF-8|--chain=0 thread.txt|err|kelvane-cli: --chain の N は 1 から 9 です。指定された値: 0
LC_ALL=C.UTF-8|-y -k spam thread.txt|out|編集が終了しました。
LC_ALL=ja_JP.UTF-8|-y -k spam thread.txt|out|編集が終了しました。
LANG=|-y mem.txt|out|ファイルがドロップされました。
LC_ALL=ja_JP.UTF-8|-y mem.txt|out|ファイルがドロップされました。
ROWS

checks_done "checks" "English by default and under C.UTF-8, Japanese under ja_JP.UTF-8"
