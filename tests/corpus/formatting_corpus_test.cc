// Formatting over the shared corpus: every document that imports gives a
// well-formed image whose distinct character formats, paragraph formats
// and style records are counted, and a few documents whose XML states
// known formatting (bold, italic, underline, sizes, alignment, indents,
// spacing, headings) carry exactly that into the host formats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_trailer_records.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"
#include "support/host_image_walk.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

// One character run of the main story.
struct RunFacts {
  WideString text;
  HostFontAttributes font;
  WideString face;
  HostCharFormat format;
  uint16_t style = 0;
};

// One paragraph of the main story with the runs that cover its text.
struct ParagraphFacts {
  WideString text;     // without its paragraph mark
  uint32_t first = 0;  // 1-based block position of its first unit
  HostParagraphFormat format;
  uint16_t style = 0;
  std::vector<RunFacts> runs;
};

// What the tests read of an image.
struct ImageFacts {
  int16_t code = -1;
  // Empty when the image is well-formed, else what is wrong with it.
  std::string problem;
  std::vector<ParagraphFacts> paragraphs;
  size_t distinctCharFormats = 0;
  size_t distinctParagraphFormats = 0;
  std::vector<SheetStyle> styles;
  // The block flags of every main-story block, ORed.
  uint16_t blockFlags = 0;
};

WideString Face(const WCHAR* units, size_t count) {
  WideString face;
  for (size_t i = 0; i < count && units[i] != 0; ++i) face.push_back(units[i]);
  return face;
}

// Reads the paragraphs, runs and formats of one main-story block.
void ReadBlock(const HostImageView& view, std::set<std::string>& char_formats,
               std::set<std::string>& paragraph_formats, ImageFacts& facts) {
  if (!facts.problem.empty()) return;
  facts.blockFlags |= view.counts.flags;
  const HostBlockCounts& counts = view.counts;
  std::vector<ParagraphFacts> block_paragraphs;
  for (uint32_t i = 0; i < counts.paragraphCount; ++i) {
    const HostParaRecord record = HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    ParagraphFacts paragraph;
    if (record.format < 1 || record.format > counts.paragraphFormatCount || record.first < 1 ||
        record.last < record.first) {
      facts.problem = "paragraph record out of range";
      return;
    }
    const uint8_t* format =
        view.paragraphFormats + HostParagraphFormat::kSize * (record.format - 1u);
    paragraph.format = HostParagraphFormat::Read(format);
    paragraph.first = record.first;
    if (view.paraStyles != nullptr)
      paragraph.style = GetU16(view.paraStyles + kHostStyleRefSize * i);
    const uint32_t end = std::min<uint32_t>(record.last, view.textLength + 1u);
    if (record.first <= end)
      paragraph.text.assign(view.text + record.first - 1, end - record.first);
    block_paragraphs.push_back(paragraph);
  }
  for (uint32_t i = 0; i < counts.paragraphFormatCount; ++i) {
    const uint8_t* format = view.paragraphFormats + HostParagraphFormat::kSize * i;
    paragraph_formats.insert(std::string(format, format + HostParagraphFormat::kSize));
  }
  for (uint32_t i = 0; i < counts.charFormatCount; ++i) {
    const uint8_t* bytes = view.charFormats + HostCharFormat::kSize * i;
    RunFacts run;
    run.format = HostCharFormat::Read(bytes);
    if (run.format.font < 1 || run.format.font > counts.fontCount) {
      facts.problem = "character format names no font";
      return;
    }
    const uint8_t* font = view.fonts + HostFontRecord::kSize * (run.format.font - 1u);
    run.font = HostFontAttributes::Read(font);
    std::string key(font, font + HostFontRecord::kSize);
    if (view.fontNames != nullptr) {
      const HostFontNameExt name =
          HostFontNameExt::Read(view.fontNames + HostFontNameExt::kSize * (run.format.font - 1u));
      run.face = Face(name.face.data(), name.face.size());
      key += std::string(reinterpret_cast<const char*>(run.face.data()), run.face.size() * 2);
    }
    if (view.charStyles != nullptr) run.style = GetU16(view.charStyles + kHostStyleRefSize * i);
    key.append(reinterpret_cast<const char*>(bytes + 6), HostCharFormat::kSize - 6);
    key.append(reinterpret_cast<const char*>(&run.style), sizeof run.style);
    char_formats.insert(key);
    if (run.format.first >= 1 && run.format.first - 1u + run.format.length <= view.textLength + 1u)
      run.text.assign(view.text + run.format.first - 1, run.format.length);
    // The run goes to every paragraph it overlaps.
    const uint32_t run_end = uint32_t{run.format.first} + run.format.length;
    for (size_t k = 0; k < block_paragraphs.size(); ++k) {
      const HostParaRecord record =
          HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * k);
      if (run.format.first <= record.last && run_end > record.first)
        block_paragraphs[k].runs.push_back(run);
    }
  }
  facts.paragraphs.insert(facts.paragraphs.end(), block_paragraphs.begin(), block_paragraphs.end());
}

