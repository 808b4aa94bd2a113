#!/usr/bin/env python3
"""Compares the formatting and tables of round-tripped packages with their
originals, for tests/interop/corpus_round_trip_test.cc.

  corpus_formatting_compare.py PAIRS

Reads lines "<original>\t<package>\t<package's office text>\t<original's
office text>" from the file PAIRS and prints, per line and check, one line
"<package> <check> <state> <compared> <differing> <example>":

  tbl     the number of python-docx's tables of the body, as it gives them.
  tables  python-docx's tables of the body, nested ones within their cells,
          those that follow each other with nothing between them joined as
          the word processor shows them: their number, per table its rows,
          per row its cells (w:tc) and each cell's text; <compared> counts
          the tables, <differing> the top-level tables that differ.
  runs    per paragraph with text found in both (see below), the sequence of
          (character, bold, italic, size) with the effective values: the
          run's own, else its character style's chain, else its paragraph
          style's chain, else the document defaults, else off and 10 pt.
  styles  per paragraph with text found in both, python-docx's
          paragraph.style.name.
  labels  the office suite's text of the original and of the package, line
          by line: lines equal but for leading white space count when they
          begin with a label's shape ("1.", "a)", "3.1.1", a bullet); lines
          that differ and share their ends but for a leading label must
          have the same label.

<state> is "equal", "differ", or "open" when python-docx cannot open one of
the two, or "missing" when the office suite gave no text; <example> is the
first difference, with spaces shown as "_" (an empty text as "-").
Paragraphs are the w:p of the body and of its tables, outside text boxes,
drawings, objects and deleted content, as python-docx reads them, with their
text from the runs that flow in them; the original's and the package's with
text are paired by their texts as the longest common subsequence does, so
that a paragraph the export adds or drops leaves the others paired.
"""

import difflib, multiprocessing, re, sys
import docx
from docx.enum.style import WD_STYLE_TYPE
from docx.oxml.ns import qn
from docx.styles.style import StyleFactory
from docx.table import Table, _Cell
from docx.text.paragraph import Paragraph
from docx.text.run import Run

from corpus_round_trip_compare import name, office_text, symbol

# Containers whose paragraphs are not the body's.
AWAY = {'w:txbxContent', 'w:drawing', 'w:pict', 'w:object', 'w:del', 'w:moveFrom', 'mc:Choice',
        'w:footnote', 'w:comment', 'w:rPr', 'w:pPr'}
# Wrappers whose runs flow as the paragraph's text.
FLOWING = {'w:hyperlink', 'w:fldSimple', 'w:smartTag', 'w:sdt', 'w:sdtContent', 'w:customXml',
           'w:ins', 'w:moveTo', 'mc:AlternateContent', 'mc:Fallback'}

# The format's values where nothing in the chain gives one: off, and 10 pt.
DEFAULT_SIZE = 20


def paragraphs(document):
    """The body's paragraphs, those in its tables included, in order."""
    body = document.element.body
    return [Paragraph(p, document._body) for p in body.iter(qn('w:p'))
            if not any(name(n.tag) in AWAY for n in p.iterancestors())]


def runs(paragraph):
    """The runs that flow in the paragraph, as python-docx's Run."""
    out = []

    def walk(node):
        for child in node:
            n = name(child.tag)
            if n == 'w:r':
                out.append(Run(child, paragraph))
            elif n in FLOWING:
                walk(child)

    walk(paragraph._p)
    return out


def run_text(run):
    """The run's text as python-docx's Run.text reads it, with the characters
    it leaves out (non-breaking hyphens, symbols) as the export writes them."""
    text = ''
    for child in run._r:
        n = name(child.tag)
        if n == 'w:t':
            text += child.text or ''
        elif n == 'w:tab':
            text += '\t'
        elif n in ('w:br', 'w:cr'):
            text += '\n'
        elif n == 'w:noBreakHyphen':
            text += '-'
        elif n == 'w:sym':
            text += symbol(child)
    return text


def paragraph_text(paragraph):
    return ''.join(run_text(run) for run in runs(paragraph))


def chain(style):
    """The style and its bases, each once."""
    seen = []
    while style is not None and all(style.element is not s.element for s in seen):
        seen.append(style)
        style = style.base_style
    return seen


