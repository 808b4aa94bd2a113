#!/usr/bin/env bash
# The fuzzing step of CI: builds the fuzz preset, runs every input under
# fuzz/regressions/ through its harness, then each harness for SECONDS
# (default 60) with one process from its seeds alone, in a fresh folder.
# Exits non-zero on any build failure or finding.
#   scripts/fuzz_ci.sh [SECONDS]
set -uo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}

echo "== fuzz"
cmake --preset fuzz >/dev/null || exit 1
cmake --build --preset fuzz || exit 1
ctest --preset fuzz || exit 1

work=$(mktemp -d /tmp/zrdox-fuzz-ci.XXXXXX)
ZRDOX_FUZZ_DIR=$work bash scripts/fuzz.sh --jobs 1 "$seconds"
status=$?
if [ $status -eq 0 ]; then
  rm -rf "$work"
else
  echo "fuzz_ci: findings kept in $work/crashes" >&2
fi
exit $status