// Imports the document at `path` for host version 1510 and reads the main
// story's blocks and the style sheet of its image.
ImageFacts ImportFacts(const std::filesystem::path& path) {
  ImageFacts facts;
  const ImportedImage image = ImportToImage(ReadFileBytes(path));
  facts.code = image.code;
  if (facts.code != 0) return facts;
  std::set<std::string> char_formats;
  std::set<std::string> paragraph_formats;
  HostImageWalk walk(image.bytes);
  std::string problem = walk.Blocks(
      [&](const HostImageView& view) { ReadBlock(view, char_formats, paragraph_formats, facts); });
  if (problem.empty() && facts.problem.empty()) problem = walk.Styles(facts.styles);
  if (facts.problem.empty()) facts.problem = problem;
  facts.distinctCharFormats = char_formats.size();
  facts.distinctParagraphFormats = paragraph_formats.size();
  return facts;
}

std::string Narrow(const WideString& text) {
  std::string out;
  for (WCHAR c : text) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
  return out;
}

// The first paragraph whose text begins with `start`; fails the test when
// there is none.
const ParagraphFacts* FindParagraph(const ImageFacts& facts, const WideString& start) {
  for (const ParagraphFacts& paragraph : facts.paragraphs) {
    if (paragraph.text.starts_with(start)) return &paragraph;
  }
  ADD_FAILURE() << "no paragraph starts with \"" << Narrow(start) << "\"";
  return nullptr;
}

// The run of `paragraph` that holds the first unit of `text` in it.
const RunFacts* FindRun(const ParagraphFacts& paragraph, const WideString& text) {
  const size_t at = paragraph.text.find(text);
  if (at != WideString::npos) {
    const uint32_t position = paragraph.first + static_cast<uint32_t>(at);
    for (const RunFacts& run : paragraph.runs) {
      if (run.format.first <= position && position < uint32_t{run.format.first} + run.format.length)
        return &run;
    }
  }
  ADD_FAILURE() << "no run holds \"" << Narrow(text) << "\"";
  return nullptr;
}

const SheetStyle* FindSheetStyle(const ImageFacts& facts, const WideString& name) {
  for (const SheetStyle& style : facts.styles) {
    if (style.name == name) return &style;
  }
  ADD_FAILURE() << "no style record named \"" << Narrow(name) << "\"";
  return nullptr;
}

constexpr uint16_t kAlignmentBits = 0xC000;
constexpr uint16_t kAlignCenter = 0x8000;
constexpr uint16_t kKeepLines = 0x1;
constexpr uint16_t kKeepNext = 0x8;

std::filesystem::path CorpusPath(const char* name) {
  return std::filesystem::path(CorpusDir()) / name;
}

TEST(FormattingCorpusTest, EveryImageIsWellFormedAndItsFormatsAreCounted) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  ASSERT_GT(documents.size(), 100u);
  size_t imported = 0;
  std::printf("%-70s %8s %8s %6s\n", "document", "charfmt", "parafmt", "styles");
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).generic_string();
    SCOPED_TRACE(name);
    const ImageFacts facts = ImportFacts(path);
    // The documents that do not import are the text road test's concern.
    if (facts.code != 0) continue;
    ++imported;
    EXPECT_EQ(facts.problem, "");
    std::printf("%-70s %8zu %8zu %6zu\n", name.c_str(), facts.distinctCharFormats,
                facts.distinctParagraphFormats, facts.styles.size());
  }
  std::printf("formatting: %zu documents imported\n", imported);
  EXPECT_GT(imported, 100u);
}

