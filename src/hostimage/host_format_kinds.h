// The kinds the image's formats name: style kinds of HostStyleFormat, list
// kinds and flags of HostListBytes, font weight and underline bits, and the
// paragraph format's flags, border flags and tab kinds.
#ifndef ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_
#define ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_

#include <cstdint>

// HostStyleFormat::kind.
enum class HostStyleKind : uint16_t {
  kParagraph = 1,
  kCharacter = 2,
};

// HostListBytes::kind: below kBullet no numbering; above kLowerRoman taken
// as a bullet.
enum class HostListKind : uint16_t {
  kNone = 1,
  kBullet = 2,
  kDecimal = 3,
  kLowerLetter = 4,
  kUpperLetter = 5,
  kUpperRoman = 6,
  kLowerRoman = 7,
};

// HostListBytes::flags.
enum HostListFlags : uint16_t {
  kListRestart = 0x01,
  kListHierarchical = 0x08,
};

// HostParagraphFormat::borderFlags.
enum HostBorderFlags : uint16_t {
  kBorderLeft = 0x0001,
  kBorderRight = 0x0002,
  kBorderTop = 0x0004,
  kBorderBottom = 0x0008,
  kBorderSides = 0x000F,
  kBorderSingle = 0x0020,
  kBorderDouble = 0x0040,
  kBorderNoBetween = 0x0080,
};

// HostFontAttributes: the weight of bold type, and the underline byte's
// bits (the low three name the kind; 0x04 words only).
inline constexpr int16_t kHostBoldWeight = 700;
inline constexpr uint8_t kHostUnderlineKindBits = 0x07;
inline constexpr uint8_t kHostUnderlineDoubleBit = 0x02;
inline constexpr uint8_t kHostUnderlineWordsBit = 0x04;

// HostParagraphFormat::flags: the widow-control bits, which the export
// keeps together, and the bits it drops.
inline constexpr uint16_t kParaWidowControlBits = 0x00E0;
inline constexpr uint16_t kParaDroppedFlags = 0x0004 | 0x3F00;

// A paragraph format's flags as the export writes them: the dropped bits
// cleared, all widow-control bits set when any is.
constexpr uint16_t NormalisedParagraphFlags(uint16_t flags) {
  flags &= static_cast<uint16_t>(~kParaDroppedFlags);
  if ((flags & kParaWidowControlBits) != 0) flags |= kParaWidowControlBits;
  return flags;
}

// HostTabStop::kind.
enum class HostTabKind : uint8_t {
  kLeft = 1,
  kRight = 2,
  kCentre = 3,
  kDecimal = 4,
  kTextEdge = 5,
};

#endif  // ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_
