// Tracked changes read as the final document has them: inserted and
// moved-to content is kept wherever it stands, deleted and moved-from
// content is dropped with its deleted text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/story/story_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// The attributes every revision element carries.
const std::string kRevision = " w:id=\"1\" w:author=\"A\" w:date=\"2024-01-01T00:00:00Z\"";

std::string Ins(const std::string& content) {
  return "<w:ins" + kRevision + ">" + content + "</w:ins>";
}
std::string Del(const std::string& content) {
  return "<w:del" + kRevision + ">" + content + "</w:del>";
}
std::string TextRun(const std::string& text) { return "<w:r><w:t>" + text + "</w:t></w:r>"; }
// WordprocessingML writes the text of a deleted run as w:delText, so the deletions in the cases
// are built with this helper and not with TextRun.
std::string DeletedRun(const std::string& text) {
  return "<w:r><w:delText>" + text + "</w:delText></w:r>";
}
std::string P(const std::string& content) { return "<w:p>" + content + "</w:p>"; }
// A cell has to hold at least one paragraph, so a kept cell adds one '|' to the final text.
std::string Cell(const std::string& content) { return "<w:tc>" + P(content) + "</w:tc>"; }
std::string FieldChar(const std::string& type) {
  return "<w:r><w:fldChar w:fldCharType=\"" + type + "\"/></w:r>";
}

// The main text with each paragraph mark as '|' and the terminator dropped.
std::string FinalText(const std::string& body, size_t* sections = nullptr) {
  StoryProbe probe(PackageBuilder::MinimalDocument(body));
  ReadImage image;
  // EXPECT stands here because ASSERT returns without a value, which a function returning a string
  // does not allow. After a failed import the image stays empty, so the text comes back empty and
  // the caller's comparison fails as well.
  EXPECT_EQ(probe.RunImport(&image), 0);
  if (sections != nullptr) *sections = image.sections.size();
  std::string text;
  for (const WideString& block : image.mainTexts) {
    for (WCHAR unit : block) {
      if (unit == 0) continue;
      // Unit 10 is the paragraph mark. The cast to char keeps the value for ASCII, which is all
      // that the texts in these tests use; the units of "ac", then 10 and 0, come out as "ac|".
      text.push_back(unit == 10 ? '|' : static_cast<char>(unit));
    }
  }
  return text;
}

