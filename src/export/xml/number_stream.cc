#include "export/xml/number_stream.h"

void NumberStream::Reset(WCHAR fill) {
  text_.clear();
  width_ = 0;
  hex_ = false;
  upper_ = false;
  fill_ = fill != 0 ? fill : u' ';
}

void NumberStream::Pad(size_t length) {
  if (width_ > length) text_.append(width_ - length, fill_);
  width_ = 0;
}

NumberStream& NumberStream::operator<<(int64_t value) {
  WCHAR digits[24];
  size_t n = 0;
  bool negative = false;
  uint64_t magnitude;
  if (hex_) {
    magnitude = value < 0 ? static_cast<uint32_t>(value) : static_cast<uint64_t>(value);
  } else {
    negative = value < 0;
    magnitude = negative ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  }
  const uint32_t base = hex_ ? 16 : 10;
  const char16_t* letters = upper_ ? u"0123456789ABCDEF" : u"0123456789abcdef";
  do {
    digits[n++] = letters[magnitude % base];
    magnitude /= base;
  } while (magnitude != 0);
  const size_t length = n + (negative ? 1 : 0);
  // A classic stream pads on the left, before the sign.
  Pad(length);
  if (negative) text_.push_back(u'-');
  while (n > 0) text_.push_back(digits[--n]);
  return *this;
}

NumberStream& NumberStream::operator<<(std::u16string_view text) {
  Pad(text.size());
  text_.append(text);
  return *this;
}
