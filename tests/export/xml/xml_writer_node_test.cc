// The element-tree writer over the DOM document: serialised bytes of small
// trees, indentation, discarding, namespaces, values and failures.
#include "export/xml/xml_writer_node.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "com_classes.h"
#include "runtime/filter_error.h"
#include "runtime/memory/global_block.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "testing.h"

namespace {

// The line end belongs to the finished document only; a tree saved before Finish has the
// declaration without it. Inside the tree, lines end with a line feed alone.
const char kDeclaration[] = "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n";
const char kWordNs[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

const WCHAR* W() { return kNamespaceTable[kNsWordprocessingMain].prefix; }
const WCHAR* WordUri() { return kNamespaceTable[kNsWordprocessingMain].name; }

using Root = std::unique_ptr<XmlWriterNode>;

// The caller owns only the root. Pointers from AddChild belong to the tree and are valid no longer
// than it, except for nodes taken out with DetachIfEmpty.
Root NewDocumentRoot() {
  Root root = XmlWriterNode::NewRoot(nullptr);
  root->CreateRootElement(kElementDocument, W(), WordUri());
  return root;
}

// The bytes the root's document saves.
std::string Saved(XmlWriterNode* root) {
  // The length comes from Stat because the global memory behind a stream can be larger than the
  // bytes written to it.
  IStream* stream = nullptr;
  root->SaveToStream(&stream);
  STATSTG stat{};
  EXPECT_EQ(stream->Stat(&stat, STATFLAG_NONAME), S_OK);
  HGLOBAL memory = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream, &memory), S_OK);
  std::string text;
  {
    // The handle still belongs to the stream, hence Borrowed. The inner scope ends the block
    // before the stream is released, and the bytes have been copied by then.
    GlobalBlock block(memory, GlobalBlock::Borrowed);
    const char* bytes = static_cast<const char*>(block.Lock());
    text.assign(bytes, static_cast<size_t>(stat.cbSize.QuadPart));
  }
  stream->Release();
  return text;
}

// Finish has to come before saving, since it is what puts the tree into the document.
std::string FinishedText(XmlWriterNode* root) {
  root->Finish(false);
  return Saved(root);
}

std::string Tabs(size_t n) { return std::string(n, '\t'); }

// Gives the result code for whatever the body throws, and 0 when it returns normally. The codes
// used below are 3 for out of memory and 9 for internal.
int32_t CodeOf(const std::function<void()>& body) { return RunAndMapExceptions(body); }

TEST(XmlWriterNodeTest, DocumentBodyParagraphRunIsIndentedWithLineFeedsAndTabs) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  XmlWriterNode* r = p->AddChild(kElementR, W());
  // Depth counts from 0 at the root: body is 1, p is 2, r is 3.
  EXPECT_EQ(r->depth(), 3);
  EXPECT_EQ(r->index(), 0);
  EXPECT_EQ(r->GetParent(), p);
  // A line feed and as many tabs as the child's depth go before each child; after the last child
  // come a line feed and one tab fewer. For r at depth 3 that is three tabs before it and two
  // before the end tag of p.
  EXPECT_EQ(std::string(FinishedText(root.get())),
            std::string(kDeclaration) + "<w:document xmlns:w=\"" + kWordNs +
                "\">\n\t<w:body>\n\t\t<w:p>\n\t\t\t<w:r/>\n\t\t</w:p>\n\t</w:body>\n</w:document>");
}

TEST(XmlWriterNodeTest, UnfinishedTreeSavesTheDeclarationAlone) {
  Root root = NewDocumentRoot();
  root->AddChild(kElementBody, W());
  EXPECT_EQ(Saved(root.get()), "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>");
}

