// What the document builder asks of the import it works for when it writes
// a story's blocks: the block flags and host features, the section spans of
// the main story, the document's name pool and the output of inline
// pictures. The import object implements it; tests give a fake.
#ifndef ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_OWNER_H_
#define ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_OWNER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "hostimage/string_pool.h"
#include "import/graphics/picture_record.h"
#include "import/sections/section_span.h"

class HostImageBuilderOwner {
 public:
  // The import's block-flag word (HostBlockFlags: 0x1, 0x8, 0x10, and 0x4
  // while the block being collected has list numbering).
  virtual uint16_t BlockFlags() const = 0;
  // The host feature mask (HostFeature bits, hostimage/host_versions.h).
  virtual uint32_t FeatureMask() const = 0;
  // The section spans while the main story is written, null for every other
  // story. Writing a block consumes the spans that reach into it.
  virtual std::vector<SectionSpan>* MainStorySectionSpans() = 0;
  // The document-wide name pool that numbering text ids and picture name
  // ids name while they are in the builder.
  virtual const StringPool& DocumentNames() const = 0;
  // The byte size of the host object records of `pictures` (20-byte inline
  // heads, or 60-byte heads when `anchored`); `has_names` is set when the
  // host has HostFeature::ObjectNames and some picture carries a name id.
  // Measuring may turn a picture into the embedded object it shows.
  virtual uint64_t MeasurePictureObjects(std::span<PictureRecord> pictures, bool anchored,
                                         bool* has_names) = 0;
  // Writes those records at `out` and returns the address behind them.
  // REQUIRES: the measured size is writable at `out`.
  virtual uint8_t* WritePictureObjects(uint8_t* out, std::span<const PictureRecord> pictures,
                                       bool anchored) = 0;

 protected:
  ~HostImageBuilderOwner() = default;
};

#endif  // ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_OWNER_H_
