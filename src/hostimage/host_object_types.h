// The object types of the image's inline and anchored objects (the u16 at
// the head of HostInlineObject, at +4 of HostAnchoredObject) and of its
// pre-trailer items.
#ifndef ZR_HOSTIMAGE_HOST_OBJECT_TYPES_H_
#define ZR_HOSTIMAGE_HOST_OBJECT_TYPES_H_

#include <cstdint>

enum class HostObjectType : uint16_t {
  PictureBefore1200 = 0,  // a picture, as hosts below kHostVersionPictureType store it
  Picture = 0x8000,
  Ole = 0x8001,        // data: the object's item record and compound storage
  TextFrame = 0x8007,  // data: a nested host image
  PageFrame = 0x8008,  // only as a pre-trailer item
};

// Bits of an object head's flags word (u16 at +4 of HostInlineObject, at +30
// of HostAnchoredObject).
enum class HostObjectFlag : uint16_t {
  AlignLeft = 0x2,
  AlignRight = 0x4,
  AlignCenter = 0x8,
  AlignMask = 0xe,  // the horizontal alignment bits
  BehindText = 0x20,
  PositionLocked = 0x100,
  SizeLocked = 0x200,
  Embedded = 0x4000,  // an embedded object; never a hidden one
};

constexpr bool HasHostObjectFlag(uint32_t flags, HostObjectFlag flag) {
  return (flags & static_cast<uint32_t>(flag)) != 0;
}

// The wrap kind of an anchored object (u16 at +6 of HostAnchoredObject);
// other values wrap as Square does.
enum class HostWrapKind : uint16_t {
  TopAndBottom = 2,
  Square = 3,
};

#endif  // ZR_HOSTIMAGE_HOST_OBJECT_TYPES_H_
