#!/usr/bin/env bash
# Converts every document of the corpus with two builds of zrhost and compares
# what they write byte for byte: the image of each import, the package its
# export gives, and the package of a direct round trip. Used to show that a
# change of structure leaves every output the same.
#   scripts/compare_outputs.sh BEFORE_BUILD AFTER_BUILD [CORPUS]
# Each BUILD is a build folder holding zrhost and its libraries. Exits 1 when
# any output differs, and lists the documents whose outputs differ.
set -uo pipefail
before=$1
after=$2
corpus=${3:-$(dirname "$0")/../../shared/corpus}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

convert() { # build name
  local build=$1 name=$2 out=$work/$2 n=0
  mkdir -p "$out"
  while IFS= read -r -d '' doc; do
    n=$((n + 1))
    local key
    key=$(printf '%s' "${doc#"$corpus"/}" | tr '/' '_')
    local rc_import rc_export rc_round
    "$build/zrhost" import "$doc" "$out/$key.image" >/dev/null 2>&1; rc_import=$?
    rc_export=none
    if [ -f "$out/$key.image" ]; then
      "$build/zrhost" export "$out/$key.image" "$out/$key.docx" >/dev/null 2>&1; rc_export=$?
    fi
    "$build/zrhost" roundtrip "$doc" "$out/$key.round.docx" >/dev/null 2>&1; rc_round=$?
    echo "$rc_import $rc_export $rc_round" >"$out/$key.codes"
  done < <(find "$corpus" -name '*.docx' -print0 | sort -z)
  echo "$name: $n documents"
}

convert "$before" before
convert "$after" after
if diff -r -q "$work/before" "$work/after"; then
  echo "every output is the same"
  exit 0
fi
echo "outputs differ" >&2
exit 1
