#!/usr/bin/env python3
"""Compares the text of round-tripped packages with their originals, for
tests/interop/corpus_round_trip_test.cc.

  corpus_round_trip_compare.py PAIRS

Reads lines "<original>\t<package>\t<office text>..." from the file PAIRS and
prints "<package> <docx> <office> <paragraphs> <pictures> <exported> <vml>"
per line: <docx> is "open"
when the package does not open in python-docx, else "equal" or "differ";
<office> is "equal", "differ" or "missing" (no text file from the office
suite); <paragraphs> counts the non-empty expected paragraphs. The expected
text is the original's first w:body, paragraph by paragraph, by the rules of
the text-road corpus test: runs and the wrappers whose runs flow as text
(alternate content as its Fallback, inserted and moved-to content as the
final document has it), leaving out tables, text boxes, drawings, objects
and deleted or moved-from content. Each non-empty expected paragraph must be
found in order. <pictures> and <exported> count the inline pictures
python-docx finds in the original (-1 when it cannot open it) and in the
package; <vml> is 1 when the original's main part holds VML pictures or
objects (w:pict, w:object) or alternate content, whose pictures python-docx
does not count and the package carries as plain DrawingML, else 0.
"""

import sys, zipfile, posixpath
from lxml import etree
import docx
from docx.enum.shape import WD_INLINE_SHAPE

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
MC = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'
PKG_RELS = '{http://schemas.openxmlformats.org/package/2006/relationships}Relationship'

def name(tag):
    if not isinstance(tag, str):
        return ''
    if tag.startswith(W):
        return 'w:' + tag[len(W):]
    if tag.startswith(MC):
        return 'mc:' + tag[len(MC):]
    return tag.split('}')[-1]

OUTSIDE = {'w:tbl', 'w:txbxContent', 'w:drawing', 'w:pict', 'w:object',
           'w:del', 'w:moveFrom', 'mc:Choice', 'w:fldChar', 'w:rPr', 'w:pPr',
           'w:footnote', 'w:comment'}
FLOWING = {'w:r', 'w:hyperlink', 'w:fldSimple', 'w:smartTag', 'w:sdt', 'w:sdtContent',
           'w:customXml', 'w:ins', 'w:moveTo', 'w:t', 'w:tab', 'w:cr', 'w:br', 'w:softHyphen', 'w:noBreakHyphen',
           'w:sym', 'mc:AlternateContent', 'mc:Fallback'}

def counts(stack):
    if 'w:p' not in stack:
        return False
    if any(n in OUTSIDE for n in stack):
        return False
    p = len(stack) - 1 - stack[::-1].index('w:p')
    return all(n in FLOWING for n in stack[p + 1:])

def cp1252(code):
    try:
        return bytes([code]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(code)

# A w:sym's character: private-use symbol codes, and codes below U+0100 as
# in a symbol font, read as Windows-1252.
def symbol(node):
    code = node.get(W + 'char') or ''
    if not node.get(W + 'font') or len(code) < 4:
        return ''
    if any(d not in '0123456789abcdefABCDEF' for d in code[:4]):
        return ''
    c = int(code[:4], 16)
    if 0xF020 <= c <= 0xF0FF:
        c = ord(cp1252(c - 0xF000))
    elif c < 0x100:
        c = ord(cp1252(c))
    return '' if c in (0, 1, 10) else chr(c)

def main_part(path):
    z = zipfile.ZipFile(path)
    target = 'word/document.xml'
    try:
        rels = etree.fromstring(z.read('_rels/.rels'))
        for r in rels.iter(PKG_RELS):
            if r.get('Type') == REL:
                target = posixpath.normpath(r.get('Target').lstrip('/'))
    except KeyError:
        pass
    return z.read(target)

def expected_paragraphs(path):
    parser = etree.XMLParser(resolve_entities=False, huge_tree=True, no_network=True)
    root = etree.fromstring(main_part(path), parser)
    body = next(root.iter(W + 'body'), None)
    out = []
    def walk(node, stack, current):
        n = name(node.tag)
        stack.append(n)
        if len(stack) >= 2 and stack[-2] == 'w:r' and counts(stack):
            if n == 'w:tab': current.append('\t')
            if n == 'w:cr': current.append('\n')
            if n == 'w:noBreakHyphen': current.append('-')
            if n == 'w:br': current.append('\n')
            if n == 'w:sym': current.append(symbol(node))
        if n == 'w:p':
            current = []
        if n == 'w:t' and counts(stack) and node.text:
            current.append(''.join(c for c in node.text if c not in '\x00\x01\n'))
        for child in node:
            walk(child, stack, current)
        if n == 'w:p' and counts(stack):
            out.append(''.join(current))
        stack.pop()
    if body is not None:
        walk(body, [], [])
    return out

def in_order(expected, text):
    at = 0
    for paragraph in expected:
        if not paragraph:
            continue
        found = text.find(paragraph, at)
        if found < 0:
            return False
        at = found + len(paragraph)
    return True

def office_text(path):
    with open(path, 'rb') as f:
        data = f.read().decode('utf-8', 'replace')
    data = data.lstrip('\ufeff').replace('\r\n', '\n').replace('\r', '\n')
    return data.replace('\u00ad', '').replace('\u2011', '-')

PICTURES = (WD_INLINE_SHAPE.PICTURE, WD_INLINE_SHAPE.LINKED_PICTURE)

def pictures(document):
    return sum(1 for shape in document.inline_shapes if shape.type in PICTURES)

def has_vml(path):
    try:
        part = main_part(path)
    except Exception:
        return 0
    return 1 if any(tag in part for tag in (b'<w:pict', b'<w:object', b'AlternateContent')) else 0

def main():
    for line in open(sys.argv[1], encoding='utf-8'):
        original, package, office = line.rstrip('\n').split('\t')[:3]
        try:
            expected = [p.replace('\u2011', '-') for p in expected_paragraphs(original)]
        except Exception:
            expected = []
        try:
            original_pictures = pictures(docx.Document(original))
        except Exception:
            original_pictures = -1
        exported_pictures = -1
        try:
            document = docx.Document(package)
            text = '\n'.join(p.text for p in document.paragraphs).replace('\u2011', '-')
            docx_state = 'equal' if in_order(expected, text) else 'differ'
            exported_pictures = pictures(document)
        except Exception:
            docx_state = 'open'
        try:
            office_state = 'equal' if in_order(expected, office_text(office)) else 'differ'
        except OSError:
            office_state = 'missing'
        print(package, docx_state, office_state, sum(1 for p in expected if p), original_pictures,
              exported_pictures, has_vml(original))


if __name__ == '__main__':
    main()