// poi/heading123: Normal (default) and "heading 1" to "heading 3" based on
// it; Heading1 has keepNext, keepLines, spacing before 480, bold, colour
// 345A8A and size 32 in the theme's major font (Calibri); the document's
// run default is size 24 in the minor font (Cambria).
TEST(FormattingCorpusTest, HeadingsCarryTheirStyle) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const ImageFacts facts = ImportFacts(CorpusPath("poi/heading123.docx"));
  ASSERT_EQ(facts.code, 0);
  ASSERT_EQ(facts.problem, "");
  // Handed: Normal, the three headings, their three linked character
  // styles and Normal (Web); not the default paragraph font, the table
  // style or the numbering style.
  ASSERT_EQ(facts.styles.size(), 8u);
  EXPECT_EQ(facts.styles[0].name, WTEXT("Normal"));
  const SheetStyle* heading = FindSheetStyle(facts, WTEXT("heading 1"));
  ASSERT_NE(heading, nullptr);
  EXPECT_EQ(heading->format.kind, 1);
  EXPECT_EQ(heading->format.baseStyle, 1);
  EXPECT_EQ(heading->format.nextStyle, 1);
  EXPECT_EQ(heading->format.hasBuiltin, 1);
  EXPECT_EQ(heading->format.builtinId, 1u);
  EXPECT_EQ(heading->format.font.weight, 700);
  EXPECT_EQ(heading->format.font.height, -320);
  EXPECT_EQ(heading->format.color, 0x8A5A34);
  EXPECT_EQ(Face(heading->format.face.data(), heading->format.face.size()), WTEXT("Calibri"));
  EXPECT_EQ(heading->format.paragraph.spaceBefore, 480);
  EXPECT_EQ(heading->format.paragraph.flags & (kKeepNext | kKeepLines), kKeepNext | kKeepLines);

  const ParagraphFacts* title = FindParagraph(facts, WTEXT("First paragraph"));
  ASSERT_NE(title, nullptr);
  EXPECT_EQ(title->style, 2);
  EXPECT_EQ(title->format.spaceBefore, 480);
  EXPECT_EQ(title->format.flags & (kKeepNext | kKeepLines), kKeepNext | kKeepLines);
  const RunFacts* title_run = FindRun(*title, WTEXT("First"));
  ASSERT_NE(title_run, nullptr);
  EXPECT_EQ(title_run->font.weight, 700);
  EXPECT_EQ(title_run->font.height, -320);
  EXPECT_EQ(title_run->face, WTEXT("Calibri"));
  EXPECT_EQ(title_run->format.color, 0x8A5A34);

  const ParagraphFacts* body = FindParagraph(facts, WTEXT("FffLorem"));
  ASSERT_NE(body, nullptr);
  EXPECT_EQ(body->style, 1);
  EXPECT_EQ(body->format.spaceBefore, 0);
  const RunFacts* body_run = FindRun(*body, WTEXT("Fff"));
  ASSERT_NE(body_run, nullptr);
  EXPECT_EQ(body_run->font.weight, 400);
  EXPECT_EQ(body_run->font.height, -240);
  EXPECT_EQ(body_run->face, WTEXT("Cambria"));
}

