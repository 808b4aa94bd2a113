// The round trip of every corpus document, read by other programs: each
// document that imports is exported again by `zrhost roundtrip`; the package
// must import again and open in Python's docx reader, whose paragraphs, and
// the office suite's text conversion, should hold the text of the original
// document's body paragraphs in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// Parallel zrhost processes for the round trips.
constexpr int kWorkers = 8;

// The least share (in percent) of round trips whose text each reader must
// give back equal. Individual documents may differ: the export does not
// write fields, numbering or tables as such yet, and readers place breaks
// and hyphens in their own way.
constexpr size_t kPythonDocxTolerancePercent = 75;
constexpr size_t kOfficeTolerancePercent = 75;

// Runs one round trip: argument 1 the corpus document, 2 the package made
// from it. Writes "<round-trip code> <import code> <re-import code>" to
// "$2.rc"; the import code is looked up only when the round trip fails, the
// re-import code only when it succeeds.
constexpr const char* kWorker = R"(in=$1
out=$2
"$ZRHOST" roundtrip "$in" "$out" >"$out.log" 2>&1
rc=$?
if [ $rc -ne 0 ]; then
  "$ZRHOST" import "$in" /dev/null >/dev/null 2>&1
  echo "$rc $? -" >"$out.rc"
else
  "$ZRHOST" import "$out" /dev/null >>"$out.log" 2>&1
  echo "0 0 $?" >"$out.rc"
fi
)";

// Reads lines "<original> <package> <office text>" from the file in argv[1]
// and prints "<package> <docx> <office> <paragraphs>" per line: <docx> is
// "open" when the package does not open, else "equal" or "differ"; <office>
// is "equal", "differ" or "missing"; <paragraphs> counts the non-empty
// expected paragraphs. The expected text is the original's first w:body,
// paragraph by paragraph, by the rules of the text-road corpus test: runs and
// the wrappers whose runs flow as text (alternate content as its Fallback),
// leaving out tables, text boxes, drawings, objects and tracked changes. Each
// non-empty expected paragraph must be found in order.
constexpr const char* kCompare = R"PY(
import sys, zipfile, posixpath
from lxml import etree
import docx

W = '{http://schemas.openxmlformats.org/wordprocessingml/2006/main}'
MC = '{http://schemas.openxmlformats.org/markup-compatibility/2006}'
REL = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument'
PKG_RELS = '{http://schemas.openxmlformats.org/package/2006/relationships}Relationship'

def name(tag):
    if not isinstance(tag, str):
        return ''
    if tag.startswith(W):
        return 'w:' + tag[len(W):]
    if tag.startswith(MC):
        return 'mc:' + tag[len(MC):]
    return tag.split('}')[-1]

OUTSIDE = {'w:tbl', 'w:txbxContent', 'w:drawing', 'w:pict', 'w:object', 'w:ins',
           'w:del', 'w:moveFrom', 'w:moveTo', 'mc:Choice', 'w:fldChar', 'w:rPr', 'w:pPr',
           'w:footnote', 'w:comment'}
FLOWING = {'w:r', 'w:hyperlink', 'w:fldSimple', 'w:smartTag', 'w:sdt', 'w:sdtContent',
           'w:customXml', 'w:t', 'w:tab', 'w:cr', 'w:br', 'w:softHyphen', 'w:noBreakHyphen',
           'w:sym', 'mc:AlternateContent', 'mc:Fallback'}

def counts(stack):
    if 'w:p' not in stack:
        return False
    if any(n in OUTSIDE for n in stack):
        return False
    p = len(stack) - 1 - stack[::-1].index('w:p')
    return all(n in FLOWING for n in stack[p + 1:])

def cp1252(code):
    try:
        return bytes([code]).decode('cp1252')
    except UnicodeDecodeError:
        return chr(code)

# A w:sym's character: private-use symbol codes, and codes below U+0100 as
# in a symbol font, read as Windows-1252.
def symbol(node):
    code = node.get(W + 'char') or ''
    if not node.get(W + 'font') or len(code) < 4:
        return ''
    if any(d not in '0123456789abcdefABCDEF' for d in code[:4]):
        return ''
    c = int(code[:4], 16)
    if 0xF020 <= c <= 0xF0FF:
        c = ord(cp1252(c - 0xF000))
    elif c < 0x100:
        c = ord(cp1252(c))
    return '' if c in (0, 1, 10) else chr(c)

