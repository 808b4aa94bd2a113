#!/usr/bin/env python3
"""Small packages that lead the package harnesses into code few real
documents reach: text boxes (in the body, in groups, in headers, nested),
stories long enough to be cut into several blocks (tables and fields across
the cuts, a paragraph longer than a block), the tagged records of
bookmarks, links, fields and form fields (nested, unclosed, dropped),
merged cells, ragged and over-wide tables under a conditional table style,
symbol and page-number fields, relative links and framed paragraphs, and
embedded objects whose previews are PNG pictures of every colour type.

  fuzz/make_seeds.py FOLDER

Writes seed-*.docx into FOLDER.
"""
import pathlib
import struct
import sys
import zipfile
import zlib

W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships'
MAIN_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'
HEADER_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml'
RELS_TYPE = 'application/vnd.openxmlformats-package.relationships+xml'
OFFICE_DOCUMENT = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'
HEADER_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/header'
HYPERLINK_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink'
RELATIONSHIPS = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/'
STYLES_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.styles+xml'
OLE_TYPE = 'application/vnd.openxmlformats-officedocument.oleObject'
NAMESPACES = (f'xmlns:w="{W}" xmlns:r="{R}" xmlns:v="urn:schemas-microsoft-com:vml" '
              'xmlns:o="urn:schemas-microsoft-com:office:office"')


def paragraph(text, properties=''):
    return f'<w:p>{properties}<w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def run(text):
    return f'<w:r><w:t xml:space="preserve">{text}</w:t></w:r>'


def table(rows, columns=2, text='cell'):
    row = '<w:tr>' + ''.join(
        f'<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>{paragraph(text)}</w:tc>'
        for _ in range(columns)) + '</w:tr>'
    return ('<w:tbl><w:tblPr><w:tblW w:w="4000" w:type="dxa"/></w:tblPr><w:tblGrid>' +
            '<w:gridCol w:w="2000"/>' * columns + '</w:tblGrid>' + row * rows + '</w:tbl>')


def complex_field(instruction, result):
    return ('<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
            f'<w:r><w:instrText xml:space="preserve"> {instruction} </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run(result) +
            '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def text_box(content, style='position:absolute;margin-left:10pt;margin-top:5pt;width:120pt;'
             'height:60pt;z-index:1', shape='v:shape'):
    return (f'<w:r><w:pict><{shape} id="box" style="{style}">'
            f'<v:textbox inset="2pt,2pt,2pt,2pt"><w:txbxContent>{content}</w:txbxContent>'
            f'</v:textbox></{shape}></w:pict></w:r>')


def relationship(rid, kind, target, external=False):
    mode = ' TargetMode="External"' if external else ''
    return f'<Relationship Id="{rid}" Type="{RELATIONSHIPS}{kind}" Target="{target}"{mode}/>'


def package(body, parts=None, relationships=''):
    """A document whose body is `body`; `parts` maps part names under word/
    to (content type, XML or bytes) and `relationships` holds the main part's
    own."""
    parts = parts or {}
    overrides = ''.join(f'<Override PartName="/word/{name}" ContentType="{kind}"/>'
                        for name, (kind, _) in parts.items())
    content_types = (
        '<?xml version="1.0" encoding="UTF-8"?><Types '
        'xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
        f'<Default Extension="rels" ContentType="{RELS_TYPE}"/>'
        '<Default Extension="xml" ContentType="application/xml"/>'
        f'<Override PartName="/word/document.xml" ContentType="{MAIN_TYPE}"/>{overrides}</Types>')
    package_rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="{PACKAGE_RELS}">'
                    f'<Relationship Id="rId1" Type="{OFFICE_DOCUMENT}" '
                    'Target="word/document.xml"/></Relationships>')
    document_rels = (f'<?xml version="1.0" encoding="UTF-8"?><Relationships '
                     f'xmlns="{PACKAGE_RELS}">{relationships}</Relationships>')
    document = (f'<?xml version="1.0" encoding="UTF-8"?><w:document {NAMESPACES}><w:body>'
                f'{body}</w:body></w:document>')
    entries = [('[Content_Types].xml', content_types), ('_rels/.rels', package_rels),
               ('word/_rels/document.xml.rels', document_rels), ('word/document.xml', document)]
    entries += [(f'word/{name}', xml) for name, (_, xml) in parts.items()]
    return entries


