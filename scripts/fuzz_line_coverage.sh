#!/usr/bin/env bash
# The share of each folder's lines that what scripts/fuzz.sh kept reaches:
# builds the harnesses with clang's source-based coverage (no sanitizers) in
# build/fuzz-coverage, runs each harness once over its kept inputs (those of
# its runs with --max-len too) and seeds, and prints, per harness and for all
# of them together, the lines reached in each folder of the project
# (scripts/fuzz_coverage.py --llvm-cov) and in the files named by --files.
#   scripts/fuzz_line_coverage.sh [--files PATH ...] [HARNESS ...]
# Reads $ZRDOX_FUZZ_DIR (default /tmp/zrdox-fuzz) as fuzz.sh leaves it, and
# writes the profiles and reports under $ZRDOX_FUZZ_DIR/line-coverage/.
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
work=${ZRDOX_FUZZ_DIR:-/tmp/zrdox-fuzz}
build=$root/build/fuzz-coverage
out=$work/line-coverage

files=()
harnesses=()
while [ $# -gt 0 ]; do
  case "$1" in
    --files)
      shift
      while [ $# -gt 0 ] && [[ "$1" == */* ]]; do files+=("$1"); shift; done
      ;;
    *) harnesses+=("$1"); shift ;;
  esac
done
[ ${#harnesses[@]} -eq 0 ] && harnesses=(import package_xml export zip sax)

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZR_FUZZ=ON \
  -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS=-fprofile-instr-generate \
  -DCMAKE_SHARED_LINKER_FLAGS=-fprofile-instr-generate >/dev/null || exit 1
cmake --build "$build" -j3 --target fuzzers >/dev/null || exit 1

seeds_of() {
  case "$1" in
    import | package_xml | zip) echo "$work/seeds/packages" ;;
    *) echo "$work/seeds/$1" ;;
  esac
}

# Prints the lines that profile $2 reaches, headed $1, from the per-file
# report of the project's own sources (named from its root).
report() {
  local objects=()
  for object in "$build"/fuzz_*; do
    [ -x "$object" ] && objects+=(-object "$object")
  done
  for library in "$build"/libzrdox.so "$build"/libzrplatform.so; do
    [ -f "$library" ] && objects+=(-object "$library")
  done
  local name=${1// /-}
  llvm-cov report -instr-profile="$2" "${objects[@]:1}" \
    "$root/src" "$root/platform" "$root/fuzz" >"$out/$name.report" 2>/dev/null
  echo "== $1"
  python3 "$root/scripts/fuzz_coverage.py" --llvm-cov "$out/$name.report" \
    ${files:+--files "${files[@]}"}
}

mkdir -p "$out"
status=0
profiles=()
for harness in "${harnesses[@]}"; do
  binary=$build/fuzz_$harness
  rm -f "$out/$harness"-*.profraw
  # One pass over every kept input; -runs=0 runs each once and stops.
  kept=()
  for folder in "$work/corpus/$harness" "$work/corpus/$harness"-*; do
    [ -d "$folder" ] && kept+=("$folder")
  done
  LLVM_PROFILE_FILE="$out/$harness-%p.profraw" "$binary" -runs=0 -timeout=10 -rss_limit_mb=4096 \
    -max_len=8388608 "${kept[@]}" "$(seeds_of "$harness")" >"$out/$harness.log" 2>&1
  llvm-profdata merge -sparse "$out/$harness"-*.profraw -o "$out/$harness.profdata" || {
    status=1
    continue
  }
  profiles+=("$out/$harness.profdata")
  report "$harness" "$out/$harness.profdata" || status=1
done
if [ ${#profiles[@]} -gt 1 ]; then
  llvm-profdata merge -sparse "${profiles[@]}" -o "$out/all.profdata" &&
    report "all harnesses" "$out/all.profdata" || status=1
fi
exit $status
