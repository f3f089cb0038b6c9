#!/usr/bin/env bash
# Runs every fuzz target for a bounded time, one after the other.
#
#   run_fuzzers.sh BUILD-DIR SECONDS [TARGET...]
#
# Each target starts from its committed seeds and grows a working corpus of
# its own under BUILD-DIR/corpus (the seeds stay as committed); a finding is
# left in BUILD-DIR/artifacts. The log of each run goes to
# BUILD-DIR/logs/TARGET.log, and a summary line per target to standard output.
set -u
build=$(realpath "$1")
seconds=$2
shift 2
here=$(cd "$(dirname "$0")" && pwd)
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(text_file_reader record_filter keyword_table path_split run encoding anchor option_line quick_test)

mkdir -p "$build/corpus" "$build/artifacts" "$build/logs"
status=0
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  mkdir -p "$corpus"
  log="$build/logs/$target.log"
  start=$(date +%s)
  "$build/fuzz/${target}_fuzzer" -max_total_time="$seconds" -print_final_stats=1 \
    -artifact_prefix="$build/artifacts/$target-" "$corpus" "$here/${target}_corpus" > "$log" 2>&1
  rc=$?
  took=$(( $(date +%s) - start ))
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
  if [ $rc -eq 0 ]; then
    echo "$target: ${took}s, ${runs:-?} runs, no finding"
  else
    echo "$target: ${took}s, FINDING (exit $rc), see $log and $build/artifacts/"
    status=1
  fi
done
exit $status
