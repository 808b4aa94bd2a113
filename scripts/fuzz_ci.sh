#!/usr/bin/env bash
# The fuzzing step of CI: builds the fuzz preset, runs every input under
# fuzz/regressions/ through its harness, then every harness at once for
# SECONDS (default 60), one process each, from its seeds alone, in a fresh
# folder. Exits non-zero on any build failure or finding.
#   scripts/fuzz_ci.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

echo "== fuzz"
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz || exit 1
ctest --preset fuzz || exit 1

# The harnesses start from the corpus: without it they are skipped, as the
# corpus tests are, unless ZRDOX_REQUIRE_CORPUS=1 makes that a failure.
corpus=${ZRDOX_CORPUS:-$(cd .. && pwd)/shared/corpus}
if [ ! -d "$corpus" ]; then
  echo "fuzz_ci: no corpus at $corpus: the harness runs were skipped (set ZRDOX_CORPUS)"
  [ "${ZRDOX_REQUIRE_CORPUS:-}" = 1 ] && exit 1
  exit 0
fi

work=$(mktemp -d /tmp/zrdox-fuzz-ci.XXXXXX)
# A one-second run makes the seeds every harness shares; then the harnesses
# run side by side, each with its own log.
status=0
ZRDOX_FUZZ_DIR=$work bash scripts/fuzz.sh --jobs 1 --only zip 1 >/dev/null || status=1
pids=()
for harness in import package_xml export zip sax; do
  ZRDOX_FUZZ_DIR=$work bash scripts/fuzz.sh --jobs 1 --only "$harness" "$seconds" \
    >"$work/$harness.out" 2>&1 &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for harness in import package_xml export zip sax; do
  grep -E "^fuzz:|^  " "$work/$harness.out"
  grep -E "^$harness " "$work/$harness.out" | tail -1
done
if [ $status -eq 0 ]; then
  rm -rf "$work"
else
  echo "fuzz_ci: findings kept in $work/crashes" >&2
fi
exit $status
