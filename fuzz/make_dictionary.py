#!/usr/bin/env python3
"""Writes a libFuzzer dictionary of the names the converter reads.

usage: make_dictionary.py OUT TABLE.inc...

Every quoted string of the name tables (element and attribute local names,
namespace names and prefixes, content types, relationship types) becomes an
entry, each element name also as a start tag of the main namespace's prefix
("<w:name"), with the XML syntax the SAX reader handles.
"""
import re
import sys

XML_SYNTAX = [
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>', '<!DOCTYPE', '<!ENTITY',
    '<![CDATA[', ']]>', '<!--', '-->', '</', '/>', 'xmlns', 'xmlns:', '="', '&amp;', '&lt;',
    '&#x', '&#', 'encoding="UTF-16"', 'xml:space="preserve"', 'mc:Ignorable=',
]


def escape(text):
    out = []
    for byte in text.encode('utf-8'):
        if byte in (0x22, 0x5C) or byte < 0x20 or byte > 0x7E:
            out.append('\\x%02X' % byte)
        else:
            out.append(chr(byte))
    return ''.join(out)


def main():
    out_path, tables = sys.argv[1], sys.argv[2:]
    entries = []
    for table in tables:
        with open(table, encoding='utf-8') as f:
            for line in f:
                if line.lstrip().startswith('//'):
                    continue
                names = re.findall(r'"((?:[^"\\]|\\.)*)"', line)
                entries.extend(names)
                if 'element' in table and names:
                    entries.append('<w:' + names[0])
    entries.extend(XML_SYNTAX)
    seen = set()
    with open(out_path, 'w', encoding='ascii') as out:
        for entry in entries:
            if entry and entry not in seen:
                seen.add(entry)
                out.write('"%s"\n' % escape(entry))


if __name__ == '__main__':
    main()
