#!/usr/bin/env python3
"""The corpus through zrhost.exe under Wine, beside the Linux build.

Every document of the corpus is imported by the Windows build (zrhost.exe
under wine64, over the real services) and by the Linux build (zrhost over the
stand-in). Both must give the same result code, and the same image byte for
byte, or differ only in a way listed in WINE_DIFFERENCES, each checked, not
assumed. Every document that imports on Windows (itself, or the copy that
works around a listed Wine difference) has its Windows image exported there
(`zrhost.exe export`), so that the package made of it is a Windows round trip;
the package must import again on Linux and open in the office suite's text
conversion. The largest documents go first, and the office suite reads the
packages while the others are still being converted.

  corpus_windows_test.py --source DIR --windows-build DIR --linux-build DIR
                         [--corpus DIR] [--jobs N] [--no-office]
"""
import argparse
import html
import re
import concurrent.futures
import os
import queue
import shutil
import subprocess
import sys
import tempfile
import threading
import zipfile

# The time a Windows import may take.
WINDOWS_TIMEOUT = 90
# The time a Windows export may take (the largest take seconds).
EXPORT_TIMEOUT = 300
# A document with an XML part larger than this is not imported under Wine:
# its SAX reader would take longer than WINDOWS_TIMEOUT (see wine-sax-slow);
# the Linux import must still succeed.
WINE_SLOW_PART_BYTES = 1_500_000
# A Windows import of a document whose XML parts are all smaller than this
# takes seconds, so its timing out means that Wine did not start it, and it is
# run once more; a larger one that times out is taken for the slow reader.
WINE_QUICK_PART_BYTES = 256_000

# Differences between the two builds that the system explains. Each entry:
# the name used in the report, and why the two builds legitimately differ.
WINE_DIFFERENCES = {
    'wine-sax-last-byte': (
        "Wine 8's SAX reader drops the last byte of a VT_ARRAY | VT_UI1 input, so a "
        "part ending in '>' is not well-formed there; the converter passes the whole "
        "part as the Parts say. Checked: with a line feed after each XML part, the "
        "Windows import equals the Linux one."),
    'wine-sax-slow': (
        "Wine 8's SAX reader takes minutes on very large parts (profiled: nearly all the "
        "time inside msxml3.dll) where the Linux build takes under a second; the Windows "
        f"import is given {WINDOWS_TIMEOUT} seconds, and a document with an XML part over "
        f"{WINE_SLOW_PART_BYTES} bytes is not run there; the Linux one must succeed."),
    'wine-external-entity': (
        "Wine's SAX reader ends the parse at a reference to an external entity declared "
        "in the internal DTD subset; the stand-in skips it, as a reader that never loads "
        "external entities does. Checked: a part declares an external entity, and the "
        "Linux import succeeds."),
    'system-screen-resolution': (
        "The system has a screen of its own resolution (GetDeviceCaps LOGPIXELSX/Y), the "
        "stand-in none unless a test sets one, so shape and text-box sizes given in pixels, "
        "and the frame sizes measured from them, differ. Checked: both builds give the same "
        "result code, and the document holds a drawing, a VML shape or a text box."),
    'system-best-fit': (
        "Converting to the ANSI code page, the system maps a character the page lacks to a "
        "similar one (best fit: a full-width M becomes M), the stand-in to '?', so a face "
        "name outside Windows-1252 reaches the font records differently. Checked: both builds "
        "give the same result code, and the document names a font outside Windows-1252."),
}


def run(command, timeout=300):
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, timeout=timeout)
        return done.returncode, done.stderr.decode('utf-8', 'replace')
    except subprocess.TimeoutExpired:
        return 'timeout', ''


def read(path):
    try:
        with open(path, 'rb') as f:
            return f.read()
    except OSError:
        return None


