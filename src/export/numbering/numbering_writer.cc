// The numbering part "/word/numbering.xml": one w:abstractNum per list of
// the list table and one w:num per entry.
#include <algorithm>
#include <array>
#include <string>

#include "export/cf_export.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// Writes the list table out as the numbering part of the package. WriteNumbering puts out the
// lists and then the entries in table order, because the numbers that paragraphs received are
// positions in that table. For the labels, BuildLevelTexts joins the fragments that LevelText
// makes from the pool's texts, and WriteLvl cuts the part for its level out of the joined string.
// Paragraphs and styles have to be registered before this runs, as later additions would be
// missing from the part.
constexpr WCHAR kNumberingPartName[] = WTEXT("/word/numbering.xml");

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

const WCHAR* NumberFormatText(uint16_t kind) {
  switch (static_cast<HostListKind>(kind)) {
    case HostListKind::kBullet:
      return WTEXT("bullet");
    case HostListKind::kDecimal:
      return WTEXT("decimal");
    case HostListKind::kLowerLetter:
      return WTEXT("lowerLetter");
    case HostListKind::kUpperLetter:
      return WTEXT("upperLetter");
    case HostListKind::kUpperRoman:
      return WTEXT("upperRoman");
    case HostListKind::kLowerRoman:
      return WTEXT("lowerRoman");
    default:
      return WTEXT("none");
  }
}

// The w:suff of a level's suffix kind byte: 0 and 1 nothing, a space, any
// other (a tab, or a byte of 0x80 and above) a tab.
const WCHAR* SuffixText(uint8_t suffix) {
  constexpr uint8_t kSuffixSpace = 32;
  if (suffix == 0 || suffix == 1) return WTEXT("nothing");
  if (suffix == kSuffixSpace) return WTEXT("space");
  return WTEXT("tab");
}

}  // namespace

size_t ListLevel::LevelText(const ListLevel& level, const StringPool& pool, WideString& text) {
  text.clear();
  if (level.bullet()) {
    text.assign(1, static_cast<WCHAR>(level.value));
    return text.size();
  }
  if (level.prefixId != 0) text += pool.at(level.prefixId);
  text += WTEXT('%');
  // Level 0 gives the digit 1 and level 8 the digit 9; a higher level would no longer yield a
  // digit.
  text += static_cast<WCHAR>(WTEXT('1') + level.level);
  if (level.suffixId != 0) text += pool.at(level.suffixId);
  return text.size();
}

void ExportList::BuildLevelTexts(const ExportList& list, const StringPool& pool, LevelTexts& texts,
                                 uint32_t n) {
  texts.text.clear();
  // The ends are running lengths: "%1.", "%2." and "%3." give 3, 6 and 9. Levels from `n` on keep
  // 0, from which WriteLvl would cut an empty text.
  texts.ends.fill(0);
  WideString fragment;
  for (uint32_t i = 0; i < n && i < kListLevelCount; ++i) {
    ListLevel::LevelText(list.levels[i], pool, fragment);
    texts.text += fragment;
    texts.ends[i] = texts.text.size();
  }
}

