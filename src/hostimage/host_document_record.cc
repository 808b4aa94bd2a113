/*
 * Keeps the parts of a document record in step with their total byte size and lays them out in
 * memory. A setter takes its old part out of the size before it counts the new one, so m_size can
 * be written ahead of the data it measures. Both writers put the head first, then style records
 * and string list in that order; the frame form leaves out title and location. The two shared
 * buffers are released by hand, in the destructor and on replacement.
 */
#include "hostimage/host_document_record.h"

#include <cstring>

#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

// Takes 2 bytes per unit plus 2 for the terminator, the same sum SetText returns: "AB" takes 6
// bytes.
uint8_t* WriteText(uint8_t* p, const WideString& text) {
  for (WCHAR unit : text) {
    PutWchar(p, unit);
    p += 2;
  }
  PutWchar(p, 0);
  return p + 2;
}

uint8_t* WriteBuffer(uint8_t* p, const SharedBuffer& buffer) {
  // memcpy must not get a null pointer even for zero bytes, so an empty buffer skips it.
  if (buffer.length != 0) std::memcpy(p, buffer.data, buffer.length);
  return p + buffer.length;
}

}  // namespace

HostDocumentRecord::~HostDocumentRecord() {
  m_styleRecords.Release();
  m_stringList.Release();
}

HostDocumentHead HostDocumentRecord::Head() const {
  HostDocumentHead h;
  h.headSize = HostDocumentHead::kSize;
  h.pageWidth = pageWidth;
  h.pageHeight = pageHeight;
  h.marginLeft = marginLeft;
  h.marginTop = marginTop;
  h.marginRight = marginRight;
  h.marginBottom = marginBottom;
  h.background = background;
  h.titleSize = m_titleSize;
  h.locationSize = m_locationSize;
  h.styleCount = m_styleCount;
  h.frameBorderWidth = frameBorderWidth;
  h.stringCount = m_stringCount;
  h.stringListSize = m_stringList.length;
  return h;
}

void HostDocumentRecord::UpdateSize() {
  // The first operand is widened so that the whole sum runs in 64 bits and an overflow is seen
  // instead of wrapping.
  const uint64_t n = uint64_t{HostDocumentHead::kSize} + m_titleSize + m_locationSize +
                     m_styleRecords.length + m_stringList.length;
  if (n > UINT32_MAX) ThrowCFError(FilterError::Internal);
  m_size = static_cast<uint32_t>(n);
}

uint8_t* HostDocumentRecord::Write(uint8_t* destination) const {
  PutU32(destination, m_size);
  uint8_t* p = destination + 4;
  if (m_size == 0) return p;
  Head().Write(p);
  p += HostDocumentHead::kSize;
  // An empty text has size 0 and must not write even its terminator, which m_size does not count.
  if (m_titleSize != 0) p = WriteText(p, m_title);
  if (m_locationSize != 0) p = WriteText(p, m_location);
  p = WriteBuffer(p, m_styleRecords);
  return WriteBuffer(p, m_stringList);
}

uint32_t HostDocumentRecord::FrameRecordSize() const {
  return 4 + HostDocumentHead::kSize + m_styleRecords.length + m_stringList.length;
}

uint8_t* HostDocumentRecord::WriteFrameRecord(uint8_t* destination) const {
  // The prefix counts only the bytes behind itself, 4 fewer than FrameRecordSize().
  PutU32(destination, HostDocumentHead::kSize + m_styleRecords.length + m_stringList.length);
  HostDocumentHead h;
  h.headSize = HostDocumentHead::kSize;
  h.marginLeft = h.marginTop = h.marginRight = h.marginBottom = 0;
  h.background = 0;
  h.styleCount = m_styleCount;
  h.stringCount = m_stringCount;
  h.stringListSize = m_stringList.length;
  h.Write(destination + 4);
  uint8_t* p = destination + 4 + HostDocumentHead::kSize;
  p = WriteBuffer(p, m_styleRecords);
  return WriteBuffer(p, m_stringList);
}

uint32_t HostDocumentRecord::SetStyleFormats(uint32_t count, const SharedBuffer& records) {
  // The old records go before the count is checked, so a refused count leaves no styles and a
  // matching size.
  m_styleRecords.Release();
  m_styleCount = 0;
  UpdateSize();
  if (count == 0 || records.length == 0) return 0;
  if (count > UINT16_MAX) ThrowCFError(FilterError::Internal);
  m_styleRecords.AssignShared(records);
  m_styleCount = static_cast<uint16_t>(count);
  try {
    UpdateSize();
  } catch (...) {
    // The sum without styles was accepted above, so this UpdateSize does not throw again and the
    // first error reaches the caller.
    m_styleRecords.Release();
    m_styleCount = 0;
    UpdateSize();
    throw;
  }
  return m_styleRecords.length;
}

uint16_t HostDocumentRecord::SetText(WideString& target, WideStringView text) {
  if (text.size() > kMaxTextUnits) text = text.substr(0, kMaxTextUnits);
  target.assign(text);
  // At the limit, 32766 units give 65534; one more would give 65536, which wraps to 0 in 16 bits.
  return text.empty() ? 0 : static_cast<uint16_t>(text.size() * 2 + 2);
}

uint32_t HostDocumentRecord::SetLocation(WideStringView text) {
  // If the assignment throws, the location already counts as absent in both sizes.
  m_locationSize = 0;
  UpdateSize();
  m_locationSize = SetText(m_location, text);
  UpdateSize();
  return m_locationSize;
}

uint32_t HostDocumentRecord::SetTitle(WideStringView text) {
  m_titleSize = 0;
  UpdateSize();
  m_titleSize = SetText(m_title, text);
  UpdateSize();
  return m_titleSize;
}

void HostDocumentRecord::SetStringList(const StringPool& pool, uint32_t expected_size) {
  // A pool refused here leaves the old list in place, while a failure inside the try block empties
  // it.
  if (pool.size() > UINT16_MAX || pool.byte_total() > UINT32_MAX) {
    ThrowCFError(FilterError::Internal);
  }
  const auto exact = static_cast<uint32_t>(pool.byte_total());
  SharedBuffer fresh;
  try {
    if (!pool.empty()) {
      uint32_t flags = kResizeDiscard;
      fresh.Resize(expected_size != 0 ? expected_size : exact, flags);
      // WriteNames needs room for every string. With 100 bytes needed, a hint of 80 is grown
      // before writing, and a hint of 120 is trimmed afterwards.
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
    m_stringList.Release();
    m_stringCount = 0;
    UpdateSize();
    if (!pool.empty()) {
      m_stringList.AssignMove(fresh);
      m_stringCount = static_cast<uint16_t>(pool.size());
      UpdateSize();
    }
  } catch (...) {
    fresh.Release();
    m_stringList.Release();
    m_stringCount = 0;
    UpdateSize();
    throw;
  }
}
