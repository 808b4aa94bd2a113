// Round-tripped corpus documents with raster pictures, read by the office
// suite: every media part of the package is the target of a relationship,
// and the suite's PDF of the package has pages and at least one image per
// distinct picture. Skipped without the corpus or the office suite.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zip/part.h"
#include "zip/zip_package.h"

namespace {

namespace fs = std::filesystem;

// Corpus documents whose pictures are PNG, JPEG or GIF (which the PDF holds
// as images), one of them in a header.
const char* const kDocuments[] = {"python-docx/having-images.docx", "docx4j/sample-docx.docx",
                                  "docx4j/Headers.docx"};

// The inflated entries of a package by name; empty when it does not open.
std::map<std::string, std::string> Entries(const fs::path& path) {
  std::map<std::string, std::string> entries;
  const std::vector<uint8_t> bytes = ReadFileBytes(path);
  ZipPackage zip;
  if (!zip.Open(bytes)) return entries;
  for (const auto& [name, stored] : zip.parts()) {
    SAFEARRAY* array = nullptr;
    if (stored.Extract(&array) != ZipResult::Ok || array == nullptr) continue;
    const Bytes data = TakeArrayBytes(array);
    entries[name].assign(data.begin(), data.end());
  }
  return entries;
}

size_t Count(const std::string& text, const std::regex& pattern) {
  return static_cast<size_t>(
      std::distance(std::sregex_iterator(text.begin(), text.end(), pattern), {}));
}

TEST(PicturePdfInterop, EveryPictureIsReferencedAndRenderedByTheOfficeSuite) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  if (!HaveProgram("soffice")) GTEST_SKIP() << "libreoffice-writer-nogui is not installed";
  TempDir temp;
  std::vector<fs::path> packages;
  for (const char* document : kDocuments) {
    const fs::path package = temp.path() / (fs::path(document).stem().string() + ".docx");
    const CommandResult trip =
        RunCommand(ShellQuote(BuildDir() + "/zrhost") + " roundtrip " +
                   ShellQuote(CorpusDir() + "/" + document) + " " + ShellQuote(package.string()));
    ASSERT_EQ(trip.status, 0) << document << ": " << trip.output;
    packages.push_back(package);
  }
  std::string command = "timeout 600 soffice --headless --norestore -env:UserInstallation=file://" +
                        temp.path().string() + "/profile --convert-to pdf --outdir " +
                        ShellQuote((temp.path() / "pdf").string());
  for (const fs::path& package : packages) command += " " + ShellQuote(package.string());
  const CommandResult office = RunCommand(command);
  ASSERT_EQ(office.status, 0) << office.output;

  const std::regex target("Target=\"([^\"]+)\"");
  const std::regex page("/Type ?/Page[^s]");
  const std::regex image("/Subtype ?/Image");
  for (size_t k = 0; k < packages.size(); ++k) {
    SCOPED_TRACE(kDocuments[k]);
    const std::map<std::string, std::string> entries = Entries(packages[k]);
    // The media parts named by the word/ parts' relationships.
    std::set<std::string> referenced;
    for (const auto& [name, text] : entries) {
      if (!name.starts_with("word/_rels/")) continue;
      for (auto it = std::sregex_iterator(text.begin(), text.end(), target);
           it != std::sregex_iterator(); ++it) {
        referenced.insert("word/" + (*it)[1].str());
      }
    }
    std::set<std::string> pictures;  // distinct picture contents
    for (const auto& [name, bytes] : entries) {
      if (!name.starts_with("word/media/")) continue;
      EXPECT_TRUE(referenced.contains(name)) << name << " is not referenced";
      pictures.insert(bytes);
    }
    ASSERT_FALSE(pictures.empty());
    const Bytes pdf_bytes =
        ReadFileBytes(temp.path() / "pdf" / packages[k].filename().replace_extension(".pdf"));
    const std::string pdf(pdf_bytes.begin(), pdf_bytes.end());
    EXPECT_GE(Count(pdf, page), 1u);
    EXPECT_GE(Count(pdf, image), pictures.size());
  }
}

}  // namespace