def text_boxes():
    inner = paragraph('inside a box') + table(2) + paragraph('after the table')
    nested = paragraph('outer') + f'<w:p>{text_box(paragraph("box in a box"))}</w:p>'
    group = ('<w:r><w:pict><v:group style="position:absolute;width:200pt;height:100pt" '
             'coordsize="200,100">'
             '<v:shape style="position:absolute;left:0;top:0;width:100;height:50"><v:textbox>'
             f'<w:txbxContent>{paragraph("first in group")}</w:txbxContent></v:textbox></v:shape>'
             '<v:rect style="position:absolute;left:100;top:50;width:100;height:50"><v:textbox>'
             f'<w:txbxContent>{paragraph("second in group")}</w:txbxContent></v:textbox></v:rect>'
             '</v:group></w:pict></w:r>')
    top_level = ('<w:r><w:pict><v:textbox style="width:80pt;height:40pt"><w:txbxContent>'
                 f'{paragraph("a text box alone")}</w:txbxContent></v:textbox></w:pict></w:r>')
    header = (f'<?xml version="1.0" encoding="UTF-8"?><w:hdr {NAMESPACES}>'
              f'<w:p>{text_box(paragraph("in the header"))}</w:p></w:hdr>')
    body = (paragraph('before') + f'<w:p>{run("anchor ")}{text_box(inner)}</w:p>' +
            f'<w:p>{text_box(nested, shape="v:rect")}</w:p>' + f'<w:p>{group}</w:p>' +
            f'<w:p>{top_level}</w:p>' +
            f'<w:p>{text_box(paragraph("inline"), style="width:50pt;height:20pt")}</w:p>' +
            '<w:sectPr><w:headerReference w:type="default" r:id="rIdH"/>'
            '<w:pgSz w:w="12240" w:h="15840"/></w:sectPr>')
    rels = f'<Relationship Id="rIdH" Type="{HEADER_REL}" Target="header1.xml"/>'
    return package(body, {'header1.xml': (HEADER_TYPE, header)}, rels)


def long_story():
    line = 'twelve chars'
    first = ''.join(paragraph(f'{line} {i}') for i in range(1400))
    # A field and a bookmark open across the first cut.
    spanning = ('<w:p><w:bookmarkStart w:id="1" w:name="across"/>' +
                '<w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                '<w:r><w:instrText> REF across </w:instrText></w:r>'
                '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run('result') + '</w:p>' +
                ''.join(paragraph(f'{line} {i}') for i in range(300)) +
                '<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r>'
                '<w:bookmarkEnd w:id="1"/></w:p>')
    rows = table(400, 3, 'row text')
    long_paragraph = '<w:p>' + ''.join(run('x' * 499) + '<w:r><w:br/></w:r>'
                                       for _ in range(130)) + '</w:p>'
    unbroken = '<w:p>' + run('y' * 70000) + '</w:p>'
    body = first + spanning + rows + long_paragraph + unbroken + paragraph('the end')
    return package(body)


