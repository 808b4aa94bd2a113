#!/ usr / bin / env python3
"""Lists the streams of a compound file as olefile reads them.

  ole_list.py FILE

One line per stream: its path ("Storage/Stream", characters outside ASCII
as \\uXXXX), a tab, its size, a tab, the CRC-32 of its bytes. Exits 1 when
olefile cannot open the file.
"""

import sys
import zlib

import olefile


def spell(name: str) -> str:
    return ''.join(c if ord(c) < 0x80 else '\\u%04X' % ord(c) for c in name)


def main() -> int:
    try:
        ole = olefile.OleFileIO(sys.argv[1])
    except Exception as error:  # olefile raises several kinds
        print('cannot open: %s' % error)
        return 1
    for path in sorted(ole.listdir(streams=True, storages=False)):
        data = ole.openstream(path).read()
        print('%s\t%d\t%d' % ('/'.join(spell(p) for p in path), len(data), zlib.crc32(data)))
    return 0


if __name__ == '__main__':
    sys.exit(main())
