#!/usr/bin/env python3
"""Reads a package with python-docx, for tests/interop/export_interop_test.cc.

  docx_paragraphs.py PACKAGE OUT

Writes the text of the main story's paragraphs, one a line, to the file OUT,
and prints the document's title and then the number of sections and the
orientation of the second one.
"""

import docx, sys
d = docx.Document(sys.argv[1])
open(sys.argv[2], 'w', encoding='utf-8').write('\n'.join(p.text for p in d.paragraphs))
print(d.core_properties.title)
print(len(d.sections), d.sections[1].orientation)
