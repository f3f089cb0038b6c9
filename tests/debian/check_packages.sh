#!/usr/bin/env bash
# Checks the built Debian packages without touching the machine: lintian
# with no error, no warning and no hardening tag of any level, the
# copyright file in the machine-readable format with the licence of
# LICENSE, each package's file list and dependencies, both programs run
# once from a tree unpacked with dpkg-deb -x, and the catalog a software
# centre composes from that tree holding the dialog with its icon.
#
#   check_packages.sh DEB_DIR SOURCE_DIR
set -euo pipefail
deb_dir=$(realpath "$1")
source_dir=$(realpath "$2")

source "$(dirname "$(realpath "$0")")/../checks.sh"

version=$(dpkg-parsechangelog -l "$source_dir/debian/changelog" -S Version)
arch=$(dpkg --print-architecture)
cli_deb=$deb_dir/kelvane-cli_${version}_$arch.deb
dlg_deb=$deb_dir/kelvane_${version}_$arch.deb
for deb in "$cli_deb" "$dlg_deb"; do
  [[ -f $deb ]] || { echo "FAIL: no $deb" >&2; exit 1; }
done

# Lintian: every tag it shows is printed, errors and warnings fail, and so
# does a hardening tag of any level (both programs are built with all of
# Debian's hardening flags).
if ! lintian --fail-on error,warning --info --display-info "$deb_dir"/*.changes >"$work/lintian.txt" 2>&1; then
  cat "$work/lintian.txt" >&2
  fail "lintian reports errors or warnings"
fi
if grep -E '^[EWIPX]: [^ ]+: hardening-' "$work/lintian.txt" >&2; then
  fail "lintian reports hardening tags"
fi
# The one tag kelvane-cli's overrides silence says its program has no checked
# call: fortification must still show in checked calls of the C library.
for deb in "$cli_deb" "$dlg_deb"; do
  pkg=$(dpkg-deb -f "$deb" Package)
  mkdir -p "$work/elf.$pkg"
  dpkg-deb -x "$deb" "$work/elf.$pkg"
  checked=$(objdump -T "$work/elf.$pkg/usr/bin/$pkg" | grep -oE '__[a-z0-9_]+_chk\b' | grep -v '^__stack_chk' | sort -u |
    tr '\n' ' ' || true)
  [[ -n $checked ]] || fail "$pkg: /usr/bin/$pkg calls no fortified function"
done

# The copyright file as a machine reads it: the Expat licence for every
# file, its text the one LICENSE grants, the same in both packages.
for deb in "$cli_deb" "$dlg_deb"; do
  pkg=$(dpkg-deb -f "$deb" Package)
  dpkg-deb --fsys-tarfile "$deb" | tar -xOf - "./usr/share/doc/$pkg/copyright" >"$work/copyright.$pkg" ||
    fail "$pkg: no copyright file"
  cmp -s "$source_dir/debian/copyright" "$work/copyright.$pkg" || fail "$pkg: copyright is not debian/copyright"
done
/usr/bin/python3 - "$work/copyright.kelvane" "$source_dir/LICENSE" >&2 <<'PY' || fail "debian/copyright"
import re, sys
from debian.copyright import Copyright
with open(sys.argv[1], encoding="utf-8") as f:
    c = Copyright(f, strict=True)
files = c.find_files_paragraph("usr/bin/kelvane")
assert files is not None, "no Files paragraph covers the programs"
assert files.license.synopsis == "Expat", files.license.synopsis
assert "kelvane developers" in files.copyright, files.copyright
text = files.license.text
if not text:
    for paragraph in c.all_license_paragraphs():
        if paragraph.license.synopsis == "Expat":
            text = paragraph.license.text
assert text, "no text of the Expat licence"
with open(sys.argv[2], encoding="utf-8") as f:
    granted = f.read()
body = granted[granted.index("Permission is hereby granted"):]
words = lambda s: re.sub(r"\s+", " ", s).strip()
assert words(text) == words(body), "the licence text is not LICENSE's"
PY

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
  ./usr/share/lintian/overrides/kelvane-cli \
  ./usr/share/locale/ja/LC_MESSAGES/kelvane-cli.mo \
  ./usr/share/man/ja/man1/kelvane-cli.1.gz \
  ./usr/share/man/man1/kelvane-cli.1.gz
expect_files "$dlg_deb" \
  ./usr/bin/kelvane \
  ./usr/share/applications/example.kelvane.kelvane.desktop \
  ./usr/share/doc/kelvane/changelog.gz \
  ./usr/share/doc/kelvane/copyright \
  ./usr/share/icons/hicolor/16x16/apps/kelvane.png \
  ./usr/share/icons/hicolor/32x32/apps/kelvane.png \
  ./usr/share/icons/hicolor/48x48/apps/kelvane.png \
  ./usr/share/icons/hicolor/64x64/apps/kelvane.png \
  ./usr/share/icons/hicolor/128x128/apps/kelvane.png \
  ./usr/share/icons/hicolor/256x256/apps/kelvane.png \
  ./usr/share/icons/hicolor/scalable/apps/kelvane.svg \
  ./usr/share/kelvane/help/kelvane.html \
  ./usr/share/kelvane/screenshots/dialog.png \
  ./usr/share/man/ja/man1/kelvane.1.gz \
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
# The dialog's sentences are laid out for a proportional Mincho face.
grep -qE '(^|, )fonts-ipafont-mincho( \||,|$)' <<<"$dlg_depends" ||
  fail "kelvane does not depend on fonts-ipafont-mincho (or an alternative): $dlg_depends"
# The dialog's description says where its keywords come from.
dlg_description=$(dpkg-deb -f "$dlg_deb" Description)
grep -q "keyword box" <<<"$dlg_description" || fail "kelvane's description does not name the keyword box"
grep -q "command line" <<<"$dlg_description" && fail "kelvane's description says keywords come from the command line"
for deb in "$cli_deb" "$dlg_deb"; do
  [[ $(dpkg-deb -f "$deb" Version) == "$version" ]] || fail "$(basename "$deb"): version"
done

# Both programs from an unpacked tree.
root=$work/root
dpkg-deb -x "$cli_deb" "$root"
dpkg-deb -x "$dlg_deb" "$root"
[[ $(LC_ALL=C.UTF-8 "$root/usr/bin/kelvane-cli" --version) == "kelvane-cli $version" ]] ||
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

# The installed manual pages, English and Japanese, render without a
# warning; the desktop entry and the metainfo pass their validators as
# installed.
for page in man1/kelvane.1 man1/kelvane-cli.1 ja/man1/kelvane.1 ja/man1/kelvane-cli.1; do
  file=$root/usr/share/man/$page.gz
  [[ -f $file ]] || { fail "no $page"; continue; }
  warnings=$(LC_ALL=C.UTF-8 man --warnings -E UTF-8 -l -Tutf8 "$file" 2>&1 >/dev/null) || true
  [[ -z $warnings ]] || fail "$page: $warnings"
  # Each page in its own language: the heading of its first section.
  [[ $page == ja/* ]] && heading=名前 || heading=NAME
  rendered=$(LC_ALL=C.UTF-8 man -E UTF-8 -l -Tutf8 "$file" 2>/dev/null | LC_ALL=C.UTF-8 col -b) || true
  grep -q "^$heading\$" <<<"$rendered" || fail "$page does not begin with $heading"
done
desktop-file-validate "$root"/usr/share/applications/*.desktop >&2 ||
  fail "desktop-file-validate"
appstreamcli validate --pedantic --no-net "$root"/usr/share/metainfo/*.metainfo.xml >&2 ||
  fail "appstreamcli validate"

# What a software centre makes of the dialog's package: the component
# comes out of the catalog, with its icons cached at 64 and 128 pixels.
id=$(sed -n 's:.*<id>\(.*\)</id>.*:\1:p' "$root"/usr/share/metainfo/*.metainfo.xml)
dlg_root=$work/dialog-root
dpkg-deb -x "$dlg_deb" "$dlg_root"
if ! appstreamcli compose --origin kelvane --result-root="$work/catalog" --print-report=full "$dlg_root" \
  >"$work/compose.txt" 2>&1; then
  cat "$work/compose.txt" >&2
  fail "appstreamcli compose"
fi
catalog=$(find "$work/catalog" -name 'kelvane.xml.gz' | head -n1)
if [[ -z $catalog ]]; then
  cat "$work/compose.txt" >&2
  fail "appstreamcli compose wrote no catalog"
else
  zcat "$catalog" >"$work/catalog.xml"
  grep -q "<id>$id</id>" "$work/catalog.xml" || { cat "$work/compose.txt" >&2; fail "the catalog has no $id"; }
  for size in 64 128; do
    grep -q "<icon type=\"cached\" width=\"$size\" height=\"$size\">" "$work/catalog.xml" ||
      fail "the catalog has no ${size}x$size icon for $id"
    icon=$(find "$work/catalog" -path "*/${size}x$size/*" -name '*.png' | head -n1)
    [[ -n $icon ]] || fail "compose cached no ${size}x$size icon"
  done
  grep -q '<project_license>MIT</project_license>' "$work/catalog.xml" || fail "the catalog does not give the licence"
  grep -qE '\.example[/<"]' "$work/catalog.xml" && fail "the catalog names a .example address"
fi
grep -E '^ *[EW]: ' "$work/compose.txt" >&2 && fail "appstreamcli compose reports errors or warnings"

checks_done "package checks" "kelvane-cli and kelvane $version: lintian clean, copyright, files, dependencies, both programs run, composed with its icon"
