// The plan of a story block's sections: which sections follow the counts
// block, in the order they are stored, what switches each on, which count
// gives its number of entries and how its entries are sized. The block
// parser, the block writer and the block editors all walk this one list.
#ifndef ZR_HOSTIMAGE_HOST_BLOCK_PLAN_H_
#define ZR_HOSTIMAGE_HOST_BLOCK_PLAN_H_

#include <array>
#include <cstddef>
#include <cstdint>

#include "hostimage/host_block_layout.h"

// The sections behind the counts block, in stored order.
enum class HostBlockSection : uint8_t {
  CharFormats,
  Fonts,
  Paragraphs,
  ParagraphFormats,
  InlineObjects,
  Tables,
  CellProps,
  TaggedRecords,
  FontNames,
  CodePage,
  ParaNumbering,
  CharStyles,
  ParaStyles,
  NestedTables,
  AnchoredObjects,
  SectionSpans,
  NameList,
  ObjectExt,
};
inline constexpr size_t kHostBlockSectionCount = 18;

// Where a section's number of entries comes from.
enum class HostSectionCount : uint8_t {
  CharFormats,  // a field of HostBlockCounts ...
  Fonts,
  Paragraphs,
  ParagraphFormats,
  InlineObjects,
  Tables,
  CellProps,
  TaggedRecords,
  One,  // a single record
  Own,  // the u16 in front of the section's entries
};

// How a section's entries are sized.
enum class HostSectionShape : uint8_t {
  Fixed,    // entrySize each
  Sized,    // an entrySize head holding the data size at dataSizeOffset
  Tables,   // a table record head (rows, cells) and rows x cells cells
  Strings,  // NUL-terminated UTF-16 strings
};

struct HostSectionPlan {
  HostBlockSection section;
  // The HostBlockFlags bit that switches the section on; 0 for a section
  // present exactly when its count is not 0.
  uint16_t flag;
  HostSectionCount count;
  HostSectionShape shape;
  uint32_t entrySize;
  uint32_t dataSizeOffset;
};

inline constexpr std::array<HostSectionPlan, kHostBlockSectionCount> kHostBlockPlan = {{
    {HostBlockSection::CharFormats, 0, HostSectionCount::CharFormats, HostSectionShape::Fixed,
     kHostCharFormatSize, 0},
    {HostBlockSection::Fonts, 0, HostSectionCount::Fonts, HostSectionShape::Fixed,
     kHostFontRecordSize, 0},
    {HostBlockSection::Paragraphs, 0, HostSectionCount::Paragraphs, HostSectionShape::Fixed,
     kHostParaRecordSize, 0},
    {HostBlockSection::ParagraphFormats, 0, HostSectionCount::ParagraphFormats,
     HostSectionShape::Fixed, kHostParagraphFormatSize, 0},
    {HostBlockSection::InlineObjects, 0, HostSectionCount::InlineObjects, HostSectionShape::Sized,
     kHostInlineObjectHeadSize, kHostInlineObjectDataSizeOffset},
    {HostBlockSection::Tables, 0, HostSectionCount::Tables, HostSectionShape::Tables,
     kHostTableRecordHeadSize, 0},
    {HostBlockSection::CellProps, 0, HostSectionCount::CellProps, HostSectionShape::Fixed,
     kHostCellPropsSize, 0},
    {HostBlockSection::TaggedRecords, 0, HostSectionCount::TaggedRecords, HostSectionShape::Sized,
     kHostTaggedRecordHeadSize, kHostTaggedRecordDataSizeOffset},
    {HostBlockSection::FontNames, kFontNames, HostSectionCount::Fonts, HostSectionShape::Fixed,
     kHostFontNameExtSize, 0},
    {HostBlockSection::CodePage, kCodePage, HostSectionCount::One, HostSectionShape::Fixed,
     kHostCodePageRecordSize, 0},
    {HostBlockSection::ParaNumbering, kParaNumbering, HostSectionCount::ParagraphFormats,
     HostSectionShape::Fixed, kHostParaNumberingExtSize, 0},
    {HostBlockSection::CharStyles, kCharStyles, HostSectionCount::CharFormats,
     HostSectionShape::Fixed, kHostStyleRefSize, 0},
    {HostBlockSection::ParaStyles, kParaStyles, HostSectionCount::Paragraphs,
     HostSectionShape::Fixed, kHostStyleRefSize, 0},
    {HostBlockSection::NestedTables, kNestedTables, HostSectionCount::Own, HostSectionShape::Tables,
     kHostTableRecordHeadSize, 0},
    {HostBlockSection::AnchoredObjects, kAnchoredObjects, HostSectionCount::Own,
     HostSectionShape::Sized, kHostAnchoredObjectHeadSize, kHostAnchoredObjectDataSizeOffset},
    {HostBlockSection::SectionSpans, kSectionSpans, HostSectionCount::Own, HostSectionShape::Fixed,
     kHostSectionSpanSize, 0},
    {HostBlockSection::NameList, kNameList, HostSectionCount::Own, HostSectionShape::Strings, 0, 0},
    // Only a block with inline objects has ObjectExt entries, one for each.
    {HostBlockSection::ObjectExt, kObjectExt, HostSectionCount::InlineObjects,
     HostSectionShape::Fixed, kHostObjectExtSize, 0},
}};

