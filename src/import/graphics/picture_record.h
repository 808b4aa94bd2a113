// PictureRecord: one picture of the import: where its bytes are (a package
// part or an external path), its kind, size on the page, locks and name. The
// builder's picture list holds the inline pictures of a story in text order.
// Records own their strings and share their held data; lists take them over
// by move or by Assign.
#ifndef ZR_IMPORT_GRAPHICS_PICTURE_RECORD_H_
#define ZR_IMPORT_GRAPHICS_PICTURE_RECORD_H_

#include <array>
#include <cstdint>
#include <string>

#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"

// The link path of a picture whose bytes cannot be found.
inline constexpr WideStringView kMissingPictureMarker = WTEXT("Unknown Format");

struct PictureRecord {
  enum Flags : uint32_t {
    kPositionLocked = 0x8,
    kSizeLocked = 0x10,
    kMissing = 0x20,
    kNameReinterned = 0x80,  // name id is an id of a block's name pool
  };
  enum Kind : int32_t {
    kPicture = 0,
    kRebuiltObject = 2,  // an embedded object whose storage is in `data`
  };
  static constexpr uint32_t kPlaceableHeaderSize = 22;

  std::array<int32_t, 4> bounds{};             // left, top, right, bottom
  std::array<int32_t, 2> unitsPerTenInches{};  // horizontal, vertical
  std::array<uint8_t, kPlaceableHeaderSize> placeableHeader{};
  WideString linkPath;
  WideString partName;
  SharedBuffer data;
  uint32_t size = 0;
  int32_t kind = kPicture;
  int32_t contentType = -1;  // ContentTypeId of an image part, -1 unlisted
  int32_t anchorPosition = 0;
  int32_t width = 0;  // twips
  int32_t height = 0;
  int32_t scaleX = 100;  // percent
  int32_t scaleY = 100;
  int32_t oleReference = 0;  // 1-based, 0 none
  int32_t nameId = 0;        // document name pool (a block's pool with kNameReinterned)
  uint32_t flags = 0;

  PictureRecord() = default;
  ~PictureRecord();
  PictureRecord(const PictureRecord&) = delete;
  PictureRecord& operator=(const PictureRecord&) = delete;
  PictureRecord(PictureRecord&& other) noexcept;
  PictureRecord& operator=(PictureRecord&& other) noexcept;

  // Every scalar field to its default; strings and data stay.
  void InitDefaults();
  // Empties both strings and the data, then InitDefaults. Returns 0.
  int Reset();
  // Copies every field of `other`, sharing its data; other's kind becomes
  // kPicture. Assigning a record to itself does nothing.
  void Assign(PictureRecord& other);

 private:
  // Copies the scalar fields of `other` (all but the strings and the data).
  void CopyScalarsFrom(const PictureRecord& other);
};

#endif  // ZR_IMPORT_GRAPHICS_PICTURE_RECORD_H_
