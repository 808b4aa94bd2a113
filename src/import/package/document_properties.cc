// The document property parts: the title of the core properties, and the
// writing application and hyperlink base of the extended properties.
#include "import/cf_import.h"
#include "import/package/own_writer_check.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"

namespace {

// The longest title or hyperlink base kept: the document record's 16-bit
// size fields must hold its byte size.
constexpr size_t kMaxPropertyText = HostDocumentRecord::kMaxTextUnits;

}  // namespace

// Both parts are looked up among the content type overrides, so the content types must have been
// read before. A missing part is skipped without an error, which leaves its properties as they
// were.
void CFImport::ReadDocumentProperties() {
  RequireNoPartPhase();
  if (const ContentTypeEntry* core = FindPartByContentType(kContentTypeCoreProperties)) {
    // A copy, so the name does not depend on the entry in the overrides while the part is read.
    const WideString name = core->name;
    ReadPart(name, PartPhase::CoreProperties, &CFImport::OnCorePropertiesStart);
  }
  if (const ContentTypeEntry* extended = FindPartByContentType(kContentTypeExtendedProperties)) {
    const WideString name = extended->name;
    ReadPart(name, PartPhase::ExtendedProperties, &CFImport::OnPropertiesStart);
  }
}

void CFImport::OnCorePropertiesStart() {
  // Under any other root no child handler is set, so the title is not picked up.
  if (CurrentElementKey() != MakeElementKey(kNsCoreProperties, kElementCoreProperties)) return;
  PushStartHandler(&CFImport::OnCorePropertiesChild);
}

void CFImport::OnCorePropertiesChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDcElements, kElementTitle)) return;
  CaptureElementText(&m_packageState.titleText, &CFImport::OnTitleEnd);
}

void CFImport::OnTitleEnd() {
  EndTextCollection();
  // A longer title is cut to the limit, not refused, and this has to come before the record takes
  // it.
  if (m_packageState.titleText.size() > kMaxPropertyText)
    m_packageState.titleText.resize(kMaxPropertyText);
  m_builderState.documentRecord.SetTitle(m_packageState.titleText);
}

void CFImport::OnPropertiesStart() {
  if (CurrentElementKey() != MakeElementKey(kNsExtendedProperties, kElementProperties)) return;
  PushStartHandler(&CFImport::OnPropertiesChild);
}

void CFImport::OnPropertiesChild() {
  const ElementKey key = CurrentElementKey();
  if (key == MakeElementKey(kNsExtendedProperties, kElementApplication)) {
    CaptureElementText(&m_packageState.applicationText, &CFImport::OnApplicationEnd);
  } else if (key == MakeElementKey(kNsExtendedProperties, kElementHyperlinkBase)) {
    CaptureElementText(&m_packageState.hyperlinkBase, &CFImport::OnHyperlinkBaseEnd);
  }
}

void CFImport::OnApplicationEnd() {
  EndTextCollection();
  TrimBlanks(m_packageState.applicationText);
  if (!m_packageState.applicationText.empty()) {
    if (ReadOwnWriterVersion(m_packageState.applicationText, &m_packageState.writerVersion) &&
        m_packageState.writerVersion == kHalfBorderMarginWriterVersion) {
      m_tableState.halfBorderCellMargin = false;
    }
  }
  // The text is needed only for the check above; what remains of it is writerVersion.
  m_packageState.applicationText.clear();
}

void CFImport::OnHyperlinkBaseEnd() {
  EndTextCollection();
  // Unlike the title, the base is not handed to the document record here but stays in the package
  // state.
  if (m_packageState.hyperlinkBase.size() > kMaxPropertyText)
    m_packageState.hyperlinkBase.resize(kMaxPropertyText);
}
