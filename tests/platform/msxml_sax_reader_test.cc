/*
 * Drives the SAX reader with small documents and checks the events it reports, the HRESULT of the
 * parse and the number of fatal errors. In most tests a RecordingHandler is attached to a new
 * reader, the document is parsed from bytes, and the handler's log is compared as one string.
 * Further tests let the handler fail or throw, feed documents that exceed the limits, and make
 * single allocations fail. The handlers live on the stack of each test and must outlive the reader
 * that points to them, so they are declared first.
 */
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <string>

#include <gtest/gtest.h>

#include "platform/msxml_test_support.h"
#include "runtime/text/wide_string.h"
#include "testing.h"

namespace {

using msxml_test::NewReader;
using msxml_test::ParseBytes;
using msxml_test::RecordingHandler;
using msxml_test::Ref;
using msxml_test::Utf16;
using msxml_test::Variant;

// The namespace that the reader reports for the xmlns attributes themselves, as opposed to the URI
// that such an attribute binds.
const char kXmlnsUri[] = "http://www.w3.org/2000/xmlns/";

// Gives the text the log shows for a declaration: for "xmlns:w" and "urn:w" it is the name, the
// URI above in braces, then ="urn:w".
std::string Declaration(const std::string& qname, const std::string& uri) {
  return qname + "{" + kXmlnsUri + "}=\"" + uri + "\"";
}

TEST(MsxmlSaxReaderTest, ReportsElementsAttributesAndCharacterData) {
  // Prefixes, a default namespace, attributes before and after declarations,
  // entities, character references beyond the basic plane, CDATA, a PI.
  const std::string document =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<w:document w:first=\"1\" xmlns:w=\"urn:w\" xmlns=\"urn:d\" w:after=\"2\">"
      "<w:p xmlns:r=\"urn:r\" r:id=\"rId5\" plain=\"x &amp; &quot;y&quot;&#9;\">"
      "<r:t>a&lt;b &#x1F600; \xC3\xA9\xF0\x9F\x98\x80</r:t>"
      "<![CDATA[<c&>]]><e/><?target some data?></w:p></w:document>";
  RecordingHandler handler;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  ASSERT_NE(reader.get(), nullptr);
  ASSERT_EQ(ParseBytes(reader.get(), document), S_OK);
  // Declarations are listed before the other attributes, and w:first is resolved to urn:w although
  // it stands before xmlns:w in the tag. The default namespace applies to the element e but not to
  // the attribute plain, whose URI stays empty. The text with its entity and character reference
  // is one chars entry, and the CDATA section after it is another.
  EXPECT_EQ(handler.log(),
            "startDocument\n"
            "start {urn:w}document w:document [" +
                Declaration("xmlns:w", "urn:w") + " " + Declaration("xmlns", "urn:d") +
                " w:first{urn:w}first=\"1\" w:after{urn:w}after=\"2\"]\n"
                "start {urn:w}p w:p [" +
                Declaration("xmlns:r", "urn:r") +
                " r:id{urn:r}id=\"rId5\" plain{}plain=\"x & \"y\"\t\"]\n"
                "start {urn:r}t r:t []\n"
                "chars \"a<b \xF0\x9F\x98\x80 \xC3\xA9\xF0\x9F\x98\x80\"\n"
                "end {urn:r}t r:t\n"
                "chars \"<c&>\"\n"
                "start {urn:d}e e []\n"
                "end {urn:d}e e\n"
                "pi target \"some data\"\n"
                "end {urn:w}p w:p\n"
                "end {urn:w}document w:document\n"
                "endDocument\n");
}

TEST(MsxmlSaxReaderTest, DeclarationsCanBeLeftOutOfAttributeLists) {
  RecordingHandler handler;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  // With this feature off, xmlns attributes vanish from the list, but the names are still
  // resolved: the element is reported in urn:a.
  ASSERT_EQ(
      reader->putFeature(WTEXT("http://xml.org/sax/features/namespace-prefixes"), VARIANT_FALSE),
      S_OK);
  ASSERT_EQ(ParseBytes(reader.get(), "<a xmlns='urn:a' b='1'/>"), S_OK);
  EXPECT_EQ(handler.log(),
            "startDocument\nstart {urn:a}a a [b{}b=\"1\"]\nend {urn:a}a a\nendDocument\n");
  // Namespace processing cannot be switched off, and the refusal differs from the one for an
  // unknown feature: E_NOTIMPL for a known name with an unsupported value, E_INVALIDARG for a name
  // not recognised.
  EXPECT_EQ(reader->putFeature(WTEXT("http://xml.org/sax/features/namespaces"), VARIANT_FALSE),
            E_NOTIMPL);
  EXPECT_EQ(reader->putFeature(WTEXT("no-such-feature"), VARIANT_TRUE), E_INVALIDARG);
}

TEST(MsxmlSaxReaderTest, IllFormedDocumentsReachFatalErrorAndFailTheParse) {
  // The last case has no repeated name in the text: p:x and q:x differ, but both prefixes are
  // bound to urn:p, so the two attributes expand to the same name.
  const char* const kCases[] = {
      "<a><b></a>",                                            // crossed end tags
      "<a>",                                                   // never closed
      "<p:a/>",                                                // unbound prefix
      "",                                                      // empty
      "<a x='1' x='2'/>",                                      // repeated attribute
      "<a>&undeclared;</a>",                                   // entity never declared
      "<a>\xFF\xFE</a>",                                       // not UTF-8
      "<a/><b/>",                                              // two roots
      "<a xmlns:p='urn:p' p:x='1' xmlns:q='urn:p' q:x='2'/>",  // same expanded name
  };
  for (const char* document : kCases) {
    SCOPED_TRACE(document);
    RecordingHandler handler;
    Ref<ISAXXMLReader> reader = NewReader(&handler);
    // The code returned by the parse and the one given to the handler must agree, and the error is
    // reported exactly once. Events before the fault may have been logged already, so the log is
    // only checked for the absence of endDocument.
    EXPECT_EQ(ParseBytes(reader.get(), document), XML_E_NOT_WELL_FORMED);
    EXPECT_EQ(handler.fatal_count(), 1);
    EXPECT_EQ(handler.last_fatal_code(), XML_E_NOT_WELL_FORMED);
    EXPECT_FALSE(handler.last_fatal_message().empty());
    EXPECT_EQ(handler.log().find("endDocument"), std::string::npos);
  }
}

TEST(MsxmlSaxReaderTest, HandlerFailureStopsTheParseWithoutAnError) {
  RecordingHandler handler;
  RecordingHandler second;  // outlives the reader, which holds it
  // The handler's own result becomes the result of the parse. The start of b is in the log because
  // it is recorded even though the handler refuses it, and nothing follows it: no c, no end tags
  // and no endDocument.
  handler.onStart = [](const std::string& name) { return name == "b" ? E_FAIL : S_OK; };
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  EXPECT_EQ(ParseBytes(reader.get(), "<a><b><c/></b><d/></a>"), E_FAIL);
  EXPECT_EQ(handler.fatal_count(), 0);
  EXPECT_EQ(handler.log(), "startDocument\nstart {}a a []\nstart {}b b []\n");

  // The reader parses again afterwards, from a clean state.
  reader->putContentHandler(&second);
  reader->putErrorHandler(&second);
  EXPECT_EQ(ParseBytes(reader.get(), "<x/>"), S_OK);
  EXPECT_EQ(second.log(), "startDocument\nstart {}x x []\nend {}x x\nendDocument\n");
}

TEST(MsxmlSaxReaderTest, HandlerExceptionLeavesParseAfterTheParserIsFreed) {
  struct Case {
    const char* document;
    bool inCharacters;
  };
  // The second case throws while an internal entity is being expanded.
  const Case kCases[] = {
      {"<a><b/><c/></a>", false},
      {"<!DOCTYPE a [<!ENTITY e 'text <b/>'>]><a>&e;</a>", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.document);
    RecordingHandler handler;
    // Counts start tags of c, which follows b in the first document. It stays 0 only if the reader
    // delivers nothing more once the handler has thrown.
    int after = 0;
    handler.onStart = [&](const std::string& name) -> HRESULT {
      if (!c.inCharacters && name == "b") throw std::runtime_error("from startElement");
      if (name == "c") ++after;
      return S_OK;
    };
    // In the second document the text comes out of the entity e, so the exception starts in the
    // middle of its replacement text.
    handler.onCharacters = [&](const std::string&) -> HRESULT {
      if (c.inCharacters) throw std::runtime_error("from characters");
      return S_OK;
    };
    Ref<ISAXXMLReader> reader = NewReader(&handler);
    // The exception has to reach the caller with its own type and not be turned into an HRESULT.
    EXPECT_THROW(ParseBytes(reader.get(), c.document), std::runtime_error);
    EXPECT_EQ(after, 0);
    EXPECT_EQ(handler.log().find("endDocument"), std::string::npos);
  }
}

TEST(MsxmlSaxReaderTest, ExternalEntitiesAndDtdsAreNeverLoaded) {
  const std::string path = ::testing::TempDir() + "msxml_external_entity.txt";
  {
    std::ofstream secret(path);
    // The file really exists and can be read, so its text would appear in the log if the reader
    // loaded any of the references to it.
    secret << "SECRET";
  }
  const std::string url = "file://" + path;
  // An external DTD subset, an external parameter entity that is referenced,
  // and an external general entity in text (as the corpus document has).
  const std::string document = "<?xml version=\"1.0\"?>\n<!DOCTYPE a SYSTEM \"" + url +
                               "\" [\n<!ENTITY % pe SYSTEM \"" + url +
                               "\">\n%pe;\n<!ENTITY ext SYSTEM \"" + url +
                               "\">\n<!ENTITY remote SYSTEM \"http://127.0.0.1:9/x\">\n"
                               "<!ENTITY inner \"in&amp;side\">\n]>\n"
                               "<a v=\"&inner;\">[&ext;][&remote;][&inner;]</a>";
  RecordingHandler handler;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  EXPECT_EQ(ParseBytes(reader.get(), document), S_OK);
  // The references to ext and remote leave nothing between their brackets, while the internal
  // entity is expanded in both the attribute and the text. Skipping external content is not an
  // error, so the parse still succeeds.
  EXPECT_EQ(handler.log(),
            "startDocument\nstart {}a a [v{}v=\"in&side\"]\nchars \"[][][in&side]\"\nend {}a "
            "a\nendDocument\n");
  std::remove(path.c_str());

  // With DTDs prohibited the same document is refused.
  RecordingHandler strict;
  Ref<ISAXXMLReader> strict_reader = NewReader(&strict);
  // The document type declaration itself is now the fault, so the parse is refused although the
  // same document passed above.
  ASSERT_EQ(strict_reader->putFeature(WTEXT("prohibit-dtd"), VARIANT_TRUE), S_OK);
  EXPECT_EQ(ParseBytes(strict_reader.get(), document), XML_E_NOT_WELL_FORMED);
  EXPECT_EQ(strict.fatal_count(), 1);
}

TEST(MsxmlSaxReaderTest, EntityExpansionIsBounded) {
  // Each level refers ten times to the one below, so e10 stands for 10^10 copies of the three
  // letters of e0, about 30 billion characters from a very short document.
  std::string nested = "<!DOCTYPE a [<!ENTITY e0 'lol'>";
  for (int i = 1; i <= 10; ++i) {
    std::string body;
    for (int k = 0; k < 10; ++k) body += "&e" + std::to_string(i - 1) + ";";
    nested += "<!ENTITY e" + std::to_string(i) + " '" + body + "'>";
  }
  nested += "]>";
  // One large entity referenced many times, and a large attribute default
  // on many elements: each grows the document linearly per reference.
  std::string repeated = "<!DOCTYPE a [<!ENTITY big '" + std::string(10000, 'x') + "'>]><a>";
  std::string defaulted =
      "<!DOCTYPE a [<!ATTLIST b v CDATA '" + std::string(10000, 'y') + "'>]><a>";
  // 10000 references to 10000 characters make 100 million characters from a document of about 60
  // KB. The defaulted attribute reaches the same amount through 10000 empty elements.
  for (int i = 0; i < 10000; ++i) {
    repeated += "&big;";
    defaulted += "<b/>";
  }
  repeated += "</a>";
  defaulted += "</a>";
  // The nested entities are tried in text and in an attribute value, since the limit has to hold
  // in both places.
  const std::string kCases[] = {nested + "<a>&e10;</a>", nested + "<a v='&e10;'/>", repeated,
                                defaulted};
  for (const std::string& document : kCases) {
    SCOPED_TRACE(document.substr(0, 60));
    RecordingHandler handler;
    Ref<ISAXXMLReader> reader = NewReader(&handler);
    EXPECT_EQ(ParseBytes(reader.get(), document), XML_E_NOT_WELL_FORMED);
    EXPECT_EQ(handler.fatal_count(), 1);
    // The log must stay small as well: a 60 KB document may leave about 2.2 MB here, far below the
    // 100 MB of a full expansion. A limit that was applied only after the content had been
    // delivered would fail this check.
    EXPECT_LT(handler.log().size(), 2 * document.size() + (2u << 20));
  }
}

TEST(MsxmlSaxReaderTest, NestingBeyondTheDepthLimitIsAFatalError) {
  // Makes one chain of elements, so the argument equals the greatest number of elements open at
  // once, the root included.
  auto nested = [](int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
  };
  RecordingHandler deep_enough;
  // 256 is the last depth accepted and 257 the first refused. The reader is a temporary that lives
  // until the end of the full expression, so it is released before its handler.
  EXPECT_EQ(ParseBytes(NewReader(&deep_enough).get(), nested(256)), S_OK);

  RecordingHandler one_too_deep;
  EXPECT_EQ(ParseBytes(NewReader(&one_too_deep).get(), nested(257)), XML_E_NOT_WELL_FORMED);
  EXPECT_EQ(one_too_deep.fatal_count(), 1);

  RecordingHandler too_deep;
  // Far beyond the limit the outcome is the same as one level beyond it: one fatal error and an
  // ordinary return, however many start tags follow.
  EXPECT_EQ(ParseBytes(NewReader(&too_deep).get(), nested(100000)), XML_E_NOT_WELL_FORMED);
  EXPECT_EQ(too_deep.fatal_count(), 1);

  // A lower limit through the property.
  RecordingHandler limited;
  Ref<ISAXXMLReader> reader = NewReader(&limited);
  ASSERT_EQ(reader->putProperty(WTEXT("max-element-depth"), msxml_test::IntVariant(10)), S_OK);
  // Both parses use the same reader, so the property holds from one parse to the next, and the
  // depth is counted afresh each time.
  EXPECT_EQ(ParseBytes(reader.get(), nested(10)), S_OK);
  EXPECT_EQ(ParseBytes(reader.get(), nested(11)), XML_E_NOT_WELL_FORMED);

  // A higher limit through the property leaves the built-in one.
  RecordingHandler raised;
  Ref<ISAXXMLReader> raised_reader = NewReader(&raised);
  // The call succeeds although the larger value has no effect: depth 257 is refused as before.
  ASSERT_EQ(raised_reader->putProperty(WTEXT("max-element-depth"), msxml_test::IntVariant(1000)),
            S_OK);
  EXPECT_EQ(ParseBytes(raised_reader.get(), nested(257)), XML_E_NOT_WELL_FORMED);
}

TEST(MsxmlSaxReaderTest, ParsesTextFromABstrIgnoringItsEncodingDeclaration) {
  RecordingHandler handler;
  RecordingHandler lone;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  Variant input;
  // The string is UTF-16 already, so the declared encoding has nothing left to decide. The leading
  // byte order mark is not reported as character data, and the emoji, a surrogate pair in the
  // input, is logged as a single UTF-8 character.
  msxml_test::SetText(&input, WTEXT("\uFEFF<?xml version=\"1.0\" encoding=\"UTF-16\"?>")
                                  WTEXT("<a b=\"\u00E9\">\U0001F600</a>"));
  EXPECT_EQ(reader->parse(input.get()), S_OK);
  EXPECT_EQ(handler.log(),
            "startDocument\nstart {}a a [b{}b=\"\xC3\xA9\"]\nchars \"\xF0\x9F\x98\x80\"\nend {}a "
            "a\nendDocument\n");

  reader->putContentHandler(&lone);
  reader->putErrorHandler(&lone);
  WideString broken = WTEXT("<a>x</a>");
  // Index 3 is the x between the tags. 0xD800 is the first half of a surrogate pair, and without a
  // second half it is not a character, so the document is not well formed.
  broken[3] = 0xD800;
  msxml_test::SetText(&input, broken);
  EXPECT_EQ(reader->parse(input.get()), XML_E_NOT_WELL_FORMED);
  EXPECT_EQ(lone.fatal_count(), 1);
}

TEST(MsxmlSaxReaderTest, RefusesOtherInputKinds) {
  RecordingHandler handler;
  Ref<ISAXXMLReader> reader = NewReader(&handler);
  // Neither a number nor an empty variant is a source of XML. Both are refused before any event,
  // which the empty log shows.
  EXPECT_EQ(reader->parse(msxml_test::IntVariant(1)), E_INVALIDARG);
  VARIANT empty;
  VariantInit(&empty);
  EXPECT_EQ(reader->parse(empty), E_INVALIDARG);
  EXPECT_EQ(handler.log(), "");
}

// Counts fatal errors and allocates nothing, so that the only allocations
// of a parse are the reader's.
class QuietHandler final : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  // Read directly by the test. It is a plain counter, so reporting an error through it needs no
  // memory.
  int fatalCount = 0;