// pydocx/helloworld: a left indent of 4140, and single-underlined, italic
// and bold runs by direct formatting.
TEST(FormattingCorpusTest, DirectRunFormattingAndIndent) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const ImageFacts facts = ImportFacts(CorpusPath("pydocx/helloworld.docx"));
  ASSERT_EQ(facts.code, 0);
  ASSERT_EQ(facts.problem, "");
  const ParagraphFacts* indented = FindParagraph(facts, WTEXT("Left indent"));
  ASSERT_NE(indented, nullptr);
  EXPECT_EQ(indented->format.leftIndent, 4140);
  EXPECT_EQ(indented->format.firstLineIndent, 0);

  struct Case {
    const WCHAR* paragraph;
    const WCHAR* run;
    int16_t weight;
    uint8_t italic;
    uint8_t underline;
  };
  const Case cases[] = {
      {WTEXT("This is underline text."), WTEXT("This is underline"), 400, 0, 1},
      {WTEXT("This is italic"), WTEXT("This is italic"), 400, 1, 0},
      {WTEXT("This is italic"), WTEXT(". "), 400, 0, 0},
      {WTEXT("This is bold text."), WTEXT("This is bold"), 700, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(Narrow(c.run));
    const ParagraphFacts* paragraph = FindParagraph(facts, c.paragraph);
    if (paragraph == nullptr) continue;
    const RunFacts* run = FindRun(*paragraph, c.run);
    if (run == nullptr) continue;
    EXPECT_EQ(run->font.weight, c.weight);
    EXPECT_EQ(run->font.italic, c.italic);
    EXPECT_EQ(run->font.underline, c.underline);
    EXPECT_EQ(run->font.height, -240);  // the run default, sz 24
  }
}

// docx4j/docx4j_IndividualContributor: centred titles of sizes 40 and 32,
// the first underlined, with spacing 100 before and after; first-line
// indents of 720 in the address block.
TEST(FormattingCorpusTest, AlignmentSizesSpacingAndFirstLineIndent) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const ImageFacts facts = ImportFacts(CorpusPath("docx4j/docx4j_IndividualContributor.docx"));
  ASSERT_EQ(facts.code, 0);
  ASSERT_EQ(facts.problem, "");
  const ParagraphFacts* project = FindParagraph(facts, WTEXT("Docx4j Project"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(project->format.flags & kAlignmentBits, kAlignCenter);
  EXPECT_EQ(project->format.spaceBefore, 100);
  EXPECT_EQ(project->format.spaceAfter, 100);
  const RunFacts* project_run = FindRun(*project, WTEXT("Docx4j"));
  ASSERT_NE(project_run, nullptr);
  EXPECT_EQ(project_run->font.height, -400);
  EXPECT_EQ(project_run->font.underline, 1);

  const ParagraphFacts* agreement = FindParagraph(facts, WTEXT("Individual Contributor"));
  ASSERT_NE(agreement, nullptr);
  EXPECT_EQ(agreement->format.flags & kAlignmentBits, kAlignCenter);
  const RunFacts* agreement_run = FindRun(*agreement, WTEXT("Individual"));
  ASSERT_NE(agreement_run, nullptr);
  EXPECT_EQ(agreement_run->font.height, -320);
  EXPECT_EQ(agreement_run->font.underline, 0);

  const ParagraphFacts* address = FindParagraph(facts, WTEXT("Plutext Pty"));
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->format.flags & kAlignmentBits, 0);
  EXPECT_EQ(address->format.firstLineIndent, 720);
  EXPECT_EQ(address->format.leftIndent, 0);
  EXPECT_EQ(address->format.spaceBefore, 100);
  EXPECT_EQ(address->format.spaceAfter, 0);

  const ParagraphFacts* thanks = FindParagraph(facts, WTEXT("Thank you"));
  ASSERT_NE(thanks, nullptr);
  const RunFacts* bold = FindRun(*thanks, WTEXT("docx4j"));
  ASSERT_NE(bold, nullptr);
  EXPECT_EQ(bold->font.weight, 700);
  const RunFacts* plain = FindRun(*thanks, WTEXT("Thank you"));
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(plain->font.weight, 400);
}

// python-docx/sty-having-no-styles-part: no style sheet and no style
// sections in the blocks.
TEST(FormattingCorpusTest, NoStylesPartGivesNoStyleSections) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const ImageFacts facts = ImportFacts(CorpusPath("python-docx/sty-having-no-styles-part.docx"));
  ASSERT_EQ(facts.code, 0);
  ASSERT_EQ(facts.problem, "");
  EXPECT_TRUE(facts.styles.empty());
  EXPECT_EQ(facts.blockFlags & (kCharStyles | kParaStyles), 0);
}

}  // namespace
