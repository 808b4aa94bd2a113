// The document settings part: the default tab interval and the
// compatibility option noTabHangInd.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

// Reads the document settings part and takes over the two settings the import uses. The part is
// found by its content type, and without one the defaults stay. From there each start handler
// pushes the one for the next level: the root w:settings, its children, then the children of
// w:compat.
void CFImport::ReadSettings() {
  RequireNoPartPhase();
  const ContentTypeEntry* settings = FindPartByContentType(kContentTypeSettings);
  if (settings == nullptr) return;
  // A copy, so the name does not depend on the directory entry while the part is read.
  const WideString name = settings->name;
  ReadPart(name, PartPhase::Settings, &CFImport::OnSettingsStart);
}

void CFImport::OnSettingsStart() {
  if (CurrentElementKey() != MakeElementKey(kNsWordprocessingMain, kElementSettings)) return;
  PushStartHandler(&CFImport::OnSettingsChild);
}

void CFImport::OnSettingsChild() {
  const ElementKey key = CurrentElementKey();
  if (key == MakeElementKey(kNsWordprocessingMain, kElementCompat)) {
    PushStartHandler(&CFImport::OnCompatChild);
  } else if (key == MakeElementKey(kNsWordprocessingMain, kElementDefaultTabStop)) {
    if (FindAttribute(kAttributeVal)) {
      SetDefaultTabInterval(ParseInt32(m_xmlState.attributes.value.c_str(), false));
    }
  }
}

void CFImport::OnCompatChild() {
  if (CurrentElementKey() != MakeElementKey(kNsWordprocessingMain, kElementNoTabHangInd)) return;
  // An off value leaves the flag as it was; it does not set it.
  if (ReadValOnOff()) m_formattingState.hangingIndentTab = false;
}