def main_part(path):
    z = zipfile.ZipFile(path)
    target = 'word/document.xml'
    try:
        rels = etree.fromstring(z.read('_rels/.rels'))
        for r in rels.iter(PKG_RELS):
            if r.get('Type') == REL:
                target = posixpath.normpath(r.get('Target').lstrip('/'))
    except KeyError:
        pass
    return z.read(target)

def expected_paragraphs(path):
    parser = etree.XMLParser(resolve_entities=False, huge_tree=True, no_network=True)
    root = etree.fromstring(main_part(path), parser)
    body = next(root.iter(W + 'body'), None)
    out = []
    def walk(node, stack, current):
        n = name(node.tag)
        stack.append(n)
        if len(stack) >= 2 and stack[-2] == 'w:r' and counts(stack):
            if n == 'w:tab': current.append('\t')
            if n == 'w:cr': current.append('\n')
            if n == 'w:noBreakHyphen': current.append('-')
            if n == 'w:br': current.append('\n')
            if n == 'w:sym': current.append(symbol(node))
        if n == 'w:p':
            current = []
        if n == 'w:t' and counts(stack) and node.text:
            current.append(''.join(c for c in node.text if c not in '\x00\x01\n'))
        for child in node:
            walk(child, stack, current)
        if n == 'w:p' and counts(stack):
            out.append(''.join(current))
        stack.pop()
    if body is not None:
        walk(body, [], [])
    return out

def in_order(expected, text):
    at = 0
    for paragraph in expected:
        if not paragraph:
            continue
        found = text.find(paragraph, at)
        if found < 0:
            return False
        at = found + len(paragraph)
    return True

def office_text(path):
    with open(path, 'rb') as f:
        data = f.read().decode('utf-8', 'replace')
    data = data.lstrip('\ufeff').replace('\r\n', '\n').replace('\r', '\n')
    return data.replace('\u00ad', '').replace('\u2011', '-')

for line in open(sys.argv[1], encoding='utf-8'):
    original, package, office = line.rstrip('\n').split('\t')
    try:
        expected = [p.replace('\u2011', '-') for p in expected_paragraphs(original)]
    except Exception:
        expected = []
    try:
        document = docx.Document(package)
        text = '\n'.join(p.text for p in document.paragraphs).replace('\u2011', '-')
        docx_state = 'equal' if in_order(expected, text) else 'differ'
    except Exception:
        docx_state = 'open'
    try:
        office_state = 'equal' if in_order(expected, office_text(office)) else 'differ'
    except OSError:
        office_state = 'missing'
    print(package, docx_state, office_state, sum(1 for p in expected if p))
)PY";

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The documents of the corpus outside broken/, sorted.
std::vector<fs::path> CorpusDocuments() {
  std::vector<fs::path> documents;
  for (const auto& entry : fs::recursive_directory_iterator(CorpusDir())) {
    const std::string name = fs::relative(entry.path(), CorpusDir()).generic_string();
    if (entry.is_regular_file() && entry.path().extension() == ".docx" &&
        !name.starts_with("broken/")) {
      documents.push_back(entry.path());
    }
  }
  std::sort(documents.begin(), documents.end());
  return documents;
}

// The system's Python, where Debian's python3-docx lives.
std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

