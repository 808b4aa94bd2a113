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
# The corpus is found as tests/support/test_paths.cc finds it; without it the
# tests that read it are skipped (failed with ZRDOX_REQUIRE_CORPUS=1).
corpus=${ZRDOX_CORPUS:-$(cd .. && pwd)/shared/corpus}
if [ ! -d "$corpus" ]; then
  if [ "${ZRDOX_REQUIRE_CORPUS:-}" = 1 ]; then
    echo "note: no corpus at $corpus: the corpus tests failed, as ZRDOX_REQUIRE_CORPUS=1 asks;"
  else
    echo "note: no corpus at $corpus: the corpus tests listed above as skipped did not run;"
  fi
  echo "      set ZRDOX_CORPUS to the corpus folder to run them"
fi
bash scripts/fuzz_ci.sh || status=1
exit $status
