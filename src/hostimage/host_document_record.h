// HostDocumentRecord in memory: the page defaults, title, location, style
// records and string list of a document, always knowing the byte size N it
// will take when written into the image trailer.
#ifndef ZR_HOSTIMAGE_HOST_DOCUMENT_RECORD_H_
#define ZR_HOSTIMAGE_HOST_DOCUMENT_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "hostimage/host_trailer_records.h"
#include "hostimage/string_pool.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"

class HostDocumentRecord {
 public:
  // The longest title or location the record keeps: its byte size
  // (units x 2 + 2) must fit the 16-bit size field.
  static constexpr size_t kMaxTextUnits = 32766;

  HostDocumentRecord() = default;
  ~HostDocumentRecord();
  HostDocumentRecord(const HostDocumentRecord&) = delete;
  HostDocumentRecord& operator=(const HostDocumentRecord&) = delete;

  // Page defaults (margins -1 unset, background 0x80000000 none) and the
  // border width of a text frame; written as they are.
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  int16_t marginLeft = -1;
  int16_t marginTop = -1;
  int16_t marginRight = -1;
  int16_t marginBottom = -1;
  int32_t background = kHostNoPageColor;
  uint16_t frameBorderWidth = 0;

  // N: 48 + title size + location size + style-record size + string-list size.
  uint32_t size() const { return m_size; }
  // The 48-byte head as it will be written.
  HostDocumentHead Head() const;

  // Writes the u32 N, then (N being nonzero) the head, title, location, style
  // records and string list; returns the address behind them.
  // REQUIRES: 4 + size() writable bytes.
  uint8_t* Write(uint8_t* destination) const;
  // The record of a text frame's nested image: u32 48 + style-record size +
  // string-list size, a head holding only the head size, style count, string
  // count and string-list size (the caller fills margins, colour and border
  // width), the style records and the string list. Returns the address
  // behind them. REQUIRES: FrameRecordSize() writable bytes.
  uint8_t* WriteFrameRecord(uint8_t* destination) const;
  uint32_t FrameRecordSize() const;

  // Replaces the style records by `count` records in `records` (shared, not
  // copied); returns their byte size. Throws CFError 9 for more than 65535
  // records or when N would pass 32 bits.
  uint32_t SetStyleFormats(uint32_t count, const SharedBuffer& records);
  // Replace the location or title; a text longer than kMaxTextUnits is cut
  // to that length. Return the byte size (0 for an empty text).
  uint32_t SetLocation(WideStringView text);
  uint32_t SetTitle(WideStringView text);
  // Replaces the string list by the pool's strings in id order; an
  // `expected_size` of 0 computes the size, a wrong one is corrected, so the
  // buffer always holds exactly the strings. Throws CFError 9 for a pool of
  // more than 65535 strings or when N would pass 32 bits.
  void SetStringList(const StringPool& pool, uint32_t expected_size);

  const WideString& title() const { return m_title; }
  const WideString& location() const { return m_location; }
  uint16_t title_size() const { return m_titleSize; }
  uint16_t location_size() const { return m_locationSize; }
  uint16_t style_count() const { return m_styleCount; }
  uint16_t string_count() const { return m_stringCount; }
  const SharedBuffer& style_records() const { return m_styleRecords; }
  const SharedBuffer& string_list() const { return m_stringList; }

 private:
  // Sets N from the part sizes; throws CFError 9 when it passes 32 bits.
  void UpdateSize();
  uint16_t SetText(WideString& target, WideStringView text);

  WideString m_title;
  WideString m_location;
  uint16_t m_titleSize = 0;
  uint16_t m_locationSize = 0;
  uint16_t m_styleCount = 0;
  uint16_t m_stringCount = 0;
  SharedBuffer m_styleRecords;
  SharedBuffer m_stringList;
  uint32_t m_size = HostDocumentHead::kSize;
};

#endif  // ZR_HOSTIMAGE_HOST_DOCUMENT_RECORD_H_
