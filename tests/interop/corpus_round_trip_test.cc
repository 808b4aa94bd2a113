// The round trip of every corpus document, read by other programs: each
// document that imports is exported again by `zrhost roundtrip`; the package
// must import again and open in Python's docx reader, whose paragraphs, and
// the office suite's text conversion, should hold the text of the original
// document's body paragraphs in order, and in which Python's docx reader
// finds the original's inline pictures again (corpus_round_trip_compare.py
// beside this file compares them). Python's docx reader must also see the
// original's tables, the bold, italic and size of its runs and the style
// names of its paragraphs in the package, and the office suite must give its
// list paragraphs the same labels, but where a table of known differences
// names a document and a check (corpus_formatting_compare.py compares them).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <utility>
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

// The most documents the office suite converts in one run: it ends quietly,
// with success, after a couple of hundred files given at once. The runs go
// side by side.
constexpr size_t kOfficeBatch = 100;

// The formatting checks of corpus_formatting_compare.py, each to hold for
// every document but the known differences below.
const char* const kFormattingChecks[] = {"tables", "runs", "styles", "labels"};

// A document and check that differ for the reason given: what the package
// or the image cannot carry, what the import makes of it, or what the
// readers do not read.
struct KnownDifference {
  const char* document;
  const char* check;
  const char* reason;
};

constexpr const char* kVerticalMerge =
    "vertically merged cells: the host has no vertical merge, the import holds the merged rows "
    "as tables nested in the merged cell";
constexpr const char* kContentControls =
    "tables in content controls (w:sdt), which python-docx does not read: the package holds "
    "their content without the control";
constexpr const char* kTableStyle =
    "a table style's conditional formatting (first row or column bold, its size), which the "
    "import gives the cells' runs and python-docx does not apply";
constexpr const char* kUnreadable =
    "python-docx cannot open the original: its picture's part is missing";

const KnownDifference kKnownFormatting[] = {
    {"docx4j/sample-docx.docx", "tables", kVerticalMerge},
    {"docx4j/tables.docx", "tables", kVerticalMerge},
    {"open-xml-sdk/2007.docx", "tables", kVerticalMerge},
    {"open-xml-sdk/complex_table3.docx", "tables", kVerticalMerge},
    {"pandoc/table_header_rowspan.docx", "tables", kVerticalMerge},
    {"poi/bug65649.docx", "tables", kVerticalMerge},
    {"poi/stress010.docx", "tables", kVerticalMerge},
    {"poi/stress015.docx", "tables", kVerticalMerge},
    {"poi/stress019.docx", "tables", kVerticalMerge},
    {"pydocx/nested_table_rowspan.docx", "tables", kVerticalMerge},
    {"pydocx/table_col_row_span.docx", "tables", kVerticalMerge},
    {"pydocx/table_with_multi_rowspan.docx", "tables", kVerticalMerge},
    {"python-docx/tbl-cell-access.docx", "tables", kVerticalMerge},
    {"open-xml-sdk/Complex01.docx", "tables", kContentControls},
    {"open-xml-sdk/complex2005_12rtm.docx", "tables", kContentControls},
    {"open-xml-sdk/coverpage3.docx", "tables", kContentControls},
    {"docx4j/rFonts.docx", "runs", kTableStyle},
    {"open-xml-sdk/Complex01.docx", "runs", kTableStyle},
    {"pandoc/table_header_rowspan.docx", "runs", kTableStyle},
    {"docx4j/themeFontLang.docx", "runs",
     "its Normal style is based on a style the sheet does not hold: the size Normal inherits "
     "is lost"},
    {"pandoc/ns0-reference.docx", "styles",
     "its one paragraph style, Normal, is not marked as the default, so python-docx names no "
     "style for its unstyled paragraph; the package names Normal"},
    {"pydocx/has_missing_image.docx", "tables", kUnreadable},
    {"pydocx/has_missing_image.docx", "runs", kUnreadable},
    {"pydocx/has_missing_image.docx", "styles", kUnreadable},
    {"open-xml-sdk/632399964516872542_1.docx", "labels",
     "a hierarchical list whose level 2 text \"%1.%2\" ends without the separator that level 3 "
     "\"%1.%2.%3\" puts before its number: the import gives level 3 no prefix, so the "
     "package's level text is \"%1.%2%3\" (3.11 for 3.1.1)"},
    {"open-xml-sdk/BackgroundReport_-_THE_WORKING_GROUP_ON_INTERNET_GOVERNANCE.docx", "labels",
     "three paragraphs name level 2 of a list that defines level 1 alone: the office suite "
     "numbers them with a level of its own, the import gives them no list"},
    {"poi/ExternalEntityInText.docx", "labels",
     "the office suite does not load the original (its external entity)"},
};

