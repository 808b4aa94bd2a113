// The inline picture objects of a written block, as the document builder
// measures and writes them.
#include "import/builder/import_builder_owner.h"

// Stand-in for the picture writer: a block holds no picture object.
uint64_t ImportBuilderOwner::MeasurePictureObjects(std::span<const PictureRecord>, bool,
                                                   bool* has_names) {
  if (has_names != nullptr) *has_names = false;
  return 0;
}

// Stand-in for the picture writer: nothing is written.
uint8_t* ImportBuilderOwner::WritePictureObjects(uint8_t* out, std::span<const PictureRecord>,
                                                 bool) {
  return out;
}
