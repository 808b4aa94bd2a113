// One walk over the host images the corpus tests read: the import of a
// package into image bytes, each main-story block parsed in turn, and the
// style records of the document record behind the blocks. A malformed
// image gives a problem text instead of a read past what it declares.
#ifndef ZR_TESTS_SUPPORT_HOST_IMAGE_WALK_H_
#define ZR_TESTS_SUPPORT_HOST_IMAGE_WALK_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "hostimage/host_image_view.h"
#include "hostimage/host_trailer_records.h"
#include "runtime/text/wide_string.h"

// The result of ZR_Import for host version 1510: its code and, for 0, the
// image's bytes.
struct ImportedImage {
  int16_t code = -1;
  std::vector<uint8_t> bytes;
};
ImportedImage ImportToImage(const std::vector<uint8_t>& package);
// The package ZR_Export makes of `image` into a movable block; empty when
// it fails, with its code in `*code`.
std::vector<uint8_t> ExportToPackage(const std::vector<uint8_t>& image, int16_t* code);

// One record of the host style sheet.
struct SheetStyle {
  HostStyleFormat format;
  WideString name;
};

// The main story's blocks and the style sheet of an image.
class HostImageWalk {
 public:
  explicit HostImageWalk(const std::vector<uint8_t>& image) : m_image(image) {}

  // Calls `visit` with each main-story block, parsed with the
  // HostImageView::ParseFlags `flags`, in order. Returns "" or what is
  // wrong with the image ("block does not parse: 1", ...).
  std::string Blocks(const std::function<void(const HostImageView&)>& visit, uint32_t flags = 0);
  // Reads the style records of the document record behind the blocks
  // (after Blocks). Returns "" or what is wrong with them.
  std::string Styles(std::vector<SheetStyle>& styles) const;

 private:
  const std::vector<uint8_t>& m_image;
  const uint8_t* m_afterBlocks = nullptr;
};

#endif  // ZR_TESTS_SUPPORT_HOST_IMAGE_WALK_H_
