#!/usr/bin/env python3
"""Checks that every source is formatted by the .clang-format at the root.

Runs `clang-format --dry-run -Werror` over every .h and .cc of src/,
include/, host/, platform/, tests/, bench/ and fuzz/, and names each file it
would change.

  scripts/check_format.py [--root DIR]

DIR is the source tree (default: the one this script lives in). Exits 1 when
a file is not formatted or clang-format is missing (scripts/setup.sh --tests
installs it).
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

FOLDERS = ('src', 'include', 'host', 'platform', 'tests', 'bench', 'fuzz')
SOURCE_SUFFIXES = ('.h', '.cc')
# Files handed to one clang-format process, and processes run at once.
BATCH = 40
WORKERS = 4
VIOLATION = re.compile(r'^(.+?):\d+:\d+: (?:error|warning):')


def find_clang_format(path=None):
    """clang-format on PATH, else the newest clang-format-N there; None when
    there is neither."""
    found = shutil.which('clang-format', path=path)
    if found:
        return found
    versions = []
    for folder in (path if path is not None else os.environ.get('PATH', '')).split(os.pathsep):
        if not os.path.isdir(folder):
            continue
        for name in os.listdir(folder):
            match = re.fullmatch(r'clang-format-(\d+)', name)
            candidate = os.path.join(folder, name)
            if match and os.access(candidate, os.X_OK):
                versions.append((int(match.group(1)), candidate))
    return max(versions)[1] if versions else None


def source_files(root):
    """The sources to check, as paths from root, sorted."""
    found = []
    for folder in FOLDERS:
        for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
            subdirectories.sort()
            for name in names:
                if name.endswith(SOURCE_SUFFIXES):
                    path = os.path.relpath(os.path.join(directory, name), root)
                    found.append(path.replace(os.sep, '/'))
    return sorted(found)


def unformatted(clang_format, root, files):
    """The files of `files` that clang-format would change, and its other
    complaints (lines that name no file)."""
    def run(batch):
        result = subprocess.run([clang_format, '--dry-run', '-Werror', *batch], cwd=root,
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True,
                                errors='replace', check=False)
        return batch, result.returncode, result.stdout

    batches = [files[i:i + BATCH] for i in range(0, len(files), BATCH)]
    bad, other = set(), []
    with ThreadPoolExecutor(max_workers=WORKERS) as pool:
        for batch, code, output in pool.map(run, batches):
            named = {match.group(1) for match in map(VIOLATION.match, output.splitlines())
                     if match}
            bad |= named & set(batch)
            if code != 0 and not named:
                other.append(output.strip() or f'clang-format exited with {code}')
    return sorted(bad), other


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help='the source tree (default: the one holding this script)')
    arguments = parser.parse_args(argv)
    clang_format = find_clang_format()
    if clang_format is None:
        print('check_format: clang-format is not installed; run scripts/setup.sh --tests')
        return 1
    files = source_files(arguments.root)
    bad, other = unformatted(clang_format, arguments.root, files)
    for message in other:
        print(message)
    for path in bad:
        print(f'{path}: not formatted (clang-format -i {path})')
    if bad or other:
        print(f'check_format: {len(bad)} of {len(files)} files are not formatted')
        return 1
    print(f'check_format: every one of {len(files)} files is formatted')
    return 0


if __name__ == '__main__':
    sys.exit(main())
