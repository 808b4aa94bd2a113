// Subtree capture: a w:txbxContent written out as XML text with the
// namespace declarations in scope, which parses again to the same events.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "com_classes.h"
#include "import/import_probe.h"
#include "import/xml/sax_content_handler_impl.h"
#include "runtime/text/wide_string.h"

namespace {

const std::string kW = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";

// Records what a SAX reader reports: elements with their URI, qualified
// name and attributes, and character data merged into runs.
class RecordingHandler : public SAXContentHandlerImpl {
 public:
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR*, int, const WCHAR* qname,
                       int qname_length, ISAXAttributes* attributes) override {
    FlushText();
    WideString entry = WTEXT("<") + WideString(qname, qname_length) + WTEXT(" {") +
                       WideString(uri, uri_length) + WTEXT("}");
    int count = 0;
    attributes->getLength(&count);
    for (int i = 0; i < count; ++i) {
      const WCHAR* name = nullptr;
      const WCHAR* value = nullptr;
      int name_length = 0;
      int value_length = 0;
      attributes->getQName(i, &name, &name_length);
      attributes->getValue(i, &value, &value_length);
      entry +=
          WTEXT(" ") + WideString(name, name_length) + WTEXT("=") + WideString(value, value_length);
    }
    events.push_back(entry);
    return S_OK;
  }
  HRESULT endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR* qname,
                     int qname_length) override {
    FlushText();
    events.push_back(WTEXT("</") + WideString(qname, qname_length));
    return S_OK;
  }
  HRESULT characters(const WCHAR* chars, int length) override {
    m_text.append(chars, length);
    return S_OK;
  }
  HRESULT endDocument() override {
    FlushText();
    return S_OK;
  }

  std::vector<WideString> events;

 private:
  void FlushText() {
    if (!m_text.empty()) events.push_back(WTEXT("'") + m_text);
    m_text.clear();
  }
  WideString m_text;
};

// The events of parsing `source` with a reader of its own.
std::vector<WideString> EventsOf(const VARIANT& source) {
  CLSID reader_class{};
  EXPECT_EQ(CLSIDFromProgID(WTEXT("Msxml2.SAXXMLReader.6.0"), &reader_class), S_OK);
  ISAXXMLReader* reader = nullptr;
  EXPECT_EQ(CoCreateInstance(reader_class, nullptr, CLSCTX_INPROC_SERVER, IID_ISAXXMLReader,
                             reinterpret_cast<void**>(&reader)),
            S_OK);
  RecordingHandler handler;
  reader->putContentHandler(&handler);
  EXPECT_EQ(reader->parse(source), S_OK);
  reader->Release();
  return handler.events;
}

std::vector<WideString> EventsOfText(WideStringView text) {
  VARIANT source;
  source.vt = VT_BSTR;
  source.bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
  std::vector<WideString> events = EventsOf(source);
  VariantClear(&source);
  return events;
}

WideString Widen(std::string_view utf8) {
  int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  WideString wide(static_cast<size_t>(n), WTEXT('\0'));
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), n);
  return wide;
}

// The events from the start of the first element named `qname` to its end.
std::vector<WideString> Subtree(const std::vector<WideString>& events, WideStringView qname) {
  const WideString open = WTEXT("<") + WideString(qname) + WTEXT(" ");
  const WideString close = WTEXT("</") + WideString(qname);
  std::vector<WideString> out;
  int depth = 0;
  for (const WideString& event : events) {
    if (depth == 0 && event.starts_with(open))
      depth = 1, out.clear();
    else if (depth > 0 && event.starts_with(open))
      ++depth;
    if (depth > 0) out.push_back(event);
    if (depth > 0 && event == close && --depth == 0) break;
  }
  return out;
}

class CaptureProbe : public ImportProbe {
 public:
  CaptureProbe() {
    CreateCaptureObjects();
    m_drawingState.drawingObjectNumber = 1;
  }

  bool StoreCapturedContent(VARIANT* text) override {
    captured.emplace_back(text->bstrVal, SysStringLen(text->bstrVal));
    return true;
  }

  void OnAny() {
    if (m_xmlState.context->elementId == kElementTxbxContent && !m_xmlState.capturing) {
      log.push_back("capture");
      m_xmlState.parseFlags |= CaptureRequested;
      SetEndHandler(&ImportProbe::RestoreStartHandler);
      return;
    }
    log.push_back(std::to_string(m_xmlState.context->elementId));
    PushStartHandler(AsHandler(&CaptureProbe::OnAny));
  }

  std::vector<WideString> captured;
  std::vector<std::string> log;
};

const std::string kTextBoxDocument =
    "<w:document xmlns:w=\"" + kW +
    "\" xmlns:v=\"urn:schemas-microsoft-com:vml\""
    " xmlns:w14=\"http://schemas.microsoft.com/office/word/2010/wordml\">"
    "<w:body><v:textbox xmlns:o=\"urn:schemas-microsoft-com:office:office\">"
    "<w:txbxContent w14:paraId=\"12AB\" w:rsidR=\"00C1\" xmlns:wx=\"urn:extra\">"
    "<w:p w14:paraId=\"34CD\"><w:r><w:t xml:space=\"preserve\">"
    "a &amp; &lt;b&gt; \"q\" 'p' \xF0\x9F\x98\x80 \xC3\xA9</w:t></w:r>"
    "<wx:note o:x=\"1\"/></w:p></w:txbxContent></v:textbox><w:p/></w:body></w:document>";

