#!/usr/bin/env bash
# The installer and the zip under Wine:
#   installer_test.sh PYTHON WINE_RUN PREFIX SETUP_EXE ZIP [NAME=LICENCE_FILE...]
# The zip holds both programs, the comment-only kelvane.ini, the readme, the
# licence, the licence of each library linked in (LICENSE-NAME.txt, the
# file given with CR LF) and the help page. The setup shows the licence on its licence page;
# run silently into a folder of its own (/S /D=), it puts both programs, the
# licence, the help page and uninstall.exe there and a shortcut in
# every account's Start menu that starts the dialog with --desktop, and
# nothing into the user's application data. The installed kelvane.exe's first
# start as the shortcut makes it makes the user's kelvane folder with its
# kelvane.ini of comment lines; the installed kelvane-cli.exe filters a log
# there; the silent uninstall takes away all it put there and nothing of the
# user's: the first start's kelvane.ini goes as it was made, a changed one
# stays. Install, first start and uninstall run once for each of the two.
set -euo pipefail
python=$1
wine_run=$(realpath "$2")
prefix=$3
setup=$(realpath "$4")
zip_file=$(realpath "$5")
shift 5
library_licences=("$@")
root=$(cd "$(dirname "$0")/../../.." && pwd)

work=$(mktemp -d)
install= user_folder= shortcut=
cleanup() {
  [[ -n $install ]] && rm -rf "$install"
  [[ -n $shortcut ]] && rm -f "$shortcut"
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
version_number=${version#kelvane-}
listing=$(cd "$work/zip" && find . -type f | sort | tr '\n' ' ')
library_files=()
for entry in "${library_licences[@]}"; do
  library_files+=("LICENSE-${entry%%=*}.txt")
done
expected_listing=$(printf "./$version/%s\n" LICENSE.txt help/kelvane.html kelvane-cli.exe kelvane.exe kelvane.ini \
  readme.txt "${library_files[@]}" | sort | tr '\n' ' ')
[[ $listing == "$expected_listing" ]] || fail "zip holds: $listing, not $expected_listing"
for entry in "${library_licences[@]}"; do
  sed -e 's/$/\r/' "${entry#*=}" >"$work/LICENSE-${entry%%=*}.txt"
  cmp "$work/LICENSE-${entry%%=*}.txt" "$work/zip/$version/LICENSE-${entry%%=*}.txt" ||
    fail "the zip's LICENSE-${entry%%=*}.txt is not ${entry#*=}"
done
# The licence, LICENSE with the CR LF line ends Notepad wants, on the
# installer's licence page too.
licence=$work/LICENSE.txt
sed -e 's/$/\r/' "$root/LICENSE" >"$licence"
cmp "$licence" "$work/zip/$version/LICENSE.txt" || fail "the zip's LICENSE.txt is not LICENSE"
"$python" "$root/tests/scripts/windows/licence_page.py" "$setup" "$licence" >&2 ||
  fail "the installer does not show the licence on its licence page"
# The page F1 opens, beside kelvane.exe: the one page both dialogs have.
cmp "$root/res/help/kelvane.html" "$work/zip/$version/help/kelvane.html" || fail "the zip's help page is not res/help's"
cmp "$comments" "$work/zip/$version/kelvane.ini" || fail "the zip's kelvane.ini is not the comment lines"
head -c 3 "$work/zip/$version/readme.txt" | cmp -s - <(printf '\xEF\xBB\xBF') || fail "readme without its BOM"
grep -q '使い方' "$work/zip/$version/readme.txt" || fail "the readme is not the Japanese one"
# The readme's commands for Wine work as they stand with Debian's packages
# as installed, in the zip's folder: the dialog's (with --version, as there
# is no display here) and kelvane-cli.exe's on a log. The dialog picks its
# face itself, so no registry change is asked for.
readme=$work/zip/$version/readme.txt
grep -q 'reg add' "$readme" && fail "the readme still asks for a registry change: $(grep 'reg add' "$readme")"
mapfile -t commands < <(tr -d '\r' <"$readme" | sed -n 's/^  \(\/usr\/lib\/wine\/wine64 .*\)$/\1/p')
[[ ${#commands[@]} == 2 ]] || fail "the readme's Wine commands: ${commands[*]}"
printf '2009/10/18 a\r\n宣伝\r\n2009/10/19 b\r\nkept\r\n' >"$work/zip/$version/thread.txt"
for command in "${commands[@]}"; do
  read -ra argv <<<"$command"
  [[ -x ${argv[0]} ]] || fail "the readme's $command: ${argv[0]} is not installed"
  [[ ${argv[1]} == kelvane.exe ]] && argv+=(--version)
  out=$(
    # shellcheck source=../../../scripts/wine-env.sh
    source "$root/scripts/wine-env.sh"
    kelvane_wine_prefix "$prefix"
    cd "$work/zip/$version" && "${argv[@]}" 2>/dev/null
  ) || fail "the readme's $command failed: $out"
  case ${argv[1]} in
    kelvane.exe) [[ $out == "kelvane $version_number" ]] || fail "the readme's $command --version: $out" ;;
    *) [[ $out == 編集が終了しました。 ]] || fail "the readme's $command: $out" ;;
  esac
done
[[ $(tr -d '\r' <"$work/zip/$version/threadJ.txt") == $'2009/10/19 b\nkept' ]] ||
  fail "the readme's kelvane-cli.exe command wrote: $(cat "$work/zip/$version/threadJ.txt")"

# Where the prefix keeps the user's application data and Start menu.
appdata_win=$(run_wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')
appdata=$(run_wine winepath -u "$appdata_win" 2>/dev/null | tr -d '\r')
[[ -d $appdata ]] || fail "no application data folder in the prefix: $appdata_win"
user_folder=$appdata/kelvane
# The Start menu of every account.
programdata_win=$(run_wine cmd /c echo %ProgramData% 2>/dev/null | tr -d '\r')
programdata=$(run_wine winepath -u "$programdata_win" 2>/dev/null | tr -d '\r')
[[ -d $programdata ]] || fail "no folder for every account's data in the prefix: $programdata_win"
shortcut="$programdata/Microsoft/Windows/Start Menu/Programs/kelvane.lnk"
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\kelvane'

# What the user's application data holds: the install must add nothing to it.
appdata_listing() { (cd "$appdata" && find . -print | sort); }

# One install, first start and uninstall:
#   round NAME EDIT
# EDIT is what the user does to the first start's kelvane.ini before the
# uninstall: "keep" leaves it as it was made (the uninstall takes it), "change"
# adds a keyword (the uninstall leaves it).
round() {
  local name=$1 edit=$2
  # A folder of this run's own, without spaces (NSIS takes /D= as the rest
  # of the command line).
  local dir=kelvane-installer-test-$$-$RANDOM
  install_win="C:\\$dir"
  install=$prefix/drive_c/$dir
  rm -rf "$user_folder"
  appdata_listing >"$work/appdata.before"
  run_wine "$setup" /S "/D=$install_win" || fail "$name: setup exited with $?"
  for f in kelvane.exe kelvane-cli.exe kelvane.ini LICENSE.txt help/kelvane.html uninstall.exe \
    "${library_files[@]}"; do
    [[ -f $install/$f ]] || fail "$name: $f is not in the install folder"
  done
  cmp "$root/res/help/kelvane.html" "$install/help/kelvane.html" || fail "$name: the installed help page is not res/help's"
  cmp "$work/zip/$version/kelvane.exe" "$install/kelvane.exe" || fail "$name: the installed kelvane.exe is not the zip's"
  cmp "$comments" "$install/kelvane.ini" || fail "$name: the installed kelvane.ini is not the first one"
  cmp "$licence" "$install/LICENSE.txt" || fail "$name: the installed LICENSE.txt is not LICENSE"
  for entry in "${library_licences[@]}"; do
    cmp "$work/LICENSE-${entry%%=*}.txt" "$install/LICENSE-${entry%%=*}.txt" ||
      fail "$name: the installed LICENSE-${entry%%=*}.txt is not ${entry#*=}"
  done
  appdata_listing | diff "$work/appdata.before" - >&2 || fail "$name: the install changed the application data"
  [[ -f $shortcut ]] || fail "$name: no Start-menu shortcut"
  # What the link starts, and with what, in which folder.
  local link
  link=$("$python" "$root/tests/scripts/windows/read_shortcut.py" "$shortcut") || fail "$name: cannot read the shortcut"
  grep -qxF "target=$install_win\\kelvane.exe" <<<"$link" || fail "$name: the shortcut does not start kelvane.exe: $link"
  grep -qxF "arguments=--desktop" <<<"$link" || fail "$name: the shortcut does not pass --desktop alone: $link"
  grep -qxF "working_dir=$install_win" <<<"$link" || fail "$name: the shortcut does not start in the install folder: $link"
  run_wine reg query "$key" >/dev/null 2>&1 || fail "$name: no uninstall entry"

  # The first start, as the shortcut starts it. Without a display (none is
  # handed to it) the dialog cannot open and the program ends once it has
  # entered the user's folder.
  (cd "$install" && DISPLAY= timeout 60 "$wine_run" "$prefix" "$install_win\\kelvane.exe" --desktop \
    >"$work/first.out" 2>"$work/first.err") || fail "$name: the first start ended with $?: $(cat "$work/first.err")"
  cmp "$comments" "$user_folder/kelvane.ini" || fail "$name: the first start made no first kelvane.ini"

  # The installed command line, once, in the user's folder with its keyword
  # file: a Japanese keyword against the Shift-JIS sample.
  cp "$root/samples/thread.txt" "$user_folder/"
  (cd "$user_folder" && run_wine "$install_win\\kelvane-cli.exe" -y -k 宣伝 thread.txt >"$work/cli.out" 2>"$work/cli.err") ||
    fail "$name: kelvane-cli.exe: $(cat "$work/cli.err")"
  grep -q '編集が終了しました。' "$work/cli.out" || fail "$name: kelvane-cli.exe said: $(cat "$work/cli.out")"
  [[ -s $user_folder/threadJ.txt ]] || fail "$name: kelvane-cli.exe wrote no output"
  local keyword
  keyword=$(printf '宣伝' | iconv -f UTF-8 -t CP932)
  grep -q "$keyword" "$user_folder/thread.txt" || fail "$name: the sample holds no 宣伝"
  ! grep -q "$keyword" "$user_folder/threadJ.txt" || fail "$name: a record with 宣伝 was kept"

  [[ $edit == change ]] && printf 'spam\r\n' >>"$user_folder/kelvane.ini"
  cp "$user_folder/kelvane.ini" "$work/ini.before"

  # The silent uninstall runs from a copy of itself and returns at once: wait
  # for the folder to go.
  run_wine "$install_win\\uninstall.exe" /S || fail "$name: uninstall exited with $?"
  for _ in $(seq 300); do
    [[ -e $install ]] || break
    sleep 0.1
  done
  [[ ! -e $install ]] || fail "$name: the install folder is still there: $(cd "$install" && find . -mindepth 1 | sort | tr '\n' ' ')"
  install=
  [[ ! -e $shortcut ]] || fail "$name: the shortcut is still there"
  ! run_wine reg query "$key" >/dev/null 2>&1 || fail "$name: the uninstall entry is still there"
  if [[ $edit == keep ]]; then
    [[ ! -e $user_folder/kelvane.ini ]] || fail "$name: the first start's kelvane.ini is still there"
  else
    cmp "$work/ini.before" "$user_folder/kelvane.ini" || fail "$name: the uninstall took or changed the user's kelvane.ini"
  fi
  [[ -f $user_folder/thread.txt && -f $user_folder/threadJ.txt ]] || fail "$name: the uninstall took the user's files"
}

round unchanged_ini_goes keep
round changed_ini_stays change
echo "ok: zip; installed, nothing in the user's folder, first start made it, kelvane-cli.exe ran, uninstalled (twice)"
