// FontTableEntry: one font of the import's font registry, in the shape of a
// Windows logical font (its first eighteen bytes are the host font record's)
// with the face as UTF-16 and the font's character-set signature.
#ifndef ZR_IMPORT_FONTS_FONT_TABLE_ENTRY_H_
#define ZR_IMPORT_FONTS_FONT_TABLE_ENTRY_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "gdi.h"
#include "win32.h"

#include "runtime/text/wide_string.h"

struct FontTableEntry {
  static constexpr size_t kFaceUnits = 32;
  // A face holds at most this many units; the rest of the array is 0.
  static constexpr size_t kMaxFaceLength = kFaceUnits - 1;

  int16_t height = -200;
  int16_t width = 0;
  int16_t escapement = 0;
  int16_t orientation = 0;
  int16_t weight = 400;  // 0..900
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeout = 0;
  uint8_t charset = 0;  // Windows character set
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 2;
  // Low two bits: pitch (0 default, 1 fixed, 2 variable); high four: family.
  uint8_t pitchAndFamily = 0;
  std::array<WCHAR, kFaceUnits> face{};
  FONTSIGNATURE signature{};
  // 1 when some Unicode-subset word and some code-page word are set.
  uint8_t hasSignature = 0;

  // Back to the defaults: no face, height -200, weight 400, quality 2.
  void Reset() { *this = FontTableEntry{}; }
  // Copies the first 31 units of `name` into the face (the rest 0); an
  // empty name leaves the face as it is.
  void SetFaceName(WideStringView name);
  // The face up to its first 0.
  WideStringView Face() const;
  // True when the face equals `name` cut to 31 units.
  bool FaceEquals(WideStringView name) const;
  // Sets hasSignature from the signature words.
  void UpdateHasSignature();
  // For an entry without signature: asks the screen's graphics service for
  // a font of this logical font, with the face converted to `code_page` (at
  // most 31 bytes, never splitting a character). When the service grants
  // the face byte for byte as asked, the entry takes the character-set
  // signature it reports. Any failure leaves the entry unchanged.
  void MatchWithGdi(UINT code_page);
};

bool operator==(const FONTSIGNATURE& a, const FONTSIGNATURE& b);

// The bytes of `face` in `code_page`, cut to the longest prefix of whole
// characters that takes at most `capacity` - 1 bytes, and a NUL. False when
// the face cannot be converted. REQUIRES: capacity is 1 or more.
bool FaceToCodePage(WideStringView face, UINT code_page, char* out, size_t capacity);

#endif  // ZR_IMPORT_FONTS_FONT_TABLE_ENTRY_H_
