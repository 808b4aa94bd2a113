#!/usr/bin/env python3
"""Small packages that lead the package harnesses into code few real
documents reach: text boxes (in the body, in groups, in headers, nested),
stories long enough to be cut into several blocks (tables and fields across
the cuts, a paragraph longer than a block) and the tagged records of
bookmarks, links, fields and form fields (nested, unclosed, dropped).

  fuzz/make_seeds.py FOLDER

Writes seed-*.docx into FOLDER.
"""
import pathlib
import sys
import zipfile

W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
PACKAGE_RELS = 'http://schemas.openxmlformats.org/package/2006/relationships'
MAIN_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml'
HEADER_TYPE = 'application/vnd.openxmlformats-officedocument.wordprocessingml.header+xml'
RELS_TYPE = 'application/vnd.openxmlformats-package.relationships+xml'
OFFICE_DOCUMENT = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'
HEADER_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/header'
HYPERLINK_REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/hyperlink'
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


def package(body, parts=None, relationships=''):
    """A document whose body is `body`; `parts` maps part names under word/
    to (content type, XML) and `relationships` holds the main part's own."""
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


def main(argv):
    if len(argv) != 1:
        print(__doc__, file=sys.stderr)
        return 2
    out = pathlib.Path(argv[0])
    out.mkdir(parents=True, exist_ok=True)
    for name, entries in (('text-boxes', text_boxes()), ('long-story', long_story()),
                          ('tagged-records', tagged_records())):
        with zipfile.ZipFile(out / f'seed-{name}.docx', 'w', zipfile.ZIP_DEFLATED) as archive:
            for part_name, xml in entries:
                archive.writestr(part_name, xml)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
