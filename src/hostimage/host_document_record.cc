#include "hostimage/host_document_record.h"

#include <cstring>

#include "runtime/filter_error.h"
#include "runtime/little_endian.h"

namespace {

uint8_t* WriteText(uint8_t* p, const std::u16string& text) {
  for (WCHAR unit : text) {
    PutWchar(p, unit);
    p += 2;
  }
  PutWchar(p, 0);
  return p + 2;
}

uint8_t* WriteBuffer(uint8_t* p, const SharedBuffer& buffer) {
  if (buffer.length != 0) std::memcpy(p, buffer.data, buffer.length);
  return p + buffer.length;
}

}  // namespace

HostDocumentRecord::~HostDocumentRecord() {
  style_records_.Release();
  string_list_.Release();
}

HostDocumentHead HostDocumentRecord::Head() const {
  HostDocumentHead h;
  h.head_size = HostDocumentHead::kSize;
  h.page_width = page_width;
  h.page_height = page_height;
  h.margin_left = margin_left;
  h.margin_top = margin_top;
  h.margin_right = margin_right;
  h.margin_bottom = margin_bottom;
  h.background = background;
  h.title_size = title_size_;
  h.location_size = location_size_;
  h.style_count = style_count_;
  h.frame_border_width = frame_border_width;
  h.string_count = string_count_;
  h.string_list_size = string_list_.length;
  return h;
}

void HostDocumentRecord::UpdateSize() {
  const uint64_t n = uint64_t{HostDocumentHead::kSize} + title_size_ + location_size_ +
                     style_records_.length + string_list_.length;
  if (n > UINT32_MAX) ThrowCFError(FilterError::Internal);
  size_ = static_cast<uint32_t>(n);
}

uint8_t* HostDocumentRecord::Write(uint8_t* destination) const {
  PutU32(destination, size_);
  uint8_t* p = destination + 4;
  if (size_ == 0) return p;
  Head().Write(p);
  p += HostDocumentHead::kSize;
  if (title_size_ != 0) p = WriteText(p, title_);
  if (location_size_ != 0) p = WriteText(p, location_);
  p = WriteBuffer(p, style_records_);
  return WriteBuffer(p, string_list_);
}

uint32_t HostDocumentRecord::FrameRecordSize() const {
  return 4 + HostDocumentHead::kSize + style_records_.length + string_list_.length;
}

uint8_t* HostDocumentRecord::WriteFrameRecord(uint8_t* destination) const {
  PutU32(destination, HostDocumentHead::kSize + style_records_.length + string_list_.length);
  HostDocumentHead h;
  h.head_size = HostDocumentHead::kSize;
  h.margin_left = h.margin_top = h.margin_right = h.margin_bottom = 0;
  h.background = 0;
  h.style_count = style_count_;
  h.string_count = string_count_;
  h.string_list_size = string_list_.length;
  h.Write(destination + 4);
  uint8_t* p = destination + 4 + HostDocumentHead::kSize;
  p = WriteBuffer(p, style_records_);
  return WriteBuffer(p, string_list_);
}

uint32_t HostDocumentRecord::SetStyleFormats(uint32_t count, const SharedBuffer& records) {
  style_records_.Release();
  style_count_ = 0;
  UpdateSize();
  if (count == 0 || records.length == 0) return 0;
  if (count > UINT16_MAX) ThrowCFError(FilterError::Internal);
  style_records_.AssignShared(records);
  style_count_ = static_cast<uint16_t>(count);
  try {
    UpdateSize();
  } catch (...) {
    style_records_.Release();
    style_count_ = 0;
    UpdateSize();
    throw;
  }
  return style_records_.length;
}

uint16_t HostDocumentRecord::SetText(std::u16string& target, std::u16string_view text) {
  if (text.size() > kMaxTextUnits) text = text.substr(0, kMaxTextUnits);
  target.assign(text);
  return text.empty() ? 0 : static_cast<uint16_t>(text.size() * 2 + 2);
}

uint32_t HostDocumentRecord::SetLocation(std::u16string_view text) {
  location_size_ = 0;
  UpdateSize();
  location_size_ = SetText(location_, text);
  UpdateSize();
  return location_size_;
}

uint32_t HostDocumentRecord::SetTitle(std::u16string_view text) {
  title_size_ = 0;
  UpdateSize();
  title_size_ = SetText(title_, text);
  UpdateSize();
  return title_size_;
}

void HostDocumentRecord::SetStringList(const StringPool& pool, uint32_t expected_size) {
  if (pool.size() > UINT16_MAX || pool.byte_total() > UINT32_MAX) {
    ThrowCFError(FilterError::Internal);
  }
  const auto exact = static_cast<uint32_t>(pool.byte_total());
  SharedBuffer fresh;
  try {
    if (!pool.empty()) {
      uint32_t flags = kResizeDiscard;
      fresh.Resize(expected_size != 0 ? expected_size : exact, flags);
      if (fresh.length < exact) {
        flags = 0;
        fresh.Resize(exact, flags);
      }
      pool.WriteNames(fresh.data);
      if (fresh.length > exact) {
        flags = kResizeExact;
        fresh.Resize(exact, flags);
      }
    }
    string_list_.Release();
    string_count_ = 0;
    UpdateSize();
    if (!pool.empty()) {
      string_list_.AssignMove(fresh);
      string_count_ = static_cast<uint16_t>(pool.size());
      UpdateSize();
    }
  } catch (...) {
    fresh.Release();
    string_list_.Release();
    string_count_ = 0;
    UpdateSize();
    throw;
  }
}