// The cases put revisions around runs, paragraphs, rows and cells, and inside hyperlinks, fields
// and wrappers. Field instructions do not show: in the case with separate field characters " DATE
// " is left out, the deleted NUMPAGES and "9" are dropped, and "3|" remains. The table cases close
// with an empty paragraph, yet the expected text has one '|' for each kept cell and none beyond
// that.
TEST(TrackedChangesTest, TheTextIsThatOfTheFinalDocument) {
  const struct {
    const char* name;
    std::string body;
    std::string text;
  } cases[] = {
      {"an insertion in a run", P(TextRun("a") + Ins(TextRun("b")) + TextRun("c")), "abc|"},
      {"a deletion in a run", P(TextRun("a") + Del(DeletedRun("x")) + TextRun("c")), "ac|"},
      {"an inserted paragraph, its mark marked inserted",
       P(TextRun("a")) + "<w:p><w:pPr><w:rPr><w:ins" + kRevision + "/></w:rPr></w:pPr>" +
           Ins(TextRun("new")) + "</w:p>",
       "a|new|"},
      {"paragraphs inside an insertion",
       Ins(P(TextRun("one")) + P(TextRun("two"))) + P(TextRun("end")), "one|two|end|"},
      {"paragraphs inside a deletion",
       P(TextRun("a")) + Del(P(DeletedRun("gone"))) + P(TextRun("b")), "a|b|"},
      {"a moved range",
       P("<w:moveFromRangeStart w:id=\"2\" w:name=\"m\"/><w:moveFrom" + kRevision + ">" +
         TextRun("moved") + "</w:moveFrom><w:moveFromRangeEnd w:id=\"2\"/>" + TextRun("stay")) +
           P("<w:moveToRangeStart w:id=\"3\" w:name=\"m\"/><w:moveTo" + kRevision + ">" +
             TextRun("moved") + "</w:moveTo><w:moveToRangeEnd w:id=\"3\"/>"),
       "stay|moved|"},
      {"an inserted table row, marked in its properties",
       "<w:tbl><w:tr>" + Cell(TextRun("r1")) + "</w:tr><w:tr><w:trPr><w:ins" + kRevision +
           "/></w:trPr>" + Cell(Ins(TextRun("r2"))) + "</w:tr></w:tbl>" + P(""),
       "r1|r2|"},
      {"table rows inside an insertion and a deletion",
       "<w:tbl><w:tr>" + Cell(TextRun("r1")) + "</w:tr>" +
           Ins("<w:tr>" + Cell(TextRun("r2")) + "</w:tr>") +
           Del("<w:tr>" + Cell(DeletedRun("r3")) + "</w:tr>") + "</w:tbl>" + P(""),
       "r1|r2|"},
      {"cells inside an insertion and a deletion",
       "<w:tbl><w:tr>" + Ins(Cell(TextRun("c1"))) + Del(Cell(DeletedRun("c2"))) +
           Cell(TextRun("c3")) + "</w:tr></w:tbl>" + P(""),
       "c1|c3|"},
      {"a deletion inside a hyperlink",
       P("<w:hyperlink>" + TextRun("li") + Del(DeletedRun("x")) + Ins(TextRun("nk")) +
         "</w:hyperlink>"),
       "link|"},
      {"a deletion inside a simple field's result",
       P("<w:fldSimple w:instr=\" DATE \">" + Del(DeletedRun("9")) + Ins(TextRun("3")) +
         "</w:fldSimple>"),
       "3|"},
      {"a deletion inside a field's result",
       P(FieldChar("begin") + "<w:r><w:instrText> DATE </w:instrText></w:r>" +
         Del("<w:r><w:delInstrText> NUMPAGES </w:delInstrText></w:r>") + FieldChar("separate") +
         Del(DeletedRun("9")) + Ins(TextRun("3")) + FieldChar("end")),
       "3|"},
      {"an insertion inside a wrapper",
       P("<w:customXml w:element=\"x\">" + Ins(TextRun("c")) +
         "</w:customXml><w:sdt><w:sdtContent>" + Ins(TextRun("s")) + Del(DeletedRun("x")) +
         "</w:sdtContent></w:sdt>"),
       "cs|"},
      {"deleted text outside a deletion",
       P("<w:r><w:t>a</w:t><w:delText>x</w:delText><w:delInstrText>y</w:delInstrText></w:r>"),
       "a|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The body is printed on failure, as the case name alone does not show the markup that was
    // read.
    EXPECT_EQ(FinalText(c.body), c.text) << c.body;
  }
}

// A section break inside inserted paragraphs ends its section in both
// passes; one inside deleted paragraphs ends none.
TEST(TrackedChangesTest, SectionBreaksFollowTheFinalDocument) {
  // Section properties inside w:pPr make this the last paragraph of its section.
  const std::string boundary = "<w:p><w:pPr><w:sectPr/></w:pPr>" + TextRun("abc") + "</w:p>";
  size_t sections = 0;
  // The kept boundary closes the first section after "abc", and the body's own w:sectPr closes the
  // second after "de".
  EXPECT_EQ(FinalText(Ins(boundary) + P(TextRun("de")) + "<w:sectPr/>", &sections), "abc|de|");
  EXPECT_EQ(sections, 2u);
  // Dropping the paragraph takes its section break along, so "de" belongs to the single section
  // that the body's w:sectPr ends.
  EXPECT_EQ(FinalText(Del(boundary) + P(TextRun("de")) + "<w:sectPr/>", &sections), "de|");
  EXPECT_EQ(sections, 1u);
}

}  // namespace
