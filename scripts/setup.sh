#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing; with --tests
# also those the tests need (GoogleTest, Google Benchmark, the interop tools
# and clang-format); with --windows what the Windows build and its run under
# Wine need (mingw-w64, wine64, zlib for Windows, libpng built for Windows
# from Debian's source package into build/windows-deps/).
#   scripts/setup.sh                     the build: the library, zrhost and the sample
#   scripts/setup.sh --tests             the build and the tests
#   scripts/setup.sh --tests --windows   also the Windows build and its tests
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(cmake ninja-build g++ pkg-config libxml2-dev zlib1g-dev libpng-dev python3)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev zip unzip python3-docx
               python3-olefile libreoffice-writer-nogui clang-format
               clang libclang-rt-14-dev)
windows_packages=(g++-mingw-w64-x86-64-posix wine64 libz-mingw-w64-dev googletest dpkg-dev)

packages=("${build_packages[@]}")
windows=0
for argument in "$@"; do
  case "$argument" in
    --tests) packages+=("${test_packages[@]}") ;;
    --windows) packages+=("${windows_packages[@]}"); windows=1 ;;
    *)
      echo "usage: scripts/setup.sh [--tests] [--windows]" >&2
      exit 64
      ;;
  esac
done

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -ne 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
    exit 1
  fi
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

[ "$windows" -eq 1 ] || exit 0

# libpng for Windows: Debian's own source package, built with mingw-w64.
deps=build/windows-deps
if [ -f "$deps/prefix/lib/libpng.a" ]; then
  exit 0
fi
if ! ls -d "$deps"/src/libpng1.6-*/ >/dev/null 2>&1; then
  if ! apt-get source --print-uris libpng1.6 >/dev/null 2>&1; then
    if [ "$(id -u)" -ne 0 ]; then
      echo "setup: no deb-src entry for libpng1.6 (run as root to add one)" >&2
      exit 1
    fi
    # A source entry for each Debian archive the machine already uses.
    list=/etc/apt/sources.list.d/zrdox-deb-src.sources
    if [ -f /etc/apt/sources.list.d/debian.sources ]; then
      sed -e 's/^Types:.*/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$list"
    else
      grep -E '^deb[[:space:]].*debian' /etc/apt/sources.list |
        sed -e 's/^deb[[:space:]]/deb-src /' >/etc/apt/sources.list.d/zrdox-deb-src.list
    fi
    apt-get update -qq
  fi
  mkdir -p "$deps/src"
  # The newest source version first; a mirror may lack the files of one
  # version (a security update not mirrored), so the others are tried in turn.
  for version in "" $(apt-cache showsrc libpng1.6 | sed -n 's/^Version: //p' | sort -rV); do
    if (cd "$deps/src" && apt-get source -qq "libpng1.6${version:+=$version}" >source.log 2>&1); then
      break
    fi
    rm -rf "$deps"/src/libpng1.6-*/
  done
  if ! ls -d "$deps"/src/libpng1.6-*/ >/dev/null 2>&1; then
    echo "setup: apt-get source libpng1.6 gave no source tree in $deps/src" >&2
    exit 1
  fi
fi
bash scripts/build_libpng_windows.sh "$(ls -d "$deps"/src/libpng1.6-*/ | head -1)" "$deps/prefix"
