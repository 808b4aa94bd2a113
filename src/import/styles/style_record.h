// StyleRecord: one w:style of the styles part, with its base chain resolved,
// its property lists merged along that chain and its paragraph and run
// properties compiled. The import keeps the styles by value in document
// order; a style's 1-based position is its style index, 0 meaning none.
#ifndef ZR_IMPORT_STYLES_STYLE_RECORD_H_
#define ZR_IMPORT_STYLES_STYLE_RECORD_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "import/formatting/property_records.h"
#include "import/formatting/property_tokens.h"
#include "runtime/text/wide_string.h"

// w:type of a style; the order of kStyleKindNames, Other for any other word.
enum class StyleType : int32_t {
  Other = -1,
  Character = 0,
  Numbering = 1,
  Paragraph = 2,
  Table = 3,
};

// w:tblStylePr w:type: the order of kTableStyleConditionNames.
enum class TableCondition : int32_t {
  Band1Horz = 0,
  Band1Vert = 1,
  Band2Horz = 2,
  Band2Vert = 3,
  FirstCol = 4,
  FirstRow = 5,
  LastCol = 6,
  LastRow = 7,
  NeCell = 8,
  NwCell = 9,
  SeCell = 10,
  SwCell = 11,
  WholeTable = 12,
};
inline constexpr size_t kTableConditionCount = 13;

// The mask bit of each condition, by TableCondition: the bit order of
// w:cnfStyle, and 0x1000 for the whole table.
inline constexpr std::array<uint32_t, kTableConditionCount> kTableConditionBits = {
    0x20, 0x80, 0x10, 0x40, 0x200, 0x800, 0x100, 0x400, 0x8, 0x4, 0x2, 0x1, 0x1000,
};

constexpr uint32_t TableConditionBit(TableCondition condition) {
  return kTableConditionBits[static_cast<size_t>(condition)];
}

// The five kinds of property list a style holds, in the order of its
// conditional list groups.
enum class StylePropertyKind : int32_t {
  TblPr = 0,
  TrPr = 1,
  TcPr = 2,
  PPr = 3,
  RPr = 4,
};
inline constexpr size_t kStylePropertyKindCount = 5;

// Host built-in style numbers the import gives a meaning of its own.
inline constexpr int32_t kBuiltinNormal = 0;
inline constexpr int32_t kBuiltinDefaultParagraphFont = 65;
// The built-in id of a custom style or of a styleId outside the table.
inline constexpr int32_t kNoBuiltinId = -1;

struct StyleRecord {
  WideString styleId;
  int32_t builtinId = kNoBuiltinId;
  StyleType type = StyleType::Paragraph;
  // w:customStyle on.
  bool customStyle = false;
  // w:default on (cleared again when a later paragraph style takes it).
  bool defaultStyle = false;
  // On while the base chain through this style is being resolved.
  bool chainMark = false;
  // Its lists hold its base chain's in front of its own.
  bool merged = false;
  // Goes to the host style sheet: character and paragraph styles but the
  // default paragraph font, and the added default paragraph style.
  bool handedToHost = false;
  WideString name;
  // w:basedOn w:val, erased when no base is accepted.
  WideString basedOn;
  WideString next;
  WideString link;
  // 1-based index of the base style, 0 for none.
  uint32_t base = 0;
  // The compiled properties.
  ParagraphProperties paragraphProperties;
  RunProperties runProperties;
  // The style's own w:pPr and w:rPr, after the merge preceded by its base
  // chain's.
  PropertyTokenStream pPrList;
  PropertyTokenStream rPrList;
  // DefinedRunProperty bits of what the style and its bases define.
  uint32_t runDefinedMask = 0;
  // Complex-script defined bits: Font (cs face or theme), Size (szCs), Bold
  // (bCs).
  uint32_t complexDefinedMask = 0;
  // Its number in the host style sheet; 0 until the sheet is written.
  int32_t hostStyleNumber = 0;
  PropertyTokenStream tblPrList;
  PropertyTokenStream trPrList;
  PropertyTokenStream tcPrList;
  // OR of the condition bits that have a table, row or cell list.
  uint32_t unionMask = 0;
  // The condition bits that have a non-empty list of each kind.
  uint32_t tblPrMask = 0;
  uint32_t trPrMask = 0;
  uint32_t tcPrMask = 0;
  uint32_t pPrMask = 0;
  uint32_t rPrMask = 0;
  // The w:tblStylePr being read (a TableCondition), -1 outside one.
  int32_t currentCondition = -1;
  // The w:tblStylePr lists, by StylePropertyKind then TableCondition; empty
  // until the style has one, since most styles have none and a style sheet
  // can hold tens of thousands of styles.
  std::vector<PropertyTokenStream> conditionalLists;

  // Back to the initial values.
  void Reset() { *this = StyleRecord(); }
  // The conditional list of `kind` for `condition`, made (with all the
  // others, empty) on first use.
  PropertyTokenStream& ConditionalList(StylePropertyKind kind, TableCondition condition) {
    if (conditionalLists.empty())
      conditionalLists.resize(kStylePropertyKindCount * kTableConditionCount);
    return conditionalLists[ConditionalListIndex(kind, condition)];
  }
  // The conditional list of `kind` for `condition`; an empty one when the
  // style has none.
  const PropertyTokenStream& ConditionalList(StylePropertyKind kind,
                                             TableCondition condition) const {
    static const PropertyTokenStream kNone;
    return conditionalLists.empty() ? kNone
                                    : conditionalLists[ConditionalListIndex(kind, condition)];
  }
  static size_t ConditionalListIndex(StylePropertyKind kind, TableCondition condition) {
    return static_cast<size_t>(kind) * kTableConditionCount + static_cast<size_t>(condition);
  }
  // Puts `base`'s (merged) pPr and rPr lists in front of this style's own
  // and ORs in its defined masks. REQUIRES: `base` is not this style.
  void InheritFrom(const StyleRecord& base);
};

#endif  // ZR_IMPORT_STYLES_STYLE_RECORD_H_
