#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the release and
# asan presets. Exits non-zero when anything fails.
set -uo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh --tests || exit 1

status=0
for preset in release asan; do
  echo "== $preset"
  if ! cmake --preset "$preset" >/dev/null; then status=1; continue; fi
  if ! cmake --build --preset "$preset"; then status=1; continue; fi
  ctest --preset "$preset" || status=1
done
bash scripts/fuzz_ci.sh || status=1
exit $status
