// The default empty block: one empty paragraph in 10-point Arial with tab
// stops every 1134 twips. The import uses it as the empty first-page header
// or footer of a title-page section; the export compares addresses with it
// to recognise an explicitly empty header or footer.
#ifndef ZR_HOSTIMAGE_HOST_EMPTY_BLOCK_H_
#define ZR_HOSTIMAGE_HOST_EMPTY_BLOCK_H_

#include <array>
#include <cstdint>

inline constexpr uint32_t kHostEmptyBlockSize = 246;

// The one instance; its address is the mark of an empty header or footer.
extern const std::array<uint8_t, kHostEmptyBlockSize> kHostEmptyBlock;

#endif  // ZR_HOSTIMAGE_HOST_EMPTY_BLOCK_H_
