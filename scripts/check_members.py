#!/usr/bin/env python3
"""Checks that each member function of CFImport and CFExport is defined in the
file its heading in the class's header names.

The member-function declarations of src/import/cf_import.h and
src/export/cf_export.h stand in blocks, each headed by a line

    // ---- <Title> (<path of the defining .cc from the class's folder>) ----

(the dashes after the parenthesis are optional padding). Every member
function declared in a block whose body is not in the header (no `{` body,
not `= default`, `= delete` or `= 0`) must have all its out-of-line
definitions (`CFImport::Name(` at the start of a line, possibly after a
return type) in the file its heading names, and that file must exist and hold
one. Constructors and destructors belong to the class's own .cc. Data members
are not checked. Definitions are looked for in every .h and .cc of src/.

  scripts/check_members.py [--root DIR]

DIR is the source tree (default: the one this script lives in). Prints one
line per fault, "file:line: what is wrong", and exits 1 when there is any.
"""

from __future__ import annotations

import argparse
import os
import re
import sys
from dataclasses import dataclass, field

# The classes checked: header, class name and the folder heading paths start
# from, each relative to the source tree.
CLASSES = (
    ('src/import/cf_import.h', 'CFImport', 'src/import'),
    ('src/export/cf_export.h', 'CFExport', 'src/export'),
)
SOURCE_SUFFIXES = ('.h', '.cc')

HEADING = re.compile(r'^\s*//\s*----\s*(?P<title>.*?)\s*-*\s*$')
# A heading's file: the last parenthesised path ending in a source suffix.
HEADING_PATH = re.compile(r'^(?P<title>.*)\((?P<path>[\w./-]+\.(?:cc|h))\)$')
ACCESS = re.compile(r'^\s*(?:public|protected|private)\s*:(?!:)')
STRING = re.compile(r'"(?:\\.|[^"\\])*"')
CHARACTER = re.compile(r"(?<![\w'])'(?:\\.|[^'\\])+'")
NOT_FUNCTIONS = {'decltype', 'alignas', 'static_assert', 'sizeof', 'noexcept', '__attribute__'}


@dataclass
class Heading:
    line: int
    title: str
    path: str | None  # relative to the class's folder; None for a heading without one


@dataclass
class Declaration:
    name: str
    line: int
    heading: Heading | None


@dataclass
class Header:
    declarations: list = field(default_factory=list)
    headings: list = field(default_factory=list)
    found_class: bool = False


def strip_code(line, in_block_comment):
    """The code of one line without comments and literals' contents, and
    whether a block comment is still open at its end."""
    code = ''
    rest = line
    while rest:
        if in_block_comment:
            end = rest.find('*/')
            if end < 0:
                return code, True
            rest = rest[end + 2:]
            in_block_comment = False
            continue
        rest = CHARACTER.sub("''", STRING.sub('""', rest))
        starts = [i for i in (rest.find('//'), rest.find('/*')) if i >= 0]
        if not starts:
            code += rest
            break
        first = min(starts)
        code += rest[:first]
        if rest.startswith('//', first):
            break
        rest = rest[first + 2:]
        in_block_comment = True
    return code, in_block_comment


def top_level_index(text, wanted):
    """The index of the first character of `wanted` outside (), <>, [] and {}
    in `text`, or -1."""
    depth = 0
    for i, c in enumerate(text):
        if c in '([{':
            depth += 1
        elif c in ')]}':
            depth -= 1
        elif c == '<' and not text.startswith('<<', i):
            depth += 1
        elif c == '>' and not text.startswith('->', i - 1) and depth > 0:
            depth -= 1
        elif depth == 0 and c in wanted:
            return i
    return -1


