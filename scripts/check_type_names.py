#!/usr/bin/env python3
"""Checks that no two headers of src/ define a type of the same name at
namespace scope.

The converter's subsystems are linked into one library, and the import and
the export have concerns of the same names; two structs or classes of one
name break the one-definition rule: the linker keeps one copy of their
inline members, and the other side silently runs code built for a different
layout. A type is taken as defined where a header has, at the start of a
line, `struct Name`, `class Name` or `enum [class] Name` followed by `{` or
a base list (forward declarations end in `;` and are not definitions).

  scripts/check_type_names.py [--root DIR]

DIR is the source tree (default: the one this script lives in). Prints one
line per name defined more than once, with each place, and exits 1 when
there is any.
"""

from __future__ import annotations

import argparse
import os
import re
import sys

DEFINITION = re.compile(
    r'^(?:struct|class|enum(?:\s+class)?)\s+(?P<name>[A-Za-z_]\w*)(?:\s+final)?\s*(?::[^;]*)?\{?\s*$')


def type_definitions(root: str) -> dict[str, list[str]]:
    """Every namespace-scope type definition of a header of src/, by name:
    the places ("file:line") that define it."""
    places: dict[str, list[str]] = {}
    src = os.path.join(root, 'src')
    for folder, _, files in os.walk(src):
        for name in sorted(files):
            if not name.endswith('.h'):
                continue
            path = os.path.join(folder, name)
            rel = os.path.relpath(path, root)
            with open(path, encoding='utf-8') as handle:
                for number, line in enumerate(handle, 1):
                    match = DEFINITION.match(line.rstrip('\n'))
                    if match and not line.rstrip().endswith(';'):
                        places.setdefault(match.group('name'), []).append(f'{rel}:{number}')
    return places


def main(argv: list[str]) -> int:
    parser = argparse.ArgumentParser(description=__doc__.split('\n\n')[0])
    parser.add_argument('--root', default=os.path.join(os.path.dirname(__file__), '..'))
    args = parser.parse_args(argv)
    faults = 0
    for name, places in sorted(type_definitions(args.root).items()):
        if len(places) > 1:
            faults += 1
            print(f'{places[0]}: the type {name} is also defined at {", ".join(places[1:])}')
    if faults:
        print(f'check_type_names: {faults} names are defined more than once')
        return 1
    print('check_type_names: every type of src/ has a name of its own')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
