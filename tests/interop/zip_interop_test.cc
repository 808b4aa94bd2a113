// Our archives against Info-ZIP's zip and unzip and Python's zipfile: what we
// write they read, and what they write we read. Each tool that is missing
// skips its tests.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "runtime/text/wide_string.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zip/zip_package.h"

namespace {

namespace fs = std::filesystem;

// Checks the ZIP code in both directions against other tools, then has zrhost import and
// round-trip a package with unusual version fields. SampleContents supplies a map from name to
// bytes; SaveOurs packs it with ZipPackage for the tools to read, while WriteTree puts it on disk
// for the tools to pack and ExpectArchiveHolds compares what ZipPackage finds in their archive.
// Commands run through the shell with their output in a log, which is shown when a step fails. A
// program lookup that gives an empty string makes the test skip.
std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
  std::string folder;
  while (std::getline(folders, folder, ':')) {
    // An empty element of PATH stands for the current folder, as in the shell.
    const fs::path candidate = fs::path(folder.empty() ? "." : folder) / name;
    if (access(candidate.c_str(), X_OK) == 0) return candidate.string();
  }
  return {};
}

// The fixed path is tried before PATH; when neither has an interpreter the result is empty, and
// the callers skip.
std::string Python() {
  if (access("/usr/bin/python3", X_OK) == 0) return "/usr/bin/python3";
  return FindProgram("python3");
}

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// The exit status of a shell command (its output goes to `log`).
int RunCommand(const std::string& command, const fs::path& log) {
  // The parentheses make the redirection cover the whole command. Without them, "cd in && zip ..."
  // or a pipeline would send only its last part to the log.
  const int status = std::system(("(" + command + ") >" + Quote(log.string()) + " 2>&1").c_str());
  // A shell that was ended by a signal or could not be started gives -1, which cannot pass for the
  // 0 the tests expect.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadLog(const fs::path& log) {
  const Bytes bytes = fs::exists(log) ? ReadFileBytes(log) : Bytes{};
  return std::string(bytes.begin(), bytes.end());
}

// UTF-8 name to the UTF-16 form our lookup takes (the names here are Latin-1).
WideString Wide(const std::string& utf8) {
  WideString wide;
  for (size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<uint8_t>(utf8[i]);
    if (c >= 0xC0 && i + 1 < utf8.size()) {
      // A two-byte sequence gives 5 and 6 bits: C3 A4 becomes 0xC0 | 0x24 = 0xE4. Longer sequences
      // are not handled, so names in SampleContents must stay below U+0800.
      wide += static_cast<WCHAR>(((c & 0x1F) << 6) | (utf8[++i] & 0x3F));
    } else {
      wide += static_cast<WCHAR>(c);
    }
  }
  return wide;
}

// Contents of a package by name: text, binary, empty, and a UTF-8 name.
std::map<std::string, Bytes> SampleContents(bool with_odd_names) {
  std::string text;
  // Long repetitive text gives deflate something to shrink, beside the other entries that are
  // tiny, empty or filled by RandomBytes.
  for (int i = 0; i < 800; ++i)
    text += "<w:p><w:r><w:t>paragraph " + std::to_string(i) + "</w:t></w:r></w:p>";
  std::map<std::string, Bytes> contents = {
      {"docProps/app.xml", BytesOf("<Properties/>")},
      {"word/document.xml", BytesOf(text)},
      {"word/media/image1.bin", RandomBytes(40000, 11)},
      {"word/empty.xml", {}},
  };
  // These two names bring in brackets, a space and a character outside ASCII. The map orders names
  // by byte, so "[Content_Types].xml" comes first of the six.
  if (with_odd_names) {
    contents["[Content_Types].xml"] = BytesOf("<Types/>");
    contents["word/media/Bild \xc3\xa4.png"] = RandomBytes(700, 12);
  }
  return contents;
}