def function_name(statement):
    """The name of the member function `statement` declares, or None when it
    declares none (a data member, a type, a using-declaration...)."""
    text = ' '.join(statement.split())
    if re.match(r'^(?:friend|using|typedef|template\s*<|static_assert)\b', text):
        if not text.startswith('template'):
            return None
        text = re.sub(r'^template\s*<[^>]*>\s*', '', text)
    if re.match(r'^(?:enum|struct|class|union)\b', text):
        return None
    paren = text.find('(')
    if paren < 0:
        return None
    equals = top_level_index(text, '=')
    if 0 <= equals < paren and not re.search(r'\boperator\s*[=!<>+\-*/%&|^]*$', text[:equals + 1]):
        return None
    head = text[:paren].rstrip()
    match = re.search(r'(~?\s*\w+|operator\s*(?:\(\)|[^\s\w(]+|\w[\w\s:<>*&]*))\s*$', head)
    if not match:
        return None
    name = re.sub(r'\s+', '', match.group(1))
    if name in NOT_FUNCTIONS:
        return None
    # A pointer to a function or member: `void (*m_f)(int)`, `R (C::*m_p)()`.
    if re.match(r'\(\s*(?:\w+\s*::\s*)*[*&]', text[paren:]):
        return None
    return name


def declared_without_body(statement):
    """True when a declaration without a `{` body is also no `= default`,
    `= delete` or `= 0`."""
    return not re.search(r'=\s*(?:default|delete|0)\s*;?\s*$', ' '.join(statement.split()))


def read_header(path, class_name):
    """The headings and member-function declarations of `class_name` in the
    header at `path`."""
    header = Header()
    with open(path, encoding='utf-8', errors='replace') as source:
        lines = source.read().split('\n')
    class_start = re.compile(r'^\s*(?:class|struct)\s+' + re.escape(class_name) + r'\b(?![^;]*;)')
    in_comment = False
    depth = None  # braces open inside the class; None before it, -1 after
    heading = None
    statement, statement_line, head_with_body = '', 0, None
    for number, line in enumerate(lines, 1):
        if depth is None:
            code, in_comment = strip_code(line, in_comment)
            if class_start.match(code):
                header.found_class = True
                depth = 0
                line = code[code.find(class_name) + len(class_name):]
            else:
                continue
        if depth == -1:
            break
        if depth == 1 and not statement.strip() and not in_comment:
            match = HEADING.match(line)
            if match:
                title = match.group('title')
                with_path = HEADING_PATH.match(title)
                heading = Heading(number, with_path.group('title').strip() if with_path else title,
                                  with_path.group('path') if with_path else None)
                header.headings.append(heading)
                continue
            if line.lstrip().startswith('#'):
                continue
        code, in_comment = strip_code(line, in_comment)
        if depth == 1 and not statement.strip():
            code = ACCESS.sub('', code)
        for c in code:
            if depth == 0:
                if c == '{':
                    depth = 1
                continue
            if depth == 1 and not statement.strip() and c not in '{};':
                statement_line = number
            if c == '{':
                if depth == 1:
                    head_with_body = statement
                depth += 1
            elif c == '}':
                depth -= 1
                if depth == 0:
                    depth = -1
                    break
                if depth == 1 and head_with_body is not None:
                    # A function's body ends its declaration; a braced
                    # initialiser or a nested type goes on to its `;`.
                    if function_name(head_with_body) is not None:
                        statement, head_with_body = '', None
            elif c == ';' and depth == 1:
                if head_with_body is None:
                    name = function_name(statement)
                    if name is not None and declared_without_body(statement + ';'):
                        header.declarations.append(Declaration(name, statement_line, heading))
                statement, head_with_body = '', None
            elif depth == 1:
                statement += c
        if depth is not None and depth >= 1:
            statement += ' '
    return header


def definitions(root, folder, class_name):
    """(path from root, line, name) of every out-of-line member definition of
    `class_name` in the .h and .cc files below root/folder."""
    start = re.compile(r'^(?!return\b)(?:[\w:<>,*&\s]*?[\s*&])?' + re.escape(class_name)
                       + r'\s*::\s*(~?\s*\w+|operator\s*[^\s(]+|operator\s*\(\))\s*\(')
    found = []
    for directory, subdirectories, names in os.walk(os.path.join(root, folder)):
        subdirectories.sort()
        for name in sorted(names):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(directory, name)
            relative = os.path.relpath(path, root).replace(os.sep, '/')
            with open(path, encoding='utf-8', errors='replace') as source:
                lines = source.read().split('\n')
            in_comment = False
            code_lines = []
            for line in lines:
                code, in_comment = strip_code(line, in_comment)
                code_lines.append(code)
            for index, code in enumerate(code_lines):
                match = start.match(code)
                if not match:
                    continue
                # A definition reaches its `{` before any `;` at the top level,
                # or is defaulted.
                rest = code[match.end() - 1:] + ' ' + ' '.join(code_lines[index + 1:index + 40])
                brace = rest.find('{')
                semicolon = top_level_index(rest, ';')
                defaulted = re.match(r'[^;]*\)[^;()]*=\s*default\s*;', rest)
                if defaulted or (brace >= 0 and (semicolon < 0 or brace < semicolon)):
                    found.append((relative, index + 1, re.sub(r'\s+', '', match.group(1))))
    return found


