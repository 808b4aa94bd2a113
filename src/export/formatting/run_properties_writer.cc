// The run properties (w:rPr) of runs, paragraph marks and styles.
#include <cstdlib>

#include "export/cf_export.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Bits of a character style's property mask.
enum CharStyleMask : uint32_t {
  kMaskFonts = 0x001,
  kMaskSize = 0x002,
  kMaskBold = 0x004,
  kMaskItalic = 0x008,
  kMaskUnderline = 0x010,
  kMaskStrikeout = 0x020,
  kMaskPosition = 0x040,
  kMaskColor = 0x080,
  kMaskShading = 0x100,
};

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

const WCHAR* OnOff(bool on) { return on ? WTEXT("on") : WTEXT("off"); }

// The w:u value of a non-zero underline byte.
const WCHAR* UnderlineText(uint8_t underline) {
  if ((underline & kHostUnderlineWordsBit) != 0) return WTEXT("words");
  switch (underline) {
    case 1:
      return WTEXT("single");
    case 2:
      return WTEXT("double");
    case 8:
      return WTEXT("wave");
    default:
      return WTEXT("none");
  }
}

int32_t HalfPoints(int16_t height) { return std::abs(int32_t{height}) / 10; }

// The face FontName gives, as a view: into the UTF-16 face when it is not
// empty, else into `narrow`, which receives the 8-bit face.
WideStringView FaceOf(const HostFontRecord& font, const HostFontNameExt* names,
                      WideString& narrow) {
  if (names != nullptr && names->face[0] != 0) {
    size_t n = 0;
    while (n < names->face.size() && names->face[n] != 0) ++n;
    return WideStringView(names->face.data(), n);
  }
  narrow.clear();
  for (const uint8_t byte : font.face) {
    if (byte == 0) break;
    narrow.push_back(byte);
  }
  return narrow;
}

// The w:rPr properties are written into: the given element, or one added
// under `parent` when the first property is written.
class RunPropertiesElement {
 public:
  RunPropertiesElement(XmlWriterNode* parent, XmlWriterNode* element)
      : m_parent(parent), m_element(element) {}
  XmlWriterNode* Add(ElementId child) {
    if (m_element == nullptr) m_element = m_parent->AddChild(kElementRPr, W());
    return m_element->AddChild(child, W());
  }
  XmlWriterNode* element() {
    if (m_element == nullptr) m_element = m_parent->AddChild(kElementRPr, W());
    return m_element;
  }

 private:
  XmlWriterNode* m_parent;
  XmlWriterNode* m_element;
};

}  // namespace

WideString CFExport::FontName(const HostFontRecord& font, const HostFontNameExt* names) {
  WideString name;
  if (names != nullptr) {
    for (const WCHAR unit : names->face) {
      if (unit == 0) break;
      name.push_back(unit);
    }
    if (!name.empty()) return name;
  }
  for (const uint8_t byte : font.face) {
    if (byte == 0) break;
    name.push_back(byte);
  }
  return name;
}

void CFExport::WriteShd(XmlWriterNode* node, int32_t color) {
  const WCHAR* w = W();
  WideString text;
  ColorText(color, text);
  XmlWriterNode* shd = node->AddChild(kElementShd, w);
  shd->SetAttribute(kAttributeVal, w, WTEXT("clear"));
  shd->SetAttribute(kAttributeFill, w, text);
}

void CFExport::WriteParagraphMarkSize(XmlWriterNode* node, int16_t height) {
  const WCHAR* w = W();
  node->AddChild(kElementRPr, w)
      ->AddChild(kElementSz, w)
      ->SetIntAttribute(kAttributeVal, w, HalfPoints(height));
}

void CFExport::WriteRunProperties(XmlWriterNode* parent) {
  // Without a paragraph style (an image without style records) a run's
  // properties are written in full.
  const ExportRunFont& font = m_formatting.runFont;
  WriteRunPropertiesInto(parent, nullptr, font.record, font.hasNames ? &font.names : nullptr,
                         nullptr, nullptr);
}

bool CFExport::WriteRPr(XmlWriterNode* rpr, const HostFontRecord& font,
                        const HostFontNameExt* names, const StyleEntry* style,
                        const StyleEntry* base) {
  if (rpr == nullptr) return false;
  WriteRunPropertiesInto(nullptr, rpr, font, names, style, base);
  return true;
}

