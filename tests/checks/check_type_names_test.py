#!/usr/bin/env python3
"""scripts/check_type_names.py over small trees: types of distinct names and
forward declarations pass; one name defined in two headers is reported with
both places."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import check_type_names  # noqa: E402


def run(tree):
    with tempfile.TemporaryDirectory() as root:
        for path, text in tree.items():
            full = os.path.join(root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            with open(full, 'w', encoding='utf-8') as handle:
                handle.write(text)
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            code = check_type_names.main(['--root', root])
        return code, out.getvalue()


class CheckTypeNamesTest(unittest.TestCase):
    def test_distinct_names_and_forward_declarations_pass(self):
        code, out = run({
            'src/import/fonts/font_state.h': 'struct FontState {\n  int a;\n};\nclass CFExport;\n',
            'src/export/fonts/font_state.h': 'struct ExportFontState {\n};\n'
                                             'enum class StoryMode : int {\n};\n',
            'src/export/cf_export.h': 'class CFExport : public Base {\n};\nstruct FontState;\n',
        })
        self.assertEqual(code, 0, out)

    def test_one_name_in_two_headers_is_reported_with_both_places(self):
        code, out = run({
            'src/import/xml/xml_state.h': '// state\nstruct XmlState {\n};\n',
            'src/export/xml/xml_state.h': 'struct XmlState\n{\n};\n',
        })
        self.assertEqual(code, 1)
        self.assertIn('src/export/xml/xml_state.h:1: the type XmlState is also defined at '
                      'src/import/xml/xml_state.h:2', out)


if __name__ == '__main__':
    unittest.main()
