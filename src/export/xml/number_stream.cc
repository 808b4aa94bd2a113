/*
 * Both insertion operators measure their item, let Pad write the fill and clear the width, and
 * then append to m_text, which grows until Reset.
 */
#include "export/xml/number_stream.h"

#include "runtime/text/wide_string.h"

void NumberStream::Reset(WCHAR fill) {
  m_text.clear();
  m_width = 0;
  m_hex = false;
  m_upper = false;
  m_fill = fill != 0 ? fill : WTEXT(' ');
}

void NumberStream::Pad(size_t length) {
  if (m_width > length) m_text.append(m_width - length, m_fill);
  m_width = 0;
}

NumberStream& NumberStream::operator<<(int64_t value) {
  WCHAR digits[24];
  size_t n = 0;
  bool negative = false;
  uint64_t magnitude;
  if (m_hex) {
    // The 32-bit cast makes -1 eight hexadecimal digits, not sixteen.
    magnitude = value < 0 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
  } else {
    negative = value < 0;
    // Negating in unsigned arithmetic also covers INT64_MIN, whose magnitude does not fit int64_t.
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  }
  const uint32_t base = m_hex ? 16 : 10;
  const WCHAR* letters = m_upper ? WTEXT("0123456789ABCDEF") : WTEXT("0123456789abcdef");
  do {
    digits[n++] = letters[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  // With width 4 and fill `0`, -5 has length 2 and becomes `00-5`.
  const size_t length = n + (negative ? 1 : 0);
  // A classic stream pads on the left, before the sign.
  Pad(length);
  if (negative) m_text.push_back(WTEXT('-'));
  while (n > 0) m_text.push_back(digits[--n]);
  return *this;
}

NumberStream& NumberStream::operator<<(WideStringView text) {
  Pad(text.size());
  m_text.append(text);
  return *this;
}
