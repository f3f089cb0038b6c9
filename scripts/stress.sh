#!/usr/bin/env bash
# Streams large inputs through a release build of kelvane-cli and shows that
# its peak resident memory stays under a bound and does not grow with the
# input.
#
#   stress.sh RELEASE-BUILD-DIR LOG-GENERATOR [SIZE-MiB...]   (default sizes: 256 2048)
#
# The inputs are thread logs in Shift-JIS as the benchmark's generator
# (LOG-GENERATOR, bench/make_thread_log) writes them: header lines with dates
# and IDs, posts, long lines, CR LF line ends, records the keyword file
# drops. Each is made by repeating a block of one MiB, in build/stress, and
# removed at the end.
# The output of each is checked against the block's own output repeated, and
# its peak against that of a 10 MiB input: the output goes out in blocks of a
# MiB, so only an input of several blocks uses all the buffers a run has.
# Last, a keyword file as large as the first input is read the same way.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cli=$(realpath "$1")/kelvane-cli
generator=$(realpath "$2")
shift 2
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(256 2048)
# The bound, shared with make bench: peak_rss_kib and rss_growth_kib.
source "$root/scripts/memory_bound.conf"
limit_kib=$peak_rss_kib
growth_kib=$rss_growth_kib   # how far the peak may rise above that of 10 MiB

work="$root/build/stress"
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT
cd "$work"

largest=0
for s in "${sizes[@]}"; do [ "$s" -gt "$largest" ] && largest=$s; done
# The largest input, its output and the copy made while doubling.
need_kib=$(( (largest * 3 + 64) * 1024 ))
free_kib=$(df -Pk . | awk 'NR == 2 { print $4 }')
if [ "$free_kib" -lt "$need_kib" ]; then
  echo "stress: needs $((need_kib / 1024)) MiB free in $work, has $((free_kib / 1024)) MiB" >&2
  exit 1
fi

# One block of whole records, ending with a record that no keyword drops,
# so that blocks put end to end filter like one log: the block's leading
# title line joins that record then, and neither holds a keyword.
"$generator" 1 1048576 block.txt kw
printf '// stress keywords\r\n' > kelvane.ini
cat kw10.txt >> kelvane.ini
printf '99999 名無しさん 2009/10/28 00:00:00 ID:last\r\nおしまい\r\n' | iconv -f UTF-8 -t CP932 >> block.txt

measure() {  # measure INPUT: runs the cli on it; prints the peak RSS in KiB
  local out status
  out=$( { /usr/bin/time -f '%M' "$cli" -y "$1" > /dev/null; } 2>&1 ) && status=0 || status=$?
  if [ "$status" -ne 0 ]; then
    echo "stress: kelvane-cli failed on $1 (exit $status): $out" >&2
    exit 1
  fi
  echo "$out" | tail -n 1
}

block_bytes=$(stat -c %s block.txt)
make_input() {  # make_input SIZE-MiB: input.txt of whole blocks; sets copies
  local want=$(( ($1 * 1024 * 1024 + block_bytes - 1) / block_bytes ))
  # Doubling by concatenation, then whole blocks up to the size.
  cp block.txt input.txt
  copies=1
  while [ $((copies * 2)) -le "$want" ]; do
    cat input.txt input.txt > next.txt && mv next.txt input.txt
    copies=$((copies * 2))
  done
  while [ "$copies" -lt "$want" ]; do cat block.txt >> input.txt; copies=$((copies + 1)); done
}

"$cli" -y block.txt > /dev/null
make_input 10
base_kib=$(measure input.txt)
echo "input 10 MiB ($copies blocks): peak RSS ${base_kib} KiB"
rm -f input.txt inputJ.txt
failed=0
for size in "${sizes[@]}"; do
  make_input "$size"
  bytes=$(stat -c %s input.txt)

  peak_kib=$(measure input.txt)
  expected=$(for ((i = 0; i < copies; i++)); do cat blockJ.txt; done | md5sum | cut -d' ' -f1)
  got=$(md5sum < inputJ.txt | cut -d' ' -f1)
  verdict=ok
  [ "$got" = "$expected" ] || { verdict="WRONG OUTPUT"; failed=1; }
  [ "$peak_kib" -lt "$limit_kib" ] || { verdict="OVER ${limit_kib} KiB"; failed=1; }
  [ $((peak_kib - base_kib)) -le "$growth_kib" ] || { verdict="GREW by $((peak_kib - base_kib)) KiB"; failed=1; }
  echo "input $((bytes / 1024 / 1024)) MiB ($copies blocks): peak RSS ${peak_kib} KiB, output $((($(stat -c %s inputJ.txt)) / 1024 / 1024)) MiB: $verdict"
  rm -f input.txt inputJ.txt
done
# A keyword file as large as the first input, its few keywords over and
# over: it is read to its end in pieces and its rows past the 100th are
# ignored, so the output is the block's and the memory that of a small one.
while [ "$(stat -c %s kelvane.ini)" -lt $((sizes[0] * 1024 * 1024)) ]; do
  cat kelvane.ini kelvane.ini > next.ini && mv next.ini kelvane.ini
done
ini_bytes=$(stat -c %s kelvane.ini)
mv blockJ.txt blockJ.first
peak_kib=$(measure block.txt)
verdict=ok
cmp -s blockJ.txt blockJ.first || { verdict="WRONG OUTPUT"; failed=1; }
[ "$peak_kib" -lt "$limit_kib" ] || { verdict="OVER ${limit_kib} KiB"; failed=1; }
[ $((peak_kib - base_kib)) -le "$growth_kib" ] || { verdict="GREW by $((peak_kib - base_kib)) KiB"; failed=1; }
echo "keyword file $((ini_bytes / 1024 / 1024)) MiB: peak RSS ${peak_kib} KiB: $verdict"

exit $failed
