// The round trip of every corpus document, read by other programs: each
// document that imports is exported again by `zrhost roundtrip`; the package
// must import again and open in Python's docx reader, whose paragraphs, and
// the office suite's text conversion, should hold the text of the original
// document's body paragraphs in order, and in which Python's docx reader
// finds the original's inline pictures again (corpus_round_trip_compare.py
// beside this file compares them).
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
}

}  // namespace
