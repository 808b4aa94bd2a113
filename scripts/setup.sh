#!/usr/bin/env bash
# Installs the Debian packages the build needs, when missing; with --tests
# also those the tests need (GoogleTest, Google Benchmark, the interop tools
# and clang-format).
#   scripts/setup.sh           the build: the library, zrhost and the sample
#   scripts/setup.sh --tests   the build and the tests
set -euo pipefail

build_packages=(cmake ninja-build g++ pkg-config libxml2-dev zlib1g-dev libpng-dev python3)
test_packages=(libgtest-dev libgmock-dev libbenchmark-dev zip unzip python3-docx
               python3-olefile libreoffice-writer-nogui clang-format
               clang libclang-rt-14-dev)

packages=("${build_packages[@]}")
case "${1:-}" in
  "") ;;
  --tests) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: scripts/setup.sh [--tests]" >&2
    exit 64
    ;;
esac

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$package")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

if [ "$(id -u)" -ne 0 ]; then
  echo "setup: missing packages: ${missing[*]} (run as root to install them)" >&2
  exit 1
fi

echo "setup: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq
apt-get install -y -qq --no-install-recommends "${missing[@]}"