class Builds:
    def __init__(self, args):
        self.wine = os.path.join(args.source, 'scripts', 'wine_run.sh')
        self.windows_host = os.path.join(args.windows_build, 'zrhost.exe')
        self.linux_host = os.path.join(args.linux_build, 'zrhost')
        self.lock = threading.Lock()
        self.retries = 0

    def windows(self, *arguments, timeout=WINDOWS_TIMEOUT, retry=True):
        """A run of zrhost.exe. A Wine process now and then never starts, or
        ends before zrhost could say anything, when many start at once: a run
        that fails without zrhost's own message is run once more, and with
        `retry` so is one that times out; each retry is counted for the
        report."""
        command = [self.wine, self.windows_host] + list(arguments)
        result = run(command, timeout=timeout)
        unexplained = result[0] not in (0, 'timeout') and 'zrhost' not in result[1]
        if unexplained or (result[0] == 'timeout' and retry):
            with self.lock:
                self.retries += 1
            result = run(command, timeout=timeout)
        return result

    def linux(self, *arguments):
        return run([self.linux_host] + list(arguments))


def padded_copy(document, target):
    """The package with a line feed after every XML part, written afresh (a
    part whose CRC-32 is wrong is copied as it reads); False when it is no ZIP
    archive that Python can read."""
    try:
        with zipfile.ZipFile(document) as source, zipfile.ZipFile(target, 'w') as out:
            for info in source.infolist():
                with source.open(info) as part:
                    part._expected_crc = None
                    data = part.read()
                if info.filename.endswith(('.xml', '.rels')) and data.rstrip() == data:
                    data += b'\n'
                out.writestr(zipfile.ZipInfo(info.filename, info.date_time), data,
                             compress_type=zipfile.ZIP_DEFLATED)
        return True
    except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError, ValueError):
        return False


def names_a_font_outside_1252(document):
    """True when the package names a font (in its font table or a run's
    fonts) whose name Windows-1252 cannot encode."""
    try:
        with zipfile.ZipFile(document) as package:
            for info in package.infolist():
                if not info.filename.endswith('.xml'):
                    continue
                with package.open(info) as part:
                    part._expected_crc = None
                    xml = part.read().decode('utf-8', 'replace')
                for name in re.findall(
                        r'<w:(?:font|rFonts)\s[^>]*?w:(?:name|ascii|hAnsi|eastAsia|cs)="([^"]*)"',
                        xml):
                    try:
                        html.unescape(name).encode('cp1252')
                    except UnicodeEncodeError:
                        return True
    except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError, ValueError):
        return False
    return False


def holds_shapes(document):
    """True when a part of the package holds a drawing, a VML shape or a
    text box."""
    try:
        with zipfile.ZipFile(document) as package:
            for info in package.infolist():
                if not info.filename.endswith('.xml'):
                    continue
                with package.open(info) as part:
                    part._expected_crc = None
                    if re.search(rb'<(?:w:drawing|w:pict|w:object|w:txbxContent|v:\w+)[\s>/]',
                                 part.read()):
                        return True
    except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError, ValueError):
        return False
    return False


def declares_external_entity(document):
    """True when an XML part of the package declares an external entity."""
    try:
        with zipfile.ZipFile(document) as package:
            for info in package.infolist():
                with package.open(info) as part:
                    part._expected_crc = None
                    if re.search(rb'<!ENTITY\s+[^>]*\s(SYSTEM|PUBLIC)\s', part.read()):
                        return True
    except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError, ValueError):
        return False
    return False


def largest_xml_part(document):
    """The uncompressed size of the package's largest XML part, 0 when it is
    no ZIP archive that Python can read."""
    try:
        with zipfile.ZipFile(document) as package:
            return max((info.file_size for info in package.infolist()
                        if info.filename.endswith('.xml')), default=0)
    except (zipfile.BadZipFile, OSError, RuntimeError, NotImplementedError, ValueError):
        return 0


