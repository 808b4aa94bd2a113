// Where a picture's bytes are: the image relationship of a DrawingML blip or
// a VML picture reference, and the check of the part in the package that
// settles whether the picture is embedded, linked or missing.
#include <algorithm>
#include <cstring>

#include "import/cf_import.h"
#include "import/graphics/picture_bytes.h"
#include "runtime/memory/little_endian.h"

namespace {

// ResolveLinkTarget's option bits for the path of a linked picture.
constexpr uint32_t kLinkTargetPicture = 16;

// Relies on the image types having consecutive ids, from BMP to WMF.
bool IsImageContentType(ContentTypeId type) {
  return type >= kContentTypeImageBmp && type <= kContentTypeImageXWmf;
}

}  // namespace

// Stores the target of an image relationship in the current picture and returns its mode. As an
// argument kTargetModeOther accepts either mode; as a result from the early checks it means that
// nothing was stored.
int32_t CFImport::ApplyPictureRelationship(int32_t accepted_mode) {
  const AttributeCursor& a = m_xmlState.attributes;
  if (a.namespaceId != kNsRelationshipReferences || a.value.empty()) return kTargetModeOther;
  const RelationshipEntry* entry = FindRelationshipById(a.value);
  if (entry == nullptr || entry->type != kRelationshipImage) return kTargetModeOther;
  if (accepted_mode != kTargetModeOther && entry->targetMode != accepted_mode)
    return kTargetModeOther;
  PictureRecord& picture = m_drawingState.currentPicture;
  if (entry->targetMode == kTargetModeInternal) {
    picture.partName = entry->target;
    ResolveTargetPath(picture.partName);
    if (!picture.partName.empty()) {
      const ContentTypeId type = GetPartContentType(picture.partName);
      // A part that is not an image keeps its name but gets type -1, which ResolveVmlPictureRel
      // rejects.
      picture.contentType = IsImageContentType(type) ? type : -1;
    }
  } else if (entry->targetMode == kTargetModeExternal) {
    picture.linkPath = entry->target;
    SetPictureLinkPath();
  }
  return entry->targetMode;
}

void CFImport::SetPictureLinkPath() {
  PictureRecord& picture = m_drawingState.currentPicture;
  if (picture.linkPath.empty()) return;
  // The marker is not a path, so it sets the flag and skips resolving.
  if (picture.linkPath == kMissingPictureMarker) {
    picture.flags |= PictureRecord::kMissing;
    return;
  }
  // A real path lifts an earlier missing mark.
  picture.flags &= ~static_cast<uint32_t>(PictureRecord::kMissing);
  ResolveLinkTarget(picture.linkPath, kLinkTargetPicture);
}

// A blip can have both an embedded part and a link. Both are stored here, and CheckPicturePart
// later decides between them.
void CFImport::OnBlipFillChild() {
  if (m_xmlState.context->elementId != kElementBlip) return;
  while (NextAttribute()) {
    const AttributeId id = m_xmlState.attributes.attributeId;
    if (id == kAttributeEmbed) {
      ApplyPictureRelationship(kTargetModeInternal);
    } else if (id == kAttributeLink) {
      ApplyPictureRelationship(kTargetModeExternal);
    }
  }
}

bool CFImport::ResolveVmlPictureRel() {
  const int32_t mode = ApplyPictureRelationship(kTargetModeOther);
  const PictureRecord& picture = m_drawingState.currentPicture;
  if (mode == kTargetModeInternal) return IsImageContentType(picture.contentType);
  if (mode == kTargetModeExternal) return !picture.linkPath.empty();
  return false;
}

// Settles the picture in this order: a usable, non-empty part wins, then a link, then an object
// reference; with none of them it is marked missing.
void CFImport::CheckPicturePart() {
  PictureRecord& picture = m_drawingState.currentPicture;
  if (!picture.partName.empty()) {
    Part part;
    if (m_packageState.package.GetPart(picture.partName, &part)) {
      const uint32_t size = part.UncompressedSize();
      bool usable = true;
      if (picture.contentType == kContentTypeImageXWmf ||
          picture.contentType == kContentTypeImageUnknown) {
        // The bytes decide: a PNG or BMP declared as a metafile is written
        // as what it is, so that no placeable header is made for it.
        PictureBytes bytes;
        // Extracting also tests the part: one that cannot be unpacked or mapped counts as absent,
        // and the link is used if there is one.
        usable =
            bytes.Extract(part, &m_packageState.inflatedBytes) == ZipResult::Ok && bytes.mapped();
        const std::span<const uint8_t> data = bytes.bytes();
        if (usable) picture.contentType = DetectPictureType(data, picture.contentType);
        // The size must exceed the header's, as a header alone has no metafile behind it.
        if (usable && data.size() > PictureRecord::kPlaceableHeaderSize &&
            GetU32(data.data()) == kPlaceableHeaderKey) {
          std::copy_n(data.begin(), PictureRecord::kPlaceableHeaderSize,
                      picture.placeableHeader.begin());
          const uint8_t* h = picture.placeableHeader.data();
          // The four signed words from offset 6 are left, top, right and bottom. The word at 14 is
          // units per inch, so 1440 is stored as 14400 per ten inches for both axes.
          picture.bounds = {GetI16(h + 6), GetI16(h + 8), GetI16(h + 10), GetI16(h + 12)};
          const int32_t units = int32_t{GetU16(h + 14)} * 10;
          picture.unitsPerTenInches = {units, units};
          // This also settles a part of unknown type that begins with the placeable key.
          picture.contentType = kContentTypeImageXWmf;
        }
      }
      if (usable && size != 0) {
        picture.size = size;
        // The writer picks the linked layout whenever a link path is present, so it is cleared for
        // an embedded picture.
        picture.linkPath.clear();
        return;
      }
    }
  }
  picture.partName.clear();
  // A picture tied to an object reference is not marked missing, because the object's storage can
  // still take its place.
  if (picture.linkPath.empty() && picture.oleReference == 0) {
    picture.linkPath = kMissingPictureMarker;
    picture.flags |= PictureRecord::kMissing;
  }
}