void CFExport::WriteNumbering() {
  const ExportListTable& table = ListTable();
  if (m_package.opc == nullptr || table.lists.empty()) return;
  XmlWriterNode* root = AddPart(kNumberingPartName, kContentTypeNumbering);
  if (root == nullptr) return;
  const WCHAR* w = W();
  const StringPool& pool = ListTextPool();
  root->CreateRootElement(kElementNumbering, w, NamespaceUri(kNsWordprocessingMain));
  LevelTexts texts;
  WideString fragment;
  for (size_t i = 0; i < table.lists.size(); ++i) {
    const ExportList& list = table.lists[i];
    XmlWriterNode* abstract = root->AddChild(kElementAbstractNum, w);
    abstract->SetIntAttribute(kAttributeAbstractNumId, w, static_cast<int32_t>(i));
    const bool multilevel = (list.flags & ExportList::kMultilevel) != 0;
    abstract->AddChild(kElementMultiLevelType, w)
        ->SetAttribute(kAttributeVal, w, multilevel ? WTEXT("multilevel") : WTEXT("singleLevel"));
    // A list without kMultilevel writes level 0 alone, so code that defines a deeper level must
    // also set that flag.
    const uint32_t n = multilevel ? kListLevelCount : 1;
    ExportList::BuildLevelTexts(list, pool, texts, n);
    for (uint32_t level = 0; level < n; ++level) {
      WriteLvl(abstract, list.levels[level], texts, list);
    }
  }
  // The schema wants the w:num elements after the w:abstractNum ones, so the entries get a loop of
  // their own. Position k becomes numId k + 1, while the abstract ids are 0-based, hence the
  // subtraction from the 1-based entry.list.
  for (size_t k = 0; k < table.entries.size(); ++k) {
    const ListEntry& entry = table.entries[k];
    if (entry.list == 0 || entry.list > table.lists.size()) ThrowCFError(FilterError::Internal);
    const ExportList& list = table.lists[entry.list - 1];
    XmlWriterNode* num = root->AddChild(kElementNum, w);
    num->SetIntAttribute(kAttributeNumId, w, static_cast<int32_t>(k + 1));
    num->AddChild(kElementAbstractNumId, w)
        ->SetIntAttribute(kAttributeVal, w, static_cast<int32_t>(entry.list - 1));
    if (entry.overrideCount == 0) continue;
    for (uint32_t i = 0; i < kListLevelCount && i < entry.overrides.size(); ++i) {
      const ListLevel& level = entry.overrides[i];
      if (!level.defined()) continue;
      // The levels above come from the shared list and the override's fragment is appended to
      // them, so a hierarchical override at level 2 still shows levels 0 and 1. The texts are
      // rebuilt for each override because the previous one left its own fragment in them.
      ExportList::BuildLevelTexts(list, pool, texts, i);
      ListLevel::LevelText(level, pool, fragment);
      texts.text += fragment;
      texts.ends[i] = texts.text.size();
      XmlWriterNode* override_node = num->AddChild(kElementLvlOverride, w);
      override_node->SetIntAttribute(kAttributeIlvl, w, static_cast<int32_t>(i));
      WriteLvl(override_node, level, texts, list);
    }
  }
  root->Finish(false);
}