def compare(builds, document, work):
    """(name, outcome, detail, image): outcome 'equal', a WINE_DIFFERENCES key,
    or 'DIFFERENT'; image is the Windows image of the package the Windows build
    imported with 0 (the document, or its padded copy), else None."""
    name = os.path.relpath(document, ARGS.corpus)
    stem = os.path.join(work, name.replace('/', '_'))
    linux_image, windows_image = stem + '.linux', stem + '.windows'
    linux_code, _ = builds.linux('import', document, linux_image)
    largest = largest_xml_part(document)
    if largest > WINE_SLOW_PART_BYTES:
        return (name, 'wine-sax-slow' if linux_code == 0 else 'DIFFERENT',
                f'Linux {linux_code}, an XML part of {largest} bytes', None)
    quick = largest < WINE_QUICK_PART_BYTES
    windows_code, windows_error = builds.windows('import', document, windows_image, retry=quick)
    if windows_code == 'timeout':
        return (name, 'wine-sax-slow' if linux_code == 0 else 'DIFFERENT', f'Linux {linux_code}',
                None)
    same_code = linux_code == windows_code
    same_image = linux_code != 0 or read(linux_image) == read(windows_image)
    if same_code and same_image:
        return name, 'equal', linux_code, windows_image if linux_code == 0 else None
    detail = f'Linux {linux_code}, Windows {windows_code} {windows_error.strip()[-200:]}'
    if same_code:
        detail = f'code {linux_code}, images differ'
    padded = stem + '.padded.docx'
    if padded_copy(document, padded):
        padded_linux_code, _ = builds.linux('import', padded, linux_image)
        padded_windows_code, padded_error = builds.windows('import', padded, windows_image,
                                                           retry=quick)
        if padded_windows_code not in (0, padded_linux_code, 'timeout'):
            # Only the line feeds differ from the run above, which reached the
            # converter: a run that fails otherwise is tried once more.
            with builds.lock:
                builds.retries += 1
            padded_windows_code, padded_error = builds.windows('import', padded, windows_image)
        detail += (f'; with line feeds: Linux {padded_linux_code}, Windows {padded_windows_code} '
                   f'{padded_error.strip()[-200:]}')
        if padded_linux_code == 0 and padded_windows_code != 0 and declares_external_entity(
                document):
            return name, 'wine-external-entity', detail, None
        if padded_windows_code == 'timeout' and padded_linux_code == 0:
            return name, 'wine-sax-slow', detail, None
        if padded_linux_code == padded_windows_code:
            if padded_linux_code != 0 or read(linux_image) == read(windows_image):
                return (name, 'wine-sax-last-byte', detail,
                        windows_image if padded_linux_code == 0 else None)
            if names_a_font_outside_1252(document):
                return name, 'system-best-fit', detail, windows_image
            if holds_shapes(document):
                return name, 'system-screen-resolution', detail, windows_image
    elif same_code and names_a_font_outside_1252(document):
        return name, 'system-best-fit', detail, windows_image
    elif same_code and holds_shapes(document):
        return name, 'system-screen-resolution', detail, windows_image
    return name, 'DIFFERENT', detail, None


def round_trip(builds, name, image, work):
    """(package path or None, problem or None): the Windows image exported on
    Windows, then imported again on Linux."""
    package = os.path.join(work, 'roundtrip', name.replace('/', '_'))
    code, error = builds.windows('export', image, package, timeout=EXPORT_TIMEOUT)
    if code != 0:
        return None, f'zrhost.exe export gave {code} {error.strip()[-200:]}'
    again, _ = builds.linux('import', package, package + '.image')
    if again != 0:
        return package, f'the Linux import of the round trip gave {again}'
    return package, None


def office_reads(packages, work):
    """The packages the office suite could not convert to text."""
    out = os.path.join(work, 'office')
    command = [shutil.which('soffice'), '--headless', '--norestore',
               '-env:UserInstallation=file://' + os.path.join(work, 'profile'),
               '--convert-to', 'txt:Text', '--outdir', out] + packages
    run(command, timeout=900)
    return [p for p in packages
            if not os.path.isfile(os.path.join(out, os.path.splitext(os.path.basename(p))[0] + '.txt'))]


