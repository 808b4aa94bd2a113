// The style sheet handed to the host: the styles numbered for the host and
// one HostStyleFormat with its name per handed style.
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_trailer_records.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "import/fonts/font_table_entry.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"

namespace {

// The most styles the sheet holds: style numbers are 16-bit.
constexpr size_t kMaxHandedStyles = 65535;
// The name cut so that its byte size (units x 2 + 2) fits 16 bits.
constexpr size_t kMaxStyleNameLength = HostDocumentRecord::kMaxTextUnits;

// The host number of `style` as a base or next reference: D for a style
// without one, which it then keeps.
uint16_t HostNumberOf(StyleRecord& style, uint16_t default_number) {
  // Number 0 means that the style has no record of its own, as with a table style. This holds only
  // because WriteHostStyleSheet numbers all handed styles before it builds a record; otherwise a
  // handed style further down the list would be taken for one without a number.
  if (style.hostStyleNumber == 0) style.hostStyleNumber = default_number;
  return static_cast<uint16_t>(style.hostStyleNumber);
}

// What a character style's property mask leaves of its computed record:
// the values its mask does not define are cleared, unless the mask is 0 or
// all nine bits.
void ClearUndefinedProperties(uint32_t mask, HostStyleFormat& record) {
  constexpr uint32_t kAllDefined = 0x1FF;
  // Without a font of its own the face reads as empty from its first bytes.
  constexpr size_t kClearedAnsiFaceBytes = 4;
  // With only Size and Bold in the mask, height and weight stay while the faces, charset, italic,
  // underline, strikeout, baseline and both colours are zeroed.
  if (mask == 0 || mask == kAllDefined) return;
  const auto defines = [mask](DefinedRunProperty property) {
    return (mask & DefinedBit(property)) != 0;
  };
  if (!defines(DefinedRunProperty::Font)) {
    record.font.charset = 0;
    record.font.pitchAndFamily = 0;
    for (size_t i = 0; i < kClearedAnsiFaceBytes; ++i) record.ansiFace[i] = 0;
    record.face.fill(0);
  }
  if (!defines(DefinedRunProperty::Size)) record.font.height = 0;
  if (!defines(DefinedRunProperty::Bold)) record.font.weight = 0;
  if (!defines(DefinedRunProperty::Italic)) record.font.italic = 0;
  if (!defines(DefinedRunProperty::Underline)) record.font.underline = 0;
  if (!defines(DefinedRunProperty::Strikeout)) record.font.strikeout = 0;
  if (!defines(DefinedRunProperty::BaselineOffset)) record.baseline = 0;
  if (!defines(DefinedRunProperty::Color)) record.color = 0;
  if (!defines(DefinedRunProperty::Background)) record.background = 0;
}

}  // namespace

void CFImport::WriteHostStyleSheet() {
  StyleState& state = m_styleState;
  // The default falls back from the last paragraph style flagged w:default, to the built-in
  // Normal, to an added style. Each of them is marked handedToHost, so default_number below is
  // never 0.
  if (state.defaultParagraphStyle == 0) state.defaultParagraphStyle = state.normalStyle;
  if (state.defaultParagraphStyle == 0) AddDefaultParagraphStyle();

  size_t handed = 0;
  // A pass of its own, since a base or next reference may point to a style later in the list. Only
  // handed styles count: a paragraph, a table and a character style in that order get 1, none and
  // 2.
  for (StyleRecord& style : state.styles) {
    if (!style.handedToHost) continue;
    if (handed == kMaxHandedStyles) ThrowCFError(FilterError::InvalidContent);
    style.hostStyleNumber = static_cast<int32_t>(++handed);
  }
  const auto default_number =
      static_cast<uint16_t>(StyleAt(state.defaultParagraphStyle).hostStyleNumber);

  StringPool strings;
  std::vector<uint8_t> records;
  for (StyleRecord& style : state.styles) {
    if (!style.handedToHost) {
      // Styles without a record end up with the default paragraph style's number, so 0 is left on
      // none of them once the sheet is written.
      if (style.hostStyleNumber == 0) style.hostStyleNumber = default_number;
      continue;
    }
    AppendHostStyleFormat(style, default_number, strings, records);
  }
  // The records were built through the same font choice and block flags that the import keeps for
  // its text, so both are cleared before reading goes on.
  ClearFontChoice();
  m_builderState.blockFlags &= static_cast<uint16_t>(~kParaNumbering);

  if (records.size() > UINT32_MAX) ThrowCFError(FilterError::Internal);
  SharedBuffer buffer;
  uint8_t* data = buffer.Resize(static_cast<uint32_t>(records.size()), 0);
  if (!records.empty()) std::memcpy(data, records.data(), records.size());
  m_builderState.documentRecord.SetStyleFormats(static_cast<uint32_t>(handed), buffer);
  m_builderState.documentRecord.SetStringList(strings, 0);
}

