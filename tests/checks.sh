# What the tests that make many checks and report every failure share,
# sourced at their start: a folder of their own ($work), removed when the
# test ends; fail, which reports a failed check and goes on; and
# checks_done, which ends the test by the count.

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}

# Exits with status 1 after any failed check, saying how many of $1 (what
# the test checks, say "package checks") failed; else prints "ok: $2".
checks_done() {
  if ((failures > 0)); then
    echo "$failures of the $1 failed" >&2
    exit 1
  fi
  echo "ok: $2"
}
