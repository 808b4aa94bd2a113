#!/usr/bin/env python3
"""scripts/check_members.py over small trees made for each case: a header
whose every member is defined where its heading says passes; a member
defined in another file, a heading naming a missing file, and a member
declared under a heading without a file are reported."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import check_members  # noqa: E402

HEADER = 'src/import/cf_import.h'

# The header of a small CFImport in the path form of the headings, with the
# shapes the real one has: inline bodies, deleted and defaulted members,
# overrides, a static member, a nested enum, a member declared over two
# lines, data members with initialisers and braces, and a member pointer.
GOOD_HEADER = '''\
#ifndef CF_IMPORT_H_
#define CF_IMPORT_H_
enum Outside { kA = 1 };
class CFImport : public Base {
 public:
  enum Bits : uint32_t {
    kFirst = 0x1,
  };
  static constexpr int32_t kLowest = 1400;
  CFImport(HGLOBAL input, int reserved);
  ~CFImport() override;
  CFImport(const CFImport&) = delete;
  CFImport& operator=(const CFImport&) = delete;

  // ---- The import as a whole (cf_import.cc) --------------------------------
  // Performs the whole import.
  void Run();

  // ==== xml/ ====
  // ---- ISAXContentHandler (xml/sax_dispatch.cc) ----------------------------
  HRESULT startElement(const WCHAR* uri, int uri_length,
                       ISAXAttributes* attributes) override;
  // The key of the element (a body in the header is not checked).
  ElementKey CurrentElementKey() const {
    return MakeElementKey(m_context->ns, m_context->id);
  }
  void Clear() { m_text = u"{"; }
  virtual void Hook() = 0;
  // ---- Fonts (fonts/font_registry.cc) --------------------------------------
  static void NormalizeFontEntry(FontTableEntry& entry);
  int32_t FindOrAddFont(std::u16string_view name);
  int32_t FindOrAddFont(const WCHAR* face, size_t count);

 protected:
  // ---- Call arguments -------------------------------------------------------
  HGLOBAL m_input = nullptr;
  std::array<int32_t, 4> m_versions{};
  Owner m_owner{&m_input, &m_versions};
  int32_t m_limit = Limit(3);
  void (CFImport::*m_handler)() = nullptr;
  std::u16string m_text;

 private:
  // ---- The import as a whole, private (cf_import.cc) -----------------------
  void ReadFilterParams();
};
#endif
'''

GOOD_SOURCES = {
    'src/import/cf_import.cc': '''\
#include "import/cf_import.h"
CFImport::CFImport(HGLOBAL input, int reserved)
    : m_input(input), m_versions{} {}
CFImport::~CFImport() = default;
void CFImport::Run() {
  ReadFilterParams();
}
void CFImport::ReadFilterParams() {}
''',
    'src/import/xml/sax_dispatch.cc': '''\
HRESULT CFImport::startElement(const WCHAR* uri, int uri_length,
                               ISAXAttributes* attributes) {
  CFImport::Run();
  return S_OK;
}
''',
    'src/import/fonts/font_registry.cc': '''\
// CFImport::FindOrAddFont(x) in a comment is no definition.
void CFImport::NormalizeFontEntry(FontTableEntry& entry) {}
int32_t CFImport::FindOrAddFont(std::u16string_view name) { return 0; }
int32_t
CFImport::FindOrAddFont(const WCHAR* face, size_t count) {
  return FindOrAddFont(std::u16string_view(face, count));
}
''',
}


def line_of(text, snippet):
    """The 1-based number of the line of `text` holding `snippet`."""
    return text[:text.index(snippet)].count('\n') + 1


class CheckMembersTest(unittest.TestCase):
    def check(self, header=GOOD_HEADER, changes=None):
        """The problems and member count of the tree with `header` as
        src/import/cf_import.h, GOOD_SOURCES and `changes` (path -> text,
        None removes)."""
        files = {HEADER: header, **GOOD_SOURCES, **(changes or {})}
        with tempfile.TemporaryDirectory() as root:
            for path, text in files.items():
                if text is None:
                    continue
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_members.check_class(root, HEADER, 'CFImport', 'src/import')

    def test_every_member_where_its_heading_says_passes(self):
        problems, count = self.check()
        self.assertEqual(problems, [])
        # CFImport, ~CFImport, Run, startElement, NormalizeFontEntry, two
        # FindOrAddFont and ReadFilterParams; bodies, deleted members, the
        # pure virtual one and data members are not counted.
        self.assertEqual(count, 8)

    def test_a_member_defined_in_another_file_is_named_at_its_definition(self):
        moved = GOOD_SOURCES['src/import/fonts/font_registry.cc'].replace(
            'void CFImport::NormalizeFontEntry(FontTableEntry& entry) {}\n', '')
        problems, _ = self.check(changes={
            'src/import/fonts/font_registry.cc': moved,
            'src/import/fonts/font_normalisation.cc':
                '\nvoid CFImport::NormalizeFontEntry(FontTableEntry& entry) {\n}\n',
        })
        declared = line_of(GOOD_HEADER, 'NormalizeFontEntry')
        self.assertEqual(problems, [
            'src/import/fonts/font_normalisation.cc:2: CFImport::NormalizeFontEntry is defined '
            f'here, but its heading (src/import/cf_import.h:{declared}) names '
            'fonts/font_registry.cc',
            f'src/import/cf_import.h:{declared}: CFImport::NormalizeFontEntry is declared under a '
            'heading naming fonts/font_registry.cc, which does not define it',
        ])

    def test_one_overload_defined_elsewhere_is_reported(self):
        problems, _ = self.check(changes={
            'src/import/xml/sax_dispatch.cc': GOOD_SOURCES['src/import/xml/sax_dispatch.cc']
            + 'int32_t CFImport::FindOrAddFont(char16_t c) { return c; }\n',
        })
        self.assertEqual(len(problems), 1, problems)
        self.assertTrue(problems[0].startswith(
            'src/import/xml/sax_dispatch.cc:6: CFImport::FindOrAddFont is defined here'), problems)

    def test_a_constructor_belongs_to_the_class_file(self):
        source = GOOD_SOURCES['src/import/cf_import.cc']
        problems, _ = self.check(changes={
            'src/import/cf_import.cc': source.replace('CFImport::~CFImport() = default;\n', ''),
            'src/import/xml/sax_dispatch.cc': GOOD_SOURCES['src/import/xml/sax_dispatch.cc']
            + 'CFImport::~CFImport() {}\n',
        })
        self.assertEqual(len(problems), 2, problems)
        self.assertIn('CFImport::~CFImport is defined here', problems[0])

    def test_a_heading_naming_a_missing_file_is_reported_with_where_its_members_are(self):
        header = GOOD_HEADER.replace('(fonts/font_registry.cc)', '(fonts/font_table.cc)')
        problems, _ = self.check(header)
        self.assertEqual(problems, [
            f'src/import/cf_import.h:{line_of(header, "// ---- Fonts")}: the heading "Fonts" names fonts/font_table.cc, but there '
            'is no src/import/fonts/font_table.cc (its members are defined in '
            'src/import/fonts/font_registry.cc)',
        ])

    def test_a_bare_file_name_of_a_subfolder_is_a_missing_file(self):
        header = GOOD_HEADER.replace('(xml/sax_dispatch.cc)', '(sax_dispatch.cc)')
        problems, _ = self.check(header)
        self.assertEqual(len(problems), 1, problems)
        self.assertIn('names sax_dispatch.cc, but there is no src/import/sax_dispatch.cc',
                      problems[0])

    def test_a_member_under_a_heading_without_a_file_is_reported(self):
        header = GOOD_HEADER.replace('  // ---- The import as a whole, private (cf_import.cc) '
                                     '-----------------------\n', '')
        problems, _ = self.check(header)
        self.assertEqual(problems, [
            f'src/import/cf_import.h:{line_of(header, "void ReadFilterParams")}: '
            'CFImport::ReadFilterParams is declared under the heading "Call arguments" '
            f'(line {line_of(header, "// ---- Call arguments")}), which names no file',
        ])

    def test_a_member_defined_nowhere_is_reported(self):
        header = GOOD_HEADER.replace('  void Run();\n', '  void Run();\n  void Unused();\n')
        problems, _ = self.check(header)
        self.assertEqual(problems, [
            f'src/import/cf_import.h:{line_of(header, "void Unused")}: CFImport::Unused is '
            'declared under a heading naming cf_import.cc, which does not define it',
        ])

    def test_main_checks_both_classes_of_the_tree(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in {HEADER: GOOD_HEADER, **GOOD_SOURCES,
                               'src/export/cf_export.h': 'class CFExport {\n public:\n'
                               '  // ---- Run (cf_export.cc) ----\n  void Run();\n};\n',
                               'src/export/cf_export.cc': 'void CFExport::Run() {}\n'}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                    f.write(text)
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_members.main(['--root', root]), 0)
            self.assertIn('CFExport: each of 1 member functions', out.getvalue())
            os.remove(os.path.join(root, 'src/export/cf_export.cc'))
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_members.main(['--root', root]), 1)
            self.assertIn('no src/export/cf_export.cc', out.getvalue())


if __name__ == '__main__':
    unittest.main()
