// Kinds and bits of the image's formats beside their records' layouts:
// the list kinds and flags of HostListBytes, the bold weight and underline
// bits of HostFontAttributes, and the paragraph flags the export normalises.
#ifndef ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_
#define ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_

#include <cstdint>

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

// HostListBytes::flags: restart the count here, continue the previous
// count, and from version 1500 numbered without higher levels and
// hierarchical (the label shows the higher levels' labels).
enum HostListFlags : uint16_t {
  kListRestart = 0x01,
  kListContinue = 0x02,
  kListSingleLevel = 0x04,
  kListHierarchical = 0x08,
};

// HostListBytes' bullet code and size when none is given: the Symbol
// font's middle dot, the size of the text.
inline constexpr uint8_t kHostDefaultBulletCode = 0xB7;
inline constexpr uint16_t kHostBulletSizeOfText = 0xFFFF;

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

#endif  // ZR_HOSTIMAGE_HOST_FORMAT_KINDS_H_
