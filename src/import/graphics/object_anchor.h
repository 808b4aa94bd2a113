// ObjectAnchor: ties one anchored object or group of a story to the text
// position it is anchored at (20 bytes).
#ifndef ZR_IMPORT_GRAPHICS_OBJECT_ANCHOR_H_
#define ZR_IMPORT_GRAPHICS_OBJECT_ANCHOR_H_

#include <cstdint>

struct ObjectAnchor {
  enum Flags : int32_t {
    kSkip = 0x1,
    kStacked = 0x2,
  };

  int32_t reserved = 0;
  int32_t section = 0;   // 0-based section index
  int32_t position = 0;  // the builder's text length + 1 when the object was opened
  int32_t object = 0;    // 1-based index of the DrawingObject
  int32_t flags = 0;

  friend bool operator==(const ObjectAnchor&, const ObjectAnchor&) = default;
};

#endif  // ZR_IMPORT_GRAPHICS_OBJECT_ANCHOR_H_
