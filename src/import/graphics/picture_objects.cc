// The inline and anchored picture objects of a written block.
#include "import/graphics/picture_objects.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>

#include "hostimage/host_block_layout.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_versions.h"
#include "import/builder/import_builder_owner.h"
#include "import/graphics/ole_objects.h"
#include "import/graphics/picture_bytes.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "win32.h"

namespace {

// The version word of the picture data head.
constexpr uint16_t kPictureHeadVersion = 220;
// Bytes of the linked-picture layout besides the head and the two paths:
// 2 zero bytes, three u32 and 12 zero bytes.
constexpr uint32_t kLinkedLayoutBytes = 2 + 12 + 12;
constexpr uint32_t kLinkPathUnitCountBase = 1;  // the first u32 after the 8-bit path
// The zero bytes between the head and an embedded picture's bytes.
constexpr uint32_t kEmbeddedGap = 2;
// Object flags of the heads.
constexpr uint16_t kObjectPositionLocked = 0x100;
constexpr uint16_t kObjectSizeLocked = 0x200;
// The only object flag of an embedded object.
constexpr uint16_t kObjectEmbedded = 0x4000;
// Offsets in the anchored head of the fields the picture writer owns.
constexpr uint32_t kAnchoredTypeOffset = 4;
constexpr uint32_t kAnchoredScaleXOffset = 26;
constexpr uint32_t kAnchoredScaleYOffset = 28;
constexpr uint32_t kAnchoredFlagsOffset = 30;
// The placeable header made for a metafile without one: 192 x 192 units
// at 96 units per inch.
constexpr int16_t kMadeHeaderExtent = 192;
constexpr uint16_t kMadeHeaderUnitsPerInch = 96;
// Link paths whose 8-bit length does not fit its u16 field.
constexpr size_t kMaxLinkPathBytes = std::numeric_limits<uint16_t>::max();

// The three letters naming an image type in the picture data head.
const char* TypeLetters(ContentTypeId type) {
  switch (type) {
    case kContentTypeImageBmp:
      return "bmp";
    case kContentTypeImageGif:
      return "gif";
    case kContentTypeImageJpeg:
      return "jpg";
    case kContentTypeImagePict:
      return "pct";
    case kContentTypeImagePng:
      return "png";
    case kContentTypeImageTiff:
      return "tif";
    case kContentTypeImageXEmf:
      return "emf";
    case kContentTypeImageXWmf:
      return "wmf";
    default:
      return nullptr;
  }
}

// Whether a placeable header is made for the picture: a metafile that has
// none of its own.
bool NeedsMadeHeader(const PictureRecord& picture) {
  return picture.contentType == kContentTypeImageXWmf &&
         GetU32(picture.placeableHeader.data()) != kPlaceableHeaderKey;
}

// The picture's path in the import's ANSI code page.
std::string AnsiPath(WideStringView path) {
  if (path.empty()) return {};
  const int wide = static_cast<int>(std::min<size_t>(path.size(), INT32_MAX));
  const int length =
      WideCharToMultiByte(CP_ACP, 0, path.data(), wide, nullptr, 0, nullptr, nullptr);
  if (length <= 0) return {};
  std::string ansi(static_cast<size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, path.data(), wide, ansi.data(), length, nullptr, nullptr);
  return ansi;
}

// The path a record is written with: its link path, or the missing marker
// when that path is too long for the head's length field. Empty for an
// embedded picture.
WideStringView WrittenLinkPath(const PictureRecord& picture, std::string* ansi) {
  if (picture.linkPath.empty()) return {};
  *ansi = AnsiPath(picture.linkPath);
  if (ansi->size() <= kMaxLinkPathBytes) return picture.linkPath;
  *ansi = AnsiPath(kMissingPictureMarker);
  return kMissingPictureMarker;
}

uint16_t ClampU16(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, UINT16_MAX));
}

uint32_t CheckedU32(uint64_t value) {
  if (value > UINT32_MAX) ThrowCFError(FilterError::Internal);
  return static_cast<uint32_t>(value);
}