// The names hold folders, and nothing here creates them, so WriteFileBytes has to.
void WriteTree(const fs::path& folder, const std::map<std::string, Bytes>& contents) {
  for (const auto& [name, bytes] : contents) WriteFileBytes(folder / name, bytes);
}

// Opens the archive and checks that every expected part extracts to its
// bytes (directory entries of the tool are not parts we expect, and skipped).
void ExpectArchiveHolds(const Bytes& archive, const std::map<std::string, Bytes>& contents) {
  ZipPackage package;
  // A failed ASSERT leaves only this helper, not the test that called it; callers that go on with
  // the archive open it themselves.
  ASSERT_TRUE(package.Open(archive));
  size_t files = 0;
  for (const auto& entry : package.parts())
    if (!entry.first.ends_with("/")) ++files;
  // The loop below finds missing or changed parts, but only this count shows a part that nobody
  // expected.
  EXPECT_EQ(files, contents.size());
  for (const auto& [name, bytes] : contents) {
    SCOPED_TRACE(name);
    Part part;
    ASSERT_TRUE(package.GetPart(Wide(name), &part));
    SAFEARRAY* array = nullptr;
    ASSERT_EQ(part.Extract(&array), ZipResult::Ok);
    EXPECT_EQ(TakeArrayBytes(array), bytes);
  }
}

// Parts are added in the map's order, and PythonReadsOurArchive relies on finding them in that
// order. The checks are EXPECT because the function returns a value, so a refused part is reported
// and the saving continues.
Bytes SaveOurs(const std::map<std::string, Bytes>& contents) {
  ZipPackage package;
  for (const auto& [name, bytes] : contents) {
    Part part;
    EXPECT_TRUE(part.SetName(Wide(name)));
    // Null bytes are refused even for an empty part: pass an address.
    static const uint8_t kNothing = 0;
    EXPECT_EQ(part.SetData(bytes.empty() ? &kNothing : bytes.data(), bytes.size()), ZipResult::Ok);
    EXPECT_TRUE(package.AddPart(std::move(part)));
  }
  HGLOBAL block = nullptr;
  EXPECT_GT(package.SaveToGlobal(&block), 0u);
  return TakeGlobalBytes(block);
}

TEST(ZipInterop, UnzipTestsOurArchive) {
  const std::string unzip = FindProgram("unzip");
  if (unzip.empty()) GTEST_SKIP() << "unzip is not installed";
  TempDir temp;
  const fs::path archive = temp.path() / "ours.docx";
  WriteFileBytes(archive, SaveOurs(SampleContents(true)));
  const fs::path log = temp.path() / "log";
  // unzip -t inflates each entry and compares its CRC. It exits with 1 for mere warnings, so
  // asking for 0 rejects those too.
  EXPECT_EQ(RunCommand(Quote(unzip) + " -t " + Quote(archive.string()), log), 0) << ReadLog(log);
}

TEST(ZipInterop, PythonReadsOurArchive) {
  const std::string python = Python();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  TempDir temp;
  const auto contents = SampleContents(true);
  const fs::path archive = temp.path() / "ours.docx";
  WriteFileBytes(archive, SaveOurs(contents));
  const fs::path out = temp.path() / "out";
  // Made before the script runs, which gets it as its output folder.
  fs::create_directories(out);
  // Writes each entry's bytes to out/<index> and the raw names, one a line.
  const std::string script = SourceDir() + "/tests/interop/zip_read.py";
  const fs::path log = temp.path() / "log";
  ASSERT_EQ(RunCommand(Quote(python) + " " + Quote(script) + " " + Quote(archive.string()) + " " +
                           Quote(out.string()),
                       log),
            0)
      << ReadLog(log);
  const Bytes names_bytes = ReadFileBytes(out / "names");
  std::vector<std::string> names;
  std::stringstream lines(std::string(names_bytes.begin(), names_bytes.end()));
  // One name a line, so a name with a line feed in it could not be part of the sample.
  for (std::string line; std::getline(lines, line);) names.push_back(line);
  std::vector<std::string> expected;
  for (const auto& entry : contents) expected.push_back(entry.first);  // byte order
  // Compares the raw bytes of the names and their order, so a wrongly encoded "Bild \xc3\xa4.png"
  // shows up here.
  EXPECT_EQ(names, expected);
  // The comparison above does not stop the test, so the loop keeps within both lists. File i holds
  // the bytes of the i-th name.
  for (size_t i = 0; i < names.size() && i < expected.size(); ++i)
    EXPECT_EQ(ReadFileBytes(out / std::to_string(i)), contents.at(expected[i])) << expected[i];
}

