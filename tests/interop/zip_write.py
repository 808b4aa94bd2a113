#!/usr/bin/env python3
"""Writes an archive with Python's zipfile, for tests/interop/zip_interop_test.cc.

  zip_write.py SOURCE METHOD OPTIONS TARGET

Packs every file below the folder SOURCE, by name, with METHOD "stored" or
"deflated"; OPTIONS holds "comment" for an archive comment, "extra" for
an extra field and a comment on each entry and "version=N" for a version
needed of N in both headers of each entry ("-" for none); TARGET is the
output file, or "-" for standard output (not seekable, so every entry gets a
data descriptor).
"""

import os, struct, sys, zipfile
source, method, options, target = sys.argv[1:5]
method = zipfile.ZIP_STORED if method == "stored" else zipfile.ZIP_DEFLATED
out = sys.stdout.buffer if target == "-" else open(target, "wb")
with zipfile.ZipFile(out, "w") as archive:
    for folder, _, names in os.walk(source):
        for name in sorted(names):
            path = os.path.join(folder, name)
            info = zipfile.ZipInfo(os.path.relpath(path, source), (2020, 1, 2, 3, 4, 6))
            info.compress_type = method
            for option in options.split(","):
                if option.startswith("version="):
                    info.extract_version = int(option[len("version="):])
            if "extra" in options:
                info.extra = struct.pack("<HH4s", 0xCAFE, 4, b"abcd")
                info.comment = b"entry comment"
            with open(path, "rb") as f:
                archive.writestr(info, f.read())
    if "comment" in options:
        archive.comment = b"archive comment " * 20