uint16_t ObjectFlags(const PictureRecord& picture) {
  if (picture.kind == PictureRecord::kRebuiltObject) return kObjectEmbedded;
  uint16_t flags = 0;
  if ((picture.flags & PictureRecord::kPositionLocked) != 0) flags |= kObjectPositionLocked;
  if ((picture.flags & PictureRecord::kSizeLocked) != 0) flags |= kObjectSizeLocked;
  return flags;
}

void WriteMadeHeader(uint8_t* p) {
  PutU32(p, kPlaceableHeaderKey);
  PutU16(p + 4, 0);  // handle
  PutI16(p + 6, 0);  // left
  PutI16(p + 8, 0);  // top
  PutI16(p + 10, kMadeHeaderExtent);
  PutI16(p + 12, kMadeHeaderExtent);
  PutU16(p + 14, kMadeHeaderUnitsPerInch);
  PutU32(p + 16, 0);  // reserved
  uint16_t checksum = 0;
  // The XOR of the ten 16-bit words before the checksum.
  for (uint32_t i = 0; i < 10; ++i) checksum ^= GetU16(p + 2 * i);
  PutU16(p + 20, checksum);
}

}  // namespace

uint64_t PictureObjectWriter::DataSize(const PictureRecord& picture) {
  if (picture.kind == PictureRecord::kRebuiltObject)
    return uint64_t{picture.size} + kOleRecordOverhead;
  std::string ansi;
  const WideStringView path = WrittenLinkPath(picture, &ansi);
  if (!path.empty()) {
    return uint64_t{kHostPictureHeadSize} + ansi.size() + 2 * uint64_t{path.size()} + 2 +
           kLinkedLayoutBytes;
  }
  return uint64_t{kHostPictureHeadSize} + kEmbeddedGap + picture.size +
         (NeedsMadeHeader(picture) ? PictureRecord::kPlaceableHeaderSize : 0);
}

uint64_t PictureObjectWriter::Measure(std::span<PictureRecord> pictures, bool anchored,
                                      bool* has_names) const {
  const uint64_t head = anchored ? kHostAnchoredObjectHeadSize : kHostInlineObjectHeadSize;
  uint64_t total = 0;
  bool named = false;
  for (PictureRecord& picture : pictures) {
    if (picture.oleReference != 0 && picture.kind == PictureRecord::kPicture) {
      const std::vector<OleReference>* references = m_ole.references;
      if (references == nullptr || picture.oleReference < 0 ||
          static_cast<size_t>(picture.oleReference) > references->size()) {
        ThrowCFError(FilterError::Internal);
      }
      // A 0 leaves the record a picture: its preview is written instead.
      BuildOleObjectData(m_package,
                         (*references)[static_cast<size_t>(picture.oleReference) - 1].embeddingPart,
                         picture, m_inflated);
    }
    total += head + DataSize(picture);
    named = named || picture.nameId != 0;
  }
  if (has_names != nullptr)
    *has_names = named && HasHostFeature(m_featureMask, HostFeature::ObjectNames);
  return total;
}

uint8_t* PictureObjectWriter::Write(uint8_t* out, std::span<const PictureRecord> pictures,
                                    bool anchored) {
  for (const PictureRecord& picture : pictures) {
    const uint32_t data_size = CheckedU32(DataSize(picture));
    const bool embedded = picture.kind == PictureRecord::kRebuiltObject;
    const uint16_t type =
        static_cast<uint16_t>(embedded ? HostObjectType::Ole : HostObjectType::Picture);
    const uint16_t flags = ObjectFlags(picture);
    if (anchored) {
      PutU16(out + kAnchoredTypeOffset, type);
      PutU16(out + kAnchoredScaleXOffset, ClampU16(picture.scaleX));
      PutU16(out + kAnchoredScaleYOffset, ClampU16(picture.scaleY));
      PutU16(out + kAnchoredFlagsOffset, GetU16(out + kAnchoredFlagsOffset) | flags);
      PutU32(out + kHostAnchoredObjectDataSizeOffset, data_size);
      out += kHostAnchoredObjectHeadSize;
    } else {
      HostInlineObjectHead head;
      head.type = type;
      head.flags = flags;
      head.scaleX = ClampU16(picture.scaleX);
      head.scaleY = ClampU16(picture.scaleY);
      head.width = ClampU16(picture.width);
      head.height = ClampU16(picture.height);
      head.dataSize = data_size;
      head.Write(out);
      out += kHostInlineObjectHeadSize;
    }
    uint8_t* end = embedded ? WriteEmbeddedObject(out, picture) : WriteData(out, picture);
    if (static_cast<uint64_t>(end - out) != data_size) ThrowCFError(FilterError::Internal);
    out = end;
  }
  return out;
}

