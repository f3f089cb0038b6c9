# Sourced by the Wine scripts: the environment every Wine program of the
# build runs in, and the making of a prefix.
#
# A prefix is a whole Windows installation (about 700 MB), made once per
# build folder by `wineboot --init`; Mono and Gecko are never installed into
# it, since nothing here needs .NET or a browser.
WINE=/usr/lib/wine/wine64
WINESERVER=/usr/lib/wine/wineserver
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# A Japanese Windows: the ANSI code page is 932, and Wine reads and writes
# the Unix names of files as UTF-8.
export LANG=ja_JP.UTF-8
export LC_ALL=ja_JP.UTF-8

# kelvane_wine_prefix PREFIX: uses PREFIX, making it first when it is not
# there yet. Parallel callers wait for the one that makes it.
kelvane_wine_prefix() {
  # Wine takes only an absolute prefix.
  WINEPREFIX=$(realpath -m "$1")
  export WINEPREFIX
  [[ -f "$WINEPREFIX/.kelvane-ready" ]] && return 0
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [[ -f "$WINEPREFIX/.kelvane-ready" ]] && exit 0
    rm -rf "$WINEPREFIX"
    # No display is needed to make a prefix, and none is wanted: a window
    # that pops up on the developer's screen would only be in the way.
    if ! DISPLAY= "$WINE" wineboot --init >"$WINEPREFIX.log" 2>&1; then
      cat "$WINEPREFIX.log" >&2
      echo "wine: cannot make the prefix $WINEPREFIX" >&2
      exit 1
    fi
    # The registry reaches the disk when the server ends, a few seconds
    # after its last program.
    "$WINESERVER" -w
    touch "$WINEPREFIX/.kelvane-ready"
  ) 9>"$WINEPREFIX.lock"
}
