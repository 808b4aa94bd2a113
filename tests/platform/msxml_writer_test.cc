/*
 * Checks the MXXMLWriter and SAXAttributes objects by what they produce from SAX events. In the
 * round trip a reader drives CaptureHandler, which copies one subtree both to the writer and to a
 * RecordingHandler; the written text is then parsed again and the two event logs are compared. The
 * other tests call the writer and the attributes object directly, without a reader. Interface
 * pointers are held in Ref, and objects that a reader or handler borrows are declared before it so
 * that they are destroyed after it.
 */
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/msxml_test_support.h"
#include "runtime/text/wide_string.h"

namespace {

using msxml_test::NewReader;
using msxml_test::ParseBytes;
using msxml_test::RecordingHandler;
using msxml_test::Ref;
using msxml_test::Utf16;
using msxml_test::Utf8;
using msxml_test::Variant;

// The caller owns the result and must pass it to SysFreeString.
BSTR Bstr(const WideString& text) {
  return SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

// Captures the subtree of the first element named "txbxContent" as XML text
// through an attributes object and a writer of one version, with the
// namespace declarations in scope on its root, and hands the subtree's
// events as the reader reported them to `original`.
class CaptureHandler final : public ISAXContentHandler {
 public:
  // Both pointers are borrowed and must outlive the handler. Only the writer's content handler
  // interface, through which the events are sent, is held as a reference.
  CaptureHandler(IMXAttributes* attributes, IMXWriter* writer)
      : m_attributes(attributes), m_writer(writer) {
    writer->QueryInterface(IID_ISAXContentHandler, m_out.OutVoid());
  }

  RecordingHandler original;
  WideString captured;

  HRESULT QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }
  HRESULT putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT startDocument() override { return S_OK; }
  HRESULT endDocument() override { return S_OK; }
  HRESULT startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT ignorableWhitespace(const WCHAR*, int) override { return S_OK; }
  HRESULT processingInstruction(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT skippedEntity(const WCHAR*, int) override { return S_OK; }

  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local, int local_length,
                       const WCHAR* qname, int qname_length, ISAXAttributes* list) override {
    ++m_depth;
    // Inside the subtree events are just forwarded and no scope is pushed, so a nested txbxContent
    // is ordinary content. endElement relies on this when it pops.
    if (m_captureDepth != 0) {
      original.startElement(uri, uri_length, local, local_length, qname, qname_length, list);
      return m_out->startElement(uri, uri_length, local, local_length, qname, qname_length, list);
    }
    // Record this element's declarations.
    std::map<WideString, WideString> declarations;
    int count = 0;
    list->getLength(&count);
    for (int i = 0; i < count; ++i) {
      const WCHAR *name, *value;
      int name_length, value_length;
      list->getQName(i, &name, &name_length);
      list->getValue(i, &value, &value_length);
      WideString key(name, name_length);
      // rfind with position 0 is a prefix test, matching both xmlns and xmlns:w. It depends on the
      // reader reporting declarations as attributes.
      if (key.rfind(WTEXT("xmlns"), 0) == 0) declarations[key] = WideString(value, value_length);
    }
    // Pushed for every element outside a capture and for the captured root itself, even once the
    // capture is done, so that each pop in endElement has its push.
    m_scopes.push_back(declarations);
    if (m_done || Utf8(local, local_length) != "txbxContent") return S_OK;

    original.startElement(uri, uri_length, local, local_length, qname, qname_length, list);
    // Scopes are merged from the outermost inwards, so an inner redeclaration of a prefix replaces
    // the outer one. The map also sorts the names, which fixes the attribute order in the output:
    // xmlns, xmlns:r, xmlns:v, xmlns:w, xmlns:w14.
    std::map<WideString, WideString> in_scope;
    for (const auto& scope : m_scopes)
      for (const auto& [name, value] : scope) in_scope[name] = value;
    // Only declarations are added, so the root's ordinary attributes, such as w14:paraId in the
    // test, do not appear in the captured text.
    EXPECT_EQ(m_attributes->clear(), S_OK);
    for (const auto& [name, value] : in_scope) {
      BSTR empty = SysAllocString(WTEXT(""));
      BSTR declared_name = Bstr(name);
      BSTR declared_uri = Bstr(value);
      EXPECT_EQ(m_attributes->addAttribute(empty, empty, declared_name, empty, declared_uri), S_OK);
      SysFreeString(empty);
      SysFreeString(declared_name);
      SysFreeString(declared_uri);
    }
    // The output is set to a string before the first event, so that get_output can hand the text
    // back as a BSTR.
    Variant output;
    msxml_test::SetText(&output, WTEXT(""));
    EXPECT_EQ(m_writer->put_output(output.get()), S_OK);
    Ref<ISAXAttributes> root_list;
    m_attributes->QueryInterface(IID_ISAXAttributes, root_list.OutVoid());
    EXPECT_EQ(m_out->startDocument(), S_OK);
    EXPECT_EQ(m_out->startElement(uri, uri_length, local, local_length, qname, qname_length,
                                  root_list.get()),
              S_OK);
    // Remembers the root's depth, and being nonzero it also marks the capture as running. In the
    // test document txbxContent is the fourth open element, so this is 4.
    m_captureDepth = m_depth;
    return S_OK;
  }

  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local, int local_length,
                     const WCHAR* qname, int qname_length) override {
    HRESULT result = S_OK;
    if (m_captureDepth != 0) {
      original.endElement(uri, uri_length, local, local_length, qname, qname_length);
      result = m_out->endElement(uri, uri_length, local, local_length, qname, qname_length);
      // m_depth is lowered only at the end of this method, so an end tag sees the same depth as
      // its start tag did: 6 for w:t, 5 for w:p, and 4 for the root, which closes the capture.
      if (m_depth == m_captureDepth) {
        m_captureDepth = 0;
        m_done = true;
        EXPECT_EQ(m_out->endDocument(), S_OK);
        EXPECT_EQ(m_writer->flush(), S_OK);
        Variant text;
        EXPECT_EQ(m_writer->get_output(text.Out()), S_OK);
        // Copied, because the variant frees its string at the end of this block.
        captured.assign(text.get().bstrVal, SysStringLen(text.get().bstrVal));
        m_scopes.pop_back();
      }
    } else {
      m_scopes.pop_back();
    }
    --m_depth;
    return result;
  }