TEST(ZipInterop, WeReadInfoZipArchives) {
  const std::string zip = FindProgram("zip");
  if (zip.empty()) GTEST_SKIP() << "zip is not installed";
  // Info-ZIP expands wildcards in names itself: no brackets here.
  const auto contents = SampleContents(false);
  // The names are listed one by one and quoted, relative to the input folder, so that the
  // archive's entries get the same names as the map's keys.
  std::string files;
  for (const auto& entry : contents) files += " " + Quote(entry.first);
  const struct {
    const char* what;
    std::string command;  // run in the input folder; ARCHIVE is the output
  } cases[] = {
      {"deflated with extra fields", Quote(zip) + " -q ARCHIVE" + files},
      {"stored", Quote(zip) + " -q -0 ARCHIVE" + files},
      {"without extra fields", Quote(zip) + " -q -X ARCHIVE" + files},
      {"archive comment", Quote(zip) + " -q -z ARCHIVE" + files + " < ../comment.txt"},
      {"data descriptors", Quote(zip) + " -q -fd ARCHIVE" + files},
      {"streamed to a pipe", Quote(zip) + " -q -" + files + " | cat > ARCHIVE"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // A new folder for each case matters because zip updates an archive that already exists
    // instead of starting over.
    TempDir temp;
    const fs::path input = temp.path() / "in";
    WriteTree(input, contents);
    // Lies beside the input folder, where the "archive comment" case reads it as ../comment.txt.
    // Its 300 bytes come after the 22-byte end record, so that record starts 322 bytes before the
    // end of the file and the reader has to search back for it.
    WriteFileBytes(temp.path() / "comment.txt", Bytes(300, 'c'));
    const fs::path archive = temp.path() / "theirs.zip";
    std::string command = c.command;
    // 7 is the length of ARCHIVE. Each command in the table has to contain the word, since replace
    // throws when find gives npos.
    command.replace(command.find("ARCHIVE"), 7, Quote(archive.string()));
    const fs::path log = temp.path() / "log";
    ASSERT_EQ(RunCommand("cd " + Quote(input.string()) + " && " + command, log), 0) << ReadLog(log);
    ExpectArchiveHolds(ReadFileBytes(archive), contents);
  }
}

TEST(ZipInterop, WeReadPythonArchives) {
  const std::string python = Python();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  const auto contents = SampleContents(true);
  // Arguments: input folder, method (stored or deflated), options (comment,
  // extra), output file or "-" for standard output (not seekable, so every
  // entry gets a data descriptor).
  const std::string script = SourceDir() + "/tests/interop/zip_write.py";
  // The first three members become the script's arguments; toPipe picks its output. A "-" among
  // the options stands where a case asks for none.
  const struct {
    const char* what;
    const char* method;
    const char* options;
    bool toPipe;
  } cases[] = {
      {"stored", "stored", "-", false},
      {"deflated", "deflated", "-", false},
      {"deflated with comments and extra fields", "deflated", "comment,extra", false},
      {"stored with comments and extra fields", "stored", "comment,extra", false},
      {"deflated with data descriptors", "deflated", "-", true},
      {"stored with data descriptors and extras", "stored", "comment,extra", true},
      {"deflated, version needed 1.0", "deflated", "version=10", false},
      {"deflated, version needed 0", "deflated", "version=0", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir temp;
    const fs::path input = temp.path() / "in";
    WriteTree(input, contents);
    const fs::path archive = temp.path() / "theirs.zip";
    std::string command = Quote(python) + " " + Quote(script) + " " + Quote(input.string()) + " " +
                          c.method + " " + c.options + " ";
    // In a pipeline the shell reports the status of cat, not of the script, so a script that fails
    // there is noticed only when the archive is opened and compared.
    command += c.toPipe ? "- | cat > " + Quote(archive.string()) : Quote(archive.string());
    const fs::path log = temp.path() / "log";
    ASSERT_EQ(RunCommand(command, log), 0) << ReadLog(log);
    const Bytes bytes = ReadFileBytes(archive);
    ExpectArchiveHolds(bytes, contents);
    if (c.toPipe) {
      // Every entry really carries a data descriptor.
      ZipPackage package;
      ASSERT_TRUE(package.Open(bytes));
      // The flags of a local header are at offset 6, after the 4-byte signature and the 2-byte
      // version needed. The bit of value 8 says that CRC and sizes follow the data, so this proves
      // the case tests what its name says.
      for (const auto& [name, part] : package.parts())
        EXPECT_NE(GetLe16(Bytes(part.local_header().begin(), part.local_header().end()), 6) & 8, 0)
            << name;
    }
  }
}

// A package whose deflated entries say version needed 1.0 (or 0), as a
// widely used generator writes them: zrhost imports it, round-trips it, and
// imports the package it wrote again.
TEST(ZipInterop, APackageWhoseEntriesNeedVersion10ImportsAndRoundTrips) {
  const std::string python = Python();
  if (python.empty()) GTEST_SKIP() << "python3 is not installed";
  const std::string script = SourceDir() + "/tests/interop/zip_write.py";
  const std::string zrhost = Quote(BuildDir() + "/zrhost");
  for (const char* version : {"10", "0"}) {
    SCOPED_TRACE(version);
    TempDir temp;
    const fs::path package = temp.path() / "old.docx";
    // Each command overwrites the log, so a failure shows the output of its own command alone.
    const fs::path log = temp.path() / "log";
    ASSERT_EQ(RunCommand(Quote(python) + " " + Quote(script) + " " +
                             Quote(SourceDir() + "/samples/letter") +
                             " deflated version=" + version + " " + Quote(package.string()),
                         log),
              0)
        << ReadLog(log);
    // Checks the input before zrhost sees it: if the script wrote ordinary version fields, the
    // steps below would pass without testing anything special.
    ZipPackage zip;
    const Bytes bytes = ReadFileBytes(package);
    ASSERT_TRUE(zip.Open(bytes));
    for (const auto& [name, part] : zip.parts()) {
      const Bytes directory(part.directory_header().begin(), part.directory_header().end());
      // In the central directory header the version needed is at offset 6, after the signature and
      // the version made by, and the method at offset 10, after the flags. Deflate normally calls
      // for 2.0, stored as 20, so 10 and 0 both claim less than the entry uses.
      EXPECT_EQ(GetLe16(directory, 6), std::stoi(version)) << name;
      EXPECT_EQ(GetLe16(directory, 10), 8) << name;  // deflated
    }
    const fs::path image = temp.path() / "old.img";
    EXPECT_EQ(RunCommand(
                  zrhost + " import " + Quote(package.string()) + " " + Quote(image.string()), log),
              0)
        << ReadLog(log);
    const fs::path again = temp.path() / "again.docx";
    // Must succeed before the test goes on, because the last import reads again.docx. The import
    // above may fail without stopping the test, as nothing later uses its image.
    ASSERT_EQ(
        RunCommand(zrhost + " roundtrip " + Quote(package.string()) + " " + Quote(again.string()),
                   log),
        0)
        << ReadLog(log);
    EXPECT_EQ(RunCommand(zrhost + " import " + Quote(again.string()) + " " +
                             Quote((temp.path() / "again.img").string()),
                         log),
              0)
        << ReadLog(log);
  }
}

}  // namespace
