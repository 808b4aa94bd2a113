#include "hostimage/host_object_data.h"

#include "runtime/memory/little_endian.h"

std::optional<HostPictureData> ReadHostPictureData(std::span<const uint8_t> data) {
  if (data.size() < HostPictureData::kPictureBase) return std::nullopt;
  HostPictureData d;
  d.totalSize = GetU32(data.data() + 4);
  d.linkPathLength = GetI16(data.data() + 16);
  d.fieldLength = GetI16(data.data() + 18);
  if (d.totalSize > data.size() || d.fieldLength < 0) return std::nullopt;
  const uint64_t picture_at = uint64_t{HostPictureData::kPictureBase} + d.fieldLength;
  if (picture_at > d.totalSize) return std::nullopt;
  for (uint32_t i = HostPictureData::kTypeOffset; i < HostPictureData::kLinkPathOffset; ++i) {
    if (data[i] == 0) break;
    d.type.push_back(static_cast<char>(data[i]));
  }
  if (d.linkPathLength > 0) {
    if (uint64_t{HostPictureData::kLinkPathOffset} + d.linkPathLength > data.size()) {
      return std::nullopt;
    }
    d.linkPath =
        data.subspan(HostPictureData::kLinkPathOffset, static_cast<size_t>(d.linkPathLength));
  }
  d.picture =
      data.subspan(static_cast<size_t>(picture_at), static_cast<size_t>(d.totalSize - picture_at));
  return d;
}
