#!/usr/bin/env bash
# Makes the two Windows downloads from the built programs:
#   package.sh KELVANE_EXE KELVANE_CLI_EXE VERSION OUT_DIR [NAME=LICENCE_FILE...]
# OUT_DIR/kelvane-VERSION-win64.zip: a folder kelvane-VERSION with both
# programs, the kelvane.ini of comment lines (res/kelvane.ini), a short
# Japanese readme, the licence (LICENSE.txt), the licence of each library
# linked into the programs (LICENSE-NAME.txt) and the help page F1 opens
# (help\kelvane.html).
# OUT_DIR/kelvane-VERSION-setup.exe: the installer (installer.nsi).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
kelvane_exe=$1 cli_exe=$2 version=$3 out=$4
shift 4

mkdir -p "$out"
out=$(realpath "$out")
stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/kelvane-$version"
mkdir "$folder"

# The programs without their symbols: the downloads are for running them.
x86_64-w64-mingw32-strip -o "$folder/kelvane.exe" "$kelvane_exe"
x86_64-w64-mingw32-strip -o "$folder/kelvane-cli.exe" "$cli_exe"
# The keyword file a user's folder starts with (res/first_keyword_file.cmake),
# the very bytes kelvane.exe --desktop writes on a first start: comment lines
# that tell how it is written, so that it drops nothing. In the zip it is
# read by a kelvane.exe started in its folder; the installer keeps it beside
# the programs for its uninstaller to compare with.
cp "$root/res/kelvane.ini" "$folder/kelvane.ini"
# The readme as Notepad of every Windows version opens it: UTF-8 with a byte
# order mark, CR LF.
{
  printf '\xEF\xBB\xBF'
  sed -e "s/@KELVANE_VERSION_DOTTED@/$version/" -e 's/$/\r/' "$root/res/windows/readme.txt"
} >"$folder/readme.txt"
# The licence the programs are granted under, as Notepad opens it (CR LF);
# the installer shows the same file on its licence page.
sed -e 's/$/\r/' "$root/LICENSE" >"$folder/LICENSE.txt"
# The libraries linked in are under licences of their own, which ask for
# their texts to go with the programs.
for licence in "$@"; do
  sed -e 's/$/\r/' "${licence#*=}" >"$folder/LICENSE-${licence%%=*}.txt"
done
# The help page where kelvane.exe looks for it, beside itself
# (app/win32/help_page.h); the same page as the Linux dialog's.
mkdir "$folder/help"
cp "$root/res/help/kelvane.html" "$folder/help/kelvane.html"

zip_file="$out/kelvane-$version-win64.zip"
rm -f "$zip_file"
(cd "$stage" && TZ=UTC zip -q -X -r "$zip_file" "kelvane-$version")

cp "$root/res/kelvane.ico" "$folder/kelvane.ico"
# The copyright line of the version block is the licence's own.
copyright=$(grep -m1 '^Copyright' "$root/LICENSE")
makensis -V2 -NOCD -DVERSION="$version" -DCOPYRIGHT="$copyright" -DSTAGE="$folder" -DOUTFILE="$out/kelvane-$version-setup.exe" \
  "$here/installer.nsi"
echo "$zip_file"
echo "$out/kelvane-$version-setup.exe"
