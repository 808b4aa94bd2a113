#!/usr/bin/env bash
# Builds libpng from the source tree $1 for 64-bit Windows (a static library
# over mingw-w64's zlib) and installs it into the prefix $2.
set -euo pipefail
source_dir=$(cd "$1" && pwd)
mkdir -p "$2"
prefix=$(cd "$2" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
build="$prefix/../libpng-build"

cmake -S "$source_dir" -B "$build" -G Ninja -Wno-dev \
  -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" \
  -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
  -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
  -DSKIP_INSTALL_PROGRAMS=ON -DSKIP_INSTALL_FILES=ON >/dev/null
cmake --build "$build" -j6 >/dev/null
cmake --install "$build" >/dev/null
echo "setup: libpng for Windows in $prefix"
