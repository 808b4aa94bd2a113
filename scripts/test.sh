#!/usr/bin/env bash
# Installs what is missing, then configures, builds and tests the release and
# asan presets and the tsan preset (the conversions on several threads), then
# the Windows run: the windows preset (zrdox.dll, zrhost.exe and the test
# programs built with mingw-w64) with its tests under wine64 in a Wine prefix
# made for this run, then the fuzzing harnesses for a short time each. Exits
# non-zero when anything fails.
#   ZRDOX_SKIP_WINDOWS=1 scripts/test.sh   the Linux presets only
set -uo pipefail
cd "$(dirname "$0")/.."

windows=1
[ "${ZRDOX_SKIP_WINDOWS:-0}" = "1" ] && windows=0

bash scripts/setup.sh --tests || exit 1

status=0
for preset in release asan tsan; do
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

if [ "$windows" -eq 1 ]; then
  echo "== windows"
  # Timed with its installs: mingw-w64, wine64 and libpng built for Windows.
  started=$(date +%s)
  if ! bash scripts/setup.sh --tests --windows; then
    echo "windows: what the Windows build needs could not be installed" >&2
    status=1
  else
    # A fresh prefix for every run; its server is started detached first.
    scripts/wine_run.sh --stop
    rm -rf build/windows/wineprefix build/windows/wineprefix.lock
    if ! scripts/wine_run.sh --boot; then
      echo "windows: the Wine prefix could not be made" >&2
      status=1
    elif ! cmake --workflow --preset windows; then
      status=1
    fi
  fi
  scripts/wine_run.sh --stop
  echo "== windows: $(($(date +%s) - started)) s"
fi
bash scripts/fuzz_ci.sh || status=1
exit $status
