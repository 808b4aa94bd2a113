#!/usr/bin/env python3
"""Packs the XML parts of a sample folder (samples/NAME/) into NAME.docx.

usage: make_sample.py FOLDER OUT.docx
The parts are stored deflated, "[Content_Types].xml" first, the others in
name order, so that the same folder always gives the same package.
"""
import os
import sys
import zipfile


def main() -> int:
    if len(sys.argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 64
    folder, out = sys.argv[1], sys.argv[2]
    names = []
    for root, _, files in os.walk(folder):
        for name in files:
            path = os.path.join(root, name)
            names.append(os.path.relpath(path, folder).replace(os.sep, "/"))
    names.sort(key=lambda n: (n != "[Content_Types].xml", n))
    with zipfile.ZipFile(out, "w", zipfile.ZIP_DEFLATED) as package:
        for name in names:
            info = zipfile.ZipInfo(name, date_time=(2020, 1, 1, 0, 0, 0))
            info.compress_type = zipfile.ZIP_DEFLATED
            with open(os.path.join(folder, name), "rb") as part:
                package.writestr(info, part.read())
    return 0


if __name__ == "__main__":
    sys.exit(main())
