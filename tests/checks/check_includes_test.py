#!/usr/bin/env python3
"""scripts/check_includes.py over small trees made for each case: a tree that
keeps every rule passes, and each broken rule is reported with its file and
line."""

import contextlib
import io
import os
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import check_includes  # noqa: E402

# A tree that keeps every rule: each folder includes what it may.
GOOD_TREE = {
    'platform/include/win32.h': '',
    'platform/include/testing.h': '',
    'include/zrdox/entries.h': '#include "win32.h"\n',
    'src/runtime/buffer.h': '#include "win32.h"\n#include "zrdox/entries.h"\n',
    'src/runtime/version.cc': '#include "runtime/zr_version.h"\n#include "runtime/buffer.h"\n',
    'src/zip/part.h': '#include "runtime/buffer.h"\n',
    'src/hostimage/view.h': '#include "runtime/buffer.h"\n',
    'src/import/cf_import.h': '#include "zip/part.h"\n#include "hostimage/view.h"\n'
                              '#include <vector>\n',
    'src/import/xml/cursor.cc': '#include "import/cf_import.h"\n',
    'src/export/cf_export.h': '#include "zip/part.h"\n#include "hostimage/view.h"\n',
    'src/library_main.cc': '#include "import/cf_import.h"\n#include "export/cf_export.h"\n',
    'host/host_system.h': '#include "win32.h"\n',
    'host/main.cc': '#include "win32.h"\n#include "zrdox/entries.h"\n'
                    '#include "host/host_system.h"\n',
    'bench/import_bench.cc': '#include "import/cf_import.h"\n#include "support/builder.h"\n',
    'tests/support/builder.h': '#include "testing.h"\n#include "zip/part.h"\n',
    'tests/import/probe.h': '#include "import/cf_import.h"\n',
    'tests/import/xml/cursor_test.cc': '#include "import/probe.h"\n#include "support/builder.h"\n',
}


class CheckIncludesTest(unittest.TestCase):
    def check(self, changes):
        """The problems of GOOD_TREE with `changes` (path -> text) applied."""
        with tempfile.TemporaryDirectory() as root:
            for path, text in {**GOOD_TREE, **changes}.items():
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), 'w', encoding='utf-8') as f:
                    f.write(text)
            return check_includes.check_tree(root)

    def test_a_tree_that_keeps_the_rules_passes(self):
        self.assertEqual(self.check({}), [])

    def test_each_broken_rule_is_reported_at_its_line(self):
        cases = [
            # (file, its text, the start of the one problem expected)
            ('src/import/xml/cursor.cc', '#include <string>\n#include "cf_import.h"\n',
             'src/import/xml/cursor.cc:2: #include "cf_import.h": a bare name'),
            ('src/zip/part.cc', '#include "zip/missing.h"\n',
             'src/zip/part.cc:1: #include "zip/missing.h": names no file'),
            ('src/runtime/buffer.cc', '#include "zip/part.h"\n',
             'src/runtime/buffer.cc:1: #include "zip/part.h": runtime/ may include only runtime/'),
            ('src/zip/part.cc', '\n#include "hostimage/view.h"\n',
             'src/zip/part.cc:2: #include "hostimage/view.h": zip/ may include only'),
            ('src/hostimage/view.cc', '#include "import/cf_import.h"\n',
             'src/hostimage/view.cc:1: #include "import/cf_import.h": hostimage/ may include'),
            ('src/hostimage/view.cc', '#include "export/cf_export.h"\n',
             'src/hostimage/view.cc:1: #include "export/cf_export.h": hostimage/ may include'),
            ('src/import/xml/cursor.cc', '#include "export/cf_export.h"\n',
             'src/import/xml/cursor.cc:1: #include "export/cf_export.h": import/ may include'),
            ('src/export/cf_export.cc', '#include "import/cf_import.h"\n',
             'src/export/cf_export.cc:1: #include "import/cf_import.h": export/ may include'),
            ('src/export/cf_export.cc', '#include "support/builder.h"\n',
             'src/export/cf_export.cc:1: #include "support/builder.h": the converter includes '
             'a test header'),
            ('src/runtime/buffer.cc', '#include "testing.h"\n',
             'src/runtime/buffer.cc:1: #include "testing.h": the converter includes a test'),
            ('include/zrdox/entries.h', '#include "runtime/buffer.h"\n',
             'include/zrdox/entries.h:1: #include "runtime/buffer.h": the host interface '
             'includes a header of src/'),
            ('host/main.cc', '#include "buffer.h"\n',
             'host/main.cc:1: #include "buffer.h": a bare name'),
            ('src/runtime/buffer.cc', '#include "host/host_system.h"\n',
             'src/runtime/buffer.cc:1: #include "host/host_system.h": only host/ includes'),
            ('tests/import/xml/cursor_test.cc', '#include "host/host_system.h"\n',
             'tests/import/xml/cursor_test.cc:1: #include "host/host_system.h": only host/'),
            ('tests/import/xml/cursor_test.cc', '#include "probe.h"\n',
             'tests/import/xml/cursor_test.cc:1: #include "probe.h": a bare name'),
            ('bench/import_bench.cc', '#include "import/xml/missing.h"\n',
             'bench/import_bench.cc:1: #include "import/xml/missing.h": names no file'),
        ]
        for path, text, expected in cases:
            with self.subTest(path=path, text=text):
                problems = self.check({path: text})
                self.assertEqual(len(problems), 1, problems)
                self.assertTrue(problems[0].startswith(expected), problems[0])

    def test_main_exits_1_and_names_the_count(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, 'src', 'zip'))
            with open(os.path.join(root, 'src', 'zip', 'a.cc'), 'w') as f:
                f.write('#include "nowhere.h"\n')
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_includes.main(['--root', root]), 1)
            self.assertIn('src/zip/a.cc:1: #include "nowhere.h"', out.getvalue())
            self.assertIn('check_includes: 1 include lines break', out.getvalue())


if __name__ == '__main__':
    unittest.main()
