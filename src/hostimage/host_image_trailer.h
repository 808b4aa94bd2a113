// Finding the trailer of a host image: behind the pre-trailer items when the
// header names any, else behind the last main-story block.
#ifndef ZR_HOSTIMAGE_HOST_IMAGE_TRAILER_H_
#define ZR_HOSTIMAGE_HOST_IMAGE_TRAILER_H_

#include <cstdint>

#include "hostimage/host_image_header.h"
#include "hostimage/host_image_view.h"

// The trailer's head: u32 0, then the u32 size of the document record that
// follows it.
struct HostImageTrailer {
  static constexpr uint32_t kRecordSizeOffset = 4;
  static constexpr uint32_t kRecordOffset = 8;
};

// Returns the address of the trailer of the image [image, end), whose header
// is `header`. The main-story blocks are walked with `view`, which is left on
// the last block. Throws CFError 1 when a main-story block is malformed or
// passes the end, CFError 9 when a pre-trailer item passes it.
const uint8_t* FindHostImageTrailer(const uint8_t* image, const uint8_t* end,
                                    const HostImageHeader& header, HostImageView& view);

#endif  // ZR_HOSTIMAGE_HOST_IMAGE_TRAILER_H_