TEST(SubtreeCaptureTest, CapturedTextBoxParsesAgainToTheSameEvents) {
  CaptureProbe probe;
  probe.ParseText(kTextBoxDocument, AsHandler(&CaptureProbe::OnAny));
  ASSERT_EQ(probe.captured.size(), 1u);
  const WideString& text = probe.captured[0];

  std::vector<WideString> again = EventsOfText(text);
  ASSERT_FALSE(again.empty());
  // The root carries exactly the declarations in scope, sorted by name,
  // and none of its ordinary attributes.
  EXPECT_EQ(again.front(),
            WTEXT("<w:txbxContent {") + Widen(kW) +
                WTEXT("} xmlns:o=urn:schemas-microsoft-com:office:office")
                    WTEXT(" xmlns:v=urn:schemas-microsoft-com:vml") WTEXT(" xmlns:w=") +
                Widen(kW) +
                WTEXT(" xmlns:w14=http://schemas.microsoft.com/office/word/2010/wordml")
                    WTEXT(" xmlns:wx=urn:extra"));

  VARIANT original;
  original.vt = VT_BSTR;
  const WideString wide = Widen(kTextBoxDocument);
  original.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
  std::vector<WideString> before = Subtree(EventsOf(original), WTEXT("w:txbxContent"));
  VariantClear(&original);
  ASSERT_GT(before.size(), 2u);
  before.erase(before.begin());
  again.erase(again.begin());
  EXPECT_EQ(again, before);
}

TEST(SubtreeCaptureTest, DispatchGoesOnAfterTheCapturedElement) {
  CaptureProbe probe;
  probe.ParseText(kTextBoxDocument, AsHandler(&CaptureProbe::OnAny));
  // document, body, textbox, the capture, then the body's second w:p.
  EXPECT_EQ(probe.log, (std::vector<std::string>{"96", "41", "309", "capture", "210"}));
  EXPECT_FALSE(probe.xmlState().capturing);
}

TEST(SubtreeCaptureTest, DefaultNamespaceIsBoundOnTheCapturedRoot) {
  CaptureProbe probe;
  probe.ParseText("<document xmlns=\"" + kW +
                      "\"><body><txbxContent><p><r><t>x</t></r></p></txbxContent></body>"
                      "</document>",
                  AsHandler(&CaptureProbe::OnAny));
  ASSERT_EQ(probe.captured.size(), 1u);
  const std::vector<WideString> again = EventsOfText(probe.captured[0]);
  ASSERT_GE(again.size(), 2u);
  EXPECT_EQ(again[0], WTEXT("<txbxContent {") + Widen(kW) + WTEXT("} xmlns=") + Widen(kW));
  EXPECT_EQ(again[1], WTEXT("<p {") + Widen(kW) + WTEXT("}"));
}

TEST(SubtreeCaptureTest, NestedTextBoxIsWrittenIntoTheOuterCapture) {
  CaptureProbe probe;
  probe.ParseText("<w:document xmlns:w=\"" + kW +
                      "\"><w:txbxContent><w:p><w:txbxContent><w:p><w:r><w:t>in</w:t></w:r>"
                      "</w:p></w:txbxContent></w:p></w:txbxContent></w:document>",
                  AsHandler(&CaptureProbe::OnAny));
  ASSERT_EQ(probe.captured.size(), 1u);
  const std::vector<WideString> again = EventsOfText(probe.captured[0]);
  size_t inner = 0;
  for (const WideString& event : again) {
    if (event.starts_with(WTEXT("<w:txbxContent "))) ++inner;
  }
  EXPECT_EQ(inner, 2u);
}

TEST(SubtreeCaptureTest, TextBoxInsideATextBoxStoryKeepsNothing) {
  for (const StoryMode mode : {StoryMode::kFrameOfBody, StoryMode::kFrameOfHeaderFooter}) {
    CaptureProbe probe;
    probe.storyState().storyMode = mode;
    probe.ParseText(kTextBoxDocument, AsHandler(&CaptureProbe::OnAny));
    EXPECT_TRUE(probe.captured.empty()) << static_cast<int>(mode);
    EXPECT_EQ(probe.log.back(), "210");
  }
}

TEST(SubtreeCaptureTest, WithoutCaptureObjectsTheElementIsSkipped) {
  CaptureProbe probe;
  probe.xmlState().captureAvailable = false;
  probe.ParseText(kTextBoxDocument, AsHandler(&CaptureProbe::OnAny));
  EXPECT_TRUE(probe.captured.empty());
  EXPECT_EQ(probe.log, (std::vector<std::string>{"96", "41", "309", "capture", "210"}));
}

TEST(SubtreeCaptureTest, ParseStoppedInsideACaptureLeavesNoCaptureRunning) {
  CaptureProbe probe;
  EXPECT_EQ(CodeOf([&] {
              probe.ParseText("<w:document xmlns:w=\"" + kW + "\"><w:txbxContent><w:p>",
                              AsHandler(&CaptureProbe::OnAny));
            }),
            2);
  probe.log.clear();
  probe.ParseText("<w:document xmlns:w=\"" + kW + "\"><w:p/></w:document>",
                  AsHandler(&CaptureProbe::OnAny));
  EXPECT_EQ(probe.log, (std::vector<std::string>{"96", "210"}));
}

}  // namespace
