/*
 * Converts text between UTF-8 and UTF-16 and builds BSTRs from either. Towards UTF-16,
 * DecodeSequence handles whatever is not ASCII, for the measuring pass of Utf16Length as well as
 * the writing pass of Utf8ToUtf16; Utf8ToBstr runs the two in that order and relies on their
 * agreeing on the number of units. Towards UTF-8, AppendUtf8 joins surrogate pairs and hands each
 * code point to AppendCodePoint. Both directions take runs of ASCII on a shorter path.
 */
#include "msxml/utf_text.h"

#include <cstdint>
#include <cstring>

namespace zr::platform::msxml {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Decodes one sequence of 2 to 4 bytes at `text` (lead byte >= 0x80) and
// returns its code point, setting `used`; kReplacement with `used` 1 when
// the sequence is malformed, overlong, a surrogate or beyond U+10FFFF.
char32_t DecodeSequence(const unsigned char* text, size_t available, size_t* used) {
  const unsigned char lead = text[0];
  *used = 1;
  size_t length = 0;
  char32_t code = 0;
  char32_t minimum = 0;
  // The leads C0 and C1 could only start overlong forms, and those from F5 only values beyond
  // U+10FFFF, so they fall through to the replacement, as does a stray continuation byte.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    code = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    code = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    code = lead & 0x07;
    minimum = 0x10000;
  } else {
    return kReplacement;
  }
  // A sequence cut off by the end of the input is malformed, and the check keeps the loop from
  // reading past it.
  if (available < length) return kReplacement;
  for (size_t i = 1; i < length; ++i) {
    if (!IsContinuation(text[i])) return kReplacement;
    // Each continuation byte adds six bits: E2 82 AC goes from 2 to 0x82 to 0x20AC.
    code = (code << 6) | (text[i] & 0x3F);
  }
  // Catches what the lead byte alone cannot: E0 80 80 is overlong, F4 90 80 80 is 0x110000, and ED
  // A0 80 is the surrogate D800. As `used` stays 1, the last of these yields three replacements.
  if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return kReplacement;
  *used = length;
  return code;
}

// Has to count exactly what Utf8ToUtf16 writes, because Utf8ToBstr sizes its buffer by it.
size_t Utf16Length(const unsigned char* text, size_t length) {
  size_t units = 0;
  size_t i = 0;
  while (i < length) {
    if (text[i] < 0x80) {
      ++units;
      ++i;
      continue;
    }
    size_t used = 0;
    const char32_t code = DecodeSequence(text + i, length - i, &used);
    units += code >= 0x10000 ? 2 : 1;
    i += used;
  }
  return units;
}

void AppendCodePoint(char32_t code, std::string* out) {
  char bytes[4];
  size_t count = 0;
  if (code < 0x80) {
    bytes[count++] = static_cast<char>(code);
  } else if (code < 0x800) {
    bytes[count++] = static_cast<char>(0xC0 | (code >> 6));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else if (code < 0x10000) {
    bytes[count++] = static_cast<char>(0xE0 | (code >> 12));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  } else {
    bytes[count++] = static_cast<char>(0xF0 | (code >> 18));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 12) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | ((code >> 6) & 0x3F));
    bytes[count++] = static_cast<char>(0x80 | (code & 0x3F));
  }
  out->append(bytes, count);
}

}  // namespace

size_t Utf8ToUtf16(const unsigned char* text, size_t length, WCHAR* out) {
  const unsigned char* const end = text + length;
  WCHAR* const start = out;
  while (text < end) {
    // Runs of ASCII, eight bytes at a time.
    while (end - text >= 8) {
      uint64_t word;
      std::memcpy(&word, text, sizeof word);
      // A set high bit in any byte means the word is not all ASCII. The code below then takes one
      // character and the outer loop tries the next eight bytes again.
      if ((word & 0x8080808080808080ull) != 0) break;
      for (int i = 0; i < 8; ++i) out[i] = text[i];
      text += 8;
      out += 8;
    }
    if (text >= end) break;
    if (*text < 0x80) {
      *out++ = *text++;
      continue;
    }
    size_t used = 0;
    const char32_t code = DecodeSequence(text, static_cast<size_t>(end - text), &used);
    text += used;
    // Above U+FFFF a pair is written: U+1F600 less 0x10000 is 0xF600, which gives D83D and DE00.
    if (code >= 0x10000) {
      *out++ = static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
      *out++ = static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      *out++ = static_cast<WCHAR>(code);
    }
  }
  return static_cast<size_t>(out - start);
}

bool AppendUtf8(const WCHAR* text, size_t length, std::string* out, bool strict) {
  size_t i = 0;
  while (i < length) {
    // Runs of ASCII without per-character appends.
    size_t run = i;
    while (run < length && text[run] < 0x80) ++run;
    if (run > i) {
      const size_t old_size = out->size();
      out->resize(old_size + (run - i));
      for (size_t k = i; k < run; ++k) (*out)[old_size + (k - i)] = static_cast<char>(text[k]);
      i = run;
      // A text that ends in ASCII stops here, before text[i] would be read past its end.
      if (i >= length) break;
    }
    char32_t code = text[i];
    // The bound on i + 1 makes a high surrogate in the last place a lone one, left to the next
    // branch.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < length && text[i + 1] >= 0xDC00 &&
        text[i + 1] <= 0xDFFF) {
      code = 0x10000 + ((code - 0xD800) << 10) + (text[i + 1] - 0xDC00);
      i += 2;
    } else if (code >= 0xD800 && code <= 0xDFFF) {
      if (strict) return false;
      code = kReplacement;
      ++i;
    } else {
      ++i;
    }
    AppendCodePoint(code, out);
  }
  return true;
}

BSTR Utf8ToBstr(const unsigned char* text, size_t length) {
  const size_t units = Utf16Length(text, length);
  // The byte length has to fit in 32 bits; without the limit the cast to UINT below could cut the
  // count and leave the buffer too small.
  if (units > UINT32_MAX / sizeof(WCHAR)) return nullptr;
  BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(units));
  if (result != nullptr) Utf8ToUtf16(text, length, result);
  return result;
}

BSTR Utf8ToBstr(const unsigned char* text) {
  if (text == nullptr) return SysAllocStringLen(nullptr, 0);
  return Utf8ToBstr(text, std::strlen(reinterpret_cast<const char*>(text)));
}

BSTR CopyToBstr(const WCHAR* text, size_t length) {
  if (length > UINT32_MAX / sizeof(WCHAR)) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

}  // namespace zr::platform::msxml
