#!/usr/bin/env bash
# Runs the harness $1 once over every input in the folder $2 (none: passes).
# Fails on the first crash, leak, timeout or sanitizer report.
set -euo pipefail
harness=$1
folder=$2
shopt -s nullglob
inputs=("$folder"/*)
if [ ${#inputs[@]} -eq 0 ]; then
  echo "no regression inputs in $folder"
  exit 0
fi
exec "$harness" -timeout=10 -rss_limit_mb=4096 "${inputs[@]}"
