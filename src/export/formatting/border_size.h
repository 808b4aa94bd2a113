// The w:sz of a border: its width in eighths of a point.
#ifndef ZR_EXPORT_FORMATTING_BORDER_SIZE_H_
#define ZR_EXPORT_FORMATTING_BORDER_SIZE_H_

#include <algorithm>
#include <cstdint>

// The widest border w:sz the schema allows (eighths of a point).
inline constexpr int32_t kMaxBorderSize = 96;

// A border width in twips as w:sz: 8 w / 20 toward zero, within 0 and
// kMaxBorderSize.
inline int32_t BorderEighths(int64_t twips) {
  return static_cast<int32_t>(std::clamp<int64_t>(twips * 8 / 20, 0, kMaxBorderSize));
}

#endif  // ZR_EXPORT_FORMATTING_BORDER_SIZE_H_
