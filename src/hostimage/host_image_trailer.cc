/*
 * Finds the trailer by stepping over what precedes it, since the end of the last item or block is
 * where it starts.
 */
#include "hostimage/host_image_trailer.h"

#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"

const uint8_t* FindHostImageTrailer(const uint8_t* image, const uint8_t* end,
                                    const HostImageHeader& header, HostImageView& view) {
  const uint64_t size = static_cast<uint64_t>(end - image);
  if (header.itemCount != 0) {
    if (header.itemOffset > size) ThrowCFError(FilterError::Internal);
    uint64_t at = header.itemOffset;
    for (uint32_t i = 0; i < header.itemCount; ++i) {
      // `at` never passes `size`, so the subtraction cannot wrap; the head must fit before its
      // data size is read.
      if (size - at < HostPreTrailerItemHead::kSize) ThrowCFError(FilterError::Internal);
      const uint64_t item = HostPreTrailerItemHead::kSize +
                            uint64_t{GetU32(image + at + HostPreTrailerItemHead::kDataSizeOffset)};
      if (size - at < item) ThrowCFError(FilterError::Internal);
      at += item;
    }
    return image + at;
  }
  if (header.firstBlockOffset > size) ThrowCFError(FilterError::InvalidFormat);
  const uint8_t* trailer = image + header.firstBlockOffset;
  for (uint32_t b = 0; b < header.blockCount; ++b) {
    if (b == 0) {
      // The first Parse sets the view's nextBlock and limit, which ParseNext then relies on.
      view.Parse(HostBlockBytes(trailer, end), 0);
    } else {
      view.ParseNext(0);
    }
  }
  // Without blocks the view was never parsed here, so its nextBlock cannot be used.
  return header.blockCount != 0 ? view.nextBlock : trailer;
}
