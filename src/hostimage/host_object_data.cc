/*
 * Reads and writes the byte data behind picture and OLE object heads. The picture reader copies
 * the type letters and returns spans into the caller's bytes, so those bytes must outlive the
 * result. For OLE records, the size check tells two layouts apart by arithmetic on their size
 * fields alone, and the writer produces the second of them, so its output passes that check.
 */
#include "hostimage/host_object_data.h"

#include <cstring>

#include "runtime/memory/little_endian.h"

std::optional<HostPictureData> ReadHostPictureData(std::span<const uint8_t> data) {
  if (data.size() < HostPictureData::kPictureBase) return std::nullopt;
  HostPictureData d;
  d.totalSize = GetU32(data.data() + 4);
  d.linkPathLength = GetI16(data.data() + 16);
  d.fieldLength = GetI16(data.data() + 18);
  // A negative field length would move the picture start back into the head. A negative link
  // length passes and counts as no link.
  if (d.totalSize > data.size() || d.fieldLength < 0) return std::nullopt;
  const uint64_t picture_at = uint64_t{HostPictureData::kPictureBase} + d.fieldLength;
  if (picture_at > d.totalSize) return std::nullopt;
  // The type ends at the first zero or after four bytes; the minimum size of 26 already covers
  // offsets 20 to 23.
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

// In the first layout the data are 4 bytes longer than the stated size, in the second 16, so no
// record matches both. With a 100-byte storage the second has 142 stated and 158 in all. A
// matching record with an empty storage also gives 0.
uint32_t HostOleStorageSize(std::span<const uint8_t> data) {
  if (data.size() <= HostOleRecordHead::kSize) return 0;
  const uint64_t size = data.size();
  const uint32_t stated = GetU32(data.data());
  const uint32_t storage = GetU32(data.data() + HostOleRecordHead::kStorageSizeOffset);
  // The host's layout: the stated size covers the data after its own field.
  if (uint64_t{stated} + 4 == size && storage <= size - HostOleRecordHead::kSize) return storage;
  // The import's layout: head, storage and tail.
  if (uint64_t{stated} == uint64_t{storage} + HostOleRecordHead::kSize &&
      size == uint64_t{storage} + HostOleRecordHead::kSize + HostOleRecordHead::kTailSize) {
    return storage;
  }
  return 0;
}

uint8_t* WriteHostOleRecord(uint8_t* out, std::span<const uint8_t> storage, uint32_t object_number,
                            uint32_t width_pixels, uint32_t height_pixels) {
  const auto storage_size = static_cast<uint32_t>(storage.size());
  // Clearing the head first leaves zeros in the gaps between the fields set below.
  std::memset(out, 0, HostOleRecordHead::kSize);
  PutU32(out, storage_size + HostOleRecordHead::kSize);
  PutU16(out + HostOleRecordHead::kMarkerOffset, HostOleRecordHead::kMarker);
  PutU16(out + HostOleRecordHead::kClassNameLengthOffset, HostOleRecordHead::kClassNameLength);
  std::memcpy(out + HostOleRecordHead::kClassNameOffset, kHostOleClassName.data(),
              HostOleRecordHead::kClassNameLength);
  PutU32(out + HostOleRecordHead::kVersionOffset, HostOleRecordHead::kVersion);
  PutU32(out + HostOleRecordHead::kObjectNumberOffset, object_number);
  PutU32(out + HostOleRecordHead::kOneOffset, 1);
  PutU32(out + HostOleRecordHead::kSecondOneOffset, 1);
  PutU32(out + HostOleRecordHead::kStorageSizeOffset, storage_size);
  out += HostOleRecordHead::kSize;
  if (!storage.empty()) std::memcpy(out, storage.data(), storage.size());
  out += storage.size();
  std::memset(out, 0, HostOleRecordHead::kTailSize);
  PutU32(out + HostOleRecordHead::kTailWidthOffset, width_pixels);
  PutU32(out + HostOleRecordHead::kTailHeightOffset, height_pixels);
  return out + HostOleRecordHead::kTailSize;
}
