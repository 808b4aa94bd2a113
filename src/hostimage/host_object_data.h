// The data that picture and OLE objects carry behind their object heads:
// the picture data head with its link path and picture bytes, and the head
// of the host's own OLE object record.
#ifndef ZR_HOSTIMAGE_HOST_OBJECT_DATA_H_
#define ZR_HOSTIMAGE_HOST_OBJECT_DATA_H_

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

// A picture object's data: u32 total size at 4, i16 link-path length at 16
// (above 0: a linked picture), i16 length n of the field before the picture
// at 18, a NUL-terminated 8-bit type of three letters at 20, the 8-bit link
// path at 24, and the picture bytes from 26 + n to the total size.
struct HostPictureData {
  static constexpr uint32_t kTypeOffset = 20;
  static constexpr uint32_t kLinkPathOffset = 24;
  static constexpr uint32_t kPictureBase = 26;

  uint32_t totalSize = 0;
  int16_t linkPathLength = 0;
  int16_t fieldLength = 0;
  std::string type;
  std::span<const uint8_t> linkPath;
  std::span<const uint8_t> picture;
};

// The parts of picture data, or nothing when the data is shorter than its
// head or than its stated sizes.
std::optional<HostPictureData> ReadHostPictureData(std::span<const uint8_t> data);

// The 42-byte head of the host's own OLE object record (the data of an
// object of type OleObject): u32 data size - 4 at 0, the class-name length
// (10) at 8, the 8-bit class name at 10, the storage size at 38; the
// compound-file storage follows.
struct HostOleRecordHead {
  static constexpr uint32_t kSize = 42;
  static constexpr uint32_t kClassNameLengthOffset = 8;
  static constexpr uint32_t kClassNameOffset = 10;
  static constexpr uint32_t kClassNameLength = 10;
  static constexpr uint32_t kStorageSizeOffset = 38;
};

// The object-record class name ("CZrobjItem"), 8-bit.
inline constexpr std::array<uint8_t, HostOleRecordHead::kClassNameLength> kHostOleClassName = {
    'C', 'Z', 'r', 'o', 'b', 'j', 'I', 't', 'e', 'm'};

#endif  // ZR_HOSTIMAGE_HOST_OBJECT_DATA_H_
