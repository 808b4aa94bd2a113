// Embedded OLE objects handed to the host: the embedding's storage rebuilt
// with the preview picture as its cached metafile presentation, and the
// host's OLE object record that carries it.
#ifndef ZR_IMPORT_GRAPHICS_OLE_OBJECTS_H_
#define ZR_IMPORT_GRAPHICS_OLE_OBJECTS_H_

#include <cstddef>
#include <cstdint>

#include "gdi.h"
#include "import/graphics/picture_record.h"
#include "runtime/screen_resolution.h"
#include "runtime/text/wide_string.h"
#include "zip/zip_package.h"

// Bytes of an OLE object record around its storage.
inline constexpr uint32_t kOleRecordOverhead = 58;

// Makes `picture` (the preview of an object whose embedding is the part
// `embedding_part` of `package`) hold the object's storage: rebuilt with
// the preview as a cached content metafile when the preview is a PNG, EMF
// or WMF part that converts, else the embedding's bytes unchanged. Then the
// picture's kind is kRebuiltObject, its size the storage's byte count and
// the result that count + kOleRecordOverhead. A picture already rebuilt
// gives its measure again without rebuilding. 0, the picture unchanged,
// when the embedding is missing, cannot be extracted, is not a compound
// file of more than 512 bytes, or a call of the rebuilding fails. Throws
// std::bad_alloc when memory runs out. Extractions are charged to
// `*inflated` when it is given (CFError 3 past the conversion's budget).
uint32_t BuildOleObjectData(const ZipPackage& package, WideStringView embedding_part,
                            PictureRecord& picture, uint64_t* inflated = nullptr);

// A Windows metafile made from the `size` enhanced-metafile bytes at
// `bytes` (GetWinMetaFileBits on the screen's context), whose handle the
// caller deletes; null when any step fails. Sets the picture's bounds (the
// header's rclBounds, right and bottom + 1) and units per ten inches (from
// the device size over the millimetres, then the bounds over the frame).
// Never throws.
HMETAFILE ConvertEmfToWmf(const uint8_t* bytes, size_t size, PictureRecord& picture);

// Writes the OLE object record of a rebuilt `picture` (its storage held in
// its data) into `out`, which holds picture.size + kOleRecordOverhead bytes:
// object number `object_number`, and the picture's size converted to
// screen pixels with `resolution`. Returns the bytes written; the held data
// go with the record (PictureRecord::Reset).
uint32_t WriteOleObjectData(uint8_t* out, const PictureRecord& picture, uint32_t object_number,
                            const ScreenResolution& resolution);

#endif  // ZR_IMPORT_GRAPHICS_OLE_OBJECTS_H_
