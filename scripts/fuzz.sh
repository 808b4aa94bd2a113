#!/usr/bin/env bash
# Runs every libFuzzer harness of the fuzz preset in turn, SECONDS each
# (default 600) with JOBS processes each (default 2; libFuzzer's fork mode), from its seeds and what
# earlier runs found; then prints executions, executions per second and
# coverage (edges) per harness. Exits non-zero when any harness reports a
# crash, leak, timeout (an input over 10 seconds) or sanitizer report.
#   scripts/fuzz.sh [--jobs JOBS] [--only HARNESS] [--max-len BYTES] [SECONDS]
# --max-len leaves out every seed and kept input larger than BYTES (for a
# package harness, a seed whose parts unpack to more: the structure-aware
# mutator packs them stored) and mutates nothing past it. Executions of the
# largest documents cost tens of small ones, so long runs use it to reach
# many executions; it keeps its inputs in corpus/<harness>-<BYTES>/.
# Everything it writes lives outside the repository, in $ZRDOX_FUZZ_DIR
# (default /tmp/zrdox-fuzz):
#   corpus/<harness>/      new inputs, kept between runs
#   crashes/<harness>/     crash-*, leak-*, timeout-*, oom-* inputs
#   seeds/export/, seeds/sax/   images and XML parts made from the corpus
#   seeds/packages/        the corpus's documents, fuzz/make_seeds.py's and
#                          the packages the export writes of those
#   logs/<harness>/        the run's log, the coverage of what was kept and its
#                          share of each folder's code (scripts/fuzz_coverage.py)
# REQUIRES: the fuzz preset built (cmake --preset fuzz && cmake --build
# --preset fuzz) and the corpus (ZRDOX_CORPUS, else ../shared/corpus).
set -uo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

jobs=2
only=""
max_len=""
while [ $# -gt 0 ]; do
  case "$1" in
    --jobs) jobs=$2; shift 2 ;;
    --only) only=$2; shift 2 ;;
    --max-len) max_len=$2; shift 2 ;;
    *) break ;;
  esac
done
seconds=${1:-600}
build=$root/build/fuzz
work=${ZRDOX_FUZZ_DIR:-/tmp/zrdox-fuzz}
corpus=$(realpath -m "${ZRDOX_CORPUS:-$root/../shared/corpus}")
dictionary=$build/fuzz/names.dict

if [ ! -x "$build/fuzz_import" ] || [ ! -x "$build/zrhost" ]; then
  echo "fuzz: build the fuzz preset first (cmake --preset fuzz && cmake --build --preset fuzz)" >&2
  exit 1
fi
if [ ! -d "$corpus" ]; then
  echo "fuzz: no corpus at $corpus (set ZRDOX_CORPUS)" >&2
  exit 1
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-alloc_dealloc_mismatch=0:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

