#!/usr/bin/env bash
# The installer and the zip under Wine:
#   installer_test.sh WINE_RUN PREFIX SETUP_EXE ZIP
# The zip holds both programs, the comment-only kelvane.ini, the readme and
# the help page. The setup, run silently into a folder of its own (/S /D=),
# puts both programs, the help page and uninstall.exe there, a Start-menu
# shortcut that starts the dialog in the user's kelvane folder, and a
# kelvane.ini of comment lines in that folder; the installed kelvane-cli.exe
# filters a log there; the silent uninstall takes away all it put there and
# nothing of the user's.
set -euo pipefail
wine_run=$(realpath "$1")
prefix=$2
setup=$(realpath "$3")
zip_file=$(realpath "$4")
root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
install= user_folder=
cleanup() {
  [[ -n $install ]] && rm -rf "$install"
  [[ -n $user_folder ]] && rm -rf "$user_folder"
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}
run_wine() { "$wine_run" "$prefix" "$@"; }
# The installer's shortcut must not become a menu entry of this machine's
# desktop: Wine's menu builder is turned off in the prefix.
run_wine reg add 'HKCU\Software\Wine\DllOverrides' /v winemenubuilder.exe /d '' /f >/dev/null 2>&1 ||
  fail "cannot turn off Wine's menu builder"

# The bytes of every first kelvane.ini (res/first_keyword_file.cmake).
comments=$root/res/kelvane.ini
[[ -s $comments ]] || fail "no first keyword file"

# The zip.
unzip -q "$zip_file" -d "$work/zip"
version=$(basename "$zip_file" -win64.zip)
listing=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
[[ $listing == "./$version/help/kelvane.html ./$version/kelvane-cli.exe ./$version/kelvane.exe ./$version/kelvane.ini ./$version/readme.txt " ]] ||
  fail "zip holds: $listing"
# The page F1 opens, beside kelvane.exe: the one page both dialogs have.
cmp "$root/res/help/kelvane.html" "$work/zip/$version/help/kelvane.html" || fail "the zip's help page is not res/help's"
cmp "$comments" "$work/zip/$version/kelvane.ini" || fail "the zip's kelvane.ini is not the comment lines"
head -c 3 "$work/zip/$version/readme.txt" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "readme without its BOM"
grep -q '使い方' "$work/zip/$version/readme.txt" || fail "the readme is not the Japanese one"

# Where the prefix keeps the user's application data and Start menu.
appdata_win=$(run_wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(run_wine winepath -u "$appdata_win" 2>/dev/null | tr -d '\r')
[[ -d $appdata ]] || fail "no application data folder in the prefix: $appdata_win"
user_folder=$appdata/kelvane
shortcut="$appdata/Microsoft/Windows/Start Menu/Programs/kelvane.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kelvane'
# What an earlier run that failed half-way may have left.
rm -rf "$user_folder"

# A folder of this run's own, without spaces (NSIS takes /D= as the rest of
# the command line).
name=kelvane-installer-test-$$-$RANDOM
install_win="C:\\$name"
install=$prefix/drive_c/$name
run_wine "$setup" /S "/D=$install_win" || fail "setup exited with $?"
for f in kelvane.exe kelvane-cli.exe kelvane.ini help/kelvane.html uninstall.exe; do
  [[ -f $install/$f ]] || fail "$f is not in the install folder"
done
cmp "$root/res/help/kelvane.html" "$install/help/kelvane.html" || fail "the installed help page is not res/help's"
cmp "$work/zip/$version/kelvane.exe" "$install/kelvane.exe" || fail "the installed kelvane.exe is not the zip's"
cmp "$comments" "$user_folder/kelvane.ini" || fail "the user's kelvane.ini is not the comment lines"
[[ -f $shortcut ]] || fail "no Start-menu shortcut"
lnk_strings=$(strings -el "$shortcut")
grep -qF "$install_win\\kelvane.exe" <<<"$lnk_strings" || fail "the shortcut does not start kelvane.exe: $lnk_strings"
grep -qF "$appdata_win\\kelvane" <<<"$lnk_strings" || fail "the shortcut does not start in the user's folder: $lnk_strings"
run_wine reg query "$key" >/dev/null 2>&1 || fail "no uninstall entry"

# The installed command line, once, in the user's folder with its keyword
# file: a Japanese keyword against the Shift-JIS sample.
cp "$root/samples/thread.txt" "$user_folder/"
(cd "$user_folder" && run_wine "$install_win\\kelvane-cli.exe" -y -k 宣伝 thread.txt >"$work/cli.out" 2>"$work/cli.err") ||
  fail "kelvane-cli.exe: $(cat "$work/cli.err")"
grep -q '編集が終了しました。' "$work/cli.out" || fail "kelvane-cli.exe said: $(cat "$work/cli.out")"
[[ -s $user_folder/threadJ.txt ]] || fail "kelvane-cli.exe wrote no output"
keyword=$(printf '宣伝' | iconv -f UTF-8 -t CP932)
grep -q "$keyword" "$user_folder/thread.txt" || fail "the sample holds no 宣伝"
! grep -q "$keyword" "$user_folder/threadJ.txt" || fail "a record with 宣伝 was kept"

# The silent uninstall runs from a copy of itself and returns at once: wait
# for the folder to go.
run_wine "$install_win\\uninstall.exe" /S || fail "uninstall exited with $?"
for _ in $(seq 300); do
  [[ -e $install ]] || break
  sleep 0.1
done
[[ ! -e $install ]] || fail "the install folder is still there: $(cd "$install" && find . -mindepth 1 | sort | tr '\n' ' ')"
[[ ! -e $shortcut ]] || fail "the shortcut is still there"
! run_wine reg query "$key" >/dev/null 2>&1 || fail "the uninstall entry is still there"
[[ ! -e $user_folder/kelvane.ini ]] || fail "the keyword file the installer made is still there"
[[ -f $user_folder/thread.txt && -f $user_folder/threadJ.txt ]] || fail "the uninstall took the user's files"
echo "ok: zip; installed, kelvane-cli.exe ran, uninstalled"