constexpr const HostSectionPlan& PlanOf(HostBlockSection section) {
  return kHostBlockPlan[static_cast<size_t>(section)];
}

constexpr bool PlanIsInStoredOrder() {
  for (size_t i = 0; i < kHostBlockSectionCount; ++i) {
    if (static_cast<size_t>(kHostBlockPlan[i].section) != i) return false;
  }
  return true;
}
static_assert(PlanIsInStoredOrder(), "kHostBlockPlan lists the sections in stored order");

// The number of entries the counts give a section; for a HostSectionCount::Own
// section it is read from the block instead (this returns 0).
constexpr uint32_t CountFromCounts(HostSectionCount count, const HostBlockCounts& counts) {
  switch (count) {
    case HostSectionCount::CharFormats:
      return counts.charFormatCount;
    case HostSectionCount::Fonts:
      return counts.fontCount;
    case HostSectionCount::Paragraphs:
      return counts.paragraphCount;
    case HostSectionCount::ParagraphFormats:
      return counts.paragraphFormatCount;
    case HostSectionCount::InlineObjects:
      return counts.inlineObjectCount;
    case HostSectionCount::Tables:
      return counts.tableCount;
    case HostSectionCount::CellProps:
      return counts.cellPropsCount;
    case HostSectionCount::TaggedRecords:
      return counts.taggedRecordCount;
    case HostSectionCount::One:
      return 1;
    case HostSectionCount::Own:
      return 0;
  }
  return 0;
}

// Whether a block with these counts and flags holds the section: a flagged
// section when its flag is set (ObjectExt also needs inline objects), any
// other when its count is not 0.
constexpr bool SectionPresent(const HostSectionPlan& plan, const HostBlockCounts& counts) {
  if (plan.flag == 0) return CountFromCounts(plan.count, counts) != 0;
  if ((counts.flags & plan.flag) == 0) return false;
  return plan.count == HostSectionCount::Own || CountFromCounts(plan.count, counts) != 0;
}

// The bytes of a present section: the u16 count of a HostSectionCount::Own
// section, then its entries. `entries_size` is the size of the entries, which
// for a Fixed section is entrySize per entry and for the others is measured.
constexpr uint64_t SectionBytes(const HostSectionPlan& plan, uint64_t entries_size) {
  return (plan.count == HostSectionCount::Own ? kHostSectionCountSize : 0) + entries_size;
}

// The entries' size of a Fixed section of `entries` entries.
constexpr uint64_t FixedEntriesSize(const HostSectionPlan& plan, uint64_t entries) {
  return entries * plan.entrySize;
}

#endif  // ZR_HOSTIMAGE_HOST_BLOCK_PLAN_H_
