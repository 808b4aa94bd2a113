#!/usr/bin/env python3
"""Checks that wide text is spelled WCHAR throughout the sources.

Wide text is UTF-16 in WCHAR units, which is char16_t on the stand-in
platform and the system's 16-bit wchar_t on Windows: code that names
char16_t, std::u16string, or writes u"..." and u'...' literals compiles on
Linux but not in the Windows build. The sources use WCHAR, WideString and
WideStringView (runtime/text/wide_string.h) and WTEXT("..."). platform/ is
the stand-in itself and is not checked.

  scripts/check_wide_text.py [--root DIR]

DIR is the source tree (default: the one this script lives in). Prints one
line per use, "path:line: text", and exits 1 when there is any.
"""

from __future__ import annotations

import argparse
import os
import re
import sys

FOLDERS = ('src', 'include', 'host', 'tests', 'bench', 'fuzz')
USE = re.compile(r'\bchar16_t\b|\bstd::u16string|(?<![A-Za-z0-9_"\'])u["\']')


LITERAL = re.compile(r'"(?:[^"\\\n]|\\.)*"|\'(?:[^\'\\\n]|\\.)*\'')


def strip_comment(line: str) -> str:
    """The code of a line: literals emptied (their prefixes kept), so that
    neither "w:u" nor "http://..." is read as a prefix or a comment, and the
    comment cut off."""
    line = LITERAL.sub(lambda m: m.group(0)[0] * 2, line)
    at = line.find('//')
    return line if at < 0 else line[:at]


def uses(root: str) -> list[str]:
    found = []
    for folder in FOLDERS:
        for base, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(('.h', '.cc', '.inc')):
                    continue
                path = os.path.join(base, name)
                with open(path, encoding='utf-8') as f:
                    for number, line in enumerate(f, 1):
                        if USE.search(strip_comment(line)):
                            found.append(f'{os.path.relpath(path, root)}:{number}: {line.strip()}')
    return sorted(found)


def main() -> int:
    parser = argparse.ArgumentParser()
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    found = uses(parser.parse_args().root)
    for line in found:
        print(line)
    if found:
        print('spell wide text WCHAR, WideString, WideStringView and WTEXT("...")')
    return 1 if found else 0


if __name__ == '__main__':
    sys.exit(main())
