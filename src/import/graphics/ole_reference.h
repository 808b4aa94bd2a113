// OleReference: an embedded object that o:OLEObject names, tied to the
// shape that shows its preview. The import keeps them in document order;
// a PictureRecord names one 1-based.
#ifndef ZR_IMPORT_GRAPHICS_OLE_REFERENCE_H_
#define ZR_IMPORT_GRAPHICS_OLE_REFERENCE_H_

#include <array>
#include <cstdint>

#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

struct OleReference {
  enum Type : int32_t { kOther = -1, kEmbed = 0, kLink = 1 };
  enum DrawAspect : int32_t { kOtherAspect = -1, kContent = 0, kIcon = 1 };

  int32_t shapeId = 0;  // document name pool id of the showing shape, 0 none
  int32_t type = kEmbed;
  int32_t drawAspect = kContent;
  RelationshipTypeId relationshipType = -1;  // of the r:id relationship
  WideString embeddingPart;                  // absolute part name; empty none
};

// The words of o:OLEObject's Type and DrawAspect, by their enum values.
inline constexpr std::array<const WCHAR*, 2> kOleTypeWords = {WTEXT("Embed"), WTEXT("Link")};
inline constexpr std::array<const WCHAR*, 2> kOleDrawAspectWords = {WTEXT("Content"),
                                                                    WTEXT("Icon")};

#endif  // ZR_IMPORT_GRAPHICS_OLE_REFERENCE_H_
