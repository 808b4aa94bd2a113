#!/usr/bin/env bash
# The full out-of-memory sweep under AddressSanitizer: every document of the
# sweep's table (tests/corpus/oom_sweep_corpus_test.cc), each allocation of
# its import and its export failed in turn. CI runs the small sample only.
# REQUIRES: the asan preset built (cmake --preset asan && cmake --build
# --preset asan).
set -euo pipefail
cd "$(dirname "$0")/.."
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:alloc_dealloc_mismatch=0:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
ZRDOX_OOM_SWEEP=full exec build/asan/test_corpus --gtest_filter='OomSweepCorpusTest.*'