// The indentation before an element at depth d and the closing text after
// it as the last child: at most 255 characters each.
TEST(XmlWriterNodeTest, IndentationIsCappedAt254Tabs) {
  struct Case {
    int depth;
    size_t before;
    size_t after;
  };
  // Before the element the tabs are the smaller of depth and 254, after it the smaller of depth -
  // 1 and 254. At depth 255 the first is already cut to 254 while the second reaches 254 by
  // itself; from 256 on both are cut.
  for (const Case c : {Case{1, 1, 0}, Case{2, 2, 1}, Case{254, 254, 253}, Case{255, 254, 254},
                       Case{256, 254, 254}, Case{300, 254, 254}}) {
    SCOPED_TRACE(c.depth);
    Root root = NewDocumentRoot();
    XmlWriterNode* node = root.get();
    // Adds the levels 1 to depth - 1, so that the leaf lands on the wanted depth. For depth 1 the
    // loop does not run and the leaf sits directly under the root.
    for (int d = 1; d < c.depth; ++d) node = node->AddChild(kElementR, W());
    XmlWriterNode* leaf = node->AddChild(kElementT, W());
    ASSERT_EQ(leaf->depth(), c.depth);
    const std::string text = FinishedText(root.get());
    const size_t at = text.find("<w:t/>");
    ASSERT_NE(at, std::string::npos);
    // The > that ends the preceding tag fixes where the whitespace begins, so a tab too many fails
    // as surely as one too few. The </ in the text expected after the leaf does the same at the
    // other end.
    const std::string expected_before = ">\n" + Tabs(c.before);
    EXPECT_EQ(text.substr(at - expected_before.size(), expected_before.size()), expected_before);
    const std::string expected_after = "<w:t/>\n" + Tabs(c.after) + "</";
    EXPECT_EQ(text.substr(at, expected_after.size()), expected_after);
  }
}

TEST(XmlWriterNodeTest, MakeIndentTextIsAtMost255Tabs) {
  EXPECT_EQ(MakeIndentText(0), WTEXT(""));
  EXPECT_EQ(MakeIndentText(-4), WTEXT(""));
  EXPECT_EQ(MakeIndentText(3), WTEXT("\t\t\t"));
  // This text has no line feed, so its limit of 255 is all tabs, one more than the 254 an indented
  // element gets.
  EXPECT_EQ(MakeIndentText(300).size(), 255u);
}

TEST(XmlWriterNodeTest, DiscardedLastChildLeavesNoLineFeedBeforeTheEndTag) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  p->AddChild(kElementR, W());
  XmlWriterNode* last = p->AddChild(kElementR, W());
  // The returned owner must be held while last is still used: after detaching, it alone keeps the
  // node alive.
  const Root detached = last->DetachIfEmpty();
  ASSERT_EQ(detached.get(), last);
  EXPECT_EQ(last->element(), nullptr);
  // The slot of a discarded child stays behind as null, and the later checks on p still count it
  // as having children.
  EXPECT_EQ(p->child(1), nullptr);
  EXPECT_TRUE(p->HasChildren());
  const std::string text = FinishedText(root.get());
  // The closing line feed and tabs come with the child in the last slot. That slot is empty here,
  // so the end tag of p follows the first run directly, while body, whose last child p is still
  // there, closes on a new line.
  EXPECT_NE(text.find("<w:p>\n\t\t\t<w:r/></w:p>\n\t</w:body>"), std::string::npos) << text;
}

TEST(XmlWriterNodeTest, PropertyElementWhoseChildrenWereDiscardedStaysAsEmptyElement) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  XmlWriterNode* ppr = p->AddChild(kElementPPr, W());
  XmlWriterNode* rpr = ppr->AddChild(kElementRPr, W());
  XmlWriterNode* bold = rpr->AddChild(kElementB, W());
  ASSERT_NE(bold->DetachIfEmpty(), nullptr);  // deleted with the owner it returns
  // A node that once had a child is refused even though the child is gone. The null result means
  // nothing was detached and the node still belongs to its parent.
  EXPECT_EQ(rpr->DetachIfEmpty(), nullptr);
  EXPECT_EQ(ppr->DetachIfEmpty(), nullptr);
  EXPECT_EQ(root->DetachIfEmpty(), nullptr);
  EXPECT_EQ(ppr->child(0), rpr);  // refused nodes stay their parents'
  EXPECT_EQ(rpr->child(0), nullptr);
  const std::string text = FinishedText(root.get());
  // With its only child discarded, rPr is written as an empty element. It is itself the last child
  // of pPr, so pPr still closes on its own line.
  EXPECT_NE(text.find("<w:pPr>\n\t\t\t\t<w:rPr/>\n\t\t\t</w:pPr>"), std::string::npos) << text;
}

