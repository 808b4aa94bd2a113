#!/usr/bin/env bash
# The instructions (callgrind's Ir) of one conversion of each document a
# benchmark program measures beside its floor, and their ratio: a measure
# that the load of the machine does not change, where the benchmarks' own
# ratios are times. Kernel time (system calls, page faults) is not counted.
#   bench/callgrind_ratios.sh BUILD export|import [CORPUS]
# BUILD is a build folder holding bench_export and bench_import; CORPUS goes
# to the program as its corpus folder. Prints "document floor conversion
# ratio" per document, as each finishes; JOBS (default 3) valgrind run at
# once.
set -euo pipefail
build=$1
kind=$2
corpus=(${3:+"$3"})
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

case $kind in
  export)
    program=$build/bench_export
    floor_prefix=CorpusFloor
    conversion_prefix=CorpusExport
    # Only the floor's passes: building its trees exports once, outside them.
    floor_options=(--toggle-collect='*FloorPass*')
    conversion_options=(--toggle-collect=ZR_Export)
    ;;
  import)
    program=$build/bench_import
    floor_prefix=Floor
    conversion_prefix=Import
    floor_options=(--toggle-collect='*BM_Floor*')
    # The start-up imports that choose the documents are not counted.
    conversion_options=(--zero-before='*BM_Import*' --toggle-collect=ZR_Import)
    ;;
  *)
    echo "usage: $0 BUILD export|import [CORPUS]" >&2
    exit 2
    ;;
esac

# Instructions per iteration of the benchmark `name`, measured with the
# valgrind options that follow it.
measure() {
  local name=$1
  shift
  local out
  out=$work/$(printf '%s' "$name" | tr '/' '_')
  valgrind --tool=callgrind --callgrind-out-file="$out.cg" "$@" "$program" "${corpus[@]}" \
    --benchmark_filter="^$name\$" --benchmark_min_time=0.0001 --benchmark_format=csv \
    >"$out.csv" 2>"$out.err"
  local iterations instructions
  iterations=$(grep "^\"$name\"," "$out.csv" | cut -d, -f2 | paste -sd+ | bc)
  # "summary" counts what was collected after the last zeroing; "totals"
  # does not honour --zero-before.
  instructions=$(sed -n 's/^summary: *//p' "$out.cg")
  echo $((instructions / iterations))
}

one() {
  local document=$1
  local floor conversion
  floor=$(measure "$floor_prefix/$document" "${floor_options[@]}")
  conversion=$(measure "$conversion_prefix/$document" "${conversion_options[@]}")
  echo "$document $floor $conversion $(echo "scale=2; $conversion / $floor" | bc)"
}

mapfile -t documents < <("$program" "${corpus[@]}" --benchmark_list_tests |
  sed -n "s|^$conversion_prefix/||p")
for document in "${documents[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "${JOBS:-3}" ]; do wait -n; done
  one "$document" &
done
wait
