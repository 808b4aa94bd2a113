#!/usr/bin/env bash
# Builds the converter when needed and round-trips a package: imports it into
# a host image and exports that image back into a package.
#   scripts/convert.sh                 round-trips the sample in samples/letter
#   scripts/convert.sh IN.docx [OUT]   round-trips IN.docx into OUT
#                                      (default: IN.roundtrip.docx beside IN)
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
  out=build/release/samples/letter.roundtrip.docx
  python3 scripts/make_sample.py samples/letter "$in"
  echo "packed samples/letter into $in"
else
  in=$1
  out=${2:-${1%.docx}.roundtrip.docx}
fi
build/release/zrhost roundtrip "$in" "$out"
echo "round-tripped $in: the package went to $out"