TEST(XmlWriterNodeTest, DiscardedNodeOutlivesItsParentSafely) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  Root detached = p->DetachIfEmpty();
  ASSERT_EQ(detached.get(), p);
  // Detaching keeps the parent pointer. Once the root is reset that pointer leads to a deleted
  // node, so neither DestroyTree nor the destructor may follow it.
  EXPECT_EQ(p->GetParent(), body);
  root.reset();  // the parent goes first
  p->DestroyTree();
  detached.reset();
}

TEST(XmlWriterNodeTest, FinishSkipsSubtreesAttachedEarlier) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  p->AddChild(kElementR, W());
  // Finishes p ahead of the rest. The attached flag then makes the root's Finish pass over it, and
  // the text must equal that of a single Finish, with p written once.
  p->Finish(true);
  EXPECT_TRUE(p->attached());
  const std::string text = FinishedText(root.get());
  EXPECT_EQ(text, std::string(kDeclaration) + "<w:document xmlns:w=\"" + kWordNs +
                      "\">\n\t<w:body>\n\t\t<w:p>\n\t\t\t<w:r/>\n\t\t</w:p>\n\t</w:body>\n"
                      "</w:document>");
}

// Builds body > 2 paragraphs (properties with a discarded last child, runs
// with texts, a discarded last run), committing each paragraph's children as
// it is complete when `commit` is set.
std::string TwoParagraphs(bool commit) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  for (int n = 0; n < 2; ++n) {
    XmlWriterNode* p = body->AddChild(kElementP, W());
    XmlWriterNode* ppr = p->AddChild(kElementPPr, W());
    XmlWriterNode* rpr = ppr->AddChild(kElementRPr, W());
    // The value is the paragraph number, which tells the two paragraphs apart in the result.
    rpr->AddChild(kElementB, W())->SetIntAttribute(kAttributeVal, W(), n);
    XmlWriterNode* dropped = ppr->AddChild(kElementB, W());
    // The discarded child held the last slot of pPr, which is why the expected text has the end
    // tags of rPr and pPr side by side.
    EXPECT_NE(dropped->DetachIfEmpty(), nullptr);
    XmlWriterNode* r = p->AddChild(kElementR, W());
    r->AddChild(kElementT, W())->SetText(WTEXT("text"));
    r->AddChild(kElementT, W())->SetText(WideString(40, WTEXT('x')) + WTEXT("é"));
    XmlWriterNode* last = p->AddChild(kElementR, W());
    // Only the second paragraph loses its last run. The first must therefore end with an empty run
    // and a new line, the second with its end tag directly after the run before.
    if (n == 1) {
      EXPECT_NE(last->DetachIfEmpty(), nullptr);
    }
    if (commit) {
      p->CommitChildren();
      EXPECT_TRUE(p->HasChildren());
      // The slots are the properties and two runs. Committing empties them but keeps the count,
      // and the discarded run of the second paragraph counts too. Child pointers taken before the
      // commit are no longer reachable through p.
      EXPECT_EQ(p->child_slot_count(), 3u);
      EXPECT_EQ(p->child(0), nullptr);
    }
  }
  return FinishedText(root.get());
}