void CFImport::AppendHostStyleFormat(StyleRecord& style, uint16_t default_number,
                                     StringPool& strings, std::vector<uint8_t>& records) {
  HostStyleFormat record;
  const bool character = style.type == StyleType::Character;
  record.kind = character ? kHostCharacterStyle : kHostParagraphStyle;
  const auto own_number = static_cast<uint16_t>(style.hostStyleNumber);
  // Character styles get no next style. An unknown styleId, or a next style with this style's own
  // number, leaves nextStyle at its initial value.
  if (!character && !style.next.empty()) {
    const uint32_t next = FindStyleByStyleId(style.next);
    if (next != 0) {
      const uint16_t number = HostNumberOf(StyleAt(next), default_number);
      if (number != own_number) record.nextStyle = number;
    }
  }
  if (!style.customStyle && style.builtinId >= 0) {
    record.hasBuiltin = 1;
    record.builtinId = static_cast<uint32_t>(style.builtinId);
  }
  // The base need not be a handed style: a character style based on the default paragraph font
  // gets the default paragraph style's number here.
  if (style.base != 0) record.baseStyle = HostNumberOf(StyleAt(style.base), default_number);

  FormattingState& formatting = m_formattingState;
  // The current paragraph and run serve as scratch space for the format builders below; ReadStyles
  // puts the document defaults back after the sheet is written.
  formatting.currentParagraph = style.paragraphProperties;
  formatting.currentRun = style.runProperties;
  if (formatting.currentParagraph.numId != 0) ApplyListNumbering();
  HostListBytes& list = formatting.hostParagraphFormat.list;
  if (HasHostFeature(m_builderState.featureMask, HostFeature::NameLists)) {
    const StringPool& names = m_builderState.documentNames;
    // The list text ids point into documentNames, but the sheet goes out with its own string pool,
    // so each text is interned there and its id replaced. Id 0 and ids past the end of the pool
    // stay as they are.
    const auto reintern = [&](uint16_t& id) {
      if (id == 0 || id > names.size()) return;
      id = static_cast<uint16_t>(strings.Intern(names.at(id)));
    };
    reintern(list.prefixTextId);
    reintern(list.suffixTextId);
  }

  BuildHostParagraphFormat();
  SelectFontForChar(0x0001);
  EmitCharFormat(true);
  ResetStoryState();

  const FontRecord& font = formatting.hostFont;
  record.font = font.attributes;
  // A face that fills the whole array has no terminating zero, so the scan also stops at the
  // array's end.
  size_t face_length = 0;
  while (face_length < font.face.size() && font.face[face_length] != 0) ++face_length;
  char ansi[HostStyleFormat::kFaceUnits] = {};
  if (FaceToCodePage(WideStringView(font.face.data(), face_length), m_fontState.ansiCodePage, ansi,
                     sizeof ansi)) {
    for (size_t i = 0; i < sizeof ansi; ++i) record.ansiFace[i] = static_cast<uint8_t>(ansi[i]);
  }
  for (size_t i = 0; i < HostStyleFormat::kFaceUnits; ++i) record.face[i] = font.face[i];
  const CharFormatRun& format = formatting.hostCharFormat;
  record.baseline = format.baseline;
  record.color = format.color;
  record.background = format.background;
  record.paragraph = formatting.hostParagraphFormat.format;
  record.list = formatting.hostParagraphFormat.list;
  // This has to follow the copying of font, baseline and colours above, which would otherwise fill
  // the cleared fields again.
  if (character) {
    record.propertyMask = style.runDefinedMask;
    ClearUndefinedProperties(style.runDefinedMask, record);
  }

  const size_t name_length =
      style.name.size() < kMaxStyleNameLength ? style.name.size() : kMaxStyleNameLength;
  // Two bytes per unit plus the terminating zero: "Normal" has 6 units and takes 14 bytes.
  record.nameSize = static_cast<uint16_t>(name_length * 2 + 2);
  record.recordSize = HostStyleFormat::kFixedSize + record.nameSize;
  const size_t start = records.size();
  records.resize(start + record.recordSize);
  // Taken after the resize, which may move the records already in the vector.
  uint8_t* out = records.data() + start;
  record.Write(out);
  for (size_t i = 0; i < name_length; ++i)
    PutWchar(out + HostStyleFormat::kNameOffset + 2 * i, style.name[i]);
  PutWchar(out + HostStyleFormat::kNameOffset + 2 * name_length, 0);

  // ApplyListNumbering runs only for a style with a numId, so without this reset the next style
  // without one would carry this style's list.
  list = HostListBytes{};
}

// Appends the style at the end, so the numbering pass that follows in WriteHostStyleSheet gives it
// the highest host number.
void CFImport::AddDefaultParagraphStyle() {
  std::unordered_set<WideString> names;
  for (const StyleRecord& style : m_styleState.styles) names.insert(style.name);
  WideString name = WTEXT("Normal");
  // Tries Normal, Normal1, Normal2 and so on until a name is free: with Normal and Normal1 taken,
  // the new style becomes Normal2.
  for (uint32_t n = 1; names.count(name) != 0; ++n) {
    name = WTEXT("Normal");
    for (char c : std::to_string(n)) name.push_back(static_cast<WCHAR>(c));
  }
  StyleRecord& style = m_styleState.styles.emplace_back();
  style.handedToHost = true;
  style.styleId = WTEXT("Normal");
  style.name = std::move(name);
  const auto index = static_cast<uint32_t>(m_styleState.styles.size());
  // emplace keeps an entry that is already there, so a style read earlier with this styleId stays
  // the one found by id. The default is therefore set by index and not by lookup.
  m_styleState.styleIds.emplace(style.styleId, index);
  m_styleState.defaultParagraphStyle = index;
}