class Effective:
    """Resolves paragraph styles and the runs' bold, italic and size
    (half-points) through the styles, as python-docx's own lookups do (an
    unknown or missing style id is the default style of its type), with the
    styles looked up once."""

    def __init__(self, document):
        self.styles = {}
        for element in document.styles.element.style_lst:
            if element.type is None:
                continue  # python-docx reads no style of it
            style = StyleFactory(element)
            self.styles.setdefault((style.style_id, style.type), style)
        self.default = {kind: document.styles.default(kind)
                        for kind in (WD_STYLE_TYPE.PARAGRAPH, WD_STYLE_TYPE.CHARACTER)}
        self.fonts = {}
        defaults = document.styles.element.find(qn('w:docDefaults'))
        rpr = None
        if defaults is not None:
            rpr = defaults.find(qn('w:rPrDefault') + '/' + qn('w:rPr'))
        self.defaults = {'bold': self.toggle(rpr, 'w:b'), 'italic': self.toggle(rpr, 'w:i'),
                         'size': None}
        if rpr is not None:
            sz = rpr.find(qn('w:sz'))
            if sz is not None and (sz.get(qn('w:val')) or '').isdigit():
                self.defaults['size'] = int(sz.get(qn('w:val')))

    @staticmethod
    def toggle(rpr, tag):
        if rpr is None:
            return None
        node = rpr.find(qn(tag))
        if node is None:
            return None
        return node.get(qn('w:val'), 'true') not in ('0', 'false', 'off')

    @staticmethod
    def of_font(font):
        size = font.size
        return {'bold': font.bold, 'italic': font.italic,
                'size': None if size is None else round(size.pt * 2)}

    def style(self, style_id, kind):
        if style_id is None:
            return self.default[kind]
        return self.styles.get((style_id, kind), self.default[kind])

    def paragraph_style(self, paragraph):
        ppr = paragraph._p.pPr
        style_id = None if ppr is None or ppr.pStyle is None else ppr.pStyle.val
        return self.style(style_id, WD_STYLE_TYPE.PARAGRAPH)

    def style_levels(self, style):
        key = None if style is None else style.element
        if key not in self.fonts:
            self.fonts[key] = [self.of_font(s.font) for s in chain(style)]
        return self.fonts[key]

    def run(self, run, paragraph_style):
        rpr = run._r.rPr
        style_id = None if rpr is None or rpr.rStyle is None else rpr.rStyle.val
        levels = [self.of_font(run.font)]
        levels += self.style_levels(self.style(style_id, WD_STYLE_TYPE.CHARACTER))
        levels += self.style_levels(paragraph_style)
        levels.append(self.defaults)
        value = {}
        for key, fallback in (('bold', False), ('italic', False), ('size', DEFAULT_SIZE)):
            value[key] = next((level[key] for level in levels if level[key] is not None), fallback)
        return value['bold'], value['italic'], value['size']


def show(text):
    return (text.replace(' ', '_').replace('\t', '\\t').replace('\n', '\\n') or '-')[:80]


def read(document):
    """The paragraphs of the document as (text, formatted characters, style
    name)."""
    effective = Effective(document)
    out = []
    for paragraph in paragraphs(document):
        style = effective.paragraph_style(paragraph)
        characters = []
        for run in runs(paragraph):
            properties = effective.run(run, style)
            characters += [(c,) + properties for c in run_text(run)]
        out.append((''.join(c[0] for c in characters), characters,
                    style.name if style is not None else '-'))
    return out


def segments(characters):
    """The characters as runs of equal formatting: "text|b|i|size"."""
    out = []
    for c, *properties in characters:
        if out and out[-1][1] == properties:
            out[-1][0] += c
        else:
            out.append([c, properties])
    return ['%s|%s' % (show(text.casefold()), '|'.join(str(int(p)) for p in properties))
            for text, properties in out]


