#!/usr/bin/env python3
"""scripts/check_format.py: it finds clang-format or says how to install it,
and names the files clang-format would change."""

import contextlib
import io
import os
import sys
import tempfile
import unittest
from unittest import mock

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..', 'scripts'))
import check_format  # noqa: E402


class CheckFormatTest(unittest.TestCase):
    def test_without_clang_format_it_fails_and_names_the_setup_step(self):
        with tempfile.TemporaryDirectory() as empty, mock.patch.dict(os.environ, {'PATH': empty}):
            self.assertIsNone(check_format.find_clang_format())
            with contextlib.redirect_stdout(io.StringIO()) as out:
                self.assertEqual(check_format.main(['--root', empty]), 1)
        self.assertIn('run scripts/setup.sh --tests', out.getvalue())

    def test_a_versioned_clang_format_is_found(self):
        with tempfile.TemporaryDirectory() as folder:
            for name in ('clang-format-14', 'clang-format-16', 'clang-format-extra'):
                path = os.path.join(folder, name)
                with open(path, 'w') as f:
                    f.write('#!/bin/sh\n')
                os.chmod(path, 0o755)
            self.assertEqual(check_format.find_clang_format(folder),
                             os.path.join(folder, 'clang-format-16'))

    @unittest.skipIf(check_format.find_clang_format() is None, 'clang-format is not installed')
    def test_only_the_unformatted_file_is_named(self):
        root = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..')
        with tempfile.TemporaryDirectory() as tree:
            with open(os.path.join(root, '.clang-format')) as style:
                with open(os.path.join(tree, '.clang-format'), 'w') as f:
                    f.write(style.read())
            os.makedirs(os.path.join(tree, 'src', 'zip'))
            os.makedirs(os.path.join(tree, 'tests'))
            with open(os.path.join(tree, 'src', 'zip', 'good.cc'), 'w') as f:
                f.write('int Add(int a, int b) { return a + b; }\n')
            with open(os.path.join(tree, 'tests', 'bad.h'), 'w') as f:
                f.write('int  Add( int a,int b ) ;\n')
            with open(os.path.join(tree, 'src', 'zip', 'notes.txt'), 'w') as f:
                f.write('int  not   source ;\n')
            files = check_format.source_files(tree)
            self.assertEqual(files, ['src/zip/good.cc', 'tests/bad.h'])
            bad, other = check_format.unformatted(check_format.find_clang_format(), tree, files)
        self.assertEqual((bad, other), (['tests/bad.h'], []))


if __name__ == '__main__':
    unittest.main()
