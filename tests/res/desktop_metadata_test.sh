#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktop reads them:
# both pass their validators, the entry starts the dialog in the user's own
# folder with the file it was given and offers it for plain text, and the
# metainfo's release is the newest one of debian/changelog.
#
#   desktop_metadata_test.sh SOURCE_DIR METAINFO PYTHON
set -euo pipefail
src=$(realpath "$1")
metainfo=$2
python=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

desktop=$src/res/kelvane.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$metainfo" >&2 || fail "appstreamcli validate --pedantic"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == 'kelvane --desktop %f' ]] || fail "Exec: $(entry Exec)"
[[ $(entry MimeType) == 'text/plain;' ]] || fail "MimeType: $(entry MimeType)"
[[ $(entry Icon) == kelvane ]] || fail "Icon: $(entry Icon)"

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
  fail "release in the metainfo is not $version of $date: $(grep '<release' "$metainfo")"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q '~/.config/kelvane/' "$metainfo" || fail "the metainfo does not say where kelvane.ini is"
read -r width height < <("$python" -c '
import struct, sys
data = open(sys.argv[1], "rb").read(24)
assert data[:8] == b"\x89PNG\r\n\x1a\n"
print(*struct.unpack(">II", data[16:24]))' "$src/res/screenshots/dialog.png")
grep -q "<image type=\"source\" width=\"$width\" height=\"$height\">" "$metainfo" ||
  fail "the screenshot is not given as ${width}x$height"

if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "ok: desktop entry and metainfo ($id, release $version of $date)"
