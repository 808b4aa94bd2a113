// The theme part: its major and minor fonts become the eight theme font
// slots. The colour scheme is walked, but nothing of it is kept.
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

namespace {

// The range test needs the ids of accent1 to accent6 to be consecutive; the other six slots are
// tested singly.
bool IsColorSlot(ElementId element) {
  return (element >= kElementAccent1 && element <= kElementAccent6) || element == kElementDk1 ||
         element == kElementDk2 || element == kElementLt1 || element == kElementLt2 ||
         element == kElementHlink || element == kElementFolHlink;
}

}  // namespace

void CFImport::ReadTheme() {
  RequireNoPartPhase();
  // Filled before the part is looked for, so a document without a theme still has a font in each
  // slot.
  m_styleState.themeFonts.fill(m_fontState.defaultFont);
  const ContentTypeEntry* theme = FindPartByContentType(kContentTypeTheme);
  if (theme == nullptr) return;
  const WideString name = theme->name;
  if (!ReadPart(name, PartPhase::Theme, &CFImport::OnThemeStart)) return;
  // No theme element sets the HAnsi slots directly: they repeat the latin font, so the copy must
  // wait until the part has been read.
  m_styleState.themeFonts[kThemeMajorHAnsi] = m_styleState.themeFonts[kThemeMajorAscii];
  m_styleState.themeFonts[kThemeMinorHAnsi] = m_styleState.themeFonts[kThemeMinorAscii];
}

// Each handler tests the element just started and pushes the next one down, so fonts are reached
// only through theme, themeElements, fontScheme and then majorFont or minorFont.
void CFImport::OnThemeStart() {
  if (CurrentElementKey() == DrawingElementKey(kElementTheme))
    PushStartHandler(&CFImport::OnThemeChild);
}

void CFImport::OnThemeChild() {
  if (CurrentElementKey() == DrawingElementKey(kElementThemeElements)) {
    PushStartHandler(&CFImport::OnThemeElementsChild);
  }
}

void CFImport::OnThemeElementsChild() {
  const ElementKey key = CurrentElementKey();
  if (key == DrawingElementKey(kElementClrScheme)) {
    PushStartHandler(&CFImport::OnClrSchemeChild);
  } else if (key == DrawingElementKey(kElementFontScheme)) {
    PushStartHandler(&CFImport::OnFontSchemeChild);
  }
}

void CFImport::OnFontSchemeChild() {
  const ElementKey key = CurrentElementKey();
  if (key == DrawingElementKey(kElementMajorFont) || key == DrawingElementKey(kElementMinorFont)) {
    PushStartHandler(&CFImport::OnThemeFontChild);
  }
}

void CFImport::OnThemeFontChild() {
  // The current font is shared state; without the reset, attributes missing here would keep the
  // previous font's values.
  m_fontState.currentFont.Reset();
  const ElementKey key = CurrentElementKey();
  size_t slot = 0;
  if (key == DrawingElementKey(kElementLatin)) {
    slot = kThemeMajorAscii;
  } else if (key == DrawingElementKey(kElementCs)) {
    slot = kThemeMajorBidi;
  } else if (key == DrawingElementKey(kElementEa)) {
    slot = kThemeMajorEastAsia;
  } else {
    return;
  }
  // The slot chosen above is the major one. Adding kThemeMinorAscii gives its minor twin, which
  // requires major slots to count from 0 and both groups to share one order.
  if (GetParentElementId(false) != kElementMajorFont) slot += kThemeMinorAscii;

  while (NextAttribute()) {
    const AttributeId id = m_xmlState.attributes.attributeId;
    if (id == kAttributeTypeface) {
      m_fontState.currentFont.SetFaceName(m_xmlState.attributes.value);
    } else if (id == kAttributeCharset) {
      // The cast keeps the low eight bits, so a parsed -122 is stored as 134.
      m_fontState.currentFont.charset =
          static_cast<uint8_t>(ParseInt32(m_xmlState.attributes.value.c_str(), true));
    } else if (id == kAttributePitchFamily) {
      m_fontState.currentFont.pitchAndFamily =
          static_cast<uint8_t>(ParseInt32(m_xmlState.attributes.value.c_str(), true));
    }
  }
  // An element with a missing or empty typeface gets this face, not the default font; the default
  // stays only where the element itself is absent.
  if (m_fontState.currentFont.face[0] == 0)
    m_fontState.currentFont.SetFaceName(WTEXT("Times New Roman"));
  m_styleState.themeFonts[slot] = FindOrAddCurrentFont();
}

void CFImport::OnClrSchemeChild() {
  // IsColorSlot sees only the element id, so the namespace is checked separately.
  if (IsColorSlot(m_xmlState.context->elementId) &&
      m_xmlState.context->namespaceId == kNsDrawingMain) {
    PushStartHandler(&CFImport::OnClrSchemeColorChild);
  }
}

// The colour elements of a slot (srgbClr, sysClr and the like) are accepted
// and passed over: theme colours do not reach the result.
void CFImport::OnClrSchemeColorChild() {}
