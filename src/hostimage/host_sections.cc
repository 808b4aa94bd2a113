/*
 * Splits a run of section records into views whose pointers lead back into the record bytes, which
 * must outlive them. Within a record the parts lie one after another without stored offsets, so a
 * running offset has to pass blocks, item lists and column data in exactly that order. Each step
 * is checked against the record's own size before its bytes are used, and the next record starts
 * at the stated end. The slot accessors let callers handle the four header and footer kinds by
 * index.
 */
#include "hostimage/host_sections.h"

#include "hostimage/host_image_view.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"

namespace {

constexpr int32_t kInternal = static_cast<int32_t>(FilterError::Internal);
constexpr uint32_t kItemHeadSize = 36;
constexpr uint32_t kItemDataSizeOffset = 22;
// Record size and fixed-part size: the least a record can hold.
constexpr uint32_t kRecordMinimum = 8;

}  // namespace

// Null stands both for a slot without a block and for a slot number out of range.
const uint8_t* HostSectionView::BlockOf(uint32_t slot) const {
  switch (slot) {
    case kSlotHeader:
      return header;
    case kSlotFirstHeader:
      return firstHeader;
    case kSlotFooter:
      return footer;
    case kSlotFirstFooter:
      return firstFooter;
  }
  return nullptr;
}

uint16_t HostSectionView::LinkOf(uint32_t slot) const {
  switch (slot) {
    case kSlotHeader:
      return headerLink;
    case kSlotFirstHeader:
      return firstHeaderLink;
    case kSlotFooter:
      return footerLink;
    case kSlotFirstFooter:
      return firstFooterLink;
  }
  return 0;
}

// The inherit bits follow slot order: slot 2, the footer, gives 0x10000 << 2 = 0x40000.
uint32_t HostSectionView::InheritFlagOf(uint32_t slot) { return kLayoutInheritHeader << slot; }

const uint8_t* ParseHostSections(std::vector<HostSectionView>& views, const uint8_t* first,
                                 const uint8_t* limit, uint32_t count) {
  views.clear();
  if (first == nullptr || limit < first) ThrowCFError(kInternal);
  // Every record takes at least 8 bytes: a count that cannot fit is refused
  // before anything is sized by it.
  if (uint64_t{count} * kRecordMinimum > static_cast<uint64_t>(limit - first)) {
    ThrowCFError(kInternal);
  }
  views.resize(count);
  HostImageView block_view;
  const uint8_t* record = first;
  for (uint32_t r = 0; r < count; ++r) {
    HostSectionView& v = views[r];
    const uint64_t available = static_cast<uint64_t>(limit - record);
    if (available < kRecordMinimum) ThrowCFError(kInternal);
    const uint32_t record_size = GetU32(record);
    const uint32_t fixed_size = GetU32(record + 4);
    if (record_size < kRecordMinimum || record_size > available) ThrowCFError(kInternal);
    if (fixed_size < kRecordMinimum || fixed_size > record_size) ThrowCFError(kInternal);
    // A short fixed part leaves the later fields at their defaults, while bytes beyond the known
    // 50 are skipped because parsing goes on at fixed_size.
    v.ReadPrefix(record, fixed_size);
    v.record = record;
    v.recordEnd = record + record_size;

    uint64_t at = fixed_size;
    // Cannot wrap: the offset only advances by sizes already found to fit in the record.
    auto remaining = [&]() { return uint64_t{record_size} - at; };
    const uint8_t** slots[kSectionSlotCount] = {&v.header, &v.firstHeader, &v.footer,
                                                &v.firstFooter};
    for (uint32_t s = 0; s < kSectionSlotCount; ++s) {
      if ((v.contentFlags & (kSectionHeader << s)) == 0) continue;
      const uint8_t* block = record + at;
      const std::optional<uint32_t> size = HostBlockSize(block, v.recordEnd);
      if (!size) ThrowCFError(kInternal);
      // Parsed only so that a malformed block throws here; the shared view's result is not used,
      // and just the block's address is kept.
      block_view.Parse({block, *size}, 0);
      *slots[s] = block;
      at += *size;
    }
    for (uint32_t k = 0; k < 4; ++k) {
      if ((v.contentFlags & (kSectionItemList1 << k)) == 0) continue;
      if (remaining() < 2) ThrowCFError(kInternal);
      HostSectionItemList& list = v.itemLists[k];
      list.count = GetU16(record + at);
      at += 2;
      if (list.count != 0) list.items = record + at;
      for (uint32_t i = 0; i < list.count; ++i) {
        if (remaining() < kItemHeadSize) ThrowCFError(kInternal);
        // Summed in 64 bits, since a data size near the 32-bit maximum would otherwise wrap to a
        // small item.
        const uint64_t item = kItemHeadSize + uint64_t{GetU32(record + at + kItemDataSizeOffset)};
        if (remaining() < item) ThrowCFError(kInternal);
        at += item;
      }
    }
    if (remaining() >= HostColumnTail::kSize) {
      v.tail = HostColumnTail::Read(record + at);
      if ((v.layoutFlags & kLayoutEqualColumns) == 0) {
        at += HostColumnTail::kSize;
        const uint32_t columns = v.tail.columns;
        if ((v.contentFlags & kSectionColumnWidths) != 0 && columns >= 1) {
          if (remaining() < uint64_t{columns} * 4) ThrowCFError(kInternal);
          v.columnWidths = record + at;
          at += uint64_t{columns} * 4;
        }
        // Spacings lie between columns, so three columns have 12 bytes of widths, then 8 of
        // spacings.
        if ((v.contentFlags & kSectionColumnSpacings) != 0 && columns >= 2) {
          if (remaining() < (uint64_t{columns} - 1) * 4) ThrowCFError(kInternal);
          v.columnSpacings = record + at;
        }
      }
    } else {
      v.tail = HostColumnTail{};
      // Without room for a tail the section counts as one column; the flag changes in the view
      // only, not in the record.
      v.layoutFlags |= kLayoutEqualColumns;
    }
    record = v.recordEnd;
  }
  return record;
}
