#include "import/graphics/picture_record.h"

#include <utility>

PictureRecord::~PictureRecord() {
  Reset();
  data.Release();
}

PictureRecord::PictureRecord(PictureRecord&& other) noexcept { *this = std::move(other); }

PictureRecord& PictureRecord::operator=(PictureRecord&& other) noexcept {
  if (this == &other) return *this;
  bounds = other.bounds;
  units_per_ten_inches = other.units_per_ten_inches;
  placeable_header = other.placeable_header;
  link_path = std::move(other.link_path);
  part_name = std::move(other.part_name);
  data.AssignMove(other.data);
  size = other.size;
  kind = other.kind;
  content_type = other.content_type;
  anchor_position = other.anchor_position;
  width = other.width;
  height = other.height;
  scale_x = other.scale_x;
  scale_y = other.scale_y;
  ole_reference = other.ole_reference;
  name_id = other.name_id;
  flags = other.flags;
  other.kind = kPicture;
  return *this;
}

void PictureRecord::InitDefaults() {
  bounds = {};
  units_per_ten_inches = {};
  placeable_header = {};
  size = 0;
  kind = kPicture;
  content_type = -1;
  anchor_position = 0;
  width = 0;
  height = 0;
  scale_x = 100;
  scale_y = 100;
  ole_reference = 0;
  name_id = 0;
  flags = 0;
}

int PictureRecord::Reset() {
  link_path.clear();
  part_name.clear();
  uint32_t resize = kResizeKeepSpareZero;
  data.Resize(0, resize);
  InitDefaults();
  return 0;
}

void PictureRecord::Assign(PictureRecord& other) {
  if (this == &other) return;
  bounds = other.bounds;
  units_per_ten_inches = other.units_per_ten_inches;
  placeable_header = other.placeable_header;
  link_path = other.link_path;
  part_name = other.part_name;
  data.AssignShared(other.data);
  size = other.size;
  kind = other.kind;
  content_type = other.content_type;
  anchor_position = other.anchor_position;
  width = other.width;
  height = other.height;
  scale_x = other.scale_x;
  scale_y = other.scale_y;
  ole_reference = other.ole_reference;
  name_id = other.name_id;
  flags = other.flags;
  other.kind = kPicture;
}
