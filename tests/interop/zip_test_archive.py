#!/usr/bin/env python3
"""Tests a package with Python's zipfile, for tests/export/export_run_test.cc.

  zip_test_archive.py PACKAGE

Fails when an entry of PACKAGE is bad; prints the size of its
word/document.xml.
"""

import sys, zipfile
z = zipfile.ZipFile(sys.argv[1])
assert z.testzip() is None
print(len(z.read('word/document.xml')))
