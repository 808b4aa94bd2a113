// The SAX dispatch over small XML strings: which elements reach which
// handler, skipping, the handler stack, text collection, the pass-through
// and run-level handling, and how a parse ends.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

namespace {

const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const std::string kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// A w:document (or another root) with the w:, mc: and an unlisted x:
// prefix bound.
std::string Root(const std::string& name, const std::string& content) {
  return "<" + name + " xmlns:w=\"" + kW + "\" xmlns:mc=\"" + kMc + "\" xmlns:x=\"urn:unlisted\">" +
         content + "</" + name + ">";
}

std::string Ascii(const WCHAR* text) {
  std::string out;
  for (; *text != 0; ++text) out += static_cast<char>(*text);
  return out;
}

std::string Join(const std::vector<std::string>& items) {
  std::string out;
  for (const std::string& item : items) out += (out.empty() ? "" : " ") + item;
  return out;
}

class DispatchProbe : public ImportProbe {
 public:
  DispatchProbe() { CreateCaptureObjects(); }

  // The current element as prefix:name ("-" without namespace, "?" for an
  // unlisted local name).
  std::string Name() const {
    const ElementContext& c = *m_xmlState.context;
    std::string prefix = c.namespaceId == kNsWordprocessingMain    ? "w"
                         : c.namespaceId == kNsMarkupCompatibility ? "mc"
                         : c.namespaceId == -2                     ? "-"
                                                                   : std::to_string(c.namespaceId);
    return prefix + ":" + (c.elementId >= 0 ? Ascii(kElementNames[c.elementId]) : "?");
  }

  // Logs every element and its end, reading all children.
  void OnAny() {
    log.push_back(Name());
    PushHandlers(AsHandler(&DispatchProbe::OnAny), AsHandler(&DispatchProbe::OnAnyEnd));
  }
  void OnAnyEnd() { log.push_back("/" + Name()); }

  // A root that hands its children to OnAny without logging itself.
  void OnQuietRoot() {
    m_xmlState.parseFlags |= RootSeen;
    PushStartHandler(AsHandler(&DispatchProbe::OnAny));
  }

  // Three handler levels, each logging which one received the element.
  void OnLevelA() {
    log.push_back("A:" + Name());
    PushStartHandler(AsHandler(&DispatchProbe::OnLevelB));
  }
  void OnLevelB() {
    log.push_back("B:" + Name());
    PushStartHandler(AsHandler(&DispatchProbe::OnLevelC));
  }
  void OnLevelC() { log.push_back("C:" + Name()); }

  // A paragraph's content: runs are read, the wrappers seen through, the
  // rest goes to the run-level filter.
  void OnParagraphRoot() { PushStartHandler(AsHandler(&DispatchProbe::OnParagraphChild)); }
  void OnParagraphChild() {
    const ElementKey key = CurrentElementKey();
    if (key == MakeElementKey(kNsWordprocessingMain, kElementR)) {  // w:r
      PushStartHandler(AsHandler(&DispatchProbe::OnRunChild));
    } else if (key == MakeElementKey(kNsWordprocessingMain, kElementCustomXml)) {  // w:customXml
      PushWrapperHandlers(&ImportProbe::OnCustomXmlChild,
                          AsHandler(&DispatchProbe::OnParagraphChild));
    } else if (key == MakeElementKey(kNsWordprocessingMain, kElementSdt)) {  // w:sdt
      PushWrapperHandlers(&ImportProbe::OnSdtChild, AsHandler(&DispatchProbe::OnParagraphChild));
    } else {
      HandleRunLevelElement();
      if ((m_xmlState.parseFlags & Consumed) != 0) log.push_back("consumed " + Name());
      if ((m_xmlState.parseFlags & PassedOn) != 0) log.push_back("passed " + Name());
    }
  }
  // Block content: paragraphs are read, the wrappers seen through.
  void OnBlockRoot() { PushStartHandler(AsHandler(&DispatchProbe::OnBlockChild)); }
  void OnBlockChild() {
    const ElementKey key = CurrentElementKey();
    if (key == MakeElementKey(kNsWordprocessingMain, kElementP)) {  // w:p
      PushStartHandler(AsHandler(&DispatchProbe::OnParagraphChild));
    } else if (key == MakeElementKey(kNsWordprocessingMain, kElementCustomXml)) {  // w:customXml
      PushWrapperHandlers(&ImportProbe::OnCustomXmlChild, AsHandler(&DispatchProbe::OnBlockChild));
    } else if (key == MakeElementKey(kNsWordprocessingMain, kElementSdt)) {  // w:sdt
      PushWrapperHandlers(&ImportProbe::OnSdtChild, AsHandler(&DispatchProbe::OnBlockChild));
    }
  }
  void OnRunChild() {
    if (CurrentElementKey() == MakeElementKey(kNsWordprocessingMain, kElementT)) {  // w:t
      CaptureElementText(&piece, AsHandler(&DispatchProbe::OnTextEnd));
    }
  }
  void OnTextEnd() {
    EndTextCollection();
    text += piece;
  }

