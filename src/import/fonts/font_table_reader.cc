// The font table part: one registry entry per w:font, with its character
// set, family, pitch and signature, then the document's default font.
#include <string_view>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Turns each named font element into a registry entry by way of one scratch record, currentFont.
// ReadFontTable reads the part with OnFontsStart as its first handler; that installs OnFontStart,
// which clears the record and installs OnFontChild to fill it and OnFontEnd to register it. The
// record is shared, so it must be reset before each font or values of the previous one would leak
// in. Afterwards ReadFontTable reuses it for the default font.
constexpr uint8_t kPitchBits = 0x03;
constexpr uint8_t kFamilyBits = 0xF0;

// The family bits of a w:family value; -1 for "auto" and unknown words.
int32_t FamilyBits(WideStringView value) {
  if (value == WTEXT("decorative")) return 0x50;
  if (value == WTEXT("modern")) return 0x30;
  if (value == WTEXT("roman")) return 0x10;
  if (value == WTEXT("script")) return 0x40;
  if (value == WTEXT("swiss")) return 0x20;
  return -1;
}

// The pitch bits of a w:pitch value; -1 for unknown words.
int32_t PitchBits(WideStringView value) {
  if (value == WTEXT("default")) return 0;
  if (value == WTEXT("fixed")) return 1;
  if (value == WTEXT("variable")) return 2;
  return -1;
}

}  // namespace

void CFImport::ReadFontTable() {
  RequireNoPartPhase();
  if (const ContentTypeEntry* table = FindPartByContentType(kContentTypeFontTable)) {
    const WideString name = table->name;
    ReadPart(name, PartPhase::FontTable, &CFImport::OnFontsStart);
  }
  // Runs even when there is no font table part, so the run defaults have a valid index. The lookup
  // matches face and character set, here 0: a "Times New Roman" entry with another character set
  // is passed over and a new one is appended.
  m_fontState.currentFont.Reset();
  m_fontState.currentFont.SetFaceName(WTEXT("Times New Roman"));
  m_fontState.currentFont.pitchAndFamily = 0x12;
  m_fontState.defaultFont = FindOrAddCurrentFont();
  m_formattingState.runDefaults.fonts.fill(m_fontState.defaultFont);
}

void CFImport::OnFontsStart() {
  if (CurrentElementKey() != WordElementKey(kElementFonts) ||
      (m_xmlState.parseFlags & RootSeen) != 0)
    return;
  m_xmlState.parseFlags |= RootSeen;
  PushStartHandler(&CFImport::OnFontStart);
}

void CFImport::OnFontStart() {
  if (CurrentElementKey() != WordElementKey(kElementFont)) return;
  m_fontState.currentFont.Reset();
  if (FindAttribute(kAttributeName))
    m_fontState.currentFont.SetFaceName(m_xmlState.attributes.value);
  // A missing or empty name leaves the face cleared by Reset. Returning before the handlers are
  // pushed keeps such a font out of the registry.
  if (m_fontState.currentFont.face[0] == 0) return;
  PushHandlers(&CFImport::OnFontChild, &CFImport::OnFontEnd);
}

void CFImport::OnFontChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementCharset)) {
    int32_t charset = 0;
    if (FindAttribute(kAttributeVal) &&
        ParseHexDigits(m_xmlState.attributes.value.c_str(), &charset, 2)) {
      m_fontState.currentFont.charset = static_cast<uint8_t>(charset);
    }
  } else if (key == WordElementKey(kElementFamily)) {
    if (!FindAttribute(kAttributeVal)) return;
    const int32_t family = FamilyBits(m_xmlState.attributes.value);
    if (family < 0) return;
    // Family and pitch share one byte, and each branch keeps the other's bits, so the two elements
    // may come in either order: pitch 2, then "roman", gives 0x02 | 0x10 = 0x12.
    m_fontState.currentFont.pitchAndFamily =
        static_cast<uint8_t>((m_fontState.currentFont.pitchAndFamily & kPitchBits) | family);
  } else if (key == WordElementKey(kElementPitch)) {
    if (!FindAttribute(kAttributeVal)) return;
    const int32_t pitch = PitchBits(m_xmlState.attributes.value);
    if (pitch < 0) return;
    m_fontState.currentFont.pitchAndFamily =
        static_cast<uint8_t>((m_fontState.currentFont.pitchAndFamily & kFamilyBits) | pitch);
  } else if (key == WordElementKey(kElementSig)) {
    while (NextAttribute()) {
      DWORD* word = nullptr;
      const AttributeId id = m_xmlState.attributes.attributeId;
      // The subtraction gives the array index, so the ids from kAttributeUsb0 to kAttributeUsb3
      // must stay consecutive, as must the two Csb ids.
      if (id >= kAttributeUsb0 && id <= kAttributeUsb3) {
        word = &m_fontState.currentFont.signature.fsUsb[id - kAttributeUsb0];
      } else if (id == kAttributeCsb0 || id == kAttributeCsb1) {
        word = &m_fontState.currentFont.signature.fsCsb[id - kAttributeCsb0];
      }
      int32_t value = 0;
      if (word != nullptr && ParseHexDigits(m_xmlState.attributes.value.c_str(), &value, 8)) {
        *word = static_cast<DWORD>(value);
      }
    }
  }
}

void CFImport::OnFontEnd() {
  // Entries of the font table are never merged: equal names give two.
  m_fontState.fonts.push_back(m_fontState.currentFont);
  FontTableEntry& entry = m_fontState.fonts.back();
  // Normalising comes first because the graphics check asks for the repaired face and character
  // set, and NoteLastFace files the entry under its final face: "Arial CE" is found as "Arial".
  NormalizeFontEntry(entry);
  entry.UpdateHasSignature();
  if (entry.hasSignature == 0) entry.MatchWithGdi(m_fontState.ansiCodePage);
  m_fontState.NoteLastFace();
}
