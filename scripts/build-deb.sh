#!/usr/bin/env bash
# Builds the Debian packages kelvane-cli and kelvane into OUT (default
# build/deb): the project's files are copied to OUT/src (nothing of any
# other build is reused), the build dependencies of debian/control are
# installed where missing, and dpkg-buildpackage -us -uc -b leaves the
# .deb, .buildinfo and .changes files in OUT.
#
#   build-deb.sh [OUT [JOBS]]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=$(realpath -m "${1:-$root/build/deb}")
jobs=${2:-$(nproc)}

rm -rf "$out"
mkdir -p "$out/src"
# The working tree as it stands, committed or not, without what git ignores.
if git -C "$root" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  (cd "$root" && git ls-files -z --cached --others --exclude-standard |
    tar --null -T - --ignore-failed-read -cf - 2>/dev/null) | tar -xf - -C "$out/src"
else
  (cd "$root" && tar --exclude=./build -cf - .) | tar -xf - -C "$out/src"
fi

cd "$out/src"
if ! dpkg-checkbuilddeps >/dev/null 2>&1; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  echo "installing the build dependencies of debian/control"
  "${sudo[@]}" apt-get -o DPkg::Lock::Timeout=300 update -qq
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 \
    build-dep -y -qq --no-install-recommends ./
fi
DEB_BUILD_OPTIONS="parallel=$jobs noautodbgsym" dpkg-buildpackage -us -uc -b >"$out/build.log" 2>&1 || {
  tail -n 60 "$out/build.log" >&2
  echo "dpkg-buildpackage failed; the whole log is $out/build.log" >&2
  exit 1
}
ls "$out"/*.deb
