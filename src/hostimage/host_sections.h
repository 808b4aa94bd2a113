// HostSectionView and ParseHostSections: the section records of an image
// trailer, parsed into their fields and the places of their header and
// footer blocks, item lists and column arrays.
#ifndef ZR_HOSTIMAGE_HOST_SECTIONS_H_
#define ZR_HOSTIMAGE_HOST_SECTIONS_H_

#include <array>
#include <cstdint>
#include <vector>

#include "hostimage/host_trailer_records.h"

// The four header and footer slots of a section record, in record order.
enum HostSectionSlot : uint32_t {
  kSlotHeader = 0,
  kSlotFirstHeader = 1,
  kSlotFooter = 2,
  kSlotFirstFooter = 3,
  kSectionSlotCount = 4,
};

struct HostSectionItemList {
  uint32_t count = 0;
  const uint8_t* items = nullptr;  // the first item, null when there is none
};

// One parsed section record. Pointers point into the record; column arrays
// hold one u32 per column (widths) and per column but the last (spacings).
struct HostSectionView : HostSectionFixedPart {
  const uint8_t* record = nullptr;
  const uint8_t* recordEnd = nullptr;  // the bound of everything the record holds
  const uint8_t* header = nullptr;
  const uint8_t* firstHeader = nullptr;
  const uint8_t* footer = nullptr;
  const uint8_t* firstFooter = nullptr;
  std::array<HostSectionItemList, 4> itemLists{};
  HostColumnTail tail;
  const uint8_t* columnWidths = nullptr;
  const uint8_t* columnSpacings = nullptr;

  // The block, link and inherit flag of a slot.
  const uint8_t* BlockOf(uint32_t slot) const;
  uint16_t LinkOf(uint32_t slot) const;
  static uint32_t InheritFlagOf(uint32_t slot);
};

// Fills `views` with `count` records parsed from `first` on; every record
// must lie before `limit`. Returns the address behind the last record.
// Throws CFError 9 for a record that passes the limit, whose fixed part is
// below 8 bytes or above its record size, or whose blocks, item lists, tail
// or column arrays pass its record size; CFError 1 for a malformed block.
const uint8_t* ParseHostSections(std::vector<HostSectionView>& views, const uint8_t* first,
                                 const uint8_t* limit, uint32_t count);

#endif  // ZR_HOSTIMAGE_HOST_SECTIONS_H_
