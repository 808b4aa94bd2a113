#!/usr/bin/env bash
# The share of each concern folder's code the fuzzing inputs reach: builds
# the harnesses with source-based coverage (clang, no sanitizers) into
# build/fuzz-coverage, runs each harness once over what scripts/fuzz.sh kept
# and its seeds, and prints the lines reached per folder of src/ and
# platform/, for each harness and for all of them together.
#   scripts/fuzz_coverage.sh [HARNESS...]   (default: every harness)
# REQUIRES: a run of scripts/fuzz.sh (its folder: $ZRDOX_FUZZ_DIR, default
# /tmp/zrdox-fuzz).
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
build=$root/build/fuzz-coverage
work=${ZRDOX_FUZZ_DIR:-/tmp/zrdox-fuzz}
harnesses=("$@")
[ ${#harnesses[@]} -eq 0 ] && harnesses=(import package_xml export zip sax)

flags="-fprofile-instr-generate -fcoverage-mapping"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DZR_FUZZ=ON -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
  -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" >/dev/null
cmake --build "$build" --target fuzzers -j4 >/dev/null

seeds_of() {
  case "$1" in
    import | package_xml | zip) echo "$work/seeds/packages" ;;
    export) echo "$work/seeds/export" ;;
    sax) echo "$work/seeds/sax" ;;
  esac
}

profiles=()
for harness in "${harnesses[@]}"; do
  rm -rf "$build/profiles/$harness"
  mkdir -p "$build/profiles/$harness"
  (cd "$build/profiles/$harness" &&
    LLVM_PROFILE_FILE="$build/profiles/$harness/%p.profraw" "$build/fuzz_$harness" -runs=0 \
      -timeout=30 "$work/corpus/$harness" "$(seeds_of "$harness")" >/dev/null 2>&1 || true)
  llvm-profdata merge -sparse "$build/profiles/$harness"/*.profraw \
    -o "$build/profiles/$harness.profdata"
  profiles+=("$build/profiles/$harness.profdata")
done
llvm-profdata merge -sparse "${profiles[@]}" -o "$build/profiles/all.profdata"

# Lines reached per folder, from llvm-cov's per-file report.
report() {
  llvm-cov report "$build/libzrdox.so" -object "$build/libzrplatform.so" \
    -object "$build/fuzz_zip" -instr-profile="$1" 2>/dev/null |
    awk -v root="$root/" '
      $1 ~ /\.(cc|h)$/ {
        path = $1; sub(root, "", path)
        n = split(path, parts, "/")
        folder = parts[1]
        for (i = 2; i < n && i <= 3; ++i) folder = folder "/" parts[i]
        # Columns: regions missed cover functions missed executed lines missed cover ...
        lines[folder] += $8; missed[folder] += $9
      }
      END {
        for (f in lines) if (f ~ /^(src|platform)/ && lines[f] > 0)
          printf "  %-32s %6d lines %5.1f%%\n", f, lines[f], 100 * (lines[f] - missed[f]) / lines[f]
      }' | sort
}
for harness in "${harnesses[@]}"; do
  echo "== $harness"
  report "$build/profiles/$harness.profdata"
done
echo "== all harnesses"
report "$build/profiles/all.profdata"
