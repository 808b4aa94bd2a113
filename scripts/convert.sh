#!/usr/bin/env bash
# Builds the converter when needed and runs the command-line host.
# For now it prints the filter information the converter reports.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then
  cmake --preset release >/dev/null
fi
cmake --build --preset release >/dev/null
exec build/release/zrhost info