  HRESULT characters(const WCHAR* chars, int length) override {
    if (m_captureDepth == 0) return S_OK;
    original.characters(chars, length);
    return m_out->characters(chars, length);
  }

 private:
  IMXAttributes* m_attributes;
  IMXWriter* m_writer;
  Ref<ISAXContentHandler> m_out;
  std::vector<std::map<WideString, WideString>> m_scopes;
  int m_depth = 0;
  int m_captureDepth = 0;
  bool m_done = false;
};

// Drops the first line (the root's start, whose attributes differ) and the
// document events.
std::string InnerEvents(std::string log) {
  for (const char* line : {"startDocument\n", "endDocument\n"}) {
    const size_t at = log.find(line);
    if (at != std::string::npos) log.erase(at, std::string(line).size());
  }
  return log.substr(log.find('\n') + 1);
}

TEST(MsxmlWriterTest, ReproducesACapturedSubtreeWithItsDeclarations) {
  // Mixes a default namespace, declarations on several levels, quotes, tab, line feed and carriage
  // return as character references, and a character outside the BMP.
  const std::string document =
      "<w:document xmlns:w=\"urn:w\" xmlns:v=\"urn:v\" xmlns:w14=\"urn:w14\"><w:body>"
      "<v:textbox xmlns=\"urn:d\"><w:txbxContent xmlns:r=\"urn:r\" w14:paraId=\"12\">"
      "<w:p r:id=\"a&quot;b&#9;c&#10;\"><w:t xml:space=\"preserve\">x &lt; &amp; &gt; \"q\" "
      "\xF0\x9F\x98\x80&#13;</w:t><w:br/><plain/></w:p></w:txbxContent></v:textbox></w:body>"
      "</w:document>";
  for (const WCHAR* version : {WTEXT("6.0"), WTEXT("4.0"), WTEXT("3.0")}) {
    SCOPED_TRACE(Utf8(version));
    // Reader, writer and attributes are taken from the same version, for example
    // Msxml2.MXXMLWriter.6.0, and each version must give the same text.
    const WideString suffix = WideString(WTEXT(".")) + version;
    Ref<IMXAttributes> attributes = msxml_test::CreateByProgId<IMXAttributes>(
        (WTEXT("Msxml2.SAXAttributes") + suffix).c_str(), IID_IMXAttributes);
    Ref<IMXWriter> writer = msxml_test::CreateByProgId<IMXWriter>(
        (WTEXT("Msxml2.MXXMLWriter") + suffix).c_str(), IID_IMXWriter);
    ASSERT_NE(attributes.get(), nullptr);
    ASSERT_NE(writer.get(), nullptr);

    CaptureHandler capture(attributes.get(), writer.get());
    Ref<ISAXXMLReader> reader = msxml_test::CreateByProgId<ISAXXMLReader>(
        (WTEXT("Msxml2.SAXXMLReader") + suffix).c_str(), IID_ISAXXMLReader);
    reader->putContentHandler(&capture);
    ASSERT_EQ(ParseBytes(reader.get(), document), S_OK);
    EXPECT_EQ(Utf8(capture.captured),
              "<?xml version=\"1.0\" encoding=\"UTF-16\" standalone=\"no\"?>\r\n"
              "<w:txbxContent xmlns=\"urn:d\" xmlns:r=\"urn:r\" xmlns:v=\"urn:v\" "
              "xmlns:w=\"urn:w\" xmlns:w14=\"urn:w14\"><w:p r:id=\"a&quot;b&#x9;c&#xA;\">"
              "<w:t xml:space=\"preserve\">x &lt; &amp; &gt; \"q\" \xF0\x9F\x98\x80&#xD;</w:t>"
              "<w:br/><plain/></w:p></w:txbxContent>");

    // The captured text parses back to the same events.
    RecordingHandler again;
    // Reparsing uses NewReader's default program id, whatever version wrote the text.
    Ref<ISAXXMLReader> second = NewReader(&again);
    Variant text;
    msxml_test::SetText(&text, capture.captured);
    ASSERT_EQ(second->parse(text.get()), S_OK);
    EXPECT_EQ(InnerEvents(again.log()), InnerEvents(capture.original.log()));
    // InnerEvents drops the root's line, so its namespace and leading xmlns declaration are
    // checked here.
    EXPECT_NE(again.log().find("start {urn:w}txbxContent w:txbxContent [xmlns{"),
              std::string::npos);
  }
}

