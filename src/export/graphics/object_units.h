// The units object writers convert between: twips scaled by a percentage,
// and EMU.
#ifndef ZR_EXPORT_GRAPHICS_OBJECT_UNITS_H_
#define ZR_EXPORT_GRAPHICS_OBJECT_UNITS_H_

#include <cstdint>

// EMU per twip.
inline constexpr int64_t kEmuPerTwip = 635;

// `length` twips scaled by `scale` percent (0 means 100), computed in double
// precision and truncated toward zero.
inline int64_t ScaledTwips(int32_t length, uint16_t scale) {
  if (scale == 0) return length;
  return static_cast<int64_t>(static_cast<double>(length) * scale / 100.0);
}

#endif  // ZR_EXPORT_GRAPHICS_OBJECT_UNITS_H_
