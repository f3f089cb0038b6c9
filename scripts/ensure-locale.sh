#!/usr/bin/env bash
# Generates a locale (default ja_JP.UTF-8) when the system does not have it
# yet; does nothing when it is there. Wine takes the charset of Unix file
# names from the locale, so without it Japanese names come out garbled.
set -euo pipefail
name=${1:-ja_JP.UTF-8}
lang=${name%%.*}
charset=${name#*.}
normalized=$(echo "$name" | tr 'A-Z' 'a-z' | sed 's/utf-8/utf8/')
if locale -a 2>/dev/null | tr 'A-Z' 'a-z' | grep -qx "$normalized"; then exit 0; fi

echo "generating locale: $name"
sudo=()
[[ $(id -u) -ne 0 ]] && sudo=(sudo)
"${sudo[@]}" localedef -i "$lang" -c -f "$charset" -A /usr/share/locale/locale.alias "$name"
