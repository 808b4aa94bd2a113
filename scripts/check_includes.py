#!/usr/bin/env python3
"""Checks the include lines of the sources against the layout's rules.

Reads every `#include "..."` line of src/ and include/, and for the spelling
rule also of host/, bench/ and tests/, and fails when:
  - a header is included by a bare name that is not a platform header (the
    file names in platform/include/), or by a path that names no file under
    src/ or include/ (under tests/ also none under tests/); the generated
    runtime/zr_version.h counts as a file of src/;
  - a folder of src/ includes a folder above it: runtime includes only
    runtime; zip only runtime and zip; hostimage only runtime and hostimage;
    import and export use runtime, zip and hostimage, never each other;
  - anything under src/ includes a test header (a header under tests/, or one
    of the platform's test controls);
  - include/zrdox/ includes anything of src/.

  scripts/check_includes.py [--root DIR]

DIR is the source tree (default: the one this script lives in). Prints one
line per broken rule, "file:line: what is wrong", and exits 1 when there is
any.
"""

import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SOURCE_SUFFIXES = ('.h', '.cc')
# The folders whose include lines are read, and those read for the spelling
# rule alone.
LAYERED_FOLDERS = ('src', 'include')
SPELLING_FOLDERS = ('host', 'bench', 'tests')
# Headers made at configure time, spelled by path from src/.
GENERATED_HEADERS = {'runtime/zr_version.h'}
# The platform's test controls: only tests include them.
PLATFORM_TEST_CONTROLS = {'testing.h', 'testing_user_gdi.h'}
# What each folder of src/ may include of src/ (a folder not named here, and
# the files at src/'s root, may include any).
ALLOWED = {
    'runtime': {'runtime'},
    'zip': {'runtime', 'zip'},
    'hostimage': {'runtime', 'hostimage'},
    'import': {'runtime', 'zip', 'hostimage', 'import'},
    'export': {'runtime', 'zip', 'hostimage', 'export'},
}


def source_files(root, folder):
    """The .h and .cc files below root/folder, as paths from root, sorted."""
    found = []
    for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
        subdirectories.sort()
        for name in names:
            if name.endswith(SOURCE_SUFFIXES):
                found.append(os.path.relpath(os.path.join(directory, name), root))
    return sorted(path.replace(os.sep, '/') for path in found)


def include_lines(root, path):
    """(line number, included name) for each quoted include of the file."""
    with open(os.path.join(root, path), encoding='utf-8', errors='replace') as source:
        for number, line in enumerate(source, 1):
            match = INCLUDE.match(line)
            if match:
                yield number, match.group(1)


class Tree:
    """What an include can name in one source tree."""

    def __init__(self, root):
        self.root = root
        platform = os.path.join(root, 'platform', 'include')
        self.platform_headers = set(os.listdir(platform)) if os.path.isdir(platform) else set()

    def exists(self, folder, name):
        return os.path.isfile(os.path.join(self.root, folder, name))

    def resolve(self, name, from_tests):
        """Where an include names a file: 'platform', 'src', 'include',
        'tests', or None when it names none it may."""
        if '/' not in name and name in self.platform_headers:
            return 'platform'
        if name in GENERATED_HEADERS or self.exists('src', name):
            return 'src'
        if self.exists('include', name):
            return 'include'
        if self.exists('tests', name):
            return 'tests' if from_tests or '/' in name else None
        if name.startswith('host/') and self.exists('.', name):
            return 'host'
        return None


def check_file(tree, path):
    """The broken rules of one file, as "path:line: message" lines."""
    top = path.split('/', 1)[0]
    in_tests = top in ('tests', 'bench')
    problems = []
    for number, name in include_lines(tree.root, path):
        where = f'{path}:{number}: #include "{name}"'
        found = tree.resolve(name, in_tests)
        if found is None:
            if '/' not in name:
                problems.append(f'{where}: a bare name that is no platform header; '
                                'spell it by path from src/ or include/'
                                + (' (test headers from tests/)' if in_tests else ''))
            else:
                problems.append(f'{where}: names no file under src/ or include/'
                                + (' or tests/' if in_tests else ''))
            continue
        if found == 'host' and top != 'host':
            problems.append(f'{where}: only host/ includes the headers of host/')
            continue
        if top == 'src':
            if found == 'tests' or (found == 'platform' and name in PLATFORM_TEST_CONTROLS):
                problems.append(f'{where}: the converter includes a test header')
                continue
            if found == 'src':
                parts = path.split('/')
                folder = parts[1] if len(parts) > 2 else None
                target = name.split('/', 1)[0]
                allowed = ALLOWED.get(folder)
                if allowed is not None and target not in allowed:
                    problems.append(f'{where}: {folder}/ may include only '
                                    + ', '.join(f'{f}/' for f in sorted(allowed))
                                    + f' of src/, not {target}/')
        elif top == 'include':
            if found == 'src':
                problems.append(f'{where}: the host interface includes a header of src/')
            elif found == 'tests':
                problems.append(f'{where}: the host interface includes a test header')
    return problems


def check_tree(root):
    """Every broken rule of the tree at root, in file order."""
    tree = Tree(root)
    problems = []
    for folder in LAYERED_FOLDERS + SPELLING_FOLDERS:
        for path in source_files(root, folder):
            problems.extend(check_file(tree, path))
    return problems


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help='the source tree (default: the one holding this script)')
    arguments = parser.parse_args(argv)
    problems = check_tree(arguments.root)
    for problem in problems:
        print(problem)
    if problems:
        print(f'check_includes: {len(problems)} include lines break the layout rules')
        return 1
    print('check_includes: every include line keeps the layout rules')
    return 0


if __name__ == '__main__':
    sys.exit(main())
