#!/usr/bin/env bash
# debian/changelog carries the version by hand, where Debian reads it; every
# other copy (the version block, the metainfo, the manual pages, the Windows
# downloads) is made from the version project() names. The two must agree.
#
#   changelog_version_test.sh SOURCE_DIR PROJECT_VERSION
set -euo pipefail
version=$(dpkg-parsechangelog -l "$1/debian/changelog" -S Version)
if [[ $version != "$2" ]]; then
  echo "FAIL: debian/changelog names version $version, project() in CMakeLists.txt names $2" >&2
  exit 1
fi