void CFExport::WriteRunPropertiesInto(XmlWriterNode* parent, XmlWriterNode* rpr_element,
                                      const HostFontRecord& font, const HostFontNameExt* names,
                                      const StyleEntry* style, const StyleEntry* base) {
  RunPropertiesElement rpr(parent, rpr_element);
  const WCHAR* w = W();
  const bool character_style = style != nullptr && style->format.kind == kHostCharacterStyle;
  const uint32_t mask = style != nullptr ? style->format.propertyMask : 0;
  const auto considered = [&](uint32_t bit) { return !character_style || (mask & bit) != 0; };
  if (base == nullptr) base = m_styles.current;
  // Only a paragraph-style base is compared with; any base takes part in
  // the underline rule.
  const StyleEntry* compared =
      base != nullptr && base->format.kind == kHostParagraphStyle ? base : nullptr;
  const HostFontAttributes& run = font.attributes;
  const HostFontAttributes* other = compared != nullptr ? &compared->font.attributes : nullptr;
  const int32_t color = style != nullptr ? style->format.color : m_formatting.charFormat.color;
  const int32_t background =
      style != nullptr ? style->format.background : m_formatting.charFormat.background;

  if (considered(kMaskFonts)) {
    WideString narrow;
    WideString narrow_base;
    const WideStringView face = FaceOf(font, names, narrow);
    if (compared == nullptr || FaceOf(compared->font, &compared->faceName, narrow_base) != face) {
      XmlWriterNode* fonts = rpr.Add(kElementRFonts);
      fonts->SetAttribute(kAttributeAscii, w, face);
      fonts->SetAttribute(kAttributeHAnsi, w, face);
      fonts->SetAttribute(kAttributeEastAsia, w, face);
    }
  }
  if (considered(kMaskBold) && (other == nullptr || other->weight != run.weight)) {
    rpr.Add(kElementB)->SetAttribute(kAttributeVal, w, OnOff(run.weight == kHostBoldWeight));
  }
  if (considered(kMaskItalic) && (other == nullptr || other->italic != run.italic)) {
    rpr.Add(kElementI)->SetAttribute(kAttributeVal, w, OnOff(run.italic != 0));
  }
  if (considered(kMaskStrikeout) && (other == nullptr || other->strikeout != run.strikeout)) {
    rpr.Add(kElementStrike)->SetAttribute(kAttributeVal, w, OnOff(run.strikeout != 0));
  }
  if (considered(kMaskColor) && (compared == nullptr || compared->format.color != color)) {
    WideString text;
    ColorText(color, text);
    rpr.Add(kElementColor)->SetAttribute(kAttributeVal, w, text);
  }
  if (considered(kMaskPosition)) {
    // A run's baseline, or a style's while the styles part is written.
    const int32_t baseline = m_styles.current != nullptr || style == nullptr
                                 ? m_formatting.charFormat.baseline
                                 : style->format.baseline;
    if (baseline != 0) {
      rpr.Add(kElementPosition)->SetIntAttribute(kAttributeVal, w, baseline / 10);
    }
  }
  if (considered(kMaskSize) &&
      (other == nullptr || HalfPoints(other->height) != HalfPoints(run.height))) {
    rpr.Add(kElementSz)->SetIntAttribute(kAttributeVal, w, HalfPoints(run.height));
  }
  if (considered(kMaskUnderline)) {
    // A zero underline byte is written as "none" where a base may give an
    // underline (any base but a paragraph style without one), and for a
    // character style, whose mask names the underline.
    const WCHAR* value = nullptr;
    if (run.underline != 0) {
      if (other == nullptr || other->underline != run.underline)
        value = UnderlineText(run.underline);
    } else if ((base != nullptr || character_style) &&
               !(other != nullptr && other->underline == 0)) {
      value = WTEXT("none");
    }
    if (value != nullptr) rpr.Add(kElementU)->SetAttribute(kAttributeVal, w, value);
  }
  if (considered(kMaskShading) &&
      (compared == nullptr || compared->format.background != background)) {
    WriteShd(rpr.element(), background);
  }
}
