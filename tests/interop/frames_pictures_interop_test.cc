// Corpus documents with text frames and pictures, exported again by `zrhost
// roundtrip` and read by the office suite: every media part the package
// holds is referenced from the part that shows it, each PDF the suite makes
// has pages with content, and the text of every frame is in the document it
// makes of the package.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// Documents with text frames, one of them with a picture beside them.
const char* const kDocuments[] = {
    "pandoc/image_with_textbox_caption.docx",
    "mammoth.js/text-box.docx",
    "docx4j/textbox.docx",
    "pandoc/text_in_shape_format.docx",
};

std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An entry of a ZIP file; empty when it cannot be read.
std::string Entry(const fs::path& zip, const std::string& name) {
  const CommandResult run = RunCommand("unzip -p " + Quote(zip.string()) + " " + Quote(name));
  return run.status == 0 ? run.output : std::string();
}

std::vector<std::string> EntryNames(const fs::path& zip) {
  std::istringstream names(RunCommand("unzip -Z1 " + Quote(zip.string())).output);
  std::vector<std::string> out;
  for (std::string line; std::getline(names, line);) out.push_back(line);
  return out;
}

// XML text with the five predefined entities replaced by their characters.
std::string Unescaped(const std::string& xml) {
  static const std::pair<const char*, char> kEntities[] = {
      {"&apos;", '\''}, {"&quot;", '"'}, {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}};
  std::string out = xml;
  for (const auto& [entity, character] : kEntities) {
    for (size_t at = out.find(entity); at != std::string::npos; at = out.find(entity, at + 1))
      out.replace(at, std::char_traits<char>::length(entity), 1, character);
  }
  return out;
}

// The text of every w:t inside the w:txbxContent elements of `xml`.
std::vector<std::string> FrameTexts(const std::string& xml) {
  static const std::regex content("<w:txbxContent>([\\s\\S]*?)</w:txbxContent>");
  static const std::regex text("<w:t(?: [^>]*)?>([^<]+)</w:t>");
  std::vector<std::string> out;
  for (auto frame = std::sregex_iterator(xml.begin(), xml.end(), content);
       frame != std::sregex_iterator(); ++frame) {
    const std::string inside = (*frame)[1].str();
    for (auto t = std::sregex_iterator(inside.begin(), inside.end(), text);
         t != std::sregex_iterator(); ++t) {
      out.push_back(Unescaped((*t)[1].str()));
    }
  }
  return out;
}

// Converts every package of `packages` with the office suite's `filter`
// into `out`.
CommandResult Convert(const fs::path& profile, const std::string& filter,
                      const std::vector<fs::path>& packages, const fs::path& out) {
  std::string command = "timeout 600 soffice --headless --norestore -env:UserInstallation=file://" +
                        profile.string() + " --convert-to " + Quote(filter) + " --outdir " +
                        Quote(out.string());
  for (const fs::path& package : packages) command += " " + Quote(package.string());
  return RunCommand(command);
}

TEST(FramesAndPicturesInterop, TheOfficeSuiteRendersAndReadsTheExportedFramesAndPictures) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  if (!HaveProgram("soffice")) GTEST_SKIP() << "libreoffice-writer-nogui is not installed";
  if (!HaveProgram("unzip")) GTEST_SKIP() << "unzip is not installed";
  TempDir temp;
  std::vector<fs::path> packages;
  for (const char* document : kDocuments) {
    const fs::path package = temp.path() / fs::path(document).filename();
    const CommandResult run =
        RunCommand(BuildDir() + "/zrhost roundtrip " + Quote(CorpusDir() + "/" + document) + " " +
                   Quote(package.string()));
    ASSERT_EQ(run.status, 0) << document << ": " << run.output;
    packages.push_back(package);
  }

  size_t media_parts = 0;
  size_t frames = 0;
  for (const fs::path& package : packages) {
    SCOPED_TRACE(package.filename().string());
    // Each media or embedding part is the target of a relationship whose id
    // the part that owns the relationship uses.
    for (const std::string& name : EntryNames(package)) {
      if (!name.starts_with("word/media/") && !name.starts_with("word/embeddings/")) continue;
      ++media_parts;
      bool referenced = false;
      for (const std::string& rels : EntryNames(package)) {
        if (!rels.starts_with("word/_rels/")) continue;
        const std::string relationships = Entry(package, rels);
        const std::regex target("Id=\"(rId[0-9]+)\"[^>]*Target=\"" + name.substr(5) + "\"");
        std::smatch match;
        if (!std::regex_search(relationships, match, target)) continue;
        const std::string owner =
            "word/" + rels.substr(11, rels.size() - 11 - std::string(".rels").size());
        referenced = Entry(package, owner).find("\"" + match[1].str() + "\"") != std::string::npos;
      }
      EXPECT_TRUE(referenced) << name;
    }
    frames += FrameTexts(Entry(package, "word/document.xml")).empty() ? 0 : 1;
  }
  EXPECT_GE(media_parts, 1u);
  EXPECT_EQ(frames, packages.size());

  const fs::path out = temp.path() / "office";
  const fs::path profile = temp.path() / "profile";
  CommandResult run = Convert(profile, "pdf", packages, out);
  ASSERT_EQ(run.status, 0) << run.output;
  run = Convert(profile, "odt", packages, out);
  ASSERT_EQ(run.status, 0) << run.output;
  static const std::regex page("/Type\\s*/Page[^s]");
  static const std::regex contents("/Contents\\s");
  for (const fs::path& package : packages) {
    SCOPED_TRACE(package.filename().string());
    const fs::path stem = out / package.stem();
    const std::string pdf = ReadText(stem.string() + ".pdf");
    ASSERT_TRUE(pdf.starts_with("%PDF-")) << run.output;
    const auto pages =
        std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), page), std::sregex_iterator());
    const auto with_content = std::distance(std::sregex_iterator(pdf.begin(), pdf.end(), contents),
                                            std::sregex_iterator());
    EXPECT_GE(pages, 1);
    EXPECT_GE(with_content, pages);
    // The suite reads the frames' text into shapes of its own.
    const std::string odt = Unescaped(Entry(stem.string() + ".odt", "content.xml"));
    ASSERT_FALSE(odt.empty());
    for (const std::string& text : FrameTexts(Entry(package, "word/document.xml"))) {
      if (text.find_first_not_of(' ') == std::string::npos) continue;
      EXPECT_NE(odt.find(text), std::string::npos) << text;
    }
  }
}

}  // namespace