def tagged_records():
    hyperlinks = ('<w:p><w:hyperlink w:anchor="mark">' + run('to the mark') + '</w:hyperlink>'
                  '<w:hyperlink r:id="rIdL">' + run('outside') + '</w:hyperlink>'
                  '<w:hyperlink w:anchor="mark">' + complex_field('PAGE', '1') +
                  '</w:hyperlink></w:p>')
    bookmarks = ('<w:p><w:bookmarkStart w:id="0" w:name="mark"/>' + run('marked') +
                 '<w:bookmarkStart w:id="2" w:name="inner"/>' + run('inner') +
                 '<w:bookmarkEnd w:id="2"/><w:bookmarkEnd w:id="0"/><w:bookmarkEnd w:id="7"/>'
                 '<w:bookmarkStart w:id="3" w:name="unended"/></w:p>')
    simple = ('<w:p><w:fldSimple w:instr=" PAGE ">' + run('1') + '</w:fldSimple>'
              '<w:fldSimple w:instr=" HYPERLINK &quot;http://example.com/&quot; ">' +
              run('site') + '</w:fldSimple><w:fldSimple w:instr=" REF mark \\h ">' +
              run('marked') + '</w:fldSimple></w:p>')
    nested = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
              '<w:r><w:instrText> IF </w:instrText></w:r>' + complex_field('DATE \\@ "d"', '1') +
              '<w:r><w:instrText> = 1 "a" "b" </w:instrText></w:r>'
              '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run('a') +
              '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
    checkbox = ('<w:p><w:bookmarkStart w:id="4" w:name="Check1"/>'
                '<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Check1"/>'
                '<w:enabled/><w:calcOnExit w:val="0"/><w:checkBox><w:sizeAuto/>'
                '<w:default w:val="1"/></w:checkBox></w:ffData></w:fldChar></w:r>'
                '<w:r><w:instrText> FORMCHECKBOX </w:instrText></w:r>'
                '<w:r><w:fldChar w:fldCharType="end"/></w:r><w:bookmarkEnd w:id="4"/></w:p>')
    text_input = ('<w:p><w:bookmarkStart w:id="5" w:name="Text1"/>'
                  '<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Text1"/>'
                  '<w:enabled/><w:helpText w:type="text" w:val="help"/><w:textInput>'
                  '<w:type w:val="number"/><w:default w:val="12"/><w:maxLength w:val="4"/>'
                  '</w:textInput></w:ffData></w:fldChar></w:r>'
                  '<w:r><w:instrText> FORMTEXT </w:instrText></w:r>'
                  '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run('12') +
                  '<w:r><w:fldChar w:fldCharType="end"/></w:r><w:bookmarkEnd w:id="5"/></w:p>')
    drop_down = ('<w:p><w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="Drop1"/>'
                 '<w:ddList><w:result w:val="1"/><w:listEntry w:val="one"/>'
                 '<w:listEntry w:val="two"/></w:ddList></w:ffData></w:fldChar></w:r>'
                 '<w:r><w:instrText> FORMDROPDOWN </w:instrText></w:r>'
                 '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
    across = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
              '<w:r><w:instrText> TOC \\o "1-3" </w:instrText></w:r>'
              '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run('entry') + '</w:p>' +
              paragraph('second entry') + '<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
    stray = ('<w:p><w:r><w:fldChar w:fldCharType="end"/></w:r>'
             '<w:r><w:fldChar w:fldCharType="separate"/></w:r></w:p>')
    empty = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
             '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')
    unclosed = ('<w:p><w:r><w:fldChar w:fldCharType="begin"/></w:r>'
                '<w:r><w:instrText> PAGE </w:instrText></w:r>'
                '<w:r><w:fldChar w:fldCharType="separate"/></w:r>' + run('open') + '</w:p>')
    body = (hyperlinks + bookmarks + simple + nested + checkbox + text_input + drop_down +
            across + stray + empty + unclosed)
    rels = (f'<Relationship Id="rIdL" Type="{HYPERLINK_REL}" Target="http://example.com/" '
            'TargetMode="External"/>')
    return package(body, relationships=rels)


def cell(text, properties='', content=None):
    return f'<w:tc><w:tcPr>{properties}</w:tcPr>{content or paragraph(text)}</w:tc>'


def grid_table(rows, grid, properties=''):
    columns = ''.join(f'<w:gridCol w:w="{width}"/>' for width in grid)
    return (f'<w:tbl><w:tblPr>{properties}</w:tblPr><w:tblGrid>{columns}</w:tblGrid>' +
            ''.join(rows) + '</w:tbl>')


def width(twips, kind='dxa'):
    return f'<w:tcW w:w="{twips}" w:type="{kind}"/>'


