// ExportObject and its kinds ExportPicture, ExportFrame and ExportOleObject:
// the export's records of the drawing objects of the image, collected once
// before any story is written; and ExportObjectState, the lists, cursors,
// counters and page-level frame the object writers share.
#ifndef ZR_EXPORT_GRAPHICS_EXPORT_OBJECTS_H_
#define ZR_EXPORT_GRAPHICS_EXPORT_OBJECTS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "export/package/part_uri.h"
#include "export/package/relationship_id_owner.h"
#include "runtime/text/wide_string.h"

class OpcPart;

// What a record writes.
enum class ExportObjectKind : int32_t {
  kNotWritten = -1,  // a host object the export does not write; keeps its anchor's place
  kPicture = 0,
  kFrame = 1,
  kOleObject = 2,
};

// The story list a record belongs to (the index of the per-list arrays).
enum class ExportStoryList : uint8_t { kBody = 0, kHeadersFooters = 1 };
inline constexpr size_t kExportStoryListCount = 2;

// The head common to every record. A new head is all zero but story slot
// -1; its kind is fixed by the record's type.
struct ExportObject {
  explicit ExportObject(ExportObjectKind object_kind = ExportObjectKind::kNotWritten)
      : kind(object_kind) {}
  virtual ~ExportObject() = default;
  ExportObject(const ExportObject&) = delete;
  ExportObject& operator=(const ExportObject&) = delete;

  // Zeroes every head field but the kind (story slot -1).
  void ClearHead();

  bool anchored = false;
  bool pageRelative = false;  // only the page-level frame
  uint16_t alignment = 0;     // HostObjectFlag bits (hostimage/host_object_types.h)
  uint16_t scaleX = 0;        // percent; 0 means 100
  uint16_t scaleY = 0;
  int32_t width = 0;  // unscaled, twips
  int32_t height = 0;
  uint16_t wrapKind = 0;        // anchored: HostWrapKind (hostimage/host_object_types.h)
  uint16_t anchorPosition = 0;  // anchored: first position of the anchor paragraph
  int32_t x = 0;                // anchored: outer box, from the column's left edge
  int32_t y = 0;                // anchored: outer box, from the anchor paragraph
  uint16_t wrapLeft = 0;        // wrap distances, twips
  uint16_t wrapTop = 0;
  uint16_t wrapRight = 0;
  uint16_t wrapBottom = 0;
  int32_t sectionNumber = 0;  // 0 main body, else the section whose header or footer holds it
  int32_t storySlot = -1;     // -1 main body, else the header/footer slot 1..5
  uint32_t objectNumber = 0;  // 1-based id in the object-name pool
  ExportObjectKind kind = ExportObjectKind::kNotWritten;
};

using ExportObjectList = std::vector<std::unique_ptr<ExportObject>>;

// An embedded or linked picture: one relationship id, the link path (empty
// for an embedded picture) and the target (the media part, or the external
// link).
struct ExportPicture : ExportObject, RelationshipIdOwner {
  ExportPicture();

  WideString linkPath;
  PartUri target;
};

// The file name of a linked picture: its link path after the last "\\", the
// whole path without one; empty for an embedded picture.
WideString ImageFileName(const ExportPicture& picture);

// An embedded OLE object: ids [kPreviewId] of the preview image and
// [kEmbeddingId] of the embedding (0 until the parts exist), their parts'
// names and the ProgID.
struct ExportOleObject : ExportObject, RelationshipIdOwner {
  static constexpr int32_t kPreviewId = 0;
  static constexpr int32_t kEmbeddingId = 1;

  ExportOleObject();

  PartUri previewUri;
  PartUri embeddingUri;
  WideString progId;
};

// A text frame: its content, a nested host image inside the host image,
// with the block count and first block of that image and, once
// LocateContent found it, its document record; and the records of the
// inline objects of its content, in story order (anchored objects of
// frame content are not collected).
struct ExportFrame : ExportObject {
  ExportFrame();
  ~ExportFrame() override;

  // Finds the content's document record and stores its address and size.
  // False when there is no content or the record does not lie within it.
  bool LocateContent();
  // Destroys the records of both child lists and empties them.
  void Clear();
  // An empty frame: head cleared, children cleared, no content.
  void Reset();

  std::span<const uint8_t> content;  // the nested image's bytes
  uint32_t blockCount = 0;
  const uint8_t* firstBlock = nullptr;
  const uint8_t* documentRecord = nullptr;
  uint32_t documentRecordSize = 0;
  ExportObjectList anchoredChildren;
  ExportObjectList inlineChildren;
};

// The lists and counters of the object writers. The counters of a nested
// export are its parent's (CFExport's accessors choose); the lists and
// cursors are its own, and it reads its frame's child lists.
struct ExportObjectState {
  static constexpr int32_t kFirstPictureZIndex = 1000000;
  static constexpr int32_t kFirstFrameZIndex = 1;

  // Records by story list (ExportStoryList), in collection order, and the
  // index of the next record each list writes.
  std::array<ExportObjectList, kExportStoryListCount> inlineObjects;
  std::array<ExportObjectList, kExportStoryListCount> anchoredObjects;
  std::array<size_t, kExportStoryListCount> inlineCursor{};
  std::array<size_t, kExportStoryListCount> anchoredCursor{};
  // The next z-order values of pictures and embedded objects, and of text
  // frames.
  int32_t pictureZIndex = kFirstPictureZIndex;
  int32_t frameZIndex = kFirstFrameZIndex;
  // Number of the last media picture and of the last embedded object.
  uint32_t imageCounter = 0;
  uint32_t oleCounter = 0;
  // The parts whose tree holds the VML shape type of embedded objects.
  std::vector<const OpcPart*> shapetypeParts;
  // The story being written: its list, the section and slot its anchored
  // records carry (0 and -1 for the body and frame content), the inline
  // records of the current block still to come and the end of its
  // anchored records.
  ExportStoryList storyList = ExportStoryList::kBody;
  int32_t storySection = 0;
  int32_t storySlot = -1;
  size_t blockInlineLeft = 0;
  size_t blockAnchoredEnd = 0;
  // The page-level frame (kind frame, page-relative at collection).
  ExportFrame pageFrame;
  // In a nested export: the frame whose content it writes.
  ExportFrame* frame = nullptr;
};

#endif  // ZR_EXPORT_GRAPHICS_EXPORT_OBJECTS_H_