void CFExport::WriteLvl(XmlWriterNode* parent, const ListLevel& level, const LevelTexts& texts,
                        const ExportList& list) {
  const WCHAR* w = W();
  const uint8_t suffix = level.SuffixKind();
  const bool bullet_list = (list.flags & ExportList::kBulletList) != 0;
  const uint32_t i = level.level;
  XmlWriterNode* lvl = parent->AddChild(kElementLvl, w);
  lvl->SetIntAttribute(kAttributeIlvl, w, static_cast<int32_t>(i));
  // A bullet's value is a character code and no start, so bullet lists write 1, as do default
  // levels and a start of 0.
  const int32_t start = level.defined() && !bullet_list && level.value != 0 ? level.value : 1;
  // The children of w:lvl form a fixed sequence in the schema, so the calls from here down to
  // w:rPr must keep their order.
  lvl->AddChild(kElementStart, w)->SetIntAttribute(kAttributeVal, w, start);
  lvl->AddChild(kElementNumFmt, w)->SetAttribute(kAttributeVal, w, NumberFormatText(level.kind));
  const std::vector<StyleEntry>& styles = StyleList();
  if (level.styleNumber >= 1 && level.styleNumber <= styles.size() &&
      !styles[level.styleNumber - 1u].name.empty()) {
    lvl->AddChild(kElementPStyle, w)
        ->SetAttribute(kAttributeVal, w, styles[level.styleNumber - 1u].name);
  }
  lvl->AddChild(kElementSuff, w)->SetAttribute(kAttributeVal, w, SuffixText(suffix));
  WideString text;
  if (bullet_list) {
    text.assign(1, static_cast<WCHAR>(level.value));
  } else {
    // With the text "%1.%2.%3." and the ends 3, 6 and 9, level 2 of a hierarchical list takes the
    // whole string; in an ordinary list it takes the three characters from offset 6, "%3.".
    const size_t end = std::min(texts.ends.at(i), texts.text.size());
    const size_t begin = (list.flags & ExportList::kHierarchical) != 0 || i == 0
                             ? 0
                             : std::min(texts.ends[i - 1], end);
    text = texts.text.substr(begin, end - begin);
  }
  lvl->AddChild(kElementLvlText, w)->SetAttribute(kAttributeVal, w, text);
  if (level.leftIndent != 0 || level.firstLineIndent != 0) {
    XmlWriterNode* ppr = lvl->AddChild(kElementPPr, w);
    // The tab stop at the left indent makes the text after a hanging label begin where the wrapped
    // lines do.
    if (level.firstLineIndent < 0 && level.leftIndent != 0 && suffix == kListSuffixTab) {
      XmlWriterNode* tab = ppr->AddChild(kElementTabs, w)->AddChild(kElementTab, w);
      tab->SetAttribute(kAttributeVal, w, WTEXT("num"));
      tab->SetIntAttribute(kAttributePos, w, level.leftIndent);
    }
    XmlWriterNode* ind = ppr->AddChild(kElementInd, w);
    ind->SetIntAttribute(kAttributeLeft, w, level.leftIndent);
    if (level.firstLineIndent >= 0) {
      ind->SetIntAttribute(kAttributeFirstLine, w, level.firstLineIndent);
    } else {
      ind->SetIntAttribute(kAttributeHanging, w, -level.firstLineIndent);
    }
  }
  // Default levels carry no source of their own, so they end here without label formatting.
  if (!level.defined()) return;
  const ListLevelSource& source = level.source;
  const HostFontAttributes& font = source.font.attributes;
  XmlWriterNode* rpr = lvl->AddChild(kElementRPr, w);
  // Index 0 means that no font was set, and the label then names none. An index outside the font
  // list ends the export with an error.
  if (source.fontIndex != 0) {
    const std::vector<FontEntry>& fonts = FontList();
    if (source.fontIndex < 0 || static_cast<size_t>(source.fontIndex) > fonts.size())
      ThrowCFError(FilterError::Internal);
    const WideStringView face = fonts[static_cast<size_t>(source.fontIndex) - 1].Face();
    XmlWriterNode* faces = rpr->AddChild(kElementRFonts, w);
    faces->SetAttribute(kAttributeHint, w, WTEXT("default"));
    faces->SetAttribute(kAttributeAscii, w, face);
    faces->SetAttribute(kAttributeHAnsi, w, face);
    faces->SetAttribute(kAttributeEastAsia, w, face);
  }
  const auto on_off = [](bool on) { return on ? WTEXT("on") : WTEXT("off"); };
  // Off is written out as well as on, because Word otherwise lets the label take the formatting of
  // the paragraph mark.
  rpr->AddChild(kElementB, w)
      ->SetAttribute(kAttributeVal, w, on_off(font.weight >= kHostBoldWeight));
  // Matches() ignores italic, strikeout and underline for bullets, so writing them would impose
  // the first paragraph's look on those that joined its level later.
  rpr->AddChild(kElementI, w)
      ->SetAttribute(kAttributeVal, w, on_off(!bullet_list && font.italic != 0));
  rpr->AddChild(kElementStrike, w)
      ->SetAttribute(kAttributeVal, w, on_off(!bullet_list && font.strikeout != 0));
  WideString color;
  ColorText(source.color, color);
  rpr->AddChild(kElementColor, w)->SetAttribute(kAttributeVal, w, color);
  rpr->AddChild(kElementPosition, w)->SetIntAttribute(kAttributeVal, w, 0);
  // A very small font height, such as -4, rounds to size 0 in FromHost, and no w:sz is written for
  // it.
  if (level.size > 0) rpr->AddChild(kElementSz, w)->SetIntAttribute(kAttributeVal, w, level.size);
  const WCHAR* underline = WTEXT("single");
  // The order settles combined bits: without a kind bit there is no underline, words wins over
  // double, and what remains is single.
  if (bullet_list || (font.underline & kHostUnderlineKindBits) == 0) {
    underline = WTEXT("none");
  } else if ((font.underline & kHostUnderlineWordsBit) != 0) {
    underline = WTEXT("words");
  } else if ((font.underline & kHostUnderlineDoubleBit) != 0) {
    underline = WTEXT("double");
  }
  rpr->AddChild(kElementU, w)->SetAttribute(kAttributeVal, w, underline);
  WriteShd(rpr, source.background);
}
