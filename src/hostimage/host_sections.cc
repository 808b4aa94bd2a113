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

const uint8_t* HostSectionView::BlockOf(uint32_t slot) const {
  switch (slot) {
    case kSlotHeader:
      return header;
    case kSlotFirstHeader:
      return first_header;
    case kSlotFooter:
      return footer;
    case kSlotFirstFooter:
      return first_footer;
  }
  return nullptr;
}

uint16_t HostSectionView::LinkOf(uint32_t slot) const {
  switch (slot) {
    case kSlotHeader:
      return header_link;
    case kSlotFirstHeader:
      return first_header_link;
    case kSlotFooter:
      return footer_link;
    case kSlotFirstFooter:
      return first_footer_link;
  }
  return 0;
}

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
    v.ReadPrefix(record, fixed_size);
    v.record = record;
    v.record_end = record + record_size;

    uint64_t at = fixed_size;
    auto remaining = [&]() { return uint64_t{record_size} - at; };
    const uint8_t** slots[kSectionSlotCount] = {&v.header, &v.first_header, &v.footer,
                                                &v.first_footer};
    for (uint32_t s = 0; s < kSectionSlotCount; ++s) {
      if ((v.content_flags & (kSectionHeader << s)) == 0) continue;
      const uint8_t* block = record + at;
      const std::optional<uint32_t> size = HostBlockSize(block, v.record_end);
      if (!size) ThrowCFError(kInternal);
      block_view.Parse({block, *size}, 0);
      *slots[s] = block;
      at += *size;
    }
    for (uint32_t k = 0; k < 4; ++k) {
      if ((v.content_flags & (kSectionItemList1 << k)) == 0) continue;
      if (remaining() < 2) ThrowCFError(kInternal);
      HostSectionItemList& list = v.item_lists[k];
      list.count = GetU16(record + at);
      at += 2;
      if (list.count != 0) list.items = record + at;
      for (uint32_t i = 0; i < list.count; ++i) {
        if (remaining() < kItemHeadSize) ThrowCFError(kInternal);
        const uint64_t item = kItemHeadSize + uint64_t{GetU32(record + at + kItemDataSizeOffset)};
        if (remaining() < item) ThrowCFError(kInternal);
        at += item;
      }
    }
    if (remaining() >= HostColumnTail::kSize) {
      v.tail = HostColumnTail::Read(record + at);
      if ((v.layout_flags & kLayoutEqualColumns) == 0) {
        at += HostColumnTail::kSize;
        const uint32_t columns = v.tail.columns;
        if ((v.content_flags & kSectionColumnWidths) != 0 && columns >= 1) {
          if (remaining() < uint64_t{columns} * 4) ThrowCFError(kInternal);
          v.column_widths = record + at;
          at += uint64_t{columns} * 4;
        }
        if ((v.content_flags & kSectionColumnSpacings) != 0 && columns >= 2) {
          if (remaining() < (uint64_t{columns} - 1) * 4) ThrowCFError(kInternal);
          v.column_spacings = record + at;
        }
      }
    } else {
      v.tail = HostColumnTail{};
      v.layout_flags |= kLayoutEqualColumns;
    }
    record = v.record_end;
  }
  return record;
}
