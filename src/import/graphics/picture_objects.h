// The host object records of pictures: the inline (20-byte) or anchored
// (60-byte) head, the 24-byte picture data head, and the picture's bytes
// (embedded, with a placeable header made for a metafile that has none) or
// its path (linked; a missing picture is linked to the missing marker).
#ifndef ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_
#define ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_

#include <cstdint>
#include <span>

#include "import/graphics/picture_record.h"
#include "zip/zip_package.h"

// The size of the picture data head in front of a picture's bytes or path.
inline constexpr uint32_t kHostPictureHeadSize = 24;

class PictureObjectWriter {
 public:
  // `package` holds the pictures' parts; extractions are charged to
  // `*inflated`. Both must outlive the writer.
  PictureObjectWriter(const ZipPackage& package, uint64_t* inflated, uint32_t feature_mask)
      : m_package(package), m_inflated(inflated), m_featureMask(feature_mask) {}

  // The byte size of the records of `pictures`; `*has_names` (when given)
  // := some picture has a name id and the host takes object names.
  uint64_t Measure(std::span<const PictureRecord> pictures, bool anchored, bool* has_names) const;
  // Writes the records at `out` and returns the address behind them,
  // exactly Measure's size further. Inline heads are written whole; of an
  // anchored head only the type, scales, object flags (ORed in) and data
  // size, the rest being the placement's. CFError 9 when a part's size is
  // not the record's, 3 or 4 when it cannot be extracted, 3 when it cannot
  // be mapped. REQUIRES: Measure's size is writable at `out`.
  uint8_t* Write(uint8_t* out, std::span<const PictureRecord> pictures, bool anchored);

  // The data size (without the object head) of one record.
  static uint64_t DataSize(const PictureRecord& picture);

 private:
  uint8_t* WriteData(uint8_t* out, const PictureRecord& picture);

  const ZipPackage& m_package;
  uint64_t* m_inflated;
  uint32_t m_featureMask;
};

#endif  // ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_
