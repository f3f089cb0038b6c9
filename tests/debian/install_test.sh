#!/usr/bin/env bash
# Installs the built packages with apt, uses them from the installed paths,
# and removes them again. This changes the machine: `make deb-test` runs it,
# `make test` does not.
#
#   install_test.sh DEB_DIR SOURCE_DIR
set -euo pipefail
deb_dir=$(realpath "$1")
source_dir=$(realpath "$2")
version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)

sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
apt_get() {
  "${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=300 -y -qq "$@"
}

for pkg in kelvane kelvane-cli; do
  if dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed'; then
    echo "FAIL: $pkg is installed already; this test would remove it" >&2
    exit 1
  fi
done

work=$(mktemp -d)
installed=
cleanup() {
  [[ -n $installed ]] && apt_get purge kelvane kelvane-cli >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

installed=1
apt_get install --no-install-recommends \
  "$deb_dir/kelvane-cli_${version}_$arch.deb" "$deb_dir/kelvane_${version}_$arch.deb" >/dev/null

[[ $(command -v kelvane-cli) == /usr/bin/kelvane-cli ]] || fail "kelvane-cli is not on PATH"
[[ $(command -v kelvane) == /usr/bin/kelvane ]] || fail "kelvane is not on PATH"
[[ $(kelvane-cli --version) == "kelvane-cli $version" ]] || fail "kelvane-cli --version"

mkdir "$work/logs"
printf 'intro\n2009/10/18 first\nspam here\n2009/10/19 last\nkept\n' >"$work/logs/thread.txt"
printf '// keywords\r\n' >"$work/logs/kelvane.ini"
status=$(cd "$work/logs" && LC_ALL=C.UTF-8 kelvane-cli -n -k spam thread.txt) || fail "run: $status"
[[ $status == '編集が終了しました。' ]] || fail "status line: $status"
printf 'intro\r\n2009/10/19 last\r\nkept\r\n' | cmp - "$work/logs/threadJ.txt" || fail "output differs"

[[ $(man -w kelvane-cli) == /usr/share/man/man1/kelvane-cli.1.gz ]] || fail "man -w kelvane-cli: $(man -w kelvane-cli 2>&1)"
[[ $(man -w kelvane) == /usr/share/man/man1/kelvane.1.gz ]] || fail "man -w kelvane: $(man -w kelvane 2>&1)"
# Under a Japanese locale man finds the Japanese pages.
for page in kelvane kelvane-cli; do
  [[ $(LC_ALL=ja_JP.UTF-8 man -w "$page") == /usr/share/man/ja/man1/$page.1.gz ]] ||
    fail "LC_ALL=ja_JP.UTF-8 man -w $page: $(LC_ALL=ja_JP.UTF-8 man -w "$page" 2>&1)"
done
[[ $(QT_QPA_PLATFORM=offscreen kelvane --version 2>/dev/null) == "kelvane $version" ]] ||
  fail "kelvane --version"
desktop=$(grep -l '^Exec=kelvane ' /usr/share/applications/*.desktop) || fail "no desktop entry"
# The desktop's cache of MIME types, which the package's trigger remade,
# names the entry for none: it is never a default.
if [[ -f /usr/share/applications/mimeinfo.cache ]] &&
  grep -qF "$(basename "$desktop")" /usr/share/applications/mimeinfo.cache; then
  fail "mimeinfo.cache names $(basename "$desktop"): $(grep -F "$(basename "$desktop")" /usr/share/applications/mimeinfo.cache)"
fi
if command -v xdg-mime >/dev/null; then
  [[ $(xdg-mime query default text/plain) != "$(basename "$desktop")" ]] || fail "kelvane is the default for text/plain"
fi
for icon in {16x16,32x32,48x48,64x64,128x128,256x256}/apps/kelvane.png scalable/apps/kelvane.svg; do
  [[ -f /usr/share/icons/hicolor/$icon ]] || fail "no icon $icon"
done

apt_get purge kelvane kelvane-cli >/dev/null
installed=
for path in /usr/bin/kelvane-cli /usr/bin/kelvane "$desktop" /usr/share/kelvane; do
  [[ ! -e $path ]] || fail "$path is left after removal"
done
echo "ok: installed kelvane-cli and kelvane $version with apt, ran them, removed them"
