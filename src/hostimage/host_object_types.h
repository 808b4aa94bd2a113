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

#endif  // ZR_HOSTIMAGE_HOST_OBJECT_TYPES_H_
