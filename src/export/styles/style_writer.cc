// The style sheet part "/word/styles.xml": document defaults and one
// w:style per style record, each compared with its base.
#include "export/cf_export.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr WCHAR kStylesPartName[] = WTEXT("/word/styles.xml");
// The document defaults' font and size in half-points.
constexpr WCHAR kDefaultFont[] = WTEXT("Arial");
constexpr int32_t kDefaultSize = 24;

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

}  // namespace

// Decodes all entries before WriteStyles writes the first one, because a style may name a base
// that stands later in the list, and the comparison needs that base's fields already filled.
void CFExport::PrepareStyles() {
  for (StyleEntry& entry : m_styles.list) {
    if (entry.record == nullptr) ThrowCFError(FilterError::Internal);
    entry.format = HostStyleFormat::Read(entry.record);
    entry.font.attributes = entry.format.font;
    // The font is put together from two parts of the format record: its attributes and its 8-bit
    // face. The UTF-16 face goes into faceName, so either face may be empty on its own.
    entry.font.face = entry.format.ansiFace;
    entry.faceName.face = entry.format.face;
    // Reset first, so that a character style keeps a default paragraph format even if the entry
    // was filled before.
    entry.paragraphFormat = HostParagraphFormat{};
    if (entry.format.kind == kHostParagraphStyle) {
      HostParagraphFormat format = entry.format.paragraph;
      format.flags = NormalisedParagraphFlags(format.flags);
      entry.paragraphFormat = format;
    }
  }
}

void CFExport::WriteStyles() {
  if (m_styles.count == 0) return;
  // A list longer than the count is accepted, and only the first count entries are written. A
  // shorter one would be indexed past its end below.
  if (m_styles.list.size() < m_styles.count) ThrowCFError(FilterError::Internal);
  PrepareStyles();
  XmlWriterNode* root = AddPart(kStylesPartName, kContentTypeStyles);
  if (root == nullptr) return;
  const WCHAR* w = W();
  root->CreateRootElement(kElementStyles, w, NamespaceUri(kNsWordprocessingMain));
  XmlWriterNode* defaults = root->AddChild(kElementDocDefaults, w)
                                ->AddChild(kElementRPrDefault, w)
                                ->AddChild(kElementRPr, w);
  defaults->AddChild(kElementRFonts, w)->SetAttribute(kAttributeAscii, w, kDefaultFont);
  defaults->AddChild(kElementSz, w)->SetIntAttribute(kAttributeVal, w, kDefaultSize);
  root->AddChild(kElementLatentStyles, w);

  // No paragraph is being written here, so the current style is cleared for the loop and put back
  // after it.
  const StyleEntry* const saved_current = m_styles.current;
  m_styles.current = nullptr;
  // Widened to 32 bits together with the loop's number: with 65535 styles a 16-bit number would
  // wrap to 0 and the loop would not end.
  const uint32_t count = m_styles.count;
  for (uint32_t number = 1; number <= count; ++number) {
    StyleEntry& entry = m_styles.list[number - 1];
    const HostStyleFormat& format = entry.format;
    entry.fontIndex = 0;
    // One face is enough to register a font; with both empty the index stays 0. The name record is
    // passed only when the UTF-16 face has text.
    if (entry.faceName.face[0] != 0 || entry.font.face[0] != 0) {
      HostFontNameExt names = entry.faceName;
      uint8_t record[HostFontRecord::kSize] = {};
      uint8_t name_bytes[HostFontNameExt::kSize] = {};
      entry.font.Write(record);
      names.Write(name_bytes);
      entry.fontIndex = static_cast<uint16_t>(
          AddHostFont(record, entry.faceName.face[0] != 0 ? name_bytes : nullptr));
    }
    const bool paragraph = format.kind == kHostParagraphStyle;
    if (!paragraph && format.kind != kHostCharacterStyle) ThrowCFError(FilterError::Internal);

    XmlWriterNode* style = root->AddChild(kElementStyle, w);
    style->SetAttribute(kAttributeLowerType, w,
                        paragraph ? WTEXT("paragraph") : WTEXT("character"));
    style->SetAttribute(kAttributeStyleId, w, entry.name);
    if (number == 1) style->SetIntAttribute(kAttributeDefault, w, 1);
    style->AddChild(kElementName, w)->SetAttribute(kAttributeVal, w, entry.name);

    // The base: style 1 for a number out of range; none when it is the
    // style itself or of another kind.
    const auto base_number = static_cast<int16_t>(format.baseStyle);
    // The number counts from 1 and is read as signed. With 5 styles, 0, 9 and 0xFFFF (-1) give
    // style 1, while 3 gives list[2]. For style 1 itself the fallback leads to no base.
    const uint32_t base_index =
        base_number >= 1 && static_cast<uint32_t>(base_number) <= count ? base_number : 1;
    const StyleEntry* base = &m_styles.list[base_index - 1];
    if (base_index == number || base->format.kind != format.kind) base = nullptr;
    // The name also serves as the style id, so w:basedOn with an equal name would point the style
    // at itself. Only the element is left out; base still goes to the property writers.
    if (base != nullptr && base->name != entry.name) {
      style->AddChild(kElementBasedOn, w)->SetAttribute(kAttributeVal, w, base->name);
    }
    if (paragraph) {
      const auto next_number = static_cast<int16_t>(format.nextStyle);
      // 0 means the style follows itself. With 5 styles, 3 gives list[2], and 6 or a negative
      // number gives the first style.
      const WideString& next = next_number == 0 ? entry.name
                               : next_number < 0 || static_cast<uint32_t>(next_number) > count
                                   ? m_styles.list[0].name
                                   : m_styles.list[static_cast<uint32_t>(next_number) - 1].name;
      style->AddChild(kElementNext, w)->SetAttribute(kAttributeVal, w, next);
    }
    style->AddChild(kElementQFormat, w);

    if (paragraph) {
      // WritePPr receives only the element and the base, so the style's paragraph format and
      // numbering are placed in m_formatting before the call.
      m_formatting.paraFormat = entry.paragraphFormat;
      m_formatting.paraNumbering = ExportParaNumbering{};
      m_formatting.paraNumbering.list = format.list;
      if (format.list.kind >= static_cast<uint16_t>(HostListKind::kBullet)) {
        ListLevelSource& source = m_lists.source;
        // Cleared before it is filled, so nothing of the previous style's level remains. The style
        // pointer set next points into m_styles.list and holds only while that vector is not
        // resized.
        source = ListLevelSource{};
        source.style = &entry;
        source.paragraphFormat = entry.paragraphFormat;
        source.numbering = format.list;
        source.hasNumbering = true;
        source.font = entry.font;
        source.faceName = entry.faceName;
        source.styleNumber = static_cast<uint16_t>(number);
        source.fontIndex = entry.fontIndex;
        source.color = format.color;
        source.background = format.background;
        source.baseline = format.baseline;
        RegisterListLevel();
      }
      WritePPr(style->AddChild(kElementPPr, w), base);
    }
    WriteRPr(style->AddChild(kElementRPr, w), entry.font, &entry.faceName, &entry, base);
  }
  m_styles.current = saved_current;
  // Puts the formatting state back to defaults, so the last style's paragraph settings do not
  // carry over into what is written next.
  m_formatting.paraFormat = HostParagraphFormat{};
  m_formatting.paraNumbering = ExportParaNumbering{};
  root->Finish(false);
}
