#!/usr/bin/env bash
# Builds the converter when needed and imports a package into a host image.
#   scripts/convert.sh                 imports the sample in samples/letter
#   scripts/convert.sh IN.docx [OUT]   imports IN.docx into OUT (IN.docx.img)
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
if [ ! -f build/release/build.ninja ]; then
  cmake --preset release >/dev/null
fi
cmake --build --preset release >/dev/null

if [ $# -eq 0 ]; then
  mkdir -p build/release/samples
  in=build/release/samples/letter.docx
  out=build/release/samples/letter.img
  python3 scripts/make_sample.py samples/letter "$in"
  echo "packed samples/letter into $in"
else
  in=$1
  out=${2:-$1.img}
fi
exec build/release/zrhost import --title "$in" "$out"
