// The package-wide font list and the font table part "/word/fontTable.xml".
#include <algorithm>

#include "export/cf_export.h"
#include "hostimage/host_section_entries.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Collects fonts into one package-wide list and writes that list as the font table part. Fonts
// come from host records through MapHostFonts and AddHostFont, or by name through AddFontByName;
// both routes end in FindOrAddFont, which merges entries by face. The numbers it returns are list
// positions counted from 1, with 0 for an empty face. WriteFontTable walks the list in order, so a
// font must be added before it runs to appear in the part.
constexpr WCHAR kFontTablePartName[] = WTEXT("/word/fontTable.xml");

// Character sets a listed face keeps when it is added again with 0, 128,
// 129, 134 or 136.
bool IsStickyCharset(uint8_t c) {
  return c == 1 || c == 2 || c == 128 || c == 129 || c == 134 || c == 136;
}

// The character set stored when a face already listed with `stored` comes
// again with `incoming`.
uint8_t ReconcileCharset(uint8_t stored, uint8_t incoming) {
  switch (incoming) {
    case 0:
    case 128:
    case 129:
    case 134:
    case 136:
      // A stored 0 gives way to an incoming 128, but a stored 134 stays 134 when 0 or 128 comes
      // in.
      return IsStickyCharset(stored) ? stored : incoming;
    case 1:
    case 2:
      // 1 and 2 replace whatever is stored, so the result depends on the order in which fonts
      // arrive.
      return incoming;
    default:
      return stored;
  }
}

WCHAR LowerAscii(WCHAR u) {
  return u >= WTEXT('A') && u <= WTEXT('Z') ? static_cast<WCHAR>(u + 32) : u;
}

bool SameFace(WideStringView a, WideStringView b) {
  // The four-iterator form also compares lengths, so a face that is only a prefix of another does
  // not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [](WCHAR x, WCHAR y) { return LowerAscii(x) == LowerAscii(y); });
}

const WCHAR* FamilyWord(uint8_t pitch_and_family) {
  switch (pitch_and_family & 0xF0) {
    case 0x10:
      return WTEXT("roman");
    case 0x20:
      return WTEXT("swiss");
    case 0x30:
      return WTEXT("modern");
    case 0x40:
      return WTEXT("script");
    case 0x50:
      return WTEXT("decorative");
    default:
      return WTEXT("auto");
  }
}

const WCHAR* PitchWord(uint8_t pitch_and_family) {
  switch (pitch_and_family & 3) {
    case 1:
      return WTEXT("fixed");
    case 2:
      return WTEXT("variable");
    default:
      return WTEXT("default");
  }
}

}  // namespace

int32_t CFExport::FindOrAddFont(const FontEntry& entry) {
  const WideStringView face = entry.Face();
  // 0 cannot be mistaken for a font, since list positions start at 1.
  if (face.empty()) return 0;
  std::vector<FontEntry>& list = FontList();
  for (size_t i = 0; i < list.size(); ++i) {
    FontEntry& known = list[i];
    if (!SameFace(known.Face(), face)) continue;
    // Only the character set is reconciled; pitch and family stay as the first entry gave them.
    if (entry.charset != known.charset)
      known.charset = ReconcileCharset(known.charset, entry.charset);
    return static_cast<int32_t>(i + 1);
  }
  list.push_back(entry);
  return static_cast<int32_t>(list.size());
}

int32_t CFExport::AddFontByName(WideStringView face, uint8_t pitch_and_family, uint8_t charset) {
  FontEntry entry;
  entry.pitchAndFamily = pitch_and_family;
  entry.charset = charset;
  // SetFace cuts the name to 32 units before the lookup, so longer names that agree that far share
  // one entry.
  entry.SetFace(face);
  return FindOrAddFont(entry);
}

FontEntry CFExport::HostFontEntry(const uint8_t* record, const uint8_t* names) {
  const HostFontAttributes attributes = HostFontAttributes::Read(record);
  FontEntry entry;
  entry.charset = attributes.charset;
  entry.pitchAndFamily = attributes.pitchAndFamily;
  if (names != nullptr) {
    // The UTF-16 face of the FontNames entry: 32 units after 16 bytes.
    for (uint32_t i = 0; i < FontEntry::kFaceUnits; ++i)
      entry.face[i] = GetWchar(names + 16 + 2 * i);
  } else {
    // The 8-bit face, ended by its NUL or by the end of its 32 bytes.
    const auto* face = reinterpret_cast<const char*>(record + HostFontRecord::kFaceOffset);
    int length = 0;
    while (length < static_cast<int>(HostFontRecord::kFaceSize) && face[length] != 0) ++length;
    // With an explicit length the conversion adds no NUL; the zero-filled face supplies it. A
    // length of 0 would make the call fail, so it is skipped.
    if (length > 0) {
      MultiByteToWideChar(CP_ACP, 0, face, length, entry.face.data(),
                          static_cast<int>(FontEntry::kFaceUnits));
    }
  }
  return entry;
}

int32_t CFExport::AddHostFont(const uint8_t* record, const uint8_t* names) {
  return FindOrAddFont(HostFontEntry(record, names));
}

void CFExport::MapHostFonts() {
  const uint16_t count = m_image.block.counts.fontCount;
  m_fonts.hostFontMap.reserve(m_fonts.hostFontMap.size() + count);
  for (uint32_t i = 0; i < count; ++i) {
    const uint8_t* record = m_image.block.fonts + uint64_t{i} * HostFontRecord::kSize;
    const uint8_t* names = m_image.block.fontNames != nullptr
                               ? m_image.block.fontNames + uint64_t{i} * kHostFontNameExtSize
                               : nullptr;
    // A value is pushed for each record, even the 0 of an empty face, since later positions would
    // shift otherwise. The map is appended to, so it must be empty on entry for host font n to
    // stand at n - 1.
    m_fonts.hostFontMap.push_back(AddHostFont(record, names));
  }
}

void CFExport::WriteFontTable() {
  if (m_fonts.list.empty()) return;
  XmlWriterNode* root = AddPart(kFontTablePartName, kContentTypeFontTable);
  if (root == nullptr) return;
  const WCHAR* w = NamespacePrefix(kNsWordprocessingMain);
  root->CreateRootElement(kElementFonts, w, NamespaceUri(kNsWordprocessingMain));
  for (const FontEntry& entry : m_fonts.list) {
    XmlWriterNode* font = root->AddChild(kElementFont, w);
    font->SetAttribute(kAttributeName, w, entry.Face());
    // The "0" fill pads the two-digit hex: character set 0 becomes "00" and 128 becomes "80".
    ResetNumberStream(WTEXT('0'));
    m_xml.numberStream.Width(2).Hex(true) << entry.charset;
    font->AddChild(kElementCharset, w)->SetAttribute(kAttributeVal, w, m_xml.numberStream.text());
    font->AddChild(kElementFamily, w)
        ->SetAttribute(kAttributeVal, w, FamilyWord(entry.pitchAndFamily));
    font->AddChild(kElementPitch, w)
        ->SetAttribute(kAttributeVal, w, PitchWord(entry.pitchAndFamily));
  }
  root->Finish(false);
}
