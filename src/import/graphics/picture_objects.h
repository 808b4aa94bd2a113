// The host object records of pictures: the inline (20-byte) or anchored
// (60-byte) head, the 24-byte picture data head, and the picture's bytes
// (embedded, with a placeable header made for a metafile that has none) or
// its path (linked; a missing picture is linked to the missing marker), or
// for an embedded object the host's OLE object record around its rebuilt
// storage.
#ifndef ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_
#define ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "import/graphics/ole_reference.h"
#include "import/graphics/picture_record.h"
#include "runtime/screen_resolution.h"
#include "zip/zip_package.h"

// The size of the picture data head in front of a picture's bytes or path.
inline constexpr uint32_t kHostPictureHeadSize = 24;

// What writing embedded objects needs besides the package: the import's
// OLE references (PictureRecord::oleReference names them 1-based), the
// counter that numbers the object records written, and the screen
// resolution their pixel size is given in.
struct OleObjectOutput {
  const std::vector<OleReference>* references = nullptr;
  uint32_t* objectCount = nullptr;
  const ScreenResolution* resolution = nullptr;
};

class PictureObjectWriter {
 public:
  // `package` holds the pictures' parts and the embeddings; extractions are
  // charged to `*inflated`. Both, and what `ole` points to, must outlive
  // the writer.
  PictureObjectWriter(const ZipPackage& package, uint64_t* inflated, uint32_t feature_mask,
                      const OleObjectOutput& ole)
      : m_package(package), m_inflated(inflated), m_featureMask(feature_mask), m_ole(ole) {}

  // The byte size of the records of `pictures`; `*has_names` (when given)
  // := some picture has a name id and the host takes object names. A
  // picture with an OLE reference is rebuilt here into an embedded object
  // (BuildOleObjectData) when its embedding can be used; measuring it again
  // gives the same size. CFError 9 for a reference outside the list.
  uint64_t Measure(std::span<PictureRecord> pictures, bool anchored, bool* has_names) const;
  // Writes the records at `out` and returns the address behind them,
  // exactly Measure's size further. Inline heads are written whole; of an
  // anchored head only the type, scales, object flags (ORed in) and data
  // size, the rest being the placement's. Each embedded object takes the
  // next object number. CFError 9 when a part's size is not the record's,
  // 3 or 4 when it cannot be extracted, 3 when it cannot be mapped.
  // REQUIRES: Measure has run over the records and its size is writable at
  // `out`.
  uint8_t* Write(uint8_t* out, std::span<const PictureRecord> pictures, bool anchored);

  // The data size (without the object head) of one record.
  static uint64_t DataSize(const PictureRecord& picture);

 private:
  uint8_t* WriteData(uint8_t* out, const PictureRecord& picture);
  // The OLE object record of a rebuilt record, numbered by the counter.
  uint8_t* WriteEmbeddedObject(uint8_t* out, const PictureRecord& picture);

  const ZipPackage& m_package;
  uint64_t* m_inflated;
  uint32_t m_featureMask;
  OleObjectOutput m_ole;
};

#endif  // ZR_IMPORT_GRAPHICS_PICTURE_OBJECTS_H_
