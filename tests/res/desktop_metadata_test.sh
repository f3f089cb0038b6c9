#!/usr/bin/env bash
# The desktop entry and the AppStream metainfo as the desktop reads them:
# both pass their validators, the entry starts the dialog in the user's own
# folder with the file it was given and names no MIME type (which would
# make it the default for them: desktop_default_test.sh), the
# metainfo's release is the newest one of debian/changelog, its licence is
# the one LICENSE grants, neither names an address that cannot be reached,
# and both call a record by the one word the program's own texts use.
#
#   desktop_metadata_test.sh SOURCE_DIR METAINFO
set -euo pipefail
src=$(realpath "$1")
metainfo=$2
source "$(dirname "$(realpath "$0")")/../checks.sh"

desktop=$src/res/kelvane.desktop
desktop-file-validate "$desktop" >&2 || fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$metainfo" >&2 || fail "appstreamcli validate --pedantic"

entry() { sed -n "s/^$1=//p" "$desktop"; }
[[ $(entry Exec) == 'kelvane --desktop %f' ]] || fail "Exec: $(entry Exec)"
grep -q '^MimeType' "$desktop" && fail "the entry names MIME types: $(grep '^MimeType' "$desktop")"
[[ $(entry Icon) == kelvane ]] || fail "Icon: $(entry Icon)"

version=$(dpkg-parsechangelog -l "$src/debian/changelog" -S Version)
date=$(date -u -d "$(dpkg-parsechangelog -l "$src/debian/changelog" -S Date)" +%F)
grep -q "<release version=\"$version\" date=\"$date\"/>" "$metainfo" ||
  fail "release in the metainfo is not $version of $date: $(grep '<release' "$metainfo")"
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$metainfo")
grep -q "<launchable type=\"desktop-id\">$id.desktop</launchable>" "$metainfo" ||
  fail "the metainfo does not launch $id.desktop"
grep -q '~/.config/kelvane/' "$metainfo" || fail "the metainfo does not say where kelvane.ini is"
grep -q '<project_license>MIT</project_license>' "$metainfo" || fail "the metainfo's project_license is not MIT"
grep -q '^MIT License$' "$src/LICENSE" || fail "LICENSE is not the MIT licence the metainfo names"
# AppStream takes a screenshot only from a web address, and the project has
# none yet: no URL at all, and none of a domain that never resolves.
for file in "$desktop" "$metainfo"; do
  addresses=$(grep -nE '(https?|ftp)://|\.example(/|<|$)' "$file" || true)
  [[ -z $addresses ]] || fail "$(basename "$file") names an address: $addresses"
  # A record is レコード, as kelvane-cli's help and kelvane.ini say.
  if grep -q '記録' "$file"; then
    fail "$(basename "$file") calls a record 記録: $(grep -n '記録' "$file")"
  fi
done
grep -q 'レコード' "$desktop" || fail "the desktop entry's Japanese texts do not say レコード"
grep -q 'レコード' "$metainfo" || fail "the metainfo's Japanese summary does not say レコード"

checks_done "checks" "desktop entry and metainfo ($id, release $version of $date)"
