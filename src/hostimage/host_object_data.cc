#include "hostimage/host_object_data.h"

#include "runtime/memory/little_endian.h"

std::optional<HostPictureData> ReadHostPictureData(std::span<const uint8_t> data) {
  if (data.size() < HostPictureData::kPictureBase) return std::nullopt;
  HostPictureData d;
  d.total_size = GetU32(data.data() + 4);
  d.link_path_length = GetI16(data.data() + 16);
  d.field_length = GetI16(data.data() + 18);
  if (d.total_size > data.size() || d.field_length < 0) return std::nullopt;
  const uint64_t picture_at = uint64_t{HostPictureData::kPictureBase} + d.field_length;
  if (picture_at > d.total_size) return std::nullopt;
  for (uint32_t i = HostPictureData::kTypeOffset; i < HostPictureData::kLinkPathOffset; ++i) {
    if (data[i] == 0) break;
    d.type.push_back(static_cast<char>(data[i]));
  }
  if (d.link_path_length > 0) {
    if (uint64_t{HostPictureData::kLinkPathOffset} + d.link_path_length > data.size()) {
      return std::nullopt;
    }
    d.link_path =
        data.subspan(HostPictureData::kLinkPathOffset, static_cast<size_t>(d.link_path_length));
  }
  d.picture =
      data.subspan(static_cast<size_t>(picture_at), static_cast<size_t>(d.total_size - picture_at));
  return d;
}