TEST(XmlWriterNodeTest, CommittedChildrenAreWrittenAsFinishWritesThem) {
  const std::string expected = TwoParagraphs(false);
  EXPECT_EQ(TwoParagraphs(true), expected);
  EXPECT_NE(expected.find("<w:pPr>\n\t\t\t\t<w:rPr>\n\t\t\t\t\t<w:b w:val=\"0\"/>"
                          "\n\t\t\t\t</w:rPr></w:pPr>"),
            std::string::npos)
      << expected;
  EXPECT_NE(expected.find("</w:r>\n\t\t\t<w:r/>\n\t\t</w:p>"), std::string::npos) << expected;
  EXPECT_NE(expected.find("</w:r></w:p>\n\t</w:body>"), std::string::npos) << expected;
}

TEST(XmlWriterNodeTest, ChildWithoutNamespaceInheritsTheDefaultNamespace) {
  Root root = XmlWriterNode::NewRoot(nullptr);
  const NamespaceRecord declared[] = {kNamespaceTable[kNsDocPropsVTypes]};
  // With a null prefix the URI becomes the default namespace, written as a plain xmlns; the
  // declared entries add their prefixed declarations after it.
  root->CreateRootElement(kElementProperties, nullptr, kNamespaceTable[kNsExtendedProperties].name,
                          declared);
  // Created without prefix or URI, the child must take over the root's default namespace. If it
  // were in no namespace, the serialiser would have to write an empty xmlns on it.
  root->AddChild(kElementApplication)->SetText(WTEXT("ZR_DOX"));
  EXPECT_EQ(FinishedText(root.get()),
            std::string(kDeclaration) +
                "<Properties xmlns=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                "extended-properties\" xmlns:vt=\"http://schemas.openxmlformats.org/"
                "officeDocument/2006/docPropsVTypes\">\n\t<Application>ZR_DOX</Application>\n"
                "</Properties>");
}

TEST(XmlWriterNodeTest, PrefixedChildUnderTheRootDeclarationHasNoDeclarationOfItsOwn) {
  Root root = XmlWriterNode::NewRoot(nullptr);
  const NamespaceRecord& dc = kNamespaceTable[kNsDcElements];
  const NamespaceRecord& cp = kNamespaceTable[kNsCoreProperties];
  // Entries without prefix are skipped.
  const NamespaceRecord declared[] = {dc, kNamespaceTable[kNsContentTypes]};
  root->CreateRootElement(kElementCoreProperties, cp.prefix, cp.name, declared);
  // Uses the same prefix and URI as the declaration on the root, so the serialiser has no reason
  // to repeat it on the child.
  root->AddChild(kElementTitle, dc.prefix, dc.name);
  const std::string text = FinishedText(root.get());
  EXPECT_EQ(text, std::string(kDeclaration) +
                      "<cp:coreProperties xmlns:cp=\"http://schemas.openxmlformats.org/package/"
                      "2006/metadata/core-properties\" xmlns:dc=\"http://purl.org/dc/elements/"
                      "1.1/\">\n\t<dc:title/>\n</cp:coreProperties>");
}

TEST(XmlWriterNodeTest, AttributesAndTextsAreWrittenInOrderAndEscaped) {
  Root root = NewDocumentRoot();
  XmlWriterNode* body = root->AddChild(kElementBody, W());
  XmlWriterNode* p = body->AddChild(kElementP, W());
  p->SetIntAttribute(kAttributeVal, W(), -5);
  p->SetAttribute(kAttributeName, W(), WTEXT("a<b&c\"d"));
  p->SetStringAttributeByName(WTEXT("Target"), WTEXT("x y"));
  VARIANT number;
  VariantInit(&number);
  number.vt = VT_I4;
  number.lVal = 12;
  p->SetAttributeByName(WTEXT("Id"), number);
  // The second value replaces -5 but keeps the attribute's first position, so w:val="7" still
  // stands before w:name.
  p->SetIntAttribute(kAttributeVal, W(), 7);  // replaces in place
  XmlWriterNode* t = p->AddChild(kElementT, W());
  t->SetText(WTEXT("1 < 2 & \"3\""));
  XmlWriterNode* r = p->AddChild(kElementR, W());
  r->SetIntText(-42);
  const std::string text = FinishedText(root.get());
  // Double quotes are escaped in attribute values but stay as they are in element text, as the
  // next check shows.
  EXPECT_NE(text.find("<w:p w:val=\"7\" w:name=\"a&lt;b&amp;c&quot;d\" Target=\"x y\" Id=\"12\">"),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("<w:t>1 &lt; 2 &amp; \"3\"</w:t>"), std::string::npos) << text;
  EXPECT_NE(text.find("<w:r>-42</w:r>"), std::string::npos) << text;
}