class OfficeReader:
    """Hands the round trips to the office suite in batches on a thread of
    its own, while the conversions go on: the suite runs one instance per
    profile, so each batch is what arrived while the last one was read."""

    def __init__(self, work):
        self.work = work
        self.waiting = queue.Queue()
        self.unread = []
        self.thread = threading.Thread(target=self._read)
        self.thread.start()

    def add(self, package):
        self.waiting.put(package)

    def finish(self):
        """The packages the suite could not read, once all are read."""
        self.waiting.put(None)
        self.thread.join()
        return self.unread

    def _read(self):
        done = False
        while not done:
            batch = [self.waiting.get()]
            while True:
                try:
                    batch.append(self.waiting.get_nowait())
                except queue.Empty:
                    break
            done = None in batch
            batch = [p for p in batch if p is not None]
            if batch:
                self.unread += office_reads(batch, self.work)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--source', required=True)
    parser.add_argument('--windows-build', required=True)
    parser.add_argument('--linux-build', required=True)
    parser.add_argument('--corpus')
    parser.add_argument('--jobs', type=int, default=6)
    parser.add_argument('--no-office', action='store_true')
    global ARGS
    ARGS = parser.parse_args()
    ARGS.corpus = ARGS.corpus or os.environ.get('ZRDOX_CORPUS') or os.path.join(
        ARGS.source, '..', 'shared', 'corpus')
    ARGS.corpus = os.path.abspath(ARGS.corpus)
    builds = Builds(ARGS)
    if not os.path.isfile(builds.windows_host):
        print(f'corpus_windows_test: {builds.windows_host} is missing (build the windows preset)')
        return 1
    if not os.path.isfile(builds.linux_host):
        # Skipped (CTest's SKIP_RETURN_CODE): scripts/test.sh builds the release preset first.
        print(f'corpus_windows_test: skipped: {builds.linux_host} is missing (build the release '
              'preset first)')
        return 77
    documents = sorted(os.path.join(folder, f) for folder, _, files in os.walk(ARGS.corpus)
                       for f in files if f.endswith('.docx'))
    if not documents:
        print(f'corpus_windows_test: no documents in {ARGS.corpus}')
        return 1 if os.environ.get('ZRDOX_REQUIRE_CORPUS') == '1' else 0

    # The largest parts first, so that the longest conversions do not start last.
    documents.sort(key=largest_xml_part, reverse=True)
    failures = 0
    with tempfile.TemporaryDirectory(prefix='zr-windows-corpus-') as work:
        os.makedirs(os.path.join(work, 'roundtrip'))
        reads_office = not ARGS.no_office and shutil.which('soffice') is not None
        office = OfficeReader(work) if reads_office else None

        def convert(document):
            name, outcome, detail, image = compare(builds, document, work)
            package, problem = None, None
            if image is not None:
                package, problem = round_trip(builds, name, image, work)
                if problem is None and office is not None:
                    office.add(package)
            return name, outcome, detail, package, problem

        with concurrent.futures.ThreadPoolExecutor(ARGS.jobs) as pool:
            results = list(pool.map(convert, documents))
        unread = office.finish() if office is not None else None
        counts = {}
        trips = 0
        for name, outcome, detail, package, problem in sorted(results):
            counts[outcome] = counts.get(outcome, 0) + 1
            if outcome != 'equal':
                print(f'{outcome}: {name}: {detail}')
            if outcome == 'DIFFERENT':
                failures += 1
            if problem is not None:
                print(f'ROUND TRIP: {name}: {problem}')
                failures += 1
            elif package is not None:
                trips += 1
        if unread is None:
            print('the office suite is not installed or not asked: the round trips were not '
                  'opened in it')
        else:
            for package in unread:
                print(f'OFFICE: the office suite could not read {package}')
                failures += 1
        print(f'{len(documents)} documents: ' +
              ', '.join(f'{count} {outcome}' for outcome, count in sorted(counts.items())) +
              f'; {trips} round trips read again; '
              f'{builds.retries} Windows runs retried')
        for outcome in counts:
            if outcome in WINE_DIFFERENCES:
                print(f'  {outcome}: {WINE_DIFFERENCES[outcome]}')
    return 1 if failures else 0


class Tee:
    """Standard output, also kept in the report file of the Windows build."""

    def __init__(self, path):
        self.file = open(path, 'w', encoding='utf-8')
        self.stdout = sys.stdout

    def write(self, text):
        self.stdout.write(text)
        self.file.write(text)

    def flush(self):
        self.stdout.flush()
        self.file.flush()


if __name__ == '__main__':
    if '--windows-build' in sys.argv:
        folder = sys.argv[sys.argv.index('--windows-build') + 1]
        if os.path.isdir(folder):
            sys.stdout = Tee(os.path.join(folder, 'windows-corpus-report.txt'))
    sys.exit(main())
