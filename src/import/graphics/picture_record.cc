/*
 * Moves, shares and clears picture records. The strings and the data buffer are handled one by
 * one, while the plain fields go through one shared copy, and both ways of taking a record over
 * reset the source's kind.
 */
#include "import/graphics/picture_record.h"

#include <utility>

PictureRecord::~PictureRecord() {
  Reset();
  data.Release();
}

PictureRecord::PictureRecord(PictureRecord&& other) noexcept { *this = std::move(other); }

// Both assignments rely on this list, so a new scalar field must be added here and in
// InitDefaults.
void PictureRecord::CopyScalarsFrom(const PictureRecord& other) {
  bounds = other.bounds;
  unitsPerTenInches = other.unitsPerTenInches;
  placeableHeader = other.placeableHeader;
  size = other.size;
  kind = other.kind;
  contentType = other.contentType;
  anchorPosition = other.anchorPosition;
  width = other.width;
  height = other.height;
  scaleX = other.scaleX;
  scaleY = other.scaleY;
  oleReference = other.oleReference;
  nameId = other.nameId;
  flags = other.flags;
}

PictureRecord& PictureRecord::operator=(PictureRecord&& other) noexcept {
  // Without this check a self-move would reach the kind reset below and lose the record's own
  // kind.
  if (this == &other) return *this;
  linkPath = std::move(other.linkPath);
  partName = std::move(other.partName);
  data.AssignMove(other.data);
  CopyScalarsFrom(other);
  other.kind = kPicture;
  return *this;
}

void PictureRecord::InitDefaults() {
  bounds = {};
  unitsPerTenInches = {};
  placeableHeader = {};
  size = 0;
  kind = kPicture;
  contentType = -1;
  anchorPosition = 0;
  width = 0;
  height = 0;
  scaleX = 100;
  scaleY = 100;
  oleReference = 0;
  nameId = 0;
  flags = 0;
}

int PictureRecord::Reset() {
  linkPath.clear();
  partName.clear();
  uint32_t resize = kResizeKeepSpareZero;
  data.Resize(0, resize);
  InitDefaults();
  return 0;
}

void PictureRecord::Assign(PictureRecord& other) {
  if (this == &other) return;
  linkPath = other.linkPath;
  partName = other.partName;
  data.AssignShared(other.data);
  CopyScalarsFrom(other);
  // The data stays shared, but only the receiving record can still be a kRebuiltObject.
  other.kind = kPicture;
}