# Seeds made from the corpus, once: the images its documents import to, and
# the XML parts of its packages.
seeds=$work/seeds
mkdir -p "$seeds/export" "$seeds/sax"
# The images are made again whenever zrhost or fuzz/make_seeds.py is newer
# than they are: images of an older import lack what it has learnt to write
# since.
if [ -z "$(ls -A "$seeds/export")" ] || [ "$build/zrhost" -nt "$seeds/export.stamp" ] ||
  [ "$root/fuzz/make_seeds.py" -nt "$seeds/export.stamp" ]; then
  echo "fuzz: making the export seeds from the corpus"
  rm -f "$seeds/export"/*
  find "$corpus" -name '*.docx' | sort | while read -r document; do
    name=$(echo "${document#"$corpus"/}" | tr '/' '_')
    ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=0 \
      "$build/zrhost" import "$document" "$seeds/export/${name%.docx}.image" >/dev/null 2>&1 ||
      rm -f "$seeds/export/${name%.docx}.image"
  done
  # And the images of the made packages, imported by a host that takes
  # fields and links as records.
  fields=PAGE,NUMPAGES,DATE,TIME,REF,PAGEREF,HYPERLINK,TOC,IF,SEQ,FORMTEXT,FORMCHECKBOX,FORMDROPDOWN
  made=$(mktemp -d)
  python3 "$root/fuzz/make_seeds.py" "$made"
  for document in "$made"/*.docx; do
    name=$(basename "$document" .docx)
    ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=0 \
      "$build/zrhost" import --hyperlink-fields --fields "$fields" \
      "$document" "$seeds/export/$name.image" >/dev/null 2>&1 || rm -f "$seeds/export/$name.image"
  done
  rm -rf "$made"
  touch "$seeds/export.stamp"
fi
if [ -z "$(ls -A "$seeds/sax")" ]; then
  echo "fuzz: making the SAX seeds from the corpus"
  python3 - "$corpus" "$seeds/sax" <<'EOF'
import hashlib, pathlib, sys, zipfile
corpus, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
for document in sorted(corpus.rglob('*.docx')):
    try:
        with zipfile.ZipFile(document) as package:
            for info in package.infolist():
                if info.filename.endswith(('.xml', '.rels')) and info.file_size < (1 << 20):
                    data = package.read(info)
                    (out / hashlib.sha1(data).hexdigest()).write_bytes(data)
    except Exception:
        pass
EOF
fi

# The seed folders and dictionary of each harness.
seeds_of() {
  case "$1" in
    import | package_xml | zip) echo "$corpus" ;;
    export) echo "$seeds/export" ;;
    sax) echo "$seeds/sax" ;;
  esac
}
options_of() {
  case "$1" in
    import | sax) echo "-dict=$dictionary${max_len:+ -max_len=$max_len}" ;;
    # Stored parts make a repacked package larger than its seed.
    package_xml) echo "-dict=$dictionary -max_len=${max_len:-8388608}" ;;
    *) echo "${max_len:+-max_len=$max_len}" ;;
  esac
}
# Links in folder $2 to the seeds of folder $1 no larger than max_len: by the
# bytes a package's parts take stored when $3 is "unpacked" (the
# structure-aware mutator packs them so), else by file size.
small_seeds() {
  rm -rf "$2"
  mkdir -p "$2"
  python3 - "$1" "$2" "$max_len" "$3" <<'EOF'
import os, pathlib, sys, zipfile
source, out, limit = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2]), int(sys.argv[3])
for path in sorted(source.iterdir()):
    size = path.stat().st_size
    if sys.argv[4] == 'unpacked':
        try:
            with zipfile.ZipFile(path) as package:
                # Local header and directory entry per part, and the end record.
                size = sum(info.file_size + 2 * len(info.filename) + 76
                           for info in package.infolist()) + 22
        except Exception:
            pass
    if size <= limit:
        os.symlink(path.resolve(), out / path.name)
EOF
}

harnesses=(import package_xml export zip sax)
[ -n "$only" ] && harnesses=("$only")
status=0
summary=()
for harness in "${harnesses[@]}"; do
  binary=$build/fuzz_$harness
  kept=$work/corpus/$harness
  mkdir -p "$kept" "$work/crashes/$harness" "$work/logs/$harness"
  seed_dir=$(seeds_of "$harness")
  echo "== $harness: $jobs jobs for ${seconds}s"
  # libFuzzer takes a folder of files only: the corpus's documents are linked
  # into one.
  # libFuzzer skips links it cannot follow without a word: links left by an
  # earlier run to a corpus that moved are made again, to its resolved path.
  if [ "$seed_dir" = "$corpus" ]; then
    seed_dir=$work/seeds/packages
    if [ ! -d "$seed_dir" ] || [ -n "$(find "$seed_dir" -xtype l | head -1)" ] ||
      [ "$root/fuzz/make_seeds.py" -nt "$seed_dir.stamp" ]; then
      rm -rf "$seed_dir"
      mkdir -p "$seed_dir"
      find "$corpus" -name '*.docx' | while read -r document; do
        ln -sf "$document" "$seed_dir/$(echo "${document#"$corpus"/}" | tr '/' '_')"
      done
      # Beside the corpus, small packages made for code it seldom reaches,
      # and what the export writes of them, which the import reads as its
      # own writer's.
      python3 "$root/fuzz/make_seeds.py" "$seed_dir"
      for document in "$seed_dir"/seed-*.docx; do
        ASAN_OPTIONS=alloc_dealloc_mismatch=0:detect_leaks=0 \
          "$build/zrhost" roundtrip "$document" "${document%.docx}-exported.docx" >/dev/null 2>&1 ||
          rm -f "${document%.docx}-exported.docx"
      done
      touch "$seed_dir.stamp"
    fi
  fi
  if [ -n "$max_len" ]; then
    # The kept inputs of full runs that fit, then what this size finds.
    if [ ! -d "$kept-$max_len" ]; then
      mkdir -p "$kept-$max_len"
      find "$kept" -type f -size -"$((max_len + 1))"c -exec ln {} "$kept-$max_len/" \;
    fi
    kept=$kept-$max_len
    measure=file
    [ "$harness" = package_xml ] && measure=unpacked
    small_seeds "$seed_dir" "$work/seeds/$harness-$max_len" "$measure"
    seed_dir=$work/seeds/$harness-$max_len
  fi
  # Fork mode: JOBS child processes, restarted after each finding, so that
  # one known crash does not end the run; every finding is kept.
  log=$work/logs/$harness/fuzz.log
  # shellcheck disable=SC2046
  (cd "$work/logs/$harness" &&
    "$binary" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
      -artifact_prefix="$work/crashes/$harness/" $(options_of "$harness") \
      "$kept" "$seed_dir" >"$log" 2>&1)
  # The last status line: "#EXECUTIONS: cov: EDGES ft: ... exec/s RATE
  # oom/timeout/crash: O/T/C time: SECONDSs ...".
  last=$(grep -E '^#[0-9]+: cov:' "$log" | tail -1)
  executions=$(echo "$last" | sed -E 's/^#([0-9]+):.*/\1/')
  coverage=$(echo "$last" | sed -E 's/.* cov: ([0-9]+) .*/\1/')
  elapsed=$(echo "$last" | sed -E 's/.* time: ([0-9]+)s.*/\1/')
  counts=$(echo "$last" | sed -E 's|.*oom/timeout/crash: ([0-9]+/[0-9]+/[0-9]+).*|\1|')
  rate=$(( ${executions:-0} / (${elapsed:-1} > 0 ? ${elapsed:-1} : 1) ))
  if [ -z "$last" ] || [ "$counts" != "0/0/0" ] || grep -qE 'ERROR: (AddressSanitizer|LeakSanitizer)|runtime error:' "$log"; then
    echo "fuzz: $harness: findings (oom/timeout/crash ${counts:-?}), see $log and $work/crashes/$harness" >&2
    grep -E 'Test unit written' "$log" | sed -E 's/.*written to /  /' | sort -u >&2
    status=1
  fi
  # Edges reached by everything kept, in one pass over the corpus and the
  # seeds (fork mode's own figure counts otherwise), and the share of each
  # folder's code they reach.
  coverage_log=$work/logs/$harness/coverage.txt
  # shellcheck disable=SC2046
  (cd "$work/logs/$harness" &&
    "$binary" -runs=0 -timeout=10 -rss_limit_mb=4096 -print_coverage=1 $(options_of "$harness") \
      "$kept" "$seed_dir" >"$coverage_log" 2>&1)
  edges=$(grep -o 'INITED cov: [0-9]*' "$coverage_log" | awk '{print $3}' | tail -1)
  python3 "$root/scripts/fuzz_coverage.py" "$coverage_log" >"$work/logs/$harness/folders.txt" &&
    echo "folders reached: $work/logs/$harness/folders.txt"
  inputs=$(find "$kept" -type f | wc -l)
  line=$(printf '%-12s %11s executions %7s exec/s %6s edges (fork cov %s) %6s inputs %s findings' \
    "$harness" "${executions:-0}" "$rate" "${edges:-?}" "${coverage:-?}" "$inputs" "${counts:-?}")
  echo "$line"
  summary+=("$line")
done

echo "== summary (${seconds}s x $jobs jobs per harness)"
printf '%s\n' "${summary[@]}"
findings=$(find "$work/crashes" -type f | wc -l)
echo "findings kept in $work/crashes: $findings"
exit $status