TEST(MsxmlWriterTest, HonoursItsOutputSettings) {
  Ref<IMXWriter> writer = msxml_test::CreateByClsid<IMXWriter>(CLSID_MXXMLWriter60, IID_IMXWriter);
  Ref<ISAXContentHandler> out;
  ASSERT_EQ(writer->QueryInterface(IID_ISAXContentHandler, out.OutVoid()), S_OK);
  ASSERT_EQ(writer->put_omitXMLDeclaration(VARIANT_TRUE), S_OK);
  VARIANT empty;
  VariantInit(&empty);
  ASSERT_EQ(writer->put_output(empty), S_OK);
  out->startDocument();
  // The empty qname makes the writer fall back on the local name, and a null list stands for no
  // attributes.
  out->startElement(WTEXT(""), 0, WTEXT("a"), 1, WTEXT(""), 0, nullptr);
  out->processingInstruction(WTEXT("t"), 1, WTEXT("d"), 1);
  out->characters(WTEXT("<&>"), 3);
  out->endElement(WTEXT(""), 0, WTEXT("a"), 1, WTEXT(""), 0);
  Variant text;
  ASSERT_EQ(writer->get_output(text.Out()), S_OK);
  EXPECT_EQ(Utf8(text.get().bstrVal, static_cast<int>(SysStringLen(text.get().bstrVal))),
            "<a><?t d?>&lt;&amp;&gt;</a>");

  // A new output starts empty; the escaping can be turned off.
  ASSERT_EQ(writer->put_output(empty), S_OK);
  ASSERT_EQ(writer->put_disableOutputEscaping(VARIANT_TRUE), S_OK);
  out->characters(WTEXT("<&>"), 3);
  ASSERT_EQ(writer->get_output(text.Out()), S_OK);
  EXPECT_EQ(Utf8(text.get().bstrVal, static_cast<int>(SysStringLen(text.get().bstrVal))), "<&>");
  // An integer is no output destination.
  EXPECT_EQ(writer->put_output(msxml_test::IntVariant(3)), E_INVALIDARG);
}

TEST(MsxmlWriterTest, AttributesObjectAnswersLookups) {
  Ref<IMXAttributes> attributes =
      msxml_test::CreateByClsid<IMXAttributes>(CLSID_SAXAttributes30, IID_IMXAttributes);
  // A second interface on the same object, so changes made through attributes show up in list at
  // once.
  Ref<ISAXAttributes> list;
  ASSERT_EQ(attributes->QueryInterface(IID_ISAXAttributes, list.OutVoid()), S_OK);
  BSTR uri = Bstr(WTEXT("urn:a"));
  BSTR local = Bstr(WTEXT("x"));
  BSTR qname = Bstr(WTEXT("a:x"));
  BSTR type = Bstr(WTEXT("CDATA"));
  BSTR value = Bstr(WTEXT("1"));
  ASSERT_EQ(attributes->addAttribute(uri, local, qname, type, value), S_OK);
  // Null strings are accepted; the lookup below finds this entry under an empty namespace.
  ASSERT_EQ(attributes->addAttribute(nullptr, local, local, nullptr, nullptr), S_OK);
  int index = -1;
  EXPECT_EQ(list->getIndexFromQName(WTEXT("a:x"), 3, &index), S_OK);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(list->getIndexFromName(WTEXT(""), 0, WTEXT("x"), 1, &index), S_OK);
  EXPECT_EQ(index, 1);
  const WCHAR* text = nullptr;
  int length = 0;
  EXPECT_EQ(list->getValueFromName(WTEXT("urn:a"), 5, WTEXT("x"), 1, &text, &length), S_OK);
  EXPECT_EQ(WideString(text, length), WTEXT("1"));
  // With two attributes, index 2 is the first one out of range.
  EXPECT_EQ(list->getValue(2, &text, &length), E_INVALIDARG);
  EXPECT_EQ(list->getIndexFromQName(WTEXT("b"), 1, &index), E_INVALIDARG);
  EXPECT_EQ(attributes->removeAttribute(0), S_OK);
  EXPECT_EQ(list->getLength(&length), S_OK);
  EXPECT_EQ(length, 1);
  EXPECT_EQ(attributes->clear(), S_OK);
  EXPECT_EQ(list->getLength(&length), S_OK);
  EXPECT_EQ(length, 0);
  // addAttribute leaves its arguments with the caller, so each string is freed once here,
  // including local, which was passed several times.
  for (BSTR s : {uri, local, qname, type, value}) SysFreeString(s);
}

}  // namespace