def paired(a, b):
    """The paragraphs of a and b with text, paired by their texts (case
    aside: the import may write capitals for w:caps) as the longest common
    subsequence does; where empty paragraphs fall among the others is not
    certain enough to pair them."""
    a, b = [p for p in a if p[0]], [p for p in b if p[0]]
    ta, tb = [p[0].casefold() for p in a], [p[0].casefold() for p in b]
    head = 0
    while head < min(len(ta), len(tb)) and ta[head] == tb[head]:
        head += 1
    tail = 0
    while tail < min(len(ta), len(tb)) - head and ta[-1 - tail] == tb[-1 - tail]:
        tail += 1
    pairs = list(zip(a[:head], b[:head]))
    matcher = difflib.SequenceMatcher(None, ta[head:len(ta) - tail], tb[head:len(tb) - tail],
                                      autojunk=False)
    for block in matcher.get_matching_blocks():
        pairs += zip(a[head + block.a:head + block.a + block.size],
                     b[head + block.b:head + block.b + block.size])
    return pairs + list(zip(a[len(a) - tail:], b[len(b) - tail:]))


# Content between blocks that separates no tables.
BETWEEN = {'w:bookmarkStart', 'w:bookmarkEnd', 'w:proofErr', 'w:permStart', 'w:permEnd',
           'w:commentRangeStart', 'w:commentRangeEnd', 'w:moveFromRangeStart',
           'w:moveFromRangeEnd', 'w:moveToRangeStart', 'w:moveToRangeEnd', 'w:tcPr'}


def tables(container, parent):
    """The tables among the children of container (w:body or w:tc) as
    python-docx's Table, those that follow each other with nothing between
    them joined into one list, as the word processor shows them."""
    groups, joined = [], False
    for child in container:
        n = name(child.tag)
        if n == 'w:tbl':
            table = Table(child, parent)
            if joined:
                groups[-1].append(table)
            else:
                groups.append([table])
            joined = True
        elif n not in BETWEEN:
            joined = False
    return groups


def table_shape(group):
    """The joined tables as rows of cells, each cell (text, nested tables)."""
    shape = []
    for table in group:
        for tr in table._tbl.tr_lst:
            row = []
            for tc in tr.tc_lst:
                cell = _Cell(tc, table)
                text = '\n'.join(paragraph_text(p) for p in cell.paragraphs).casefold()
                row.append((text, [table_shape(g) for g in tables(tc, cell)]))
            shape.append(row)
    return shape


def first_table_difference(a, b, where):
    if len(a) != len(b):
        return '%s: %d rows, %d' % (where, len(a), len(b))
    for r, (ra, rb) in enumerate(zip(a, b)):
        if len(ra) != len(rb):
            return '%s row %d: %d cells, %d' % (where, r + 1, len(ra), len(rb))
        for c, (ca, cb) in enumerate(zip(ra, rb)):
            at = '%s row %d cell %d' % (where, r + 1, c + 1)
            if ca[0] != cb[0]:
                return '%s: %s %s' % (at, show(ca[0]), show(cb[0]))
            if len(ca[1]) != len(cb[1]):
                return '%s: %d nested tables, %d' % (at, len(ca[1]), len(cb[1]))
            for t, (ta, tb) in enumerate(zip(ca[1], cb[1])):
                found = first_table_difference(ta, tb, '%s table %d' % (at, t + 1))
                if found:
                    return found
    return None


def compare_tables(a, b):
    ta = [table_shape(g) for g in tables(a.element.body, a._body)]
    tb = [table_shape(g) for g in tables(b.element.body, b._body)]
    differing, example = 0, None
    if len(ta) != len(tb):
        differing, example = abs(len(ta) - len(tb)), '%d tables, %d' % (len(ta), len(tb))
    for k, (x, y) in enumerate(zip(ta, tb)):
        found = first_table_difference(x, y, 'table %d' % (k + 1))
        if found:
            differing += 1
            example = example or found
    return len(ta), differing, example


def compare_table_elements(a, b):
    """python-docx's tables of the body, counted as it gives them."""
    x, y = len(a.tables), len(b.tables)
    return x, 0 if x == y else 1, '%d tables, %d' % (x, y)


def compare_runs(pairs):
    differing, example = 0, None
    for x, y in pairs:
        sx, sy = segments(x[1]), segments(y[1])
        if sx != sy:
            differing += 1
            if example is None:
                at = next((k for k, (p, q) in enumerate(zip(sx, sy)) if p != q),
                          min(len(sx), len(sy)))
                example = '%s %s' % ((sx + ['-'])[at], (sy + ['-'])[at])
    return len(pairs), differing, example


def compare_styles(pairs):
    differing, example = 0, None
    for x, y in pairs:
        if x[2] != y[2]:
            differing += 1
            example = example or '%s: %s %s' % (show(x[0][:30]), show(x[2]), show(y[2]))
    return len(pairs), differing, example


