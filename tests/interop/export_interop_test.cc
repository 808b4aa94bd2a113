// Packages exported from a small host image, read by other programs: Python's
// docx reader gives the paragraphs of the main story, and the office suite's
// text conversion the same text. Each program that is missing skips its test.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runtime/text/wide_string.h"
#include "support/host_image_writer.h"
#include "support/run_command.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"

namespace {

namespace fs = std::filesystem;

// Builds a small host image, has zrhost export it as a package, and compares the text that two
// other programs read from the package with kStory. SmallImage lays kStory out in blocks, beside a
// header and a closing paragraph that neither result may hold, and ExportSmallImage writes and
// exports the image in the calling test's folder. ExpectedLines turns the same kStory into the
// UTF-8 text both tests compare with, so a change of wording there reaches input and expectation
// together.
std::string Utf8(const WideString& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    uint32_t c = text[i];
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size()) {
      c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | c >> 6);
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // Three bytes carry 4, 6 and 6 bits: the check mark U+2713 in kStory becomes E2 9C 93.
      out += static_cast<char>(0xE0 | c >> 12);
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | c >> 18);
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// A block of paragraphs in one run, each with the first style.
TestBlock Paragraphs(const std::vector<WideString>& texts) {
  // Nothing here adds a run, so the one that runs[0] names below has to come from SimpleBlock;
  // only the text and the paragraphs start afresh.
  TestBlock block = SimpleBlock(WTEXT(""));
  block.text.clear();
  block.paragraphs.clear();
  block.paraStyles = true;
  for (size_t k = 0; k < texts.size(); ++k) {
    const auto first = static_cast<uint16_t>(block.text.size() + 1);
    block.text += texts[k];
    // Positions count from 1 and last includes the paragraph's mark, so it is taken before the CR
    // is added. For the first block, "Hello, world" has 12 characters and gets 1 to 13, and the
    // next paragraph starts at 14. The final paragraph has no CR in the text, yet its last still
    // counts one more. The casts limit a block to what 16 bits hold.
    const auto last = static_cast<uint16_t>(block.text.size() + 1);
    if (k + 1 < texts.size()) block.text += WTEXT('\r');
    block.paragraphs.push_back(TestParagraph{.first = first, .last = last, .style = 1});
  }
  block.runs[0].length = static_cast<uint16_t>(block.text.size() + 1);
  return block;
}

// The main story's paragraphs, in two blocks and two sections, the first
// with a header.
const std::vector<WideString> kStory = {
    WTEXT("Hello, world"),
    WTEXT("Second\tparagraph with a tab"),
    WTEXT("Third: \u00fcn\u00efc\u00f6d\u00e9 \u2713 \u2014 dash"),
    WTEXT("Last paragraph"),
};

Bytes SmallImage() {
  // "(closing)" is not in kStory, so the tests fail if the export lets this paragraph into the
  // main story.
  TestBlock one = Paragraphs({kStory[0], kStory[1], WTEXT("(closing)")});
  one.spans = std::vector<TestSpan>{{1, 1, static_cast<uint16_t>(one.text.size() + 1)}};
  TestBlock two = Paragraphs({kStory[2], kStory[3]});
  // The section break falls between two paragraphs of one block: kStory[2] has 23 characters, so
  // the first span ends at its mark, 24, and the second runs from 25 to 39.
  const auto split = static_cast<uint16_t>(kStory[2].size() + 1);
  two.spans = std::vector<TestSpan>{
      {1, 1, split},
      {2, static_cast<uint16_t>(split + 1), static_cast<uint16_t>(two.text.size() + 1)}};
  TestSection first;
  first.blocks[0] = BuildBlock(Paragraphs({WTEXT("Header text")}));
  TestSection second;
  // Wider than high, which the Python test expects to find again as LANDSCAPE for section 2.
  second.pageWidth = 15840;
  second.pageHeight = 12240;
  second.layoutFlags = 0x40000200;

  TestImage image;
  image.blocks = {BuildBlock(one), BuildBlock(two)};
  TestDocumentRecord record;
  record.title = WTEXT("Interop");
  TestStyle normal;
  normal.name = WTEXT("Normal");
  record.styles = {normal};
  image.record = record;
  image.sections = {BuildSection(first), BuildSection(second)};
  return BuildImage(image);
}

// Within single quotes the shell interprets nothing, so only a quote needs care: it closes the
// string, adds an escaped quote and opens it again. it's becomes 'it'\''s'.
std::string Quote(const std::string& text) {
  std::string quoted = "'";
  for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

std::string ReadText(const fs::path& path) {
  // Binary mode keeps the bytes as the other program wrote them. A file that does not open gives
  // an empty string, which then fails the comparison.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text with CR LF and CR as LF, without a byte-order mark and without
// line feeds at its end.
std::string Lines(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      out += text[i];
    }
  }
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string ExpectedLines() {
  std::string expected;
  for (const WideString& paragraph : kStory) {
    // Separators go only between paragraphs, so there is no line feed at the end. The test for an
    // empty string works because the first paragraph of kStory has text.
    if (!expected.empty()) expected += '\n';
    expected += Utf8(paragraph);
  }
  return expected;
}

// The small image exported by the host into a package in `folder`.
fs::path ExportSmallImage(const fs::path& folder) {
  const fs::path image = folder / "small.zrimg";
  const fs::path package = folder / "small.docx";
  WriteFileBytes(image, SmallImage());
  const CommandResult run = RunCommand(BuildDir() + "/zrhost export " + Quote(image.string()) +
                                       " " + Quote(package.string()));
  // ASSERT_EQ cannot be used in a function that returns a value, so after a failed export the
  // caller still goes on to the reader.
  EXPECT_EQ(run.status, 0) << run.output;
  return package;
}

// The system's Python, where Debian's python3-docx lives.
std::string Python() { return fs::exists("/usr/bin/python3") ? "/usr/bin/python3" : "python3"; }

TEST(ExportInterop, PythonDocxReadsTheParagraphsOfTheMainStory) {
  // One probe covers both a missing interpreter and a missing module, since either gives a status
  // other than 0.
  if (RunCommand(Python() + " -c 'import docx'").status != 0) {
    GTEST_SKIP() << "python3-docx is not installed";
  }
  TempDir temp;
  const fs::path package = ExportSmallImage(temp.path());
  const fs::path out = temp.path() / "paragraphs.txt";
  const CommandResult run =
      RunCommand(Python() + " " + Quote(SourceDir() + "/tests/interop/docx_paragraphs.py") + " " +
                 Quote(package.string()) + " " + Quote(out.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadText(out), ExpectedLines());
  // The title comes from the document record and the orientation from the second section, neither
  // of which the paragraph text would show.
  EXPECT_NE(run.output.find("Interop\n2 LANDSCAPE"), std::string::npos) << run.output;
}

TEST(ExportInterop, TheOfficeSuiteConvertsThePackageToTheSameText) {
  if (!HaveProgram("soffice")) GTEST_SKIP() << "libreoffice-writer-nogui is not installed";
  TempDir temp;
  const fs::path package = ExportSmallImage(temp.path());
  // A profile inside the temporary folder keeps this run apart from an office suite the user has
  // open, and the timeout ends a conversion that hangs. The suite names its result after the
  // package, hence small.txt below.
  const CommandResult run =
      RunCommand("timeout 600 soffice --headless --norestore -env:UserInstallation=file://" +
                 temp.path().string() + "/profile --convert-to txt:Text --outdir " +
                 Quote(temp.path().string()) + " " + Quote(package.string()));
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(Lines(ReadText(temp.path() / "small.txt")), ExpectedLines()) << run.output;
}

}  // namespace
