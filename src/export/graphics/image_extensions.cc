/*
 * Maps a picture's type text to the content type and file extension of its media part. The text is
 * lower-cased into the caller's string, which then serves as the key of a binary search in a
 * constant table.
 */
#include "export/graphics/image_extensions.h"

#include <algorithm>
#include <array>

namespace {

struct ImageType {
  std::string_view type;  // lower case
  std::string_view extension;
  ContentTypeId contentType;
};

// Sorted by type text.
// clang-format off
constexpr std::array kImageTypes = {
    ImageType{"bmp",  "bmp", kContentTypeImageXBmp},
    ImageType{"emf",  "emf", kContentTypeImageXEmf},
    ImageType{"gif",  "gif", kContentTypeImageGif},
    ImageType{"jpeg", "jpg", kContentTypeImageJpeg},
    ImageType{"jpg",  "jpg", kContentTypeImageJpeg},
    ImageType{"pct",  "pct", kContentTypeImagePict},
    ImageType{"png",  "png", kContentTypeImagePng},
    ImageType{"tif",  "tif", kContentTypeImageTiff},
    ImageType{"tiff", "tif", kContentTypeImageTiff},
    ImageType{"wmf",  "wmf", kContentTypeImageXWmf},
};
// clang-format on

static_assert(std::is_sorted(kImageTypes.begin(), kImageTypes.end(),
                             [](const ImageType& a, const ImageType& b) {
                               // The search below relies on this order, so an entry added out of
                               // place stops the build.
                               return a.type < b.type;
                             }));

}  // namespace

ContentTypeId LookupImageExtension(std::string_view type, std::string& extension) {
  extension.assign(type);
  for (char& c : extension) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  const auto found = std::lower_bound(
      kImageTypes.begin(), kImageTypes.end(), extension,
      [](const ImageType& entry, const std::string& key) { return entry.type < key; });
  // lower_bound gives the first entry not below the key, so "jpe" lands on "jpeg" and needs this
  // equality test. On a miss, extension keeps the lower-cased type.
  if (found == kImageTypes.end() || found->type != extension) return kUnknownImageType;
  extension.assign(found->extension);
  return found->contentType;
}
