// ImportProbe: a CFImport whose state the tests can read and whose parse
// machinery they can drive with their own handlers. Handlers of a derived
// probe are installed through AsHandler.
#ifndef ZR_TESTS_IMPORT_IMPORT_PROBE_H_
#define ZR_TESTS_IMPORT_IMPORT_PROBE_H_

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"
#include "support/cf_error_code.h"
#include "support/wine.h"

// The ImportResultSlot of a probe, constructed before the import object.
struct ResultSlotHolder {
  std::array<uint8_t, 8> slot{};
};

class ImportProbe : private ResultSlotHolder, public CFImport {
 public:
  // An import of the block `input` (none: no input at all) with the host
  // version in its result slot.
  explicit ImportProbe(HGLOBAL input = nullptr, uint16_t host_version = 1510,
                       void* params = nullptr, HANDLE file = INVALID_HANDLE_VALUE,
                       const void* address = nullptr)
      : CFImport(input, file, address, ResultSlotHolder::slot.data(), params, 0) {
    PutU16(ResultSlotHolder::slot.data(), host_version);
  }

  uint8_t* result_slot() { return ResultSlotHolder::slot.data(); }

  // Parses UTF-8 `xml` with `root` as the document-level start handler.
  // REQUIRES: CreateCaptureObjects has run.
  void ParseText(std::string_view text, ElementHandler root) {
    const std::string xml = ForWineSaxReader(std::string(text));
    SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(xml.size()));
    void* data = nullptr;
    SafeArrayAccessData(bytes, &data);
    if (!xml.empty()) std::memcpy(data, xml.data(), xml.size());
    SafeArrayUnaccessData(bytes);
    ScopedVariant source;
    source.get()->vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
    source.get()->parray = bytes;
    Install(root);
    ParseXml(source.value());
  }

  // Parses the text of a BSTR (as captured content is parsed).
  void ParseWide(WideStringView text, ElementHandler root) {
    ScopedVariant source;
    source.get()->vt = VT_BSTR;
    source.get()->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    Install(root);
    ParseXml(source.value());
  }

  // The members the tests call from outside.
  using CFImport::AddSection;
  using CFImport::AppendCollectedText;
  using CFImport::ChooseCodePageForCharset;
  using CFImport::ClearFontChoice;
  using CFImport::ComputeTextWidth;
  using CFImport::FindOrAddCurrentFont;
  using CFImport::FindOrAddFont;
  using CFImport::FindOrAddFontPreferCharset;
  using CFImport::FindPartByContentType;
  using CFImport::FindRelationshipById;
  using CFImport::FontAt;
  using CFImport::GetPartContentType;
  using CFImport::NormalizeFontEntry;
  using CFImport::OnCustomXmlChild;
  using CFImport::OnFirstPassTableEnd;
  using CFImport::OnHdrFtrRoot;
  using CFImport::OnSdtChild;
  using CFImport::OnTxbxContentRoot;
  using CFImport::OpenDocument;
  using CFImport::ReadContentTypes;
  using CFImport::ReadDocumentProperties;
  using CFImport::ReadFontTable;
  using CFImport::ReadPackageRelationships;
  using CFImport::ReadPartRelationships;
  using CFImport::ReadSettings;
  using CFImport::ReadTheme;
  using CFImport::ResolveTargetPath;
  using CFImport::RestoreStartHandler;
  using CFImport::SelectFontForChar;
  using CFImport::SetDefaultTabInterval;
  using CFImport::WriteBackToCaller;

  // The state of each concern.
  XmlState& xmlState() { return m_xmlState; }
  const XmlState& xmlState() const { return m_xmlState; }
  PackageState& packageState() { return m_packageState; }
  const PackageState& packageState() const { return m_packageState; }
  FontState& fontState() { return m_fontState; }
  const FontState& fontState() const { return m_fontState; }
  StyleState& styleState() { return m_styleState; }
  const StyleState& styleState() const { return m_styleState; }
  FormattingState& formattingState() { return m_formattingState; }
  const FormattingState& formattingState() const { return m_formattingState; }
  StoryState& storyState() { return m_storyState; }
  const StoryState& storyState() const { return m_storyState; }
  SectionState& sectionState() { return m_sectionState; }
  const SectionState& sectionState() const { return m_sectionState; }
  TableImportState& tableState() { return m_tableState; }
  const TableImportState& tableState() const { return m_tableState; }
  DrawingState& drawingState() { return m_drawingState; }
  const DrawingState& drawingState() const { return m_drawingState; }
  BuilderState& builderState() { return m_builderState; }
  const BuilderState& builderState() const { return m_builderState; }

  // The caller's parameters, which the class holds itself.
  using CFImport::m_documentLocation;
  using CFImport::m_firstLocation;
  using CFImport::m_hostFlags;
  using CFImport::m_hostWindow;
  using CFImport::m_params;
  using CFImport::m_thirdLocation;

 private:
  void Install(ElementHandler root) {
    m_xmlState.frames.at(0) = HandlerFrame{};
    m_xmlState.startHandler = root;
    m_xmlState.partPhase = PartPhase::FirstPass;
  }
};

// A handler of a probe class as a handler of CFImport.
template <typename Probe>
ElementHandler AsHandler(void (Probe::*handler)()) {
  return static_cast<ElementHandler>(handler);
}

template <typename Probe>
TextHandler AsTextHandler(void (Probe::*handler)(const WCHAR*, int)) {
  return static_cast<TextHandler>(handler);
}

#endif  // ZR_TESTS_IMPORT_IMPORT_PROBE_H_