def check_class(root, header_path, class_name, class_folder):
    """The faults of one class, as "path:line: message" lines, and the count
    of member functions checked."""
    problems = []
    full_header = os.path.join(root, header_path)
    if not os.path.isfile(full_header):
        return [f'{header_path}: no such header'], 0
    header = read_header(full_header, class_name)
    if not header.found_class:
        return [f'{header_path}: no definition of class {class_name}'], 0
    own_file = os.path.splitext(os.path.basename(header_path))[0] + '.cc'

    def exists(home):
        return os.path.isfile(os.path.join(root, class_folder, home))

    defined_in = {}
    for path, line, name in definitions(root, 'src', class_name):
        defined_in.setdefault(name, []).append((path, line))
    # Where each name may be defined, and the declarations that say so.
    homes = {}
    for declaration in header.declarations:
        if declaration.name in (class_name, '~' + class_name):
            home = own_file
        elif declaration.heading is None or declaration.heading.path is None:
            where = ('before the first heading' if declaration.heading is None else
                     f'under the heading "{declaration.heading.title}" '
                     f'(line {declaration.heading.line}), which names no file')
            problems.append(f'{header_path}:{declaration.line}: {class_name}::{declaration.name} '
                            f'is declared {where}')
            continue
        else:
            home = declaration.heading.path
        homes.setdefault(declaration.name, []).append((home, declaration))
    for heading in header.headings:
        if heading.path is None or exists(heading.path):
            continue
        found = sorted({path for d in header.declarations if d.heading is heading
                        for path, _ in defined_in.get(d.name, [])})
        problems.append(f'{header_path}:{heading.line}: the heading "{heading.title}" names '
                        f'{heading.path}, but there is no {class_folder}/{heading.path}'
                        + (f' (its members are defined in {", ".join(found)})' if found else ''))
    for name, declared in sorted(homes.items()):
        existing = sorted({home for home, _ in declared if exists(home)})
        if not existing:
            continue  # reported with its heading
        allowed = {f'{class_folder}/{home}' for home in existing}
        for path, line in defined_in.get(name, []):
            if path not in allowed:
                problems.append(f'{path}:{line}: {class_name}::{name} is defined here, but its '
                                f'heading ({header_path}:{declared[0][1].line}) names '
                                + ' or '.join(existing))
        for home, declaration in declared:
            if exists(home) and not any(path == f'{class_folder}/{home}'
                                        for path, _ in defined_in.get(name, [])):
                problems.append(f'{header_path}:{declaration.line}: {class_name}::{name} is '
                                f'declared under a heading naming {home}, which does not define it')
    return problems, len(header.declarations)


def main(argv=None):
    parser = argparse.ArgumentParser(description=__doc__.split('\n', 1)[0])
    parser.add_argument('--root', default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))),
                        help='the source tree (default: the one holding this script)')
    arguments = parser.parse_args(argv)
    failed = False
    for header_path, class_name, class_folder in CLASSES:
        problems, count = check_class(arguments.root, header_path, class_name, class_folder)
        for problem in problems:
            print(problem)
        if problems:
            failed = True
            print(f'check_members: {class_name}: {len(problems)} faults '
                  f'among {count} member functions')
        else:
            print(f'check_members: {class_name}: each of {count} member functions is defined '
                  'in the file its heading names')
    return 1 if failed else 0


if __name__ == '__main__':
    sys.exit(main())
