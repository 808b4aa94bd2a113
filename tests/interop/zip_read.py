#!/usr/bin/env python3
"""Reads an archive with Python's zipfile, for tests/interop/zip_interop_test.cc.

  zip_read.py ARCHIVE OUT

Tests every entry, then writes each entry's bytes to OUT/<index> and the raw
names, one a line, to OUT/names. Exits with a message when an entry is bad
or its time and date are not 0.
"""

import os, sys, zipfile
archive = zipfile.ZipFile(sys.argv[1])
bad = archive.testzip()
if bad is not None:
    sys.exit("bad entry: " + bad)
with open(os.path.join(sys.argv[2], "names"), "wb") as names:
    for index, info in enumerate(archive.infolist()):
        if info.date_time != (1980, 0, 0, 0, 0, 0):
            sys.exit("time and date are not 0: %r" % (info.date_time,))
        with open(os.path.join(sys.argv[2], str(index)), "wb") as f:
            f.write(archive.read(info))
        coding = "utf-8" if info.flag_bits & 0x800 else "cp437"
        names.write(info.orig_filename.encode(coding) + b"\n")
