// NumberStream: the export's wide text stream for numbers and the short texts
// built around them (part names, colours, charsets). It formats as a
// classic-locale stream does: decimal or hexadecimal digits, a leading "-"
// for negative decimals, no grouping, and a field width that applies to the
// next item only, padded on the left with the fill character.
#ifndef ZR_EXPORT_XML_NUMBER_STREAM_H_
#define ZR_EXPORT_XML_NUMBER_STREAM_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "win32.h"

#include "runtime/text/wide_string.h"

class NumberStream {
 public:
  // Empties the text and restores the default format (decimal, width 0);
  // `fill` pads numbers given a width (0 means a blank).
  void Reset(WCHAR fill);

  // The width of the next item; it falls back to 0 after that item.
  NumberStream& Width(uint32_t width) {
    m_width = width;
    return *this;
  }
  // Hexadecimal (upper-case letters when `upper`) until the next Reset.
  NumberStream& Hex(bool upper) {
    m_hex = true;
    m_upper = upper;
    return *this;
  }
  NumberStream& Decimal() {
    m_hex = false;
    return *this;
  }
  // Appends a number in the current base: a negative value is written with
  // "-" in decimal and as its 32-bit two's complement in hexadecimal.
  NumberStream& operator<<(int64_t value);
  NumberStream& operator<<(WideStringView text);

  const WideString& text() const { return m_text; }

 private:
  void Pad(size_t length);

  WideString m_text;
  uint32_t m_width = 0;
  bool m_hex = false;
  bool m_upper = false;
  WCHAR m_fill = WTEXT(' ');
};

#endif  // ZR_EXPORT_XML_NUMBER_STREAM_H_