  // Offers no interface beyond the two base classes it is passed as, and clears the out-pointer as
  // COM requires on failure.
  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  // The handler is a local variable of the test, so the counts are constants and releasing it
  // never deletes anything.
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT startDocument() override { return S_OK; }
  HRESULT endDocument() override { return S_OK; }
  HRESULT startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                       ISAXAttributes*) override {
    return S_OK;
  }
  HRESULT endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) override {
    return S_OK;
  }
  HRESULT characters(const WCHAR*, int) override { return S_OK; }
  HRESULT ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT skippedEntity(const WCHAR*, int) override { return S_OK; }
  HRESULT error(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
  // Returns success like the other callbacks, so a failing result of the parse cannot have come
  // from this handler.
  HRESULT fatalError(ISAXLocator*, const WCHAR*, HRESULT) override {
    ++fatalCount;
    return S_OK;
  }
  HRESULT ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
};

TEST(MsxmlSaxReaderTest, ReportsEveryAllocationFailureAsOutOfMemory) {
  // Fails each counted allocation of a parse in turn: each such run ends
  // with E_OUTOFMEMORY and none reports a fatal error.
  const std::string document =
      "<!DOCTYPE w:d [<!ENTITY e 'entity'>]><w:d xmlns:w='urn:w' w:a='v'>"
      "<w:p><w:t>text &e;</w:t><?pi data?></w:p></w:d>";
  // Bytes and text are different kinds of input, so each goes through the whole series of failures
  // on its own.
  for (const bool as_text : {false, true}) {
    int failures = 0;
    for (long n = 1; n < 200; ++n) {
      SCOPED_TRACE(n);
      QuietHandler handler;
      // A new reader for each run keeps anything it set aside in an earlier parse from changing
      // which allocation is the nth.
      Ref<ISAXXMLReader> reader = msxml_test::CreateByProgId<ISAXXMLReader>(
          WTEXT("Msxml2.SAXXMLReader.3.0"), IID_ISAXXMLReader);
      reader->putContentHandler(&handler);
      reader->putErrorHandler(&handler);
      Variant input;
      if (as_text)
        msxml_test::SetText(&input, Utf16(document));
      else
        msxml_test::SetBytes(&input, document);
      // Armed once the reader and the input exist, so that only allocations within the parse are
      // counted. The flag is read before the hook is set back to 0.
      ZrTestFailNthAllocation(n);
      const HRESULT result = reader->parse(input.get());
      const bool failed = ZrTestAllocationFailurePending() == FALSE;
      ZrTestFailNthAllocation(0);
      // Running out of memory is no fault of the document, so it must show in the result alone and
      // not reach fatalError.
      EXPECT_EQ(handler.fatalCount, 0);
      // The parse finished with fewer than n allocations, so each of them has had its turn and
      // this last run must succeed.
      if (!failed) {
        EXPECT_EQ(result, S_OK);
        break;
      }
      ++failures;
      EXPECT_EQ(result, E_OUTOFMEMORY);
    }
    // Guards against a hook that the parse hardly reaches: at least four runs must really have
    // failed for each kind of input.
    EXPECT_GT(failures, 3);
  }
}

}  // namespace