def tables():
    """Merged cells of both kinds, rows whose edges do not line up, rows
    wider than the page, and a table style with every conditional format."""
    conditions = ('wholeTable', 'firstRow', 'lastRow', 'firstCol', 'lastCol', 'band1Vert',
                  'band2Vert', 'band1Horz', 'band2Horz', 'neCell', 'nwCell', 'seCell', 'swCell')
    conditional = ''.join(
        f'<w:tblStylePr w:type="{kind}"><w:pPr><w:jc w:val="center"/></w:pPr>'
        f'<w:rPr><w:b/><w:color w:val="{index:02X}3366"/></w:rPr>'
        '<w:tblPr><w:jc w:val="right"/><w:bidiVisual/><w:tblLayout w:type="fixed"/>'
        '<w:shd w:val="clear" w:fill="EEEEEE"/><w:tblW w:w="5000" w:type="pct"/></w:tblPr>'
        '<w:trPr><w:cnfStyle w:val="100000000000"/><w:gridBefore w:val="1"/>'
        '<w:gridAfter w:val="1"/><w:jc w:val="center"/>'
        '<w:trHeight w:val="400" w:hRule="exact"/><w:cantSplit/><w:tblHeader/></w:trPr>'
        f'<w:tcPr><w:shd w:val="pct20" w:color="auto" w:fill="{index:02X}CCFF"/>'
        '<w:tcBorders><w:top w:val="single" w:sz="12"/><w:left w:val="double" w:sz="4"/>'
        '<w:bottom w:val="dashed" w:sz="8"/><w:right w:val="nil"/>'
        '<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/>'
        '<w:tl2br w:val="single" w:sz="4"/></w:tcBorders>'
        '<w:tcMar><w:left w:w="200" w:type="dxa"/></w:tcMar><w:vAlign w:val="bottom"/>'
        '</w:tcPr></w:tblStylePr>' for index, kind in enumerate(conditions))
    styles = (
        f'<?xml version="1.0" encoding="UTF-8"?><w:styles {NAMESPACES}>'
        '<w:style w:type="table" w:default="1" w:styleId="TableNormal">'
        '<w:name w:val="Normal Table"/>'
        '<w:tblPr><w:tblCellMar><w:left w:w="108" w:type="dxa"/>'
        '<w:right w:w="108" w:type="dxa"/></w:tblCellMar></w:tblPr></w:style>'
        '<w:style w:type="table" w:styleId="Grid"><w:name w:val="Grid"/>'
        '<w:basedOn w:val="TableNormal"/><w:pPr><w:spacing w:after="0"/></w:pPr>'
        '<w:tblPr><w:tblStyleRowBandSize w:val="2"/><w:tblStyleColBandSize w:val="1"/>'
        '<w:tblBorders><w:top w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/>'
        '<w:insideH w:val="single" w:sz="4"/></w:tblBorders></w:tblPr>'
        '<w:trPr><w:jc w:val="center"/></w:trPr><w:tcPr><w:noWrap/></w:tcPr>'
        f'{conditional}</w:style></w:styles>')
    styled = ''.join(
        grid_table([f'<w:tr><w:trPr><w:cnfStyle w:val="{"1" if r == 0 else "0"}00000000000"/>'
                    '</w:trPr>' +
                    ''.join(cell(f'r{r}c{c}', width(1500) +
                                 (f'<w:cnfStyle w:firstColumn="{int(c == 0)}"/>' if c < 2 else ''))
                            for c in range(4)) + '</w:tr>' for r in range(5)],
                   [1500] * 4, f'<w:tblStyle w:val="Grid"/><w:tblW w:w="0" w:type="auto"/>{look}')
        for look in ('<w:tblLook w:val="04A0"/>',
                     '<w:tblLook w:firstRow="1" w:lastRow="1" w:firstColumn="0" w:lastColumn="1" '
                     'w:noHBand="0" w:noVBand="1"/>', '<w:tblLook w:val="0000"/>', ''))
    nested = grid_table(['<w:tr>' + cell('inner', width(1000)) + cell('inner 2', width(1000)) +
                         '</w:tr>'], [1000, 1000])
    horizontal = grid_table([
        '<w:tr>' + cell('start', width(2000) + '<w:hMerge w:val="restart"/>') +
        cell('joined', width(2000) + '<w:hMerge/>') +
        cell('joined too', width(1000) + '<w:hMerge/>') +
        cell('alone', width(2000)) + '</w:tr>',
        '<w:tr>' + cell('', width(2000) + '<w:hMerge w:val="restart"/><w:tcBorders>'
                        '<w:right w:val="single" w:sz="24"/></w:tcBorders>',
                        paragraph('holds a table') + nested + '<w:p/>') +
        cell('', width(3000) + '<w:hMerge w:val="continue"/><w:tcBorders>'
             '<w:right w:val="double" w:sz="12"/></w:tcBorders>') +
        cell('end', width(2000)) + '</w:tr>',
        '<w:tr>' + cell('stray continue', width(2000) + '<w:hMerge/>') +
        cell('span', width(5000) + '<w:gridSpan w:val="3"/>') + '</w:tr>'],
        [2000, 2000, 1000, 2000])
    vertical = grid_table([
        '<w:tr>' + cell('top', width(2000) + '<w:vMerge w:val="restart"/>') +
        cell('right', width(2000)) + '</w:tr>',
        '<w:tr>' + cell('', width(2000) + '<w:vMerge/>') + cell('right 2', width(2000)) + '</w:tr>',
        '<w:tr>' + cell('', width(2000) + '<w:vMerge w:val="continue"/>') +
        cell('', width(2000) + '<w:vMerge w:val="restart"/>') + '</w:tr>',
        '<w:tr>' + cell('new', width(2000) + '<w:vMerge w:val="restart"/>') +
        cell('', width(2000) + '<w:vMerge/>') + '</w:tr>'], [2000, 2000])
    # Rows whose cell edges miss each other and the grid, indented rows, and
    # rows before and after the grid.
    ragged = grid_table([
        '<w:tr><w:tblPrEx><w:tblInd w:w="300" w:type="dxa"/></w:tblPrEx>' +
        cell('a', width(1700)) + cell('b', width(2300)) + cell('c', width(1000)) + '</w:tr>',
        '<w:tr><w:trPr><w:gridBefore w:val="1"/><w:wBefore w:w="900" w:type="dxa"/></w:trPr>' +
        cell('d', width(2100)) + cell('e', width(1950)) + '</w:tr>',
        '<w:tr><w:trPr><w:gridAfter w:val="2"/><w:wAfter w:w="1400" w:type="dxa"/></w:trPr>' +
        cell('f', width(3010)) + '</w:tr>',
        '<w:tr><w:tblPrEx><w:tblInd w:w="-250" w:type="dxa"/></w:tblPrEx>' +
        cell('g', width(990)) + cell('h', width(2990)) + cell('i', width(1525)) + '</w:tr>',
        '<w:tr>' + cell('j', width(5000)) + '</w:tr>'],
        [1000, 700, 1300, 1000, 1000],
        '<w:tblW w:w="5000" w:type="dxa"/><w:tblLayout w:type="autofit"/>')
    # Wider than the page: cells with margins and side borders that must give
    # way, and one cell alone.
    margins = ('<w:tcMar><w:left w:w="400" w:type="dxa"/><w:right w:w="400" w:type="dxa"/>'
               '</w:tcMar><w:tcBorders><w:left w:val="single" w:sz="48"/>'
               '<w:right w:val="single" w:sz="48"/></w:tcBorders>')
    wide = grid_table([
        '<w:tr>' + ''.join(cell(f'w{c}', width(4000) + margins) for c in range(5)) + '</w:tr>',
        '<w:tr><w:trPr><w:gridBefore w:val="1"/></w:trPr>' +
        cell('one wide cell', width(30000) + margins + '<w:gridSpan w:val="4"/>') + '</w:tr>',
        '<w:tr>' + cell('alone', width(25000, 'dxa') + margins) + '</w:tr>'],
        [4000] * 5, '<w:tblW w:w="20000" w:type="dxa"/><w:tblInd w:w="2000" w:type="dxa"/>'
        '<w:jc w:val="center"/>')
    percent = grid_table([
        '<w:tr>' + cell('half', width(2500, 'pct')) + cell('rest', width(0, 'nil')) +
        cell('auto', width(0, 'auto')) + '</w:tr>'], [3000, 3000, 3000],
        '<w:tblW w:w="4000" w:type="pct"/>')
    body = (styled + paragraph('between') + horizontal + paragraph('') + vertical + ragged +
            paragraph('wide') + wide + percent +
            '<w:sectPr><w:pgSz w:w="12240" w:h="15840"/>'
            '<w:pgMar w:top="1440" w:right="1440" w:bottom="1440" w:left="1440"/></w:sectPr>')
    return package(body, {'styles.xml': (STYLES_TYPE, styles)},
                   relationship('rIdS', 'styles', 'styles.xml'))


