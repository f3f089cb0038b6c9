#!/usr/bin/env bash
# Installing the dialog's desktop entry never makes it the default for text
# files, and a file manager's "Open with other application" still reaches
# it. Each check runs in a desktop of the test's own (its data, config and
# home folders), as a package lays the entry out, with the cache that
# update-desktop-database writes and a second handler of text/plain beside
# it, named so that it sorts before the entry's id and after it: the
# default is asked of xdg-mime and of gio, and of gio for a type that
# text/plain is the parent of. The same desktop with the entry given
# MimeType=text/plain answers with the entry, so the checks see the trees
# they are given.
#
#   desktop_default_test.sh SOURCE_DIR APP_ID PYTHON
set -uo pipefail
src=$(realpath "$1")
id=$2
python=$3
source "$(dirname "$(realpath "$0")")/../checks.sh"

for tool in xdg-mime gio update-desktop-database; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is not installed" >&2; exit 1; }
done

# A kelvane that writes down its arguments, one a line, where the desktop
# entry's Exec finds it.
mkdir -p "$work/bin"
cat >"$work/bin/kelvane" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$work/started.tmp" && mv "$work/started.tmp" "$work/started"
EOF
chmod +x "$work/bin/kelvane"

# Makes the desktop $work/desk: the entry (its MimeType line replaced by $1
# when given), and a handler of text/plain whose id is $2.
make_desktop() {
  local mime_line=$1 handler=$2 apps=$work/desk/data/applications
  rm -rf "$work/desk" && mkdir -p "$apps" "$work/desk/config" "$work/desk/home"
  # The machine's MIME database, which tells that text/x-log is text.
  ln -s /usr/share/mime "$work/desk/data/mime"
  if [[ -n $mime_line ]]; then
    { cat "$src/res/kelvane.desktop"; echo "$mime_line"; } >"$apps/$id.desktop"
  else
    cp "$src/res/kelvane.desktop" "$apps/$id.desktop"
  fi
  printf '[Desktop Entry]\nType=Application\nName=Editor\nExec=true %%F\nMimeType=text/plain;\n' >"$apps/$handler"
  update-desktop-database "$apps" || fail "update-desktop-database"
}

# Runs a command in the desktop of make_desktop, with nothing of the
# machine's own desktop.
in_desktop() {
  env -i PATH="$work/bin:/usr/bin:/bin" HOME="$work/desk/home" XDG_DATA_HOME="$work/desk/home/.local/share" \
    XDG_DATA_DIRS="$work/desk/data" XDG_CONFIG_HOME="$work/desk/config" XDG_CONFIG_DIRS="$work/desk/etc" \
    LC_ALL=C.UTF-8 "$@"
}

# The default for type $1 that gio names, or nothing.
gio_default() {
  in_desktop gio mime "$1" 2>/dev/null | sed -n 's/^Default application for .*: //p'
}

# Where the entry names text/plain, both tools answer with it: the
# checks below read the desktop they make.
make_desktop "MimeType=text/plain;" org.other.Editor.desktop
[[ $(in_desktop xdg-mime query default text/plain) == "$id.desktop" ]] ||
  fail "with MimeType=text/plain, xdg-mime does not name the entry; the desktop is not the test's"
[[ $(gio_default text/plain) == "$id.desktop" ]] ||
  fail "with MimeType=text/plain, gio does not name the entry; the desktop is not the test's"

for handler in aaa.Editor.desktop org.other.Editor.desktop zzz.desktop; do
  make_desktop "" "$handler"
  answer=$(in_desktop xdg-mime query default text/plain)
  [[ $answer == "$handler" ]] || fail "beside $handler, xdg-mime query default text/plain: '$answer'"
  for type in text/plain text/x-log; do
    answer=$(gio_default "$type")
    [[ $answer == "$handler" ]] || fail "beside $handler, gio mime $type: default '$answer'"
  done
done

# "Open with other application": the entry is among those a file manager
# offers for any file (shown, taking files), and started from there with a
# file it runs kelvane --desktop FILE.
make_desktop "" org.other.Editor.desktop
file="$work/desk/home/スレッド ログ.txt"
printf '2009/10/18 a\n' >"$file"
in_desktop "$python" - "$id.desktop" "$file" <<'EOF' || fail "the entry cannot be started as Open with starts it"
import sys

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio

entry_id, path = sys.argv[1], sys.argv[2]
offered = [a for a in Gio.AppInfo.get_all() if a.should_show() and a.supports_files()]
if entry_id not in [a.get_id() for a in offered]:
    sys.exit(f"{entry_id} is not among the applications offered for a file: {[a.get_id() for a in offered]}")
app = Gio.DesktopAppInfo.new(entry_id)
if not app.launch([Gio.File.new_for_path(path)], None):
    sys.exit("the launch failed")
EOF
for _ in $(seq 100); do
  [[ -e $work/started ]] && break
  sleep 0.1
done
expected=$(printf -- '--desktop\n%s' "$file")
[[ -e $work/started && $(cat "$work/started") == "$expected" ]] ||
  fail "Open with started kelvane with: $(cat "$work/started" 2>/dev/null || echo nothing)"

checks_done "checks" "the entry is never the default for text/plain (xdg-mime and gio) and is offered for a file"