TEST(XmlWriterNodeTest, UnitsXmlCannotHoldAreWrittenAsReplacementCharacters) {
  EXPECT_EQ(MakeXmlSafeText(WTEXT("a\tb\nc\rd")), WTEXT("a\tb\nc\rd"));
  // Of the units below 0x20 only tab, line feed and carriage return pass. Every other one becomes
  // a single U+FFFD, so the length stays the same.
  EXPECT_EQ(MakeXmlSafeText(WTEXT("\x0001\x000B\x001F")), WTEXT("\xFFFD\xFFFD\xFFFD"));
  EXPECT_EQ(MakeXmlSafeText(WTEXT("\xFFFE\xFFFF\xFFFD")), WTEXT("\xFFFD\xFFFD\xFFFD"));
  const WideString pair = WTEXT("\xD83D\xDE00");
  EXPECT_EQ(MakeXmlSafeText(pair), pair);
  EXPECT_EQ(MakeXmlSafeText(WideString(WTEXT("x\xD83D")) + WTEXT("y")), WTEXT("x\xFFFDy"));
  // Both halves of a pair are here but in the wrong order, so each counts as alone and is replaced
  // separately.
  EXPECT_EQ(MakeXmlSafeText(WideString(WTEXT("\xDE00\xD83D"))), WTEXT("\xFFFD\xFFFD"));

  Root root = NewDocumentRoot();
  XmlWriterNode* t = root->AddChild(kElementT, W());
  // The high surrogate is followed by U+FFFF, not by a low one, so it stands alone. Together with
  // U+FFFF and U+0001 that makes three replacements of three UTF-8 bytes each, while the valid
  // pair becomes one character of four bytes.
  t->SetText(WideString(WTEXT("a\xD800")) + WTEXT("\xFFFF") + WTEXT("\x0001") + pair);
  t->SetAttribute(kAttributeVal, W(), WideString(WTEXT("\xDC00")));
  const std::string text = FinishedText(root.get());
  EXPECT_NE(text.find("<w:t w:val=\"\xEF\xBF\xBD\">a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"
                      "\xF0\x9F\x98\x80</w:t>"),
            std::string::npos)
      << text;
}

TEST(XmlWriterNodeTest, IdsOutsideTheNameTablesFailWithInternal) {
  // The count is the first position past the table, and -1 lies just before it; both ends must be
  // refused before the table is read.
  EXPECT_EQ(CodeOf([] {
              Root root = XmlWriterNode::NewRoot(nullptr);
              root->CreateRootElement(static_cast<ElementId>(kElementNameCount), nullptr, nullptr);
            }),
            9);
  EXPECT_EQ(CodeOf([] {
              Root root = XmlWriterNode::NewRoot(nullptr);
              root->CreateRootElement(-1, nullptr, nullptr);
            }),
            9);
  EXPECT_EQ(
      CodeOf([] { NewDocumentRoot()->AddChild(static_cast<ElementId>(kElementNameCount), W()); }),
      9);
  EXPECT_EQ(CodeOf([] {
              NewDocumentRoot()->SetAttribute(static_cast<AttributeId>(kAttributeNameCount),
                                              nullptr, WTEXT("x"));
            }),
            9);
  Root root = NewDocumentRoot();
  EXPECT_EQ(root->child_slot_count(), 0u);
}