def fields_and_frames():
    """Symbol and page-number fields, formulas, HYPERLINK fields and links to
    relative, absolute and odd targets, and framed paragraphs at every
    alignment."""
    instructions = (
        'SYMBOL 61472 \\f "Wingdings" \\s 12', 'SYMBOL 0xF04A \\f "Symbol"', 'SYMBOL 0x41 \\u',
        'SYMBOL 0 \\f "Symbol"', 'SYMBOL 70000', 'SYMBOL 0xZZ', 'SYMBOL', 'SYMBOL 945 \\a \\h',
        'PAGE \\* ROMAN', 'PAGE \\* roman', 'PAGE \\* ALPHABETIC', 'PAGE \\* alphabetic',
        'PAGE \\* Arabic \\* MERGEFORMAT', 'PAGE \\* bullet', 'NUMPAGES \\* roman',
        '= 2 * 3', '=', ' ', 'DATE \\@ "dddd, MMMM d, yyyy"', 'TIME \\@ "HH:mm"',
        'HYPERLINK "other.docx" \\l "mark"', 'HYPERLINK \\l "mark"',
        'HYPERLINK "../up/page.htm?q=1#frag"',
        'HYPERLINK "file:///C:/a/b.doc"', 'HYPERLINK "\\\\\\\\server\\\\share\\\\f.doc"',
        'HYPERLINK "mailto:someone@example.com"', 'HYPERLINK "%2e%2e/x/./y"',
        'HYPERLINK "/rooted/path"',
        'HYPERLINK "sub/a%2Fb"', 'HYPERLINK "http://example.com/a/../b/./c"', 'HYPERLINK ""',
        'HYPERLINK "//host.example/share"',
        'HYPERLINK "C:\\\\docs\\\\x.doc" \\o "tip" \\t "_blank"')
    fields = ''.join(f'<w:p>{complex_field(text, "r")}</w:p>' for text in instructions)
    simple = ''.join(f'<w:p><w:fldSimple w:instr=" {text.replace(chr(34), "&quot;")} ">'
                     f'{run("s")}</w:fldSimple></w:p>'
                     for text in ('PAGE \\* ROMAN', 'SYMBOL 183 \\f "Symbol"',
                                  'HYPERLINK "rel/x.pdf"'))
    links = ''.join(f'<w:p><w:hyperlink r:id="rIdL{i}">{run(f"link {i}")}</w:hyperlink></w:p>'
                    for i in range(7))
    targets = ('../sibling.docx', 'sub/dir/file.pdf#page=2', 'http://example.com/x?y#z',
               'file:///D:/folder/a%20b.doc', '\\\\server\\share\\doc.docx', 'C:\\docs\\abs.doc',
               'mailto:a@example.com')
    relationships = ''.join(relationship(f'rIdL{i}', 'hyperlink', target, external=True)
                            for i, target in enumerate(targets))
    frames = ''.join(
        f'<w:p><w:pPr><w:framePr w:w="2000" w:h="600" w:hRule="atLeast" w:hSpace="180" '
        f'w:vSpace="90" w:wrap="{wrap}" w:vAnchor="{v_anchor}" w:hAnchor="{h_anchor}" '
        f'w:xAlign="{x}" w:yAlign="{y}" w:x="120" w:y="240"/></w:pPr>{run("framed " + x)}</w:p>'
        for x, y, wrap, v_anchor, h_anchor in (
            ('inside', 'top', 'around', 'text', 'margin'),
            ('outside', 'bottom', 'notBeside', 'page', 'page'),
            ('center', 'center', 'tight', 'margin', 'text'),
            ('right', 'inside', 'through', 'text', 'margin'),
            ('left', 'outside', 'none', 'page', 'text'),
            ('bogus', 'inline', 'auto', 'text', 'text')))
    body = (fields + simple + links + frames +
            '<w:sectPr><w:pgNumType w:fmt="upperRoman" w:start="4"/></w:sectPr>')
    return package(body, relationships=relationships)


