/*
 * Builds XML trees through the MSXML DOM interfaces, saves them to a memory stream and compares
 * the bytes, and checks the results of calls that must be refused. NewDocument gives a configured
 * document, Element, SetAttribute and AppendText make nodes from it, and Save turns the finished
 * document into a string. Nodes stay outside the tree until they are appended, so a test links its
 * root to the document before it saves. Test strings are UTF-8 and cross the interface as UTF-16.
 * The helpers report failure through the test macros, not through return values.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msxml_test_support.h"
#include "runtime/text/wide_string.h"
#include "testing.h"
#include "win32.h"

namespace {

using msxml_test::Ref;
using msxml_test::Utf16;
using msxml_test::Utf8;

const char kW[] = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
const char kR[] = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";

// Owns one BSTR made from UTF-8 text. Used as a temporary argument, as in Bstr(name), it lives
// until the end of the full expression, so the string stays valid for the whole call and is freed
// straight after. Copying is deleted because two owners would free the same string twice.
class Bstr {
 public:
  explicit Bstr(const std::string& utf8) {
    const WideString text = Utf16(utf8);
    // The length is counted in UTF-16 units, not bytes: the two bytes C3 A9 become one unit, and
    // the four bytes F0 9F 98 80 become a surrogate pair of two. An empty string gives an
    // allocated BSTR of length zero, not a null pointer.
    m_value = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  }
  ~Bstr() { SysFreeString(m_value); }
  Bstr(const Bstr&) = delete;
  Bstr& operator=(const Bstr&) = delete;
  operator BSTR() const { return m_value; }

 private:
  BSTR m_value;
};

// A document set up as the export does.
Ref<IXMLDOMDocument> NewDocument() {
  Ref<IUnknown> unknown;
  // This function returns a value, so it can use EXPECT but not ASSERT, which needs a void
  // function. A failed step is therefore recorded and the code runs on to the next one.
  EXPECT_EQ(CoCreateInstance(CLSID_DOMDocument30, nullptr, 7, IID_IUnknown, unknown.OutVoid()),
            S_OK);
  EXPECT_EQ(OleRun(unknown.get()), S_OK);
  Ref<IXMLDOMDocument> document;
  EXPECT_EQ(unknown->QueryInterface(IID_IXMLDOMDocument, document.OutVoid()), S_OK);
  EXPECT_EQ(document->put_async(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_validateOnParse(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_resolveExternals(VARIANT_FALSE), S_OK);
  EXPECT_EQ(document->put_preserveWhiteSpace(VARIANT_TRUE), S_OK);
  return document;
}

// Goes through createNode because createElement takes no namespace URI. The prefix is part of the
// name and the URI is given beside it; neither adds an xmlns attribute here, so a declaration
// appears in the tree only if a test sets one itself.
Ref<IXMLDOMNode> Element(IXMLDOMDocument* document, const std::string& name,
                         const std::string& uri) {
  Ref<IXMLDOMNode> node;
  EXPECT_EQ(
      document->createNode(msxml_test::IntVariant(NODE_ELEMENT), Bstr(name), Bstr(uri), node.Out()),
      S_OK);
  return node;
}

// Makes a free attribute node, gives it its value and then links it to the element.
// createAttribute takes just a name, so "xmlns:w" or "p:val" is passed as a literal name with no
// URI. The node is queried for IXMLDOMElement because setAttributeNode belongs to that interface.
// A failed ASSERT leaves this helper but not the test that called it.
void SetAttribute(IXMLDOMDocument* document, IXMLDOMNode* node, const std::string& name,
                  const VARIANT& value) {
  Ref<IXMLDOMAttribute> attribute;
  ASSERT_EQ(document->createAttribute(Bstr(name), attribute.Out()), S_OK);
  ASSERT_EQ(attribute->put_value(value), S_OK);
  Ref<IXMLDOMElement> element;
  ASSERT_EQ(node->QueryInterface(IID_IXMLDOMElement, element.OutVoid()), S_OK);
  ASSERT_EQ(element->setAttributeNode(attribute.get(), nullptr), S_OK);
}

// Wraps the text in a string variant and hands over to the VARIANT overload, then clears the
// variant, which frees the BSTR allocated here.
void SetAttribute(IXMLDOMDocument* document, IXMLDOMNode* node, const std::string& name,
                  const std::string& value) {
  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  // The text is converted twice, once for the pointer and once for the length. Both temporaries
  // live until the end of the statement, so the pointer is still valid while SysAllocStringLen
  // copies from it.
  text.bstrVal = SysAllocStringLen(Utf16(value).data(), static_cast<UINT>(Utf16(value).size()));
  SetAttribute(document, node, name, text);
  VariantClear(&text);
}

void Append(IXMLDOMNode* parent, IXMLDOMNode* child) {
  ASSERT_EQ(parent->appendChild(child, nullptr), S_OK);
}

void AppendText(IXMLDOMDocument* document, IXMLDOMNode* parent, const std::string& text) {
  Ref<IXMLDOMText> node;
  ASSERT_EQ(document->createTextNode(Bstr(text), node.Out()), S_OK);
  Append(parent, node.get());
}

// Returns the exact bytes that the document writes to a stream in global memory, so callers can
// compare encoding, line ends and escapes and not just structure.
std::string Save(IXMLDOMDocument* document) {
  Ref<IStream> stream;
  // TRUE makes the stream free its memory block when it is released. The bytes must therefore be
  // copied out before the stream reference goes away at the end of this function.
  EXPECT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
  VARIANT destination;
  VariantInit(&destination);
  destination.vt = VT_UNKNOWN;
  // The variant borrows the stream pointer without adding a reference. It must not be passed to
  // VariantClear, which would release a reference that the Ref still owns.
  destination.punkVal = stream.get();
  EXPECT_EQ(document->save(destination), S_OK);
  LARGE_INTEGER zero{};
  ULARGE_INTEGER size{};
  // Moving by zero from the current position reports where the save stopped writing, which is the
  // length of the output. The memory block itself can be larger than that, so its size would not
  // do.
  stream->Seek(zero, STREAM_SEEK_CUR, &size);
  HGLOBAL block = nullptr;
  EXPECT_EQ(GetHGlobalFromStream(stream.get(), &block), S_OK);
  const char* bytes = static_cast<const char*>(GlobalLock(block));
  std::string result(bytes, static_cast<size_t>(size.QuadPart));
  GlobalUnlock(block);
  return result;
}

// A tree linked bottom-up with indentation text, as the export's element
// tree writer does.
struct TreeNode {
  // The node made for this entry. It stays unlinked until Attach appends it to the parent's
  // element.
  Ref<IXMLDOMNode> element;
  // The number of tabs in front of the element's start tag, 0 for the root. Attach does not work
  // it out, so it has to be one more than the parent's depth for the indentation to come out
  // right.
  int depth = 0;
  // Borrowed pointers in document order. The entries belong to the test, which has to keep them
  // alive until Attach returns.
  std::vector<TreeNode*> children;
};

// Links the children of a node first and the node to its parent afterwards, so each subtree is
// complete before it is joined. Each element gets a line break and its own tabs before it, and the
// last child also gets the line break for the parent's end tag. For example w:sz at depth 4 is
// preceded by four tabs and, being last in w:r, followed by a line break and three tabs, where the
// end tag of w:r then stands.
void Attach(IXMLDOMDocument* document, TreeNode* node, TreeNode* parent, bool is_last) {
  for (size_t i = 0; i < node->children.size(); ++i)
    Attach(document, node->children[i], node, i + 1 == node->children.size());
  // The root has no parent entry, so the caller appends it to the document itself. Returning here
  // also keeps depth - 1 from being computed for depth 0, where it would turn into a huge string
  // length.
  if (parent == nullptr) return;
  AppendText(document, parent->element.get(), "\n" + std::string(node->depth, '\t'));
  Append(parent->element.get(), node->element.get());
  if (is_last)
    AppendText(document, parent->element.get(), "\n" + std::string(node->depth - 1, '\t'));
}

// Compares a whole document byte for byte. The prolog must be appended before the root, since
// children are written in the order they were linked.
TEST(MsxmlDomTest, SavesTheGoldenSerialisation) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMProcessingInstruction> prolog;
  ASSERT_EQ(document->createProcessingInstruction(
                Bstr("xml"), Bstr("version='1.0' encoding='UTF-8' standalone='yes'"), prolog.Out()),
            S_OK);
  Append(document.get(), prolog.get());

  TreeNode root{Element(document.get(), "w:document", kW), 0, {}};
  SetAttribute(document.get(), root.element.get(), "xmlns:w", kW);
  SetAttribute(document.get(), root.element.get(), "xmlns:r", kR);
  TreeNode body{Element(document.get(), "w:body", kW), 1, {}};
  TreeNode paragraph{Element(document.get(), "w:p", kW), 2, {}};
  // The value holds each character that an attribute has to escape here. The tab must come out as
  // &#9; because a parser would otherwise normalise it to a space. In the text of w:t below, the
  // quotes stay as they are while <, > and & are escaped.
  SetAttribute(document.get(), paragraph.element.get(), "w:rsidR", "q\"<&>\t");
  TreeNode run{Element(document.get(), "w:r", kW), 3, {}};
  TreeNode text{Element(document.get(), "w:t", kW), 4, {}};
  SetAttribute(document.get(), text.element.get(), "xml:space", "preserve");
  ASSERT_EQ(text.element->put_text(Bstr("a < b & \"c\" > \xC3\xA9\xF0\x9F\x98\x80")), S_OK);
  TreeNode size{Element(document.get(), "w:sz", kW), 4, {}};
  // An integer variant is stored as its decimal text, so -5 is written as "-5".
  SetAttribute(document.get(), size.element.get(), "w:val", msxml_test::IntVariant(-5));
  TreeNode other{Element(document.get(), "p", "urn:other"), 2, {}};
  TreeNode inner{Element(document.get(), "q", "urn:other"), 3, {}};
  // These lines fill in the pointer lists and touch no DOM node. The linking happens in Attach, so
  // the lists must be complete before it is called.
  root.children = {&body};
  body.children = {&paragraph, &other};
  paragraph.children = {&run};
  run.children = {&text, &size};
  other.children = {&inner};
  Attach(document.get(), &root, nullptr, false);
  Append(document.get(), root.element.get());

  // The prolog keeps its single quotes and is followed by \r\n, while the line breaks added by
  // Attach stay \n. The element p declares urn:other as its default namespace because nothing
  // above it does, and q inherits that and declares nothing. The accented letter and the emoji are
  // written as plain UTF-8 bytes.
  const std::string expected =
      "<?xml version='1.0' encoding='UTF-8' standalone='yes'?>\r\n"
      "<w:document xmlns:w=\"" +
      std::string(kW) + "\" xmlns:r=\"" + kR +
      "\">\n\t<w:body>\n\t\t<w:p w:rsidR=\"q&quot;&lt;&amp;&gt;&#9;\">\n\t\t\t<w:r>\n"
      "\t\t\t\t<w:t xml:space=\"preserve\">a &lt; b &amp; \"c\" &gt; \xC3\xA9\xF0\x9F\x98\x80</w:t>"
      "\n\t\t\t\t<w:sz w:val=\"-5\"/>\n\t\t\t</w:r>\n\t\t</w:p>\n\t\t<p xmlns=\"urn:other\">\n"
      "\t\t\t<q/>\n\t\t</p>\n\t</w:body>\n</w:document>";
  EXPECT_EQ(Save(document.get()), expected);
  // Saving leaves the tree as it was.
  EXPECT_EQ(Save(document.get()), expected);
}

// Runs a table of small trees, each a root with attributes and direct children, and checks where
// the save adds an xmlns attribute that the test did not set.
TEST(MsxmlDomTest, DeclaresNamespacesOnlyWhereTheyAreNotInScope) {
  struct Child {
    const char* name;
    const char* uri;
  };
  struct Case {
    const char* what;
    const char* rootName;
    const char* rootUri;
    // Set by literal name after the root is created, so an entry such as xmlns:w is a declaration
    // that the save has to take into account instead of adding a second one.
    std::vector<std::pair<std::string, std::string>> rootAttributes;
    std::vector<Child> children;
    const char* expected;
  };
  // A declaration added by the save covers just the element that carries it and what lies inside.
  // In the sibling case the first p:x declares p and closes, so the second p:x has to declare it
  // again. In the case with no namespace under a default one, c needs xmlns="" because it would
  // otherwise fall into urn:d.
  const std::vector<Case> kCases = {
      {"child inherits the default namespace",
       "Properties",
       "urn:ep",
       {{"xmlns:vt", "urn:vt"}},
       {{"Application", "urn:ep"}},
       "<Properties xmlns=\"urn:ep\" xmlns:vt=\"urn:vt\"><Application/></Properties>"},
      {"prefix declared on the root",
       "w:document",
       "urn:w",
       {{"xmlns:w", "urn:w"}},
       {{"w:body", "urn:w"}},
       "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>"},
      {"root's own binding added",
       "w:document",
       "urn:w",
       {},
       {{"w:body", "urn:w"}},
       "<w:document xmlns:w=\"urn:w\"><w:body/></w:document>"},
      {"undeclared prefix on each sibling",
       "a",
       "",
       {},
       {{"p:x", "urn:p"}, {"p:x", "urn:p"}},
       "<a><p:x xmlns:p=\"urn:p\"/><p:x xmlns:p=\"urn:p\"/></a>"},
      {"same prefix bound to another URI",
       "w:document",
       "urn:w",
       {{"xmlns:w", "urn:w"}},
       {{"w:x", "urn:other"}},
       "<w:document xmlns:w=\"urn:w\"><w:x xmlns:w=\"urn:other\"/></w:document>"},
      {"no namespace under a default one",
       "r",
       "urn:d",
       {},
       {{"c", ""}},
       "<r xmlns=\"urn:d\"><c xmlns=\"\"/></r>"},
      {"explicit attributes keep their literal names",
       "a",
       "",
       {{"xmlns:p", "urn:p"}, {"p:val", "1"}},
       {{"p:x", "urn:p"}},
       "<a xmlns:p=\"urn:p\" p:val=\"1\"><p:x/></a>"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    Ref<IXMLDOMDocument> document = NewDocument();
    Ref<IXMLDOMNode> root = Element(document.get(), c.rootName, c.rootUri);
    for (const auto& [name, value] : c.rootAttributes)
      SetAttribute(document.get(), root.get(), name, value);
    // The reference returned by Element ends with the statement. From then on the tree alone keeps
    // the child, which is still there when the document is saved.
    for (const Child& child : c.children)
      Append(root.get(), Element(document.get(), child.name, child.uri).get());
    Append(document.get(), root.get());
    EXPECT_EQ(Save(document.get()), c.expected);
  }
}

// Declarations below the root: a descendant that rebinds a prefix by an
// explicit attribute makes its own descendants of the first binding declare
// it again.
TEST(MsxmlDomTest, ADescendantsOwnDeclarationIsHonouredBelowIt) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> root = Element(document.get(), "w:document", "urn:w");
  SetAttribute(document.get(), root.get(), "xmlns:w", "urn:w");
  Ref<IXMLDOMNode> body = Element(document.get(), "w:body", "urn:w");
  // The element is in urn:w, but its explicit attribute binds w to urn:other. The attribute is
  // written as given and the save adds no second xmlns:w to the same tag.
  SetAttribute(document.get(), body.get(), "xmlns:w", "urn:other");
  Ref<IXMLDOMNode> paragraph = Element(document.get(), "w:p", "urn:w");
  Ref<IXMLDOMNode> run = Element(document.get(), "w:r", "urn:w");
  // The nodes are linked from the bottom up, so w:p has no ancestors yet when w:r joins it. The
  // expected declarations follow from the finished tree: w:p finds w bound to urn:other and
  // declares urn:w again, and w:r finds that binding and needs none.
  Append(paragraph.get(), run.get());
  Append(body.get(), paragraph.get());
  Append(root.get(), body.get());
  Append(document.get(), root.get());
  EXPECT_EQ(Save(document.get()),
            "<w:document xmlns:w=\"urn:w\"><w:body xmlns:w=\"urn:other\">"
            "<w:p xmlns:w=\"urn:w\"><w:r/></w:p></w:body></w:document>");
}

// Many distinct names (more than the document remembers at once), used
// again after others, and texts of every length, ASCII or not, set on
// creation and replaced later.
TEST(MsxmlDomTest, NamesAndTextsOfAnyKindComeOutAsGiven) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> root = Element(document.get(), "r", "");
  // In UTF-16 units the lengths are 0, 1, 4, 15, 16, 3 and 302. The last text ends in a character
  // that takes two units.
  const std::vector<std::string> texts = {"",
                                          "a",
                                          "\n\t\t\t",
                                          std::string(15, 'x'),
                                          std::string(16, 'y'),
                                          "\xC3\xA9t\xC3\xA9",
                                          std::string(300, 'z') + "\xF0\x9F\x98\x80"};
  std::string expected = "<r>";
  std::vector<Ref<IXMLDOMText>> kept;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 150; ++i) {
      // 7 and 150 share no factor, so i * 7 % 150 gives each number from 0 to 149 once per round
      // in a scattered order, and the second round repeats every name. Odd values of i add ":q",
      // so i = 1 gives "n7:q" and i = 2 gives "n14". The URI is empty, so no declaration is
      // expected for such a prefix.
      const std::string name = "n" + std::to_string(i * 7 % 150) + (i % 2 != 0 ? ":q" : "");
      Ref<IXMLDOMNode> element = Element(document.get(), name, "");
      const std::string value = texts[static_cast<size_t>(i) % texts.size()];
      SetAttribute(document.get(), element.get(), "a" + std::to_string(i % 90), value);
      Ref<IXMLDOMText> text;
      ASSERT_EQ(document->createTextNode(Bstr(value), text.Out()), S_OK);
      Append(element.get(), text.get());
      Append(root.get(), element.get());
      // Only the indentation text differs between the two places: in an attribute its line break
      // and tabs become character references, while in element content they are written as they
      // are.
      expected += "<" + name + " a" + std::to_string(i % 90) + "=\"" +
                  (value == "\n\t\t\t" ? "&#10;&#9;&#9;&#9;" : value) + "\">";
      // Every tenth element, 15 per round and 30 in all, gets a numbered mark in the expected
      // output in place of its text. The closing @ keeps the search for @1@ from stopping at @11@.
      if (i % 10 == 0) {
        // Replaced later: the text set last is written.
        kept.push_back(std::move(text));
        expected += "@" + std::to_string(kept.size()) + "@";
      } else {
        expected += value;
      }
      expected += "</" + name + ">";
    }
  }
  expected += "</r>";
  for (size_t k = 0; k < kept.size(); ++k) {
    // None of the first texts contains "#", so an old text left in place would show up in the
    // comparison. It also makes each text one unit longer than its table entry, 16 in place of 15
    // for example.
    const std::string value = texts[k % texts.size()] + "#";
    ASSERT_EQ(kept[k]->put_data(Bstr(value)), S_OK);
    const std::string mark = "@" + std::to_string(k + 1) + "@";
    expected.replace(expected.find(mark), mark.size(), value);
  }
  Append(document.get(), root.get());
  EXPECT_EQ(Save(document.get()), expected);
  BSTR data = nullptr;
  // Entry 6 was given the longest text, 303 units with the "#", so reading it back covers a long
  // value with a surrogate pair. The BSTR returned belongs to the caller, which frees it below.
  ASSERT_EQ(kept[6]->get_data(&data), S_OK);
  EXPECT_EQ(Utf8(data, static_cast<int>(SysStringLen(data))), texts[6] + "#");
  SysFreeString(data);
}

TEST(MsxmlDomTest, NodesAnswerTheirOwnInterfacesAndNamespace) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> element = Element(document.get(), "w:p", kW);
  BSTR uri = nullptr;
  ASSERT_EQ(element->get_namespaceURI(&uri), S_OK);
  EXPECT_EQ(Utf8(uri, static_cast<int>(SysStringLen(uri))), kW);
  SysFreeString(uri);
  BSTR name = nullptr;
  ASSERT_EQ(element->get_nodeName(&name), S_OK);
  EXPECT_EQ(WideString(name), WTEXT("w:p"));
  SysFreeString(name);

  Ref<IXMLDOMElement> plain;
  ASSERT_EQ(document->createElement(Bstr("plain"), plain.Out()), S_OK);
  // uri still holds the pointer freed above, so the null checked next can only have been written
  // by this call. An element without a namespace answers S_FALSE and not an empty string.
  EXPECT_EQ(plain->get_namespaceURI(&uri), S_FALSE);
  EXPECT_EQ(uri, nullptr);

  Ref<IXMLDOMText> text;
  ASSERT_EQ(document->createTextNode(Bstr("t"), text.Out()), S_OK);
  // Starts out as a non-null pointer, so that the null check shows that a refused QueryInterface
  // clears its out-parameter.
  void* out = &uri;
  EXPECT_EQ(text->QueryInterface(IID_IXMLDOMElement, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  out = &uri;
  EXPECT_EQ(element->QueryInterface(IID_IXMLDOMText, &out), E_NOINTERFACE);
  EXPECT_EQ(out, nullptr);
  // COM identity: asking for IUnknown must give the same pointer whichever interface is asked.
  // Here a comes from the node interface and c from the element interface, and the two must be
  // equal.
  Ref<IUnknown> a;
  Ref<IUnknown> b;
  ASSERT_EQ(element->QueryInterface(IID_IUnknown, a.OutVoid()), S_OK);
  ASSERT_EQ(element->QueryInterface(IID_IXMLDOMElement, b.OutVoid()), S_OK);
  Ref<IUnknown> c;
  ASSERT_EQ(b->QueryInterface(IID_IUnknown, c.OutVoid()), S_OK);
  EXPECT_EQ(a.get(), c.get());

  EXPECT_EQ(document->createNode(msxml_test::IntVariant(NODE_COMMENT), Bstr("x"), Bstr(""),
                                 element.Out()),
            E_INVALIDARG);
  // An XML name cannot begin with a digit, so the name is refused when the node is created and not
  // when the document is saved.
  EXPECT_EQ(document->createElement(Bstr("1bad"), plain.Out()), E_INVALIDARG);
}

TEST(MsxmlDomTest, LinksOnlyWhatTheTreeCanHold) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> a = Element(document.get(), "a", "");
  Ref<IXMLDOMNode> b = Element(document.get(), "b", "");
  Ref<IXMLDOMNode> c = Element(document.get(), "c", "");
  Append(document.get(), a.get());
  // The refusals differ in their codes. A second root, text directly under the document and a
  // child under a text node give E_FAIL, while an attribute offered as a child gives E_INVALIDARG.
  EXPECT_EQ(document->appendChild(b.get(), nullptr), E_FAIL);  // a second root
  Ref<IXMLDOMText> text;
  ASSERT_EQ(document->createTextNode(Bstr("t"), text.Out()), S_OK);
  EXPECT_EQ(document->appendChild(text.get(), nullptr), E_FAIL);
  EXPECT_EQ(text->appendChild(c.get(), nullptr), E_FAIL);
  Ref<IXMLDOMAttribute> attribute;
  ASSERT_EQ(document->createAttribute(Bstr("x"), attribute.Out()), S_OK);
  EXPECT_EQ(a->appendChild(attribute.get(), nullptr), E_INVALIDARG);

  Append(a.get(), b.get());
  Append(b.get(), c.get());
  // The tree is a, b, c from the top down at this point, so putting a under c would close a cycle.
  EXPECT_EQ(c->appendChild(a.get(), nullptr), E_INVALIDARG);  // an ancestor
  // A linked node moves.
  Ref<IXMLDOMNode> result;
  // No removal is needed first: c leaves b when it is appended to a, so b is saved as an empty
  // element with c after it. The call hands back the appended node itself, not a copy.
  ASSERT_EQ(a->appendChild(c.get(), result.Out()), S_OK);
  EXPECT_EQ(result.get(), c.get());
  EXPECT_EQ(Save(document.get()), "<a><b/><c/></a>");

  Ref<IXMLDOMNode> parent;
  ASSERT_EQ(c->get_parentNode(parent.Out()), S_OK);
  EXPECT_EQ(parent.get(), a.get());
  // The parent of the root element is the document. It is compared through IXMLDOMNode, the
  // interface that get_parentNode returns.
  ASSERT_EQ(a->get_parentNode(parent.Out()), S_OK);
  Ref<IXMLDOMNode> document_node;
  ASSERT_EQ(document->QueryInterface(IID_IXMLDOMNode, document_node.OutVoid()), S_OK);
  EXPECT_EQ(parent.get(), document_node.get());

  // A node belongs to the document that created it. Appending it elsewhere is refused and does not
  // import it.
  Ref<IXMLDOMDocument> other = NewDocument();
  Ref<IXMLDOMNode> stranger = Element(other.get(), "s", "");
  EXPECT_EQ(a->appendChild(stranger.get(), nullptr), E_INVALIDARG);
}

TEST(MsxmlDomTest, AttributesAreSetReplacedAndRead) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMElement> element;
  ASSERT_EQ(document->createElement(Bstr("e"), element.Out()), S_OK);
  VARIANT value;
  // The variant is passed in uninitialised because getAttribute has to fill it even when the
  // attribute is missing. VT_NULL owns nothing, so it needs no clearing.
  ASSERT_EQ(element->getAttribute(Bstr("a"), &value), S_FALSE);
  EXPECT_EQ(value.vt, VT_NULL);

  SetAttribute(document.get(), element.get(), "a", "first");
  SetAttribute(document.get(), element.get(), "b", "second");
  Ref<IXMLDOMAttribute> replacement;
  ASSERT_EQ(document->createAttribute(Bstr("a"), replacement.Out()), S_OK);
  ASSERT_EQ(replacement->put_value(msxml_test::IntVariant(7)), S_OK);
  Ref<IXMLDOMAttribute> replaced;
  // An attribute of the same name is displaced and handed back through the second argument, still
  // holding its old value "first".
  ASSERT_EQ(element->setAttributeNode(replacement.get(), replaced.Out()), S_OK);
  ASSERT_NE(replaced.get(), nullptr);
  msxml_test::Variant old_value;
  ASSERT_EQ(replaced->get_value(old_value.Out()), S_OK);
  EXPECT_EQ(WideString(old_value.get().bstrVal), WTEXT("first"));
  // An attribute of an element cannot be set on another.
  Ref<IXMLDOMElement> other;
  ASSERT_EQ(document->createElement(Bstr("o"), other.Out()), S_OK);
  EXPECT_EQ(other->setAttributeNode(replacement.get(), nullptr), E_INVALIDARG);

  VARIANT text;
  VariantInit(&text);
  text.vt = VT_BSTR;
  text.bstrVal = SysAllocString(WTEXT("third"));
  ASSERT_EQ(element->setAttribute(Bstr("c"), text), S_OK);
  VariantClear(&text);
  msxml_test::Variant read;
  ASSERT_EQ(element->getAttribute(Bstr("a"), read.Out()), S_OK);
  EXPECT_EQ(WideString(read.get().bstrVal), WTEXT("7"));
  ASSERT_EQ(element->put_text(Bstr("x")), S_OK);
  ASSERT_EQ(element->put_text(Bstr("y & z")), S_OK);  // replaces the content
  Ref<IXMLDOMNode> node;
  ASSERT_EQ(element->QueryInterface(IID_IXMLDOMNode, node.OutVoid()), S_OK);
  Append(document.get(), node.get());
  // The replacement takes over the position of the old attribute: a is still written before b
  // although it was set again after b.
  EXPECT_EQ(Save(document.get()), "<e a=\"7\" b=\"second\" c=\"third\">y &amp; z</e>");
}

TEST(MsxmlDomTest, FreeStandingSubtreesSpareWrappedDescendants) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> kept;
  Ref<IXMLDOMAttribute> kept_attribute;
  {
    Ref<IXMLDOMNode> parent = Element(document.get(), "parent", "urn:p");
    Ref<IXMLDOMNode> child = Element(document.get(), "child", "urn:p");
    SetAttribute(document.get(), child.get(), "x", "1");
    AppendText(document.get(), child.get(), "kept text");
    Append(parent.get(), child.get());
    AppendText(document.get(), parent.get(), "dropped");
    // Moves the child's reference out of the scope while the parent's reference ends with it. This
    // tests that releasing an unlinked parent does not take along a child that is still
    // referenced.
    kept = std::move(child);
    Ref<IXMLDOMElement> element;
    ASSERT_EQ(kept->QueryInterface(IID_IXMLDOMElement, element.OutVoid()), S_OK);
    ASSERT_EQ(element->getAttributeNode(Bstr("x"), kept_attribute.Out()), S_OK);
  }
  // The parent is gone; the child, now free-standing, still works.
  BSTR text = nullptr;
  ASSERT_EQ(kept->get_text(&text), S_OK);
  EXPECT_EQ(WideString(text), WTEXT("kept text"));
  SysFreeString(text);
  Ref<IXMLDOMNode> parent;
  EXPECT_EQ(kept->get_parentNode(parent.Out()), S_FALSE);
  Append(document.get(), kept.get());
  // The document's tree now holds the child, so dropping this reference must not harm the
  // attribute, which is still referenced on its own.
  kept.Reset();
  msxml_test::Variant value;
  ASSERT_EQ(kept_attribute->get_value(value.Out()), S_OK);
  EXPECT_EQ(WideString(value.get().bstrVal), WTEXT("1"));
  // The child was made in the same namespace as its lost parent. Being the root now, it has to
  // declare urn:p itself.
  EXPECT_EQ(Save(document.get()), "<child xmlns=\"urn:p\" x=\"1\">kept text</child>");
}

// A save whose stream cannot grow fails with E_OUTOFMEMORY and prints
// nothing: libxml2's flush error goes to our own handler, not to standard
// error. Every allocation is failed in turn until the save succeeds.
TEST(MsxmlDomTest, ASaveThatCannotGrowItsStreamFailsWithoutPrinting) {
  Ref<IXMLDOMDocument> document = NewDocument();
  Ref<IXMLDOMNode> root = Element(document.get(), "w:document", kW);
  AppendText(document.get(), root.get(), std::string(20000, 'x'));
  Append(document.get(), root.get());
  bool saved = false;
  long failed_saves = 0;
  testing::internal::CaptureStderr();
  // Run n makes the nth allocation fail. Once n is larger than the number of allocations in a
  // save, the failure is never used up and the save must succeed, which ends the loop. The same
  // document serves all runs, so a failed save must leave it fit to be saved again.
  for (long n = 1; n < 1000 && !saved; ++n) {
    Ref<IStream> stream;
    ASSERT_EQ(CreateStreamOnHGlobal(nullptr, TRUE, stream.Out()), S_OK);
    VARIANT destination;
    VariantInit(&destination);
    destination.vt = VT_UNKNOWN;
    destination.punkVal = stream.get();
    // Armed after the stream has been created, so that only allocations made during the save are
    // counted, and set back to 0 before any check runs.
    ZrTestFailNthAllocation(n);
    const HRESULT result = document->save(destination);
    const bool failed_allocation = !ZrTestAllocationFailurePending();
    ZrTestFailNthAllocation(0);
    if (failed_allocation) {
      EXPECT_EQ(result, E_OUTOFMEMORY) << n;
      ++failed_saves;
    } else {
      EXPECT_EQ(result, S_OK);
      saved = true;
    }
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_TRUE(saved);
  // Without this check the test would also pass if no allocation of the save ever reached the
  // failure hook.
  EXPECT_GT(failed_saves, 0);
}

}  // namespace