TEST(XmlWriterNodeTest, CallsWithoutAnElementFailWithInternal) {
  // A root whose element was never created.
  EXPECT_EQ(CodeOf([] { XmlWriterNode::NewRoot(nullptr)->AddChild(kElementBody, W()); }), 9);
  EXPECT_EQ(CodeOf([] { XmlWriterNode::NewRoot(nullptr)->SetText(WTEXT("x")); }), 9);
  // Saving a child node, which has no document of its own.
  EXPECT_EQ(CodeOf([] {
              // Only the root holds the document that can be saved; a child has just its element.
              Root root = NewDocumentRoot();
              IStream* stream = nullptr;
              root->AddChild(kElementBody, W())->SaveToStream(&stream);
            }),
            9);
}

TEST(XmlWriterNodeTest, MissingDomClassEndsWithInternal) {
  // The removal affects every later creation of the class in this process. Up to the restoring
  // call the checks are EXPECT, not ASSERT, so a failing one cannot leave the test with the class
  // still missing.
  ASSERT_TRUE(ZrTestRemoveClass(WTEXT("Msxml2.DOMDocument.3.0")));
  IXMLDOMDocument* document = nullptr;
  EXPECT_FALSE(CreateDomDocument(&document));
  EXPECT_EQ(document, nullptr);
  EXPECT_EQ(CodeOf([] { XmlWriterNode::NewRoot(nullptr); }), 9);
  ZrTestRestoreClasses();
  // The pointer is input as well as output: a document already in it is released, so it must be
  // null or valid on entry.
  ASSERT_TRUE(CreateDomDocument(&document));
  ASSERT_NE(document, nullptr);
  // A second call releases the first document.
  ASSERT_TRUE(CreateDomDocument(&document));
  document->Release();
}

// Every allocation of building, finishing and saving a tree fails in turn:
// each run ends with out of memory and leaves nothing behind.
TEST(XmlWriterNodeTest, OutOfMemoryAnywhereIsReportedAsOutOfMemory) {
  bool finished = false;
  long failed_runs = 0;
  // Run n makes the nth allocation fail. Once a run needs fewer than n allocations the failure is
  // never used up, and that run ends the loop; the limit of 2000 stops a loop that would not get
  // there.
  for (long n = 1; n < 2000 && !finished; ++n) {
    SCOPED_TRACE(n);
    ZrTestFailNthAllocation(n);
    const int32_t code = CodeOf([] {
      Root root = NewDocumentRoot();
      XmlWriterNode* p = root->AddChild(kElementBody, W())->AddChild(kElementP, W());
      p->SetIntAttribute(kAttributeVal, W(), 3);
      p->AddChild(kElementT, W())->SetText(WTEXT("text"));
      // Saves once before Finish and once after, so that failures in both states are covered.
      Saved(root.get());
      FinishedText(root.get());
    });
    // Must be read before the next line, which switches the failure off and would lose the answer.
    finished = ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (!finished) ++failed_runs;
    EXPECT_EQ(code, finished ? 0 : 3);
  }
  EXPECT_TRUE(finished);
  // Guards against a test that proves nothing: if the failures never took effect, the first run
  // would already end the loop with no failed run.
  EXPECT_GT(failed_runs, 20);
}

TEST(XmlWriterNodeTest, ClearRootLeavesTheRootToItsOwner) {
  Root root = NewDocumentRoot();
  root->AddChild(kElementBody, W())->AddChild(kElementP, W());
  // Releases the document, the element and the children but not the node itself, which the
  // unique_ptr still deletes afterwards.
  root->ClearRoot();
  EXPECT_EQ(root->document(), nullptr);
  EXPECT_EQ(root->element(), nullptr);
  EXPECT_FALSE(root->HasChildren());
  root.reset();  // the owner deletes it
}

}  // namespace