def png(width, height, color_type, depth, palette=0, transparency=b'', resolution=None,
        interlaced=False, index_limit=256):
    """A PNG picture of `width` x `height` pixels with a pattern of bytes;
    a palette picture's bytes stay below `index_limit` (past the palette's
    end when it is larger)."""
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}[color_type]
    bits = channels * depth

    def rows(pass_width, pass_height, seed):
        stride = (pass_width * bits + 7) // 8
        return b''.join(bytes([y % 5]) + bytes((seed + x * 7 + y * 13) % index_limit
                                               for x in range(stride))
                        for y in range(pass_height))

    if interlaced:
        raw = b''
        for x0, y0, dx, dy in ((0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4),
                               (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)):
            pass_width = (width - x0 + dx - 1) // dx
            pass_height = (height - y0 + dy - 1) // dy
            if pass_width > 0 and pass_height > 0:
                raw += rows(pass_width, pass_height, x0 + y0)
    else:
        raw = rows(width, height, 0)

    def chunk(kind, data):
        return (struct.pack('>I', len(data)) + kind + data +
                struct.pack('>I', zlib.crc32(kind + data) & 0xFFFFFFFF))

    out = b'\x89PNG\r\n\x1a\n' + chunk(
        b'IHDR', struct.pack('>IIBBBBB', width, height, depth, color_type, 0, 0, int(interlaced)))
    if palette:
        out += chunk(b'PLTE', bytes((i * 37 + k * 91) & 0xFF for i in range(palette)
                                    for k in range(3)))
    if transparency:
        out += chunk(b'tRNS', transparency)
    if resolution:
        out += chunk(b'pHYs', struct.pack('>IIB', *resolution))
    return out + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b'')


