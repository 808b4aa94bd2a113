// FontEntry: one font of the export's package-wide font list, shaped like a
// LOGFONT with 16-bit measures. The export fills only the character set,
// pitch and family, and face; the other fields stay 0.
#ifndef ZR_EXPORT_FONTS_FONT_ENTRY_H_
#define ZR_EXPORT_FONTS_FONT_ENTRY_H_

#include <array>
#include <cstdint>
#include <string_view>

#include "win32.h"

#include "runtime/text/wide_string.h"

struct FontEntry {
  static constexpr uint32_t kFaceUnits = 32;

  int16_t height = 0;
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 0;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeout = 0;
  uint8_t charset = 0;  // Windows character set: 0 ANSI, 1 default, 2 symbol, 128 ...
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;  // low 2 bits pitch, high 4 bits family
  // The face, NUL-terminated unless it fills all 32 units: the end of the
  // field then ends it.
  std::array<WCHAR, kFaceUnits> face{};

  // The face up to its NUL or the end of the field.
  WideStringView Face() const {
    size_t n = 0;
    while (n < kFaceUnits && face[n] != 0) ++n;
    return WideStringView(face.data(), n);
  }
  // Copies at most 32 units of `text` into the face, zero-filling the rest.
  void SetFace(WideStringView text) {
    face.fill(0);
    for (size_t i = 0; i < text.size() && i < kFaceUnits; ++i) face[i] = text[i];
  }
};

#endif  // ZR_EXPORT_FONTS_FONT_ENTRY_H_
