#!/usr/bin/env python3
"""Share of each concern folder's code that a fuzzing corpus reaches.

Reads what a libFuzzer harness prints with -print_coverage=1 (its
COVERED_FUNC and UNCOVERED_FUNC lines, each with the function's reached and
total edges and its source file) and prints, per folder of the project, the
edges reached out of the edges compiled in. With --llvm-cov it reads the
per-file table of `llvm-cov report` instead and counts lines. Files outside
the project (the standard library, the fuzzing runtime) are left out.

  scripts/fuzz_coverage.py [--llvm-cov] LOG [--files PATH ...]

--files prints the named files (paths from the project root, or folders) one
by one as well, for code a harness is meant to reach.
"""
import argparse
import collections
import os
import re
import sys

# "COVERED_FUNC: hits: 55 edges: 2/12 Name(args) /path/file.cc:17"
FUNCTION_LINE = re.compile(r'^(?:UN)?COVERED_FUNC: hits: \d+ edges: (\d+)/(\d+) .* (/\S+):\d+$')


def read_edges(lines, root):
    """Reached and total edges per project file, by path from `root`."""
    edges = collections.defaultdict(lambda: [0, 0])
    prefix = root.rstrip('/') + '/'
    for line in lines:
        match = FUNCTION_LINE.match(line.rstrip('\n'))
        if not match:
            continue
        path = os.path.normpath(match.group(3))
        if not path.startswith(prefix):
            continue
        path = path[len(prefix):]
        if path.startswith('build/'):
            continue
        entry = edges[path]
        entry[0] += int(match.group(1))
        entry[1] += int(match.group(2))
    return edges


def read_lines(lines, root):
    """Reached and total lines per project file from an llvm-cov report:
    "FILE regions missed cover% functions missed executed% lines missed
    cover% ..." (files named from their common folder, or in full)."""
    counts = {}
    for line in lines:
        fields = line.split()
        if len(fields) < 10 or not fields[1].isdigit() or fields[0] == 'TOTAL':
            continue
        path = fields[0]
        if os.path.isabs(path):
            path = os.path.relpath(os.path.normpath(path), root)
        if path.startswith('..') or path.startswith('build/'):
            continue
        total, missed = int(fields[7]), int(fields[8])
        counts[path] = [total - missed, total]
    return counts


def by_folder(edges):
    folders = collections.defaultdict(lambda: [0, 0])
    for path, (reached, total) in edges.items():
        folder = os.path.dirname(path)
        folders[folder][0] += reached
        folders[folder][1] += total
    return folders


def share(reached, total):
    return 100.0 * reached / total if total else 0.0


def print_table(title, rows):
    print(title)
    width = max([len(name) for name, _ in rows] + [6])
    for name, (reached, total) in rows:
        print(f'  {name:<{width}}  {reached:6d} / {total:6d}  {share(reached, total):5.1f}%')


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('log')
    parser.add_argument('--llvm-cov', action='store_true', help='LOG is an llvm-cov report')
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.realpath(__file__))))
    parser.add_argument('--files', nargs='*', default=[])
    args = parser.parse_args(argv)
    unit = 'lines' if args.llvm_cov else 'edges'
    with open(args.log, errors='replace') as log:
        read = read_lines if args.llvm_cov else read_edges
        edges = read(log, os.path.realpath(args.root))
    if not edges:
        print(f'fuzz_coverage: no coverage lines of the project in {args.log}', file=sys.stderr)
        return 1
    folders = by_folder(edges)
    reached = sum(r for r, _ in folders.values())
    total = sum(t for _, t in folders.values())
    rows = [(f, folders[f]) for f in sorted(folders) if folders[f][0] > 0]
    print_table(f'{unit} reached by folder (folders with none left out): '
                f'{reached} / {total} in all, {share(reached, total):.1f}%', rows)
    if args.files:
        picked = [(p, e) for p, e in sorted(edges.items())
                  if any(p == f or p.startswith(f.rstrip('/') + '/') for f in args.files)]
        print_table(f'{unit} reached in the named files:', picked)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
