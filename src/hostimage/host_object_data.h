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
// object of type OleObject): a u32 size at 0, the class-name length (10) at
// 8, the 8-bit class name at 10, the storage size at 38; the compound-file
// storage follows. Records come in two layouts: the host's own (the size at
// 0 is the data size - 4, the storage ends the data) and the import's (the
// size at 0 is the storage size + 42; after the storage 16 bytes: u32 0,
// u32 0, the width and height in screen pixels).
struct HostOleRecordHead {
  static constexpr uint32_t kSize = 42;
  static constexpr uint32_t kMarkerOffset = 4;  // u16 0xFFFF
  static constexpr uint16_t kMarker = 0xFFFF;
  static constexpr uint32_t kClassNameLengthOffset = 8;
  static constexpr uint32_t kClassNameOffset = 10;
  static constexpr uint32_t kClassNameLength = 10;
  static constexpr uint32_t kVersionOffset = 20;  // u32 256
  static constexpr uint32_t kVersion = 256;
  static constexpr uint32_t kObjectNumberOffset = 24;
  static constexpr uint32_t kOneOffset = 28;        // u32 1
  static constexpr uint32_t kSecondOneOffset = 34;  // u32 1, after a u16 0 at 32
  static constexpr uint32_t kStorageSizeOffset = 38;
  // The import's layout: the bytes after the storage.
  static constexpr uint32_t kTailSize = 16;
  static constexpr uint32_t kTailWidthOffset = 8;
  static constexpr uint32_t kTailHeightOffset = 12;
};

// The object-record class name ("CZrobjItem"), 8-bit.
inline constexpr std::array<uint8_t, HostOleRecordHead::kClassNameLength> kHostOleClassName = {
    'C', 'Z', 'r', 'o', 'b', 'j', 'I', 't', 'e', 'm'};

// The storage size of OLE record `data` in either layout, before the class
// name is looked at: 0 when the data are no longer than the head or neither
// layout's sizes agree with the data.
uint32_t HostOleStorageSize(std::span<const uint8_t> data);

// Writes the import's layout of the record around `storage` into `out`,
// which holds kSize + storage.size() + kTailSize bytes, and returns the end.
// REQUIRES: storage.size() + kSize + kTailSize fits in 32 bits.
uint8_t* WriteHostOleRecord(uint8_t* out, std::span<const uint8_t> storage, uint32_t object_number,
                            uint32_t width_pixels, uint32_t height_pixels);

#endif  // ZR_HOSTIMAGE_HOST_OBJECT_DATA_H_