# White space around a label, zero-width spaces included.
SPACE = ' \t\u00a0\u200b\u3000'
# The least text after a label for two lines to be paired by their ends.
TEXT = 8
# The labels the office suite writes: numbers, letters and roman numerals
# with their punctuation, numbers, and bullets (marks, quotes aside);
# followed by spaces or tabs.
LABEL_SHAPE = re.compile(r'[\s\u200b]*(\(?[0-9A-Za-z]{1,8}(\.[0-9A-Za-z]{1,8})*[.):]|'
                         r'\(?[0-9]{1,8}(\.[0-9]{1,8})*|'
                         r'[^\w\s"\'\u2018\u2019\u201a\u201c\u201d\u201e\u00ab\u00bb]{1,2})[ \t]+')
# The most unpaired lines in a stretch that are paired by their ends.
STRETCH = 200


def label_of(prefix):
    """The label in prefix, what stands before a line's text: '' for none,
    None when it has not a label's shape."""
    label = prefix.strip(SPACE)
    if label and not LABEL_SHAPE.fullmatch(label + ' '):
        return None
    return label


def common_end(x, y):
    """The length of the longest end of x and y that they share and that
    begins a word in both (at the line's start or after white space)."""
    n = 0
    while n < min(len(x), len(y)) and x[-1 - n] == y[-1 - n]:
        n += 1
    while n > 0 and not all(len(z) == n or z[-1 - n] in SPACE for z in (x, y)):
        n -= 1
    return n


def compare_labels(original_text, package_text):
    """The labels of the office suite's lines of the original and of the
    package: lines equal but for their leading white space have equal labels
    and count when they begin with a label's shape; the lines between them,
    each paired with the next line of the other whose end it shares (all but
    at most a label and white space, with at least TEXT characters of text),
    must give the same label."""
    la = [l for l in office_text(original_text).split('\n') if l.strip(SPACE)]
    lb = [l for l in office_text(package_text).split('\n') if l.strip(SPACE)]
    ka, kb = [l.strip(SPACE) for l in la], [l.strip(SPACE) for l in lb]
    compared = differing = 0
    example = None
    for op, i1, i2, j1, j2 in difflib.SequenceMatcher(None, ka, kb).get_opcodes():
        if op == 'equal':
            compared += sum(1 for l in la[i1:i2] if LABEL_SHAPE.match(l))
            continue
        if op != 'replace' or i2 - i1 > STRETCH or j2 - j1 > STRETCH:
            continue
        j = j1
        for x in la[i1:i2]:
            for k in range(j, j2):
                y = lb[k]
                n = common_end(x, y)
                if n < TEXT:
                    continue
                px, py = label_of(x[:len(x) - n]), label_of(y[:len(y) - n])
                if px is None or py is None:
                    continue
                compared += 1
                if px != py:
                    differing += 1
                    example = example or '%s: %s %s' % (show(x[len(x) - n:][:30].strip()),
                                                        show(px), show(py))
                j = k + 1
                break
    return compared, differing, example


def compare(line):
    """The result lines of one pair."""
    original, package, package_text, original_text = line.rstrip('\n').split('\t')
    out = []

    def report(check, result):
        compared, differing, example = result
        out.append('%s %s %s %d %d %s' % (package, check, 'differ' if differing else 'equal',
                                          compared, differing, example if differing else '-'))

    try:
        a, b = docx.Document(original), docx.Document(package)
        pairs = paired(read(a), read(b))
        report('tables', compare_tables(a, b))
        report('tbl', compare_table_elements(a, b))
        report('runs', compare_runs(pairs))
        report('styles', compare_styles(pairs))
    except Exception as e:
        out += ['%s %s open 0 0 %s' % (package, check, show(str(e)))
                for check in ('tables', 'tbl', 'runs', 'styles')]
    try:
        report('labels', compare_labels(original_text, package_text))
    except OSError:
        out.append('%s labels missing 0 0 -' % package)
    return out


# Pairs compared side by side.
WORKERS = 3


def main():
    lines = open(sys.argv[1], encoding='utf-8').readlines()
    with multiprocessing.Pool(WORKERS) as pool:
        for out in pool.imap(compare, lines):
            print('\n'.join(out))


if __name__ == '__main__':
    main()