// The reason kKnownFormatting gives for `document` and `check`, or null.
const char* KnownFormatting(const std::string& document, const std::string& check) {
  for (const KnownDifference& known : kKnownFormatting) {
    if (document == known.document && check == known.check) return known.reason;
  }
  return nullptr;
}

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
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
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

  // The office suite's text of every package and of its original (linked
  // in beside it as "<number>.original.docx"), kOfficeBatch files a run.
  std::vector<fs::path> to_convert;
  for (const std::string& file : exported) {
    const fs::path original = packages / (fs::path(file).stem().string() + ".original.docx");
    fs::create_symlink(CorpusDir() + "/" + original_of[file], original);
    to_convert.push_back(packages / file);
    to_convert.push_back(original);
  }
  // The runs go side by side, each with its own profile, and print
  // "office <batch> <status>" when done.
  std::string command;
  for (size_t first = 0, batch = 0; first < to_convert.size(); first += kOfficeBatch, ++batch) {
    const std::string profile = (temp.path() / ("profile" + std::to_string(batch))).string();
    command += "(timeout 900 soffice --headless --norestore -env:UserInstallation=file://" +
               profile + " --convert-to txt:Text --outdir " +
               Quote((temp.path() / "text").string());
    for (size_t k = first; k < std::min(first + kOfficeBatch, to_convert.size()); ++k)
      command += " " + Quote(to_convert[k].string());
    command +=
        " >" + Quote(profile + ".log") + " 2>&1; echo office " + std::to_string(batch) + " $?) & ";
  }
  const CommandResult office = RunCommand(command + "wait");
  EXPECT_EQ(office.status, 0) << office.output;
  {
    std::istringstream runs(office.output);
    std::string word;
    size_t batch = 0;
    int status = -1;
    size_t finished = 0;
    while (runs >> word >> batch >> status) {
      ++finished;
      EXPECT_EQ(status, 0) << ReadText(temp.path() / ("profile" + std::to_string(batch) + ".log"));
    }
    EXPECT_EQ(finished, (to_convert.size() + kOfficeBatch - 1) / kOfficeBatch) << office.output;
  }
  const auto text_of = [&](const std::string& stem) {
    return (temp.path() / "text" / (stem + ".txt")).string();
  };

  {
    std::ofstream pairs(temp.path() / "pairs", std::ios::binary);
    for (const std::string& file : exported) {
      const std::string stem = fs::path(file).stem().string();
      pairs << (CorpusDir() + "/" + original_of[file]) << '\t' << (packages / file).string() << '\t'
            << text_of(stem) << '\t' << text_of(stem + ".original") << '\n';
    }
  }
  // Prints "<package> <docx> <office> <paragraphs> <pictures> <exported>
  // <vml>" per pair (see the script).
  const CommandResult compared = RunCommand(
      Python() + " " + Quote(SourceDir() + "/tests/interop/corpus_round_trip_compare.py") + " " +
      Quote((temp.path() / "pairs").string()));
  ASSERT_EQ(compared.status, 0) << compared.output;

  size_t docx_equal = 0, office_equal = 0, seen = 0, with_text = 0, paragraphs = 0;
  std::vector<std::string> docx_differ, office_differ;
  std::istringstream lines(compared.output);
  std::string package, docx_state, office_state;
  size_t count = 0;
  int original_pictures = 0, exported_pictures = 0, vml = 0;
  size_t pictures = 0;
  while (lines >> package >> docx_state >> office_state >> count >> original_pictures >>
         exported_pictures >> vml) {
    const std::string name = original_of[fs::path(package).filename().string()];
    ++seen;
    // The inline pictures come back, and VML pictures, objects and
    // alternate content as DrawingML besides.
    if (original_pictures >= 0) {
      EXPECT_GE(exported_pictures, original_pictures) << name << ": inline pictures went";
      if (vml == 0) {
        EXPECT_EQ(exported_pictures, original_pictures) << name;
      }
      pictures += static_cast<size_t>(original_pictures);
    }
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
            << " by LibreOffice; " << pictures << " inline pictures of the originals found again\n";
  for (const std::string& name : docx_differ)
    std::cout << "  python3-docx differs: " << name << "\n";
  for (const std::string& name : office_differ)
    std::cout << "  LibreOffice differs: " << name << "\n";
  EXPECT_GE(docx_equal * 100, round_trips * kPythonDocxTolerancePercent);
  EXPECT_GE(office_equal * 100, round_trips * kOfficeTolerancePercent);

  // Prints "<package> <check> <state> <compared> <differing> <example>" per
  // pair and check (see the script).
  const CommandResult formatting = RunCommand(
      Python() + " " + Quote(SourceDir() + "/tests/interop/corpus_formatting_compare.py") + " " +
      Quote((temp.path() / "pairs").string()));
  ASSERT_EQ(formatting.status, 0) << formatting.output;
  struct Tally {
    size_t equal = 0, known = 0, compared = 0;
    std::vector<std::string> differ;
  };
  std::map<std::string, Tally> tallies;
  std::set<std::pair<std::string, std::string>> known_met;
  std::istringstream results(formatting.output);
  std::string line;
  while (std::getline(results, line)) {
    std::istringstream fields(line);
    std::string check, state, example;
    size_t compared = 0, differing = 0;
    if (!(fields >> package >> check >> state >> compared >> differing)) continue;
    std::getline(fields >> std::ws, example);
    const std::string name = original_of[fs::path(package).filename().string()];
    Tally& tally = tallies[check];
    tally.compared += compared;
    if (state == "equal") {
      ++tally.equal;
      continue;
    }
    const char* reason = KnownFormatting(name, check);
    if (reason != nullptr) {
      ++tally.known;
      known_met.insert({name, check});
      continue;
    }
    tally.differ.push_back(name + " (" + state + ", " + std::to_string(differing) + " of " +
                           std::to_string(compared) + "): " + example);
  }
  // "tbl" counts python-docx's tables as they stand: the export writes a
  // w:tbl per host table record, and the image holds one record per row, so
  // that its rows come back as tables of one row each.
  std::cout << "formatting read back: python-docx sees as many tables in " << tallies["tbl"].equal
            << " packages as in their originals (the others hold one table per row)\n";
  for (const char* check : kFormattingChecks) {
    const Tally& tally = tallies[check];
    std::cout << "  " << check << ": " << tally.equal << " equal, " << tally.differ.size()
              << " differ, " << tally.known << " known; " << tally.compared << " compared\n";
    for (const std::string& difference : tally.differ)
      std::cout << "    differs: " << difference << "\n";
  }
  for (const KnownDifference& known : kKnownFormatting) {
    if (known_met.count({known.document, known.check}) == 0)
      std::cout << "  known difference not met: " << known.document << " " << known.check << "\n";
  }
  for (const char* check : kFormattingChecks) {
    SCOPED_TRACE(check);
    EXPECT_EQ(tallies[check].equal + tallies[check].known, exported.size());
  }
}

}  // namespace
