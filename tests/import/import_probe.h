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

#include "support/cf_error_code.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/little_endian.h"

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
  void ParseText(std::string_view xml, ElementHandler root) {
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
  void ParseWide(std::u16string_view text, ElementHandler root) {
    ScopedVariant source;
    source.get()->vt = VT_BSTR;
    source.get()->bstrVal = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    Install(root);
    ParseXml(source.value());
  }

  using CFImport::m_alternateContentNesting;
  using CFImport::m_applicationText;
  using CFImport::m_attributes;
  using CFImport::m_compatFlags;
  using CFImport::m_context;
  using CFImport::m_contexts;
  using CFImport::m_currentPartFolder;
  using CFImport::m_currentPartName;
  using CFImport::m_defaults;
  using CFImport::m_defaultTabInterval;
  using CFImport::m_defaultTabs;
  using CFImport::m_depth;
  using CFImport::m_documentLocation;
  using CFImport::m_documentRecord;
  using CFImport::m_drawingObjectNumber;
  using CFImport::m_elementCounter;
  using CFImport::m_featureMask;
  using CFImport::m_firstLocation;
  using CFImport::m_frames;
  using CFImport::m_hostFlags;
  using CFImport::m_hostVersion;
  using CFImport::m_hostWindow;
  using CFImport::m_hyperlinkBase;
  using CFImport::m_importFlags;
  using CFImport::m_mainPartContentType;
  using CFImport::m_mainPartName;
  using CFImport::m_msxmlVersion;
  using CFImport::m_overrides;
  using CFImport::m_package;
  using CFImport::m_packageRelationships;
  using CFImport::m_params;
  using CFImport::m_parseFlags;
  using CFImport::m_partPhase;
  using CFImport::m_partRelationships;
  using CFImport::m_relationshipSuffix;
  using CFImport::m_result;
  using CFImport::m_screen;
  using CFImport::m_skipDepth;
  using CFImport::m_startHandler;
  using CFImport::m_storyMode;
  using CFImport::m_textHandler;
  using CFImport::m_thirdLocation;
  using CFImport::m_titleText;
  using CFImport::m_writerVersion;

 private:
  void Install(ElementHandler root) {
    m_frames.at(0) = HandlerFrame{};
    m_startHandler = root;
    m_partPhase = PartPhase::FirstPass;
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