uint8_t* PictureObjectWriter::WriteEmbeddedObject(uint8_t* out, const PictureRecord& picture) {
  if (m_ole.objectCount == nullptr || m_ole.resolution == nullptr || picture.data.data == nullptr) {
    ThrowCFError(FilterError::Internal);
  }
  ++*m_ole.objectCount;
  return out + WriteOleObjectData(out, picture, *m_ole.objectCount, *m_ole.resolution);
}

uint8_t* PictureObjectWriter::WriteData(uint8_t* out, const PictureRecord& picture) {
  const uint32_t data_size = CheckedU32(DataSize(picture));
  std::memset(out, 0, kHostPictureHeadSize);
  PutU16(out + 2, kPictureHeadVersion);
  PutU32(out + 4, data_size);
  PutU16(out + 8, ClampU16(picture.scaleX));
  std::string ansi;
  const WideStringView path = WrittenLinkPath(picture, &ansi);
  uint8_t* p = out + kHostPictureHeadSize;
  if (!path.empty()) {
    PutU16(out + 16, static_cast<uint16_t>(ansi.size()));
    std::memcpy(p, ansi.data(), ansi.size());
    p += ansi.size();
    PutU16(p, 0);
    PutU32(p + 2, kLinkPathUnitCountBase);
    PutU32(p + 6, CheckedU32(2 * uint64_t{path.size()} + 2));
    PutU32(p + 10, 0);
    p += 14;
    for (WCHAR unit : path) {
      PutU16(p, static_cast<uint16_t>(unit));
      p += 2;
    }
    std::memset(p, 0, 2 + 12);
    return p + 2 + 12;
  }

  PutU16(p, 0);
  p += kEmbeddedGap;
  if (NeedsMadeHeader(picture)) {
    WriteMadeHeader(p);
    p += PictureRecord::kPlaceableHeaderSize;
  }
  ContentTypeId type = picture.contentType;
  std::memset(p, 0, picture.size);
  Part part;
  if (picture.size != 0 && m_package.GetPart(picture.partName, &part)) {
    if (part.UncompressedSize() != picture.size) ThrowCFError(FilterError::Internal);
    PictureBytes bytes;
    const ZipResult extracted = bytes.Extract(part, m_inflated);
    if (extracted == ZipResult::OutOfMemory) ThrowCFError(FilterError::OutOfMemory);
    if (extracted != ZipResult::Ok) ThrowCFError(FilterError::ReadFailed);
    if (!bytes.mapped()) ThrowCFError(FilterError::OutOfMemory);
    std::memcpy(p, bytes.bytes().data(), picture.size);
    type = DetectPictureType(bytes.bytes(), type);
  }
  if (const char* letters = TypeLetters(type)) std::memcpy(out + 20, letters, 3);
  return p + picture.size;
}

uint64_t ImportBuilderOwner::MeasurePictureObjects(std::span<PictureRecord> pictures, bool anchored,
                                                   bool* has_names) {
  return PictureObjectWriter(m_package->package, &m_package->inflatedBytes, *m_featureMask, m_ole)
      .Measure(pictures, anchored, has_names);
}

uint8_t* ImportBuilderOwner::WritePictureObjects(uint8_t* out,
                                                 std::span<const PictureRecord> pictures,
                                                 bool anchored) {
  return PictureObjectWriter(m_package->package, &m_package->inflatedBytes, *m_featureMask, m_ole)
      .Write(out, pictures, anchored);
}
