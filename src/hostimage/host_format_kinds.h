// The kinds the image's formats name: style kinds of HostStyleFormat, list
// kinds of HostListBytes, and the bits of a paragraph format's border flags.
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

// HostTabStop::kind.
enum class HostTabKind : uint8_t {
  kLeft = 1,
  kRight = 2,
  kCentre = 3,
  kDecimal = 4,
  kTextEdge = 5,
};

#endif  // ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_