def compound_file(stream_bytes=5000):
    """A compound file of one stream, CONTENTS, large enough to live in
    ordinary sectors (no mini stream), under a root of the Package class."""
    sector = 512
    free, end_of_chain, fat_sector, no_stream = 0xFFFFFFFF, 0xFFFFFFFE, 0xFFFFFFFD, 0xFFFFFFFF
    data_sectors = (stream_bytes + sector - 1) // sector
    fat = [fat_sector, end_of_chain] + [2 + i + 1 for i in range(data_sectors - 1)] + [end_of_chain]
    fat += [free] * (sector // 4 - len(fat))
    header = (b'\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1' + bytes(16) +
              struct.pack('<HHHHH', 0x3E, 3, 0xFFFE, 9, 6) + bytes(6) +
              struct.pack('<IIIIIIIII', 0, 1, 1, 0, 4096, end_of_chain, 0, end_of_chain, 0) +
              struct.pack('<I', 0) + struct.pack('<I', free) * 108)
    package_class = struct.pack('<IHH', 0x0003000C, 0, 0) + bytes([0xC0, 0, 0, 0, 0, 0, 0, 0x46])

    def entry(name, kind, child, start, size, clsid=bytes(16)):
        encoded = (name + '\0').encode('utf-16-le') if name else b''
        return (encoded.ljust(64, b'\0') +
                struct.pack('<HBB', len(encoded), kind, 1 if kind else 0) +
                struct.pack('<III', no_stream, no_stream, child) + clsid + bytes(4 + 16) +
                struct.pack('<IQ', start, size))

    directory = (entry('Root Entry', 5, 1, end_of_chain, 0, package_class) +
                 entry('CONTENTS', 2, no_stream, 2, stream_bytes) +
                 entry('', 0, no_stream, 0, 0) + entry('', 0, no_stream, 0, 0))
    stream = bytes((i * 31) & 0xFF for i in range(stream_bytes)).ljust(data_sectors * sector, b'\0')
    return header + struct.pack(f'<{sector // 4}I', *fat) + directory + stream


def embedded_objects():
    """Embedded objects whose previews are PNG pictures: palette (with and
    without transparency, and indexes past its end), grey from 1 to 16 bits,
    colour, grey and colour with alpha, interlaced, with and without a
    resolution, truncated, and not a PNG at all; shown as content and as an
    icon, in the body and in a frame."""
    pictures = (
        png(7, 5, 3, 8, palette=16, transparency=b'\x00\x80', index_limit=16),
        png(9, 3, 3, 4, palette=16),
        png(17, 4, 3, 1, palette=2, resolution=(3780, 3780, 1)),
        png(5, 5, 3, 8, palette=3, index_limit=9),
        png(6, 6, 0, 1), png(6, 6, 0, 2), png(6, 6, 0, 4, resolution=(2835, 5670, 1)),
        png(6, 6, 0, 8, resolution=(72, 72, 0)), png(6, 6, 0, 16),
        png(4, 4, 2, 8), png(4, 4, 2, 16), png(4, 4, 4, 8), png(4, 4, 4, 16),
        png(4, 4, 6, 8, transparency=b''), png(4, 4, 6, 16),
        png(11, 9, 2, 8, interlaced=True), png(3, 2, 3, 2, palette=4, interlaced=True),
        png(1, 1, 0, 8), png(64, 48, 2, 8, resolution=(11811, 11811, 1)),
        png(8, 8, 2, 8)[:60], b'\x89PNG\r\n\x1a\nnot really', b'GIF89a')
    parts = {'embeddings/oleObject1.bin': (OLE_TYPE, compound_file())}
    relationships = relationship('rIdO', 'oleObject', 'embeddings/oleObject1.bin')
    objects = ''
    for i, picture in enumerate(pictures):
        parts[f'media/image{i}.png'] = ('image/png', picture)
        relationships += relationship(f'rIdP{i}', 'image', f'media/image{i}.png')
        aspect = 'Icon' if i % 5 == 4 else 'Content'
        objects += (f'<w:p><w:r><w:object w:dxaOrig="{1440 + i * 10}" w:dyaOrig="720">'
                    f'<v:shape id="s{i}" style="width:{36 + i}pt;height:24pt">'
                    f'<v:imagedata r:id="rIdP{i}" o:title=""/></v:shape>'
                    f'<o:OLEObject Type="Embed" ProgID="Package" ShapeID="s{i}" '
                    f'DrawAspect="{aspect}" ObjectID="_{1000 + i}" r:id="rIdO"/>'
                    '</w:object></w:r></w:p>')
    framed = (f'<w:p><w:pPr><w:framePr w:w="3000" w:wrap="around" w:vAnchor="text" '
              f'w:hAnchor="margin" w:x="200"/></w:pPr><w:r><w:object w:dxaOrig="1440" '
              f'w:dyaOrig="720"><v:shape id="sf" style="width:72pt;height:36pt">'
              f'<v:imagedata r:id="rIdP0"/></v:shape><o:OLEObject Type="Embed" ProgID="Package" '
              f'ShapeID="sf" r:id="rIdO"/></w:object></w:r></w:p>')
    return package(objects + framed, parts, relationships)


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    out = pathlib.Path(argv[0])
    out.mkdir(parents=True, exist_ok=True)
    for name, entries in (('text-boxes', text_boxes()), ('long-story', long_story()),
                          ('tagged-records', tagged_records()), ('tables', tables()),
                          ('fields-and-frames', fields_and_frames()),
                          ('embedded-objects', embedded_objects())):
        with zipfile.ZipFile(out / f'seed-{name}.docx', 'w', zipfile.ZIP_DEFLATED) as archive:
            for part_name, xml in entries:
                archive.writestr(part_name, xml)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