TEST(CorpusRoundTrip, EveryDocumentRoundTripsAndReadsBackInOtherPrograms) {
  if (RunCommand(Python() + " -c 'import docx, lxml'").status != 0) {
    GTEST_SKIP() << "python3-docx is not installed";
  }
  if (!HaveProgram("soffice")) GTEST_SKIP() << "libreoffice-writer-nogui is not installed";
  const std::vector<fs::path> documents = CorpusDocuments();
  ASSERT_GT(documents.size(), 100u);
  TempDir temp;
  const fs::path packages = temp.path() / "packages";
  fs::create_directories(packages);

  // The round trips, kWorkers at a time.
  std::map<std::string, std::string> original_of;  // package file name → corpus name
  {
    std::ofstream list(temp.path() / "list", std::ios::binary);
    for (size_t k = 0; k < documents.size(); ++k) {
      char file[32];
      std::snprintf(file, sizeof file, "%04zu.docx", k);
      original_of[file] = fs::relative(documents[k], CorpusDir()).generic_string();
      list << documents[k].string() << '\0' << (packages / file).string() << '\0';
    }
    std::ofstream(temp.path() / "worker.sh") << kWorker;
  }
  const CommandResult trips =
      RunCommand("ZRHOST=" + Quote(BuildDir() + "/zrhost") + " xargs -0 -n 2 -P " +
                 std::to_string(kWorkers) + " sh " + Quote((temp.path() / "worker.sh").string()) +
                 " < " + Quote((temp.path() / "list").string()));
  ASSERT_EQ(trips.status, 0) << trips.output;

  size_t round_trips = 0, not_imported = 0;
  std::vector<std::string> exported;  // package file names
  for (const auto& [file, name] : original_of) {
    SCOPED_TRACE(name);
    std::istringstream codes(ReadText(packages / (file + ".rc")));
    int trip = -1, import = -1;
    std::string reimport;
    ASSERT_TRUE(codes >> trip >> import >> reimport) << "no result for the round trip";
    if (trip != 0 && import != 0) {
      ++not_imported;
      continue;
    }
    EXPECT_EQ(trip, 0) << "the export failed: " << ReadText(packages / (file + ".log"));
    if (trip != 0) continue;
    EXPECT_EQ(reimport, "0") << "the package does not import again: "
                             << ReadText(packages / (file + ".log"));
    ++round_trips;
    exported.push_back(file);
  }
  ASSERT_FALSE(exported.empty());

  // The office suite's text of every package, in one run.
  std::string command = "timeout 900 soffice --headless --norestore -env:UserInstallation=file://" +
                        temp.path().string() + "/profile --convert-to txt:Text --outdir " +
                        Quote((temp.path() / "text").string());
  for (const std::string& file : exported) command += " " + Quote((packages / file).string());
  const CommandResult office = RunCommand(command);
  EXPECT_EQ(office.status, 0) << office.output;

  {
    std::ofstream pairs(temp.path() / "pairs", std::ios::binary);
    for (const std::string& file : exported) {
      pairs << (CorpusDir() + "/" + original_of[file]) << '\t' << (packages / file).string() << '\t'
            << (temp.path() / "text" / fs::path(file).replace_extension(".txt")).string() << '\n';
    }
    std::ofstream(temp.path() / "compare.py") << kCompare;
  }
  const CommandResult compared =
      RunCommand(Python() + " " + Quote((temp.path() / "compare.py").string()) + " " +
                 Quote((temp.path() / "pairs").string()));
  ASSERT_EQ(compared.status, 0) << compared.output;

  size_t docx_equal = 0, office_equal = 0, seen = 0, with_text = 0, paragraphs = 0;
  std::vector<std::string> docx_differ, office_differ;
  std::istringstream lines(compared.output);
  std::string package, docx_state, office_state;
  size_t count = 0;
  while (lines >> package >> docx_state >> office_state >> count) {
    const std::string name = original_of[fs::path(package).filename().string()];
    ++seen;
    paragraphs += count;
    if (count > 0) ++with_text;
    EXPECT_NE(docx_state, "open") << name << ": python3-docx cannot open the package";
    if (docx_state == "equal") {
      ++docx_equal;
    } else {
      docx_differ.push_back(name);
    }
    if (office_state == "equal") {
      ++office_equal;
    } else {
      office_differ.push_back(name + " (" + office_state + ")");
    }
  }
  EXPECT_EQ(seen, exported.size()) << compared.output;

  std::cout << "corpus round trip: " << documents.size() << " documents; " << not_imported
            << " not imported; " << round_trips << " round trips, each imported again ("
            << with_text << " with body text, " << paragraphs << " non-empty paragraphs); "
            << docx_equal << " read with equal text by python3-docx; " << office_equal
            << " by LibreOffice\n";
  for (const std::string& name : docx_differ)
    std::cout << "  python3-docx differs: " << name << "\n";
  for (const std::string& name : office_differ)
    std::cout << "  LibreOffice differs: " << name << "\n";
  EXPECT_GE(docx_equal * 100, round_trips * kPythonDocxTolerancePercent);
  EXPECT_GE(office_equal * 100, round_trips * kOfficeTolerancePercent);
}

}  // namespace