  // Collects the whole text of the root, its children skipped.
  void OnCollectingRoot() { CollectTextInto(&text); }

  // Reads its children, but hands theirs to no handler at all.
  void OnRootWithoutChildHandler() {
    log.push_back(Name());
    PushHandlers(nullptr, AsHandler(&DispatchProbe::OnAnyEnd));
  }

  // Throws from inside the subtree, with a text handler set.
  void OnThrowingChild() {
    log.push_back(Name());
    if (m_xmlState.context->elementId == kElementT) {  // w:t
      m_xmlState.textHandler = &ImportProbe::AppendCollectedText;
      ThrowCFError(FilterError::ReadFailed);
    }
    PushStartHandler(AsHandler(&DispatchProbe::OnThrowingChild));
  }

  std::vector<std::string> log;
  WideString piece;
  WideString text;
};

struct DispatchCase {
  const char* name;
  std::string content;
  std::string expected;
};

void PrintTo(const DispatchCase& c, std::ostream* os) { *os << c.name; }

class DispatchTableTest : public testing::TestWithParam<DispatchCase> {};

TEST_P(DispatchTableTest, LogsTheElementsThatReachAHandler) {
  DispatchProbe probe;
  probe.ParseText(Root("w:document", GetParam().content), AsHandler(&DispatchProbe::OnQuietRoot));
  EXPECT_EQ(Join(probe.log), GetParam().expected);
  EXPECT_EQ(probe.xmlState().depth, 0);
  EXPECT_EQ(probe.xmlState().partPhase, PartPhase::None);
  EXPECT_EQ(probe.xmlState().startHandler, nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Elements, DispatchTableTest,
    testing::Values(
        DispatchCase{"UnlistedNamespaceSkippedWithSubtree",
                     "<w:p><x:foo><w:r/><w:t/></x:foo><w:r/></w:p>", "w:p w:r /w:r /w:p"},
        DispatchCase{"UnlistedLocalNameDispatchedAsMinusOne", "<w:zzz><w:b/></w:zzz>",
                     "w:? w:b /w:b /w:?"},
        DispatchCase{"ElementWithoutNamespaceDispatched", "<plain/>", "-:? /-:?"},
        DispatchCase{"FallbackReadInPlaceOfAlternateContent",
                     "<mc:AlternateContent><mc:Choice Requires=\"x\"><w:b/></mc:Choice>"
                     "<mc:Fallback><w:tab/></mc:Fallback></mc:AlternateContent><w:i/>",
                     "w:tab /w:tab w:i /w:i"},
        DispatchCase{"SecondFallbackIgnored",
                     "<mc:AlternateContent><mc:Fallback><w:tab/></mc:Fallback>"
                     "<mc:Fallback><w:b/></mc:Fallback></mc:AlternateContent>",
                     "w:tab /w:tab"},
        DispatchCase{"AlternateContentInsideFallbackIgnored",
                     "<mc:AlternateContent><mc:Fallback><mc:AlternateContent>"
                     "<mc:Fallback><w:b/></mc:Fallback></mc:AlternateContent><w:tab/>"
                     "</mc:Fallback></mc:AlternateContent>",
                     "w:tab /w:tab"},
        DispatchCase{"ChoiceOnlyGivesNothing",
                     "<mc:AlternateContent><mc:Choice Requires=\"x\"><w:b/></mc:Choice>"
                     "</mc:AlternateContent><w:i/>",
                     "w:i /w:i"},
        DispatchCase{"SuccessiveAlternateContentsEachGiveTheirFallback",
                     "<mc:AlternateContent><mc:Fallback><w:b/></mc:Fallback></mc:AlternateContent>"
                     "<mc:AlternateContent><mc:Fallback><w:i/></mc:Fallback></mc:AlternateContent>",
                     "w:b /w:b w:i /w:i"},
        DispatchCase{"FallbackInsideAnElementOfTheSurroundingHandler",
                     "<w:r><mc:AlternateContent><mc:Choice Requires=\"x\"><w:b/></mc:Choice>"
                     "<mc:Fallback><w:t/></mc:Fallback></mc:AlternateContent></w:r>",
                     "w:r w:t /w:t /w:r"},
        DispatchCase{"OtherMarkupCompatibilityElementSkipped", "<mc:Other><w:b/></mc:Other><w:i/>",
                     "w:i /w:i"}),
    [](const testing::TestParamInfo<DispatchCase>& info) { return std::string(info.param.name); });

TEST(DispatchTest, MarkupCompatibilityStateIsBackToZeroAfterThePart) {
  DispatchProbe probe;
  probe.ParseText(Root("w:document",
                       "<mc:AlternateContent><mc:Fallback><mc:AlternateContent/><w:b/>"
                       "</mc:Fallback></mc:AlternateContent>"),
                  AsHandler(&DispatchProbe::OnQuietRoot));
  EXPECT_EQ(probe.xmlState().alternateContentNesting, 0);
  EXPECT_FALSE(probe.xmlState().alternateBranchTaken);
  EXPECT_FALSE(probe.xmlState().choiceAttributes);
}

TEST(DispatchTest, StartHandlersAreRestoredLevelByLevel) {
  DispatchProbe probe;
  probe.ParseText(Root("w:document", "<w:body><w:p><w:r/></w:p><w:tbl/></w:body><w:sectPr/>"),
                  AsHandler(&DispatchProbe::OnLevelA));
  EXPECT_EQ(Join(probe.log), "A:w:document B:w:body C:w:p C:w:tbl B:w:sectPr");
}

TEST(DispatchTest, DeepNestingGrowsTheStacks) {
  std::string open;
  std::string close;
  for (int i = 0; i < 60; ++i) {
    open += "<w:p>";
    close += "</w:p>";
  }
  DispatchProbe probe;
  probe.ParseText(Root("w:document", open + close), AsHandler(&DispatchProbe::OnQuietRoot));
  ASSERT_EQ(probe.log.size(), 120u);
  EXPECT_EQ(probe.log.front(), "w:p");
  EXPECT_EQ(probe.log.back(), "/w:p");
  EXPECT_GE(probe.xmlState().contexts.size(), 62u);
  EXPECT_EQ(probe.xmlState().frames.size(), probe.xmlState().contexts.size());
  EXPECT_EQ(probe.xmlState().elementCounter, 61);
}

TEST(DispatchTest, ElementsDeeperThanTheDepthLimitGiveInvalidContent) {
  // The root and its nested paragraphs, `depth` elements in all.
  const auto nested = [](int32_t depth) {
    std::string open;
    std::string close;
    for (int32_t i = 1; i < depth; ++i) {
      open += "<w:p>";
      close += "</w:p>";
    }
    return Root("w:document", open + close);
  };
  DispatchProbe deepest;
  EXPECT_EQ(CodeOf([&] {
              deepest.ParseText(nested(kMaxElementDepth), AsHandler(&DispatchProbe::OnQuietRoot));
            }),
            0);
  EXPECT_EQ(deepest.xmlState().elementCounter, kMaxElementDepth);
  EXPECT_LE(deepest.xmlState().contexts.size(),
            static_cast<size_t>(kMaxElementDepth) + kStackGrowth);

  DispatchProbe too_deep;
  EXPECT_EQ(CodeOf([&] {
              too_deep.ParseText(nested(kMaxElementDepth + 1),
                                 AsHandler(&DispatchProbe::OnQuietRoot));
            }),
            2);
}

TEST(DispatchTest, CollectedTextIncludesSkippedChildren) {
  DispatchProbe probe;
  probe.ParseText(Root("w:t", "a<w:r>b<x:y>c</x:y></w:r>d"),
                  AsHandler(&DispatchProbe::OnCollectingRoot));
  EXPECT_EQ(probe.text, WTEXT("abcd"));
  EXPECT_EQ(probe.xmlState().textHandler, nullptr);
}

TEST(DispatchTest, InsertionsAreReadDeletionsDroppedAndWrappersSeenThrough) {
  DispatchProbe probe;
  probe.ParseText(Root("w:p",
                       "<w:r><w:t>a</w:t></w:r>"
                       "<w:del><w:r><w:t>b</w:t></w:r></w:del>"
                       "<w:ins><w:r><w:t>c</w:t></w:r></w:ins>"
                       "<w:moveFrom><w:r><w:t>m</w:t></w:r></w:moveFrom><w:proofErr/><w:permStart/>"
                       "<w:bookmarkStart/>"
                       "<w:customXml><w:customXmlPr><w:r><w:t>x</w:t></w:r></w:customXmlPr>"
                       "<w:r><w:t>d</w:t></w:r></w:customXml>"
                       "<w:sdt><w:sdtPr><w:r><w:t>y</w:t></w:r></w:sdtPr>"
                       "<w:sdtContent><w:r><w:t>e</w:t></w:r></w:sdtContent>"
                       "<w:sdtEndPr><w:r><w:t>z</w:t></w:r></w:sdtEndPr></w:sdt>"),
                  AsHandler(&DispatchProbe::OnParagraphRoot));
  EXPECT_EQ(probe.text, WTEXT("acde"));
  EXPECT_EQ(Join(probe.log),
            "consumed w:del consumed w:ins consumed w:moveFrom consumed w:proofErr "
            "consumed w:permStart consumed w:bookmarkStart passed w:bookmarkStart");
}

TEST(DispatchTest, NestedWrappersForwardToTheirOwnHandlers) {
  // The inner wrappers forward to the paragraph handler; when they end, the
  // outer ones forward to the block handler again.
  DispatchProbe probe;
  probe.ParseText(Root("w:body",
                       "<w:customXml><w:p><w:customXml><w:r><w:t>a</w:t></w:r></w:customXml>"
                       "<w:sdt><w:sdtContent><w:r><w:t>b</w:t></w:r></w:sdtContent></w:sdt></w:p>"
                       "<w:p><w:r><w:t>c</w:t></w:r></w:p>"
                       "<w:sdt><w:sdtContent><w:p><w:r><w:t>d</w:t></w:r></w:p>"
                       "<w:customXml><w:p><w:r><w:t>e</w:t></w:r></w:p></w:customXml>"
                       "</w:sdtContent></w:sdt>"
                       "<w:p><w:r><w:t>f</w:t></w:r></w:p></w:customXml>"
                       "<w:p><w:r><w:t>g</w:t></w:r></w:p>"),
                  AsHandler(&DispatchProbe::OnBlockRoot));
  EXPECT_EQ(probe.text, WTEXT("abcdefg"));
  EXPECT_EQ(Join(probe.log), "");
  EXPECT_EQ(probe.xmlState().forwardHandler, nullptr);
}

TEST(DispatchTest, MissingStartHandlerStopsTheParseWithoutError) {
  DispatchProbe probe;
  probe.ParseText(Root("w:document", "<w:body><w:p/></w:body><w:sectPr/>"),
                  AsHandler(&DispatchProbe::OnRootWithoutChildHandler));
  EXPECT_EQ(Join(probe.log), "w:document");
  EXPECT_NE(probe.xmlState().parseFlags & DispatchStopped, 0u);
  EXPECT_EQ(probe.xmlState().parseFlags & Aborted, 0u);
  // Some readers report the handler's stop to the error handler as well.
  probe.fatalError(nullptr, WTEXT("stopped by the handler"), E_FAIL);
  EXPECT_EQ(probe.xmlState().parseFlags & Aborted, 0u);

  DispatchProbe no_root;
  EXPECT_EQ(CodeOf([&] { no_root.ParseText(Root("w:document", ""), nullptr); }), 0);
}

TEST(DispatchTest, MalformedXmlGivesInvalidContent) {
  DispatchProbe probe;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseText(Root("w:document", "<w:p></w:r>"),
                              AsHandler(&DispatchProbe::OnQuietRoot));
            }),
            2);
  EXPECT_NE(probe.xmlState().parseFlags & Aborted, 0u);
}

TEST(DispatchTest, UnboundPrefixGivesInvalidContent) {
  DispatchProbe probe;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseText(Root("w:document", "<q:p/>"), AsHandler(&DispatchProbe::OnQuietRoot));
            }),
            2);
}

TEST(DispatchTest, HandlerExceptionReachesTheCallerAndTheNextParseStartsClean) {
  DispatchProbe probe;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseText(Root("w:document",
                                   "<w:body><w:p><w:r><w:t>lost</w:t></w:r></w:p>"
                                   "</w:body>"),
                              AsHandler(&DispatchProbe::OnThrowingChild));
            }),
            4);
  EXPECT_EQ(Join(probe.log), "w:document w:body w:p w:r w:t");

  probe.log.clear();
  probe.ParseText(Root("w:document", "<w:p>text</w:p>"), AsHandler(&DispatchProbe::OnQuietRoot));
  EXPECT_EQ(Join(probe.log), "w:p /w:p");
  EXPECT_EQ(probe.xmlState().depth, 0);
  EXPECT_EQ(probe.xmlState().textHandler, nullptr);
}

}  // namespace
