#!/usr/bin/env bash
# Checks the built Debian packages without touching the machine: lintian
# with no error and no warning, each package's file list and dependencies,
# and both programs run once from a tree unpacked with dpkg-deb -x.
#
#   check_packages.sh DEB_DIR SOURCE_DIR
set -euo pipefail
deb_dir=$(realpath "$1")
source_dir=$(realpath "$2")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
cli_deb=$deb_dir/kelvane-cli_${version}_$arch.deb
dlg_deb=$deb_dir/kelvane_${version}_$arch.deb
for deb in "$cli_deb" "$dlg_deb"; do
  [[ -f $deb ]] || { echo "FAIL: no $deb" >&2; exit 1; }
done

# Lintian: every tag it shows is printed, errors and warnings fail.
if ! lintian --fail-on error,warning --info "$deb_dir"/*.changes >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian reports errors or warnings"
fi

# The files of each package, directories left out.
files_of() { dpkg-deb -c "$1" | awk '$1 !~ /^d/ { print $6 }' | sort; }
expect_files() {
  local deb=$1
  shift
  printf '%s\n' "$@" | sort >"$work/expected"
  files_of "$deb" >"$work/actual"
  diff -u "$work/expected" "$work/actual" >&2 || fail "$(basename "$deb"): file list differs"
}
expect_files "$cli_deb" \
  ./usr/bin/kelvane-cli \
  ./usr/share/bash-completion/completions/kelvane-cli \
  ./usr/share/doc/kelvane-cli/changelog.gz \
  ./usr/share/doc/kelvane-cli/copyright \
  ./usr/share/locale/ja/LC_MESSAGES/kelvane-cli.mo \
  ./usr/share/man/man1/kelvane-cli.1.gz
expect_files "$dlg_deb" \
  ./usr/bin/kelvane \
  ./usr/share/applications/example.kelvane.kelvane.desktop \
  ./usr/share/doc/kelvane/changelog.gz \
  ./usr/share/doc/kelvane/copyright \
  ./usr/share/icons/hicolor/16x16/apps/kelvane.png \
  ./usr/share/icons/hicolor/32x32/apps/kelvane.png \
  ./usr/share/kelvane/help/kelvane.html \
  ./usr/share/kelvane/screenshots/dialog.png \
  ./usr/share/man/man1/kelvane.1.gz \
  ./usr/share/metainfo/example.kelvane.kelvane.metainfo.xml

# The command line needs no graphical toolkit; the dialog needs Qt and its
# X11 platform plugin, and not the command line.
cli_depends=$(dpkg-deb -f "$cli_deb" Depends)
dlg_depends=$(dpkg-deb -f "$dlg_deb" Depends)
grep -q 'libc6' <<<"$cli_depends" || fail "kelvane-cli does not depend on libc6: $cli_depends"
grep -qi 'qt\|libx\|libgl' <<<"$cli_depends" && fail "kelvane-cli depends on a toolkit: $cli_depends"
for dep in libqt6widgets6 libqt6gui6 libqt6core6 qt6-qpa-plugins; do
  grep -q "\b$dep\b" <<<"$dlg_depends" || fail "kelvane does not depend on $dep: $dlg_depends"
done
grep -q 'kelvane-cli' <<<"$dlg_depends" && fail "kelvane depends on kelvane-cli: $dlg_depends"
for deb in "$cli_deb" "$dlg_deb"; do
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$(basename "$deb"): version"
done

# Both programs from an unpacked tree.
root=$work/root
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$dlg_deb" "$root"
[[ $(LC_ALL=C.UTF-8 "$root/usr/bin/kelvane-cli" --version | head -n1) == "kelvane $version" ]] ||
  fail "kelvane-cli --version: $("$root/usr/bin/kelvane-cli" --version 2>&1)"
[[ $(LC_ALL=ja_JP.UTF-8 "$root/usr/bin/kelvane-cli" --help | head -n1) == '使い方: kelvane-cli '* ]] ||
  fail "kelvane-cli does not speak Japanese under ja_JP.UTF-8 from its own catalog"
[[ $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/kelvane" --version 2>/dev/null) == "kelvane $version" ]] ||
  fail "kelvane --version: $(QT_QPA_PLATFORM=offscreen "$root/usr/bin/kelvane" --version 2>&1)"

run=$work/run
mkdir "$run"
printf 'intro\n2009/10/18 first\nspam here\n2009/10/19 second\nkept\n2009/10/20 last\nspam but last\n' >"$run/thread.txt"
printf '// keywords\r\njunk\r\n' >"$run/kelvane.ini"
status=$(cd "$run" && LC_ALL=C.UTF-8 "$root/usr/bin/kelvane-cli" -y -k spam thread.txt) ||
  fail "kelvane-cli run failed: $status"
[[ $status == '編集が終了しました。' ]] || fail "kelvane-cli status: $status"
printf 'intro\r\n2009/10/19 second\r\nkept\r\n2009/10/20 last\r\nspam but last\r\n' |
  cmp - "$run/threadJ.txt" || fail "kelvane-cli output differs"

# The installed manual pages render without a warning; the desktop entry and
# the metainfo pass their validators as installed.
for page in "$root"/usr/share/man/man1/*.1.gz; do
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 "$page" 2>&1 >/dev/null)
  [[ -z $warnings ]] || fail "$(basename "$page"): $warnings"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop >&2 ||
  fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml >&2 ||
  fail "appstreamcli validate"

if ((failures > 0)); then
  echo "$failures package check(s) failed" >&2
  exit 1
fi
echo "ok: kelvane-cli and kelvane $version: lintian clean, files, dependencies, both programs run"
