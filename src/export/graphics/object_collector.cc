// The drawing objects of the image, collected into export records with
// their media parts before any story is written, and handed to their
// writers as the story writer reaches their anchors.
#include <algorithm>
#include <limits>
#include <memory>
#include <span>
#include <string>

#include "export/cf_export.h"
#include "export/graphics/image_extensions.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_object_data.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_trailer_records.h"
#include "hostimage/host_versions.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/metafile.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

namespace {

// The bytes of a Windows metafile's placeable header, which media parts
// leave out.
constexpr uint32_t kPlaceableHeaderSize = 22;
// Hundredths of a millimetre per 144 twips.
constexpr int32_t kHundredthsMmPer144Twips = 254;
constexpr int32_t kTwipsPer254 = 144;
// Digits of a media part's number at least.
constexpr uint32_t kMediaNumberWidth = 4;

size_t ListIndex(ExportStoryList list) { return static_cast<size_t>(list); }

// A placeholder metafile's logical size: twips as hundredths of a
// millimetre, within the 16-bit units the metafile holds.
int32_t PlaceholderUnits(int32_t twips) {
  // MulDiv rounds and answers -1 on overflow, which the clamp turns into 0. So 1440 twips become
  // 2540 units, while 20000 twips would be 35278 and are held at 32767.
  const int32_t units = MulDiv(twips, kHundredthsMmPer144Twips, kTwipsPer254);
  return std::clamp<int32_t>(units, 0, std::numeric_limits<int16_t>::max());
}

// The link path's bytes widened in the system ANSI code page.
WideString WidenLinkPath(std::span<const uint8_t> path) {
  WideString wide;
  if (path.empty()) return wide;
  const auto* bytes = reinterpret_cast<const char*>(path.data());
  const int length = static_cast<int>(path.size());
  // The first call only measures. As the length is passed explicitly, the count covers just the
  // path's bytes and no added terminator, so the string is sized exactly. An empty or
  // unconvertible path gives an empty string.
  const int units = MultiByteToWideChar(CP_ACP, 0, bytes, length, nullptr, 0);
  if (units <= 0) return wide;
  wide.resize(static_cast<size_t>(units));
  MultiByteToWideChar(CP_ACP, 0, bytes, length, wide.data(), units);
  return wide;
}

// The head fields of an inline object.
void FillInlineHead(ExportObject& object, const HostInlineObjectHead& head) {
  object.alignment = head.flags;
  // A nonzero uniform scale overrides both axes: 50 with axis scales 80 and 120 gives 50 and 50,
  // while 0 leaves 80 and 120.
  object.scaleX = head.uniformScale != 0 ? head.uniformScale : head.scaleX;
  object.scaleY = head.uniformScale != 0 ? head.uniformScale : head.scaleY;
  object.width = head.width;
  object.height = head.height;
}

// The head fields of an anchored object.
void FillAnchoredHead(ExportObject& object, const HostAnchoredObjectHead& head) {
  // Anchored heads carry no uniform scale, so the axis scales are taken as they are. The wrap
  // distances are stored in the order left, top, right, bottom.
  object.alignment = head.flags;
  object.scaleX = head.scaleX;
  object.scaleY = head.scaleY;
  object.width = head.width;
  object.height = head.height;
  object.wrapKind = head.anchoring;
  object.anchorPosition = head.position;
  object.x = head.x;
  object.y = head.y;
  object.wrapLeft = head.wrapDistances[0];
  object.wrapTop = head.wrapDistances[1];
  object.wrapRight = head.wrapDistances[2];
  object.wrapBottom = head.wrapDistances[3];
}

// One object of a block as the walk finds it.
struct FoundObject {
  uint32_t type = 0;  // as 32 bits: a nonzero upper half is no known type
  uint16_t nameId = 0;
  std::span<const uint8_t> data;
};

}  // namespace

// Fills the record lists in the order the writers later consume them. The write cursors only move
// forward, so a change in the order of sections, slots or blocks here would pair anchors with the
// wrong records. Header and footer slots are collected before the body, each under its 1-based
// section number.
void CFExport::CollectObjects() {
  m_objects.pageFrame.pageRelative = true;
  FindPageFrame();

  const size_t headers = ListIndex(ExportStoryList::kHeadersFooters);
  for (size_t p = 1; p <= m_sections.resolved.size(); ++p) {
    const ResolvedSection& resolved = m_sections.resolved[p - 1];
    for (uint32_t slot = 0; slot < kResolvedSlotCount; ++slot) {
      const uint8_t* block = resolved.blocks[slot];
      if (block == nullptr) continue;
      HostImageView view;
      view.Parse(HostBlockBytes(block, resolved.blockLimits[slot]), HostImageView::kCollectNames);
      const auto section = static_cast<int32_t>(p);
      // Slots are stored from 1, so index 0 becomes slot 1. WriteAnchoredObjects compares this
      // number and the section to tell one header's records from the next one's.
      const auto story_slot = static_cast<int32_t>(slot + 1);
      // Two passes over the same parsed block, as inline and anchored objects lie in separate
      // record areas and go to separate lists.
      CollectStoryObjects(view, m_objects.inlineObjects[headers], section, story_slot, false,
                          false);
      CollectStoryObjects(view, m_objects.anchoredObjects[headers], section, story_slot, true,
                          false);
    }
  }

  const size_t body = ListIndex(ExportStoryList::kBody);
  const uint32_t count = m_image.header.blockCount;
  if (count == 0) return;
  // Checked before the pointer is formed, as an offset beyond the image would point outside its
  // bytes.
  if (m_image.header.firstBlockOffset > m_image.size) ThrowCFError(FilterError::InvalidFormat);
  HostImageView view;
  view.Parse(HostBlockBytes(m_image.data + m_image.header.firstBlockOffset, m_image.End()),
             HostImageView::kCollectNames);
  // The step to the next block comes after the count test, so the view is never moved past the
  // last block.
  for (uint32_t i = 0;;) {
    CollectStoryObjects(view, m_objects.inlineObjects[body], 0, -1, false, false);
    CollectStoryObjects(view, m_objects.anchoredObjects[body], 0, -1, true, false);
    if (++i == count) break;
    view.ParseNext(HostImageView::kCollectNames);
  }
}

// Appends one record for each object of the block, including those that write nothing.
// WriteInlineObject and AdvanceObjectCursor count records against anchors, so a dropped record
// would shift every later object of the list. Throws when a record does not fit the area the block
// parser measured.
void CFExport::CollectStoryObjects(const HostImageView& view, ExportObjectList& list,
                                   int32_t section, int32_t slot, bool anchored, bool in_frame) {
  if (anchored && in_frame) return;
  const uint32_t count = anchored ? view.anchoredObjectCount : view.counts.inlineObjectCount;
  const uint8_t* at = anchored ? view.anchoredObjects : view.inlineObjects;
  if (count == 0 || at == nullptr) return;
  const uint8_t* const end = at + (anchored ? view.anchoredObjectsSize : view.inlineObjectsSize);
  const uint32_t head_size = anchored ? HostAnchoredObjectHead::kSize : HostInlineObjectHead::kSize;
  const std::vector<WideString>& names = view.names_collected();
  // The head of an anchored object holds a name id only from this host version on. Inline objects
  // take theirs from the parallel extension array, where entry i belongs to object i.
  const bool names_in_head = m_image.hostVersion >= kHostVersionObjectNames;

  for (uint32_t i = 0; i < count; ++i) {
    // The block parser measured these records; a walk that disagrees is a
    // block that lies about its objects.
    if (static_cast<size_t>(end - at) < head_size) ThrowCFError(FilterError::InvalidContent);
    FoundObject found;
    HostInlineObjectHead inline_head;
    HostAnchoredObjectHead anchored_head;
    uint32_t data_size = 0;
    if (anchored) {
      anchored_head = HostAnchoredObjectHead::Read(at);
      found.type = anchored_head.type;
      if (names_in_head) found.nameId = anchored_head.nameId;
      data_size = anchored_head.dataSize;
    } else {
      inline_head = HostInlineObjectHead::Read(at);
      found.type = inline_head.type | (uint32_t{inline_head.typeHigh} << 16);
      if (view.objectExt != nullptr) {
        found.nameId =
            HostObjectExt::Read(view.objectExt + uint64_t{i} * HostObjectExt::kSize).nameId;
      }
      data_size = inline_head.dataSize;
    }
    // The head is known to fit, so the subtraction cannot wrap. With 50 bytes left and a 30-byte
    // head, for example, up to 20 data bytes are accepted.
    if (data_size > static_cast<size_t>(end - at) - head_size)
      ThrowCFError(FilterError::InvalidContent);
    found.data = {at + head_size, data_size};
    at += uint64_t{head_size} + data_size;

    WideStringView name;
    // Name ids count from 1, so id 1 is names[0]. Zero or an id past the collected names leaves
    // the name empty.
    if (found.nameId != 0 && found.nameId <= names.size()) name = names[found.nameId - 1u];

    std::unique_ptr<ExportObject> record;
    ExportPicture* picture = nullptr;
    ExportFrame* frame = nullptr;
    std::unique_ptr<ExportOleObject> ole;
    switch (found.type) {
      case static_cast<uint32_t>(HostObjectType::PictureBefore1200):
      case static_cast<uint32_t>(HostObjectType::Picture):
        record = std::make_unique<ExportPicture>();
        picture = static_cast<ExportPicture*>(record.get());
        break;
      case static_cast<uint32_t>(HostObjectType::Ole):
        ole = std::make_unique<ExportOleObject>();
        break;
      case static_cast<uint32_t>(HostObjectType::TextFrame):
        // Frames are not nested: one inside frame content writes nothing.
        if (in_frame) {
          record = std::make_unique<ExportObject>();
        } else {
          record = std::make_unique<ExportFrame>();
          frame = static_cast<ExportFrame*>(record.get());
        }
        break;
      default:
        record = std::make_unique<ExportObject>();
        break;
    }
    // Exactly one of the two pointers is set here. The OLE record keeps its own typed pointer
    // because AddOleParts takes it over as an ExportOleObject.
    ExportObject& object = ole != nullptr ? *ole : *record;
    // Every record draws a number from the name pool, even one that will not be written.
    object.objectNumber = AssignUniqueObjectName(name);
    object.anchored = anchored;
    object.sectionNumber = section;
    object.storySlot = slot;
    if (anchored) {
      FillAnchoredHead(object, anchored_head);
    } else {
      FillInlineHead(object, inline_head);
    }

    if (picture != nullptr) {
      // A picture of an unknown type stays in the list but is marked as not written, so its anchor
      // still finds a record to consume.
      if (!CollectPicture(*picture, found.data)) picture->kind = ExportObjectKind::kNotWritten;
    } else if (frame != nullptr) {
      CollectFrame(*frame, found.data);
    } else if (ole != nullptr) {
      const uint32_t storage = FindObjItemStorage(found.data.data(), data_size);
      if (storage != 0) {
        // The record and the list both go to AddOleParts, and record is still null on this path.
        // Falling through to push_back would add a null entry that WriteNextObject would
        // dereference.
        if (!AddOleParts(found.data, storage, std::move(ole), list, anchored))
          ThrowCFError(FilterError::Internal);
        continue;
      }
      record = std::move(ole);
    }
    list.push_back(std::move(record));
  }
}

// Settles where the picture's bytes come from and gives it a target and relationship id. A link
// path wins over embedded data and adds no part; otherwise a media part is made from the data or
// from a placeholder metafile. Returns false only for an unknown type, before a number or id is
// used up.
bool CFExport::CollectPicture(ExportPicture& picture, std::span<const uint8_t> data) {
  const std::optional<HostPictureData> parts = ReadHostPictureData(data);
  if (parts && parts->linkPathLength > 0) {
    picture.linkPath = WidenLinkPath(parts->linkPath);
    // A relative file name stays relative: the prefix would make it a web
    // address.
    if (IsRelativeFileName(picture.linkPath)) {
      picture.target.m_kind = PartUri::kExternal;
      picture.target.m_text = picture.linkPath;
    } else {
      picture.target = PartUri(picture.linkPath, PartUri::kExternal);
    }
    picture.m_ids.at(0) = NextRelationshipId();
    return true;
  }

  // The picture's bytes, or none for data whose sizes do not hold one,
  // which is written as a placeholder of the picture's size.
  ContentTypeId content_type = kContentTypeImageXWmf;
  std::string extension = "wmf";
  std::span<const uint8_t> bytes;
  if (parts && parts->totalSize > HostPictureData::kPictureBase) {
    content_type = LookupImageExtension(parts->type, extension);
    if (content_type == kUnknownImageType) return false;
    bytes = parts->picture;
    if (content_type == kContentTypeImageXWmf) {
      // Drops the placeable header: 1000 bytes leave 978. With 22 bytes or fewer nothing remains,
      // and the placeholder is used instead.
      bytes = bytes.size() > kPlaceableHeaderSize ? bytes.subspan(kPlaceableHeaderSize)
                                                  : std::span<const uint8_t>{};
    }
    // The placeholder is a metafile whatever the declared type was, so the type and extension must
    // change with it. An empty "png" would otherwise name a metafile .png.
    if (bytes.empty()) {
      content_type = kContentTypeImageXWmf;
      extension = "wmf";
    }
  }

  ResetNumberStream(WTEXT('0'));
  m_xml.numberStream << WTEXT("/word/media/image");
  // The zero-filled width is a minimum: after image 6 a JPEG becomes /word/media/image0007.jpg,
  // and number 12345 keeps all five digits. The counter rises before use, so the first part is
  // number 1.
  m_xml.numberStream.Width(kMediaNumberWidth) << ++ImageCounter();
  m_xml.numberStream << WTEXT(".");
  m_xml.numberStream << WideString(extension.begin(), extension.end());
  const PartUri name(m_xml.numberStream.text(), PartUri::kPartName);
  OpcPart* part = m_package.opc != nullptr ? m_package.opc->AddPart(name, content_type) : nullptr;
  if (part == nullptr) ThrowCFError(FilterError::Internal);
  bool attached = false;
  if (!bytes.empty()) {
    attached = part->SetData(bytes);
  } else {
    SharedBuffer placeholder;
    // The size is the unscaled one; the scale stays in the record's head.
    MakePlaceholderMetafile(placeholder, PlaceholderUnits(picture.width),
                            PlaceholderUnits(picture.height));
    attached = part->TakeBuffer(placeholder);
  }
  if (!attached) ThrowCFError(FilterError::Internal);
  picture.target = name;
  picture.m_ids.at(0) = NextRelationshipId();
  return true;
}

// Stores the nested image's bytes by reference, so the host image must outlive the frame record.
// Only inline objects are collected from its blocks, into the frame's own child list.
void CFExport::CollectFrame(ExportFrame& frame, std::span<const uint8_t> data) {
  // The content is a nested image; its header must place its first block
  // inside the data.
  if (data.size() < HostImageHeader::kSize) ThrowCFError(FilterError::InvalidContent);
  const HostImageHeader header = HostImageHeader::Read(data.data());
  if (header.firstBlockOffset > data.size()) ThrowCFError(FilterError::InvalidContent);
  frame.content = data;
  frame.blockCount = header.blockCount;
  frame.firstBlock = data.data() + header.firstBlockOffset;
  if (header.blockCount != 0) {
    HostImageView view;
    view.Parse(HostBlockBytes(frame.firstBlock, data.data() + data.size()),
               HostImageView::kCollectNames);
    for (uint32_t i = 0;;) {
      // Children get section 0 and slot -1 even when the frame itself sits in a header. The
      // in_frame flag turns a frame among them into a record that writes nothing.
      CollectStoryObjects(view, frame.inlineChildren, 0, -1, false, true);
      if (++i == header.blockCount) break;
      view.ParseNext(HostImageView::kCollectNames);
    }
  }
  // Comes after the content fields are set, as the document record is looked up inside that
  // content. WriteNextObject later reads the border width and fill from it.
  if (!frame.LocateContent()) ThrowCFError(FilterError::Internal);
}

// Writes the record under the list's cursor and steps past it. Returns false only when there is no
// record to take; a writer that fails throws. A record marked as not written is consumed and
// counts as success.
bool CFExport::WriteNextObject(XmlWriterNode* node, ExportStoryList list, bool anchored) {
  const size_t index = ListIndex(list);
  ExportObjectList* objects = nullptr;
  // A nested export reads the child lists of the frame it writes, but moves its own cursors. A
  // nested export without a frame has no records.
  if (m_objects.frame != nullptr) {
    objects = anchored ? &m_objects.frame->anchoredChildren : &m_objects.frame->inlineChildren;
  } else if (m_parent == nullptr) {
    objects = anchored ? &m_objects.anchoredObjects[index] : &m_objects.inlineObjects[index];
  } else {
    return false;
  }
  size_t& cursor = anchored ? m_objects.anchoredCursor[index] : m_objects.inlineCursor[index];
  if (cursor >= objects->size()) return false;
  // The cursor moves before the record is written, so each record is handed out once.
  ExportObject* object = (*objects)[cursor++].get();

  bool written = true;
  switch (object->kind) {
    case ExportObjectKind::kPicture:
      written = WritePicture(node, static_cast<const ExportPicture*>(object));
      break;
    case ExportObjectKind::kFrame: {
      auto* frame = static_cast<ExportFrame*>(object);
      uint16_t border_width = 0;
      // A frame without a document record has no fill.
      int32_t fill = kHostNoPageColor;
      // The size is tested as well as the pointer, since a record shorter than the head cannot be
      // read. The defaults of no border and no fill then stand.
      if (frame->documentRecord != nullptr &&
          frame->documentRecordSize >= HostDocumentHead::kSize) {
        const HostDocumentHead head = HostDocumentHead::Read(frame->documentRecord);
        border_width = head.frameBorderWidth;
        fill = head.background;
      }
      XmlWriterNode* textbox = WriteTextFrame(node, frame, border_width, fill);
      written = textbox != nullptr;
      if (written) WriteTextboxContent(textbox, frame, list);
      break;
    }
    case ExportObjectKind::kOleObject:
      written = WriteOleObject(node, static_cast<const ExportOleObject*>(object));
      break;
    case ExportObjectKind::kNotWritten:
      break;
  }
  if (!written) ThrowCFError(FilterError::Internal);
  return true;
}

// Sets the bounds for one block and must run before its paragraphs are written. WriteInlineObject
// and WriteAnchoredObjects stay within these bounds, and EndBlockObjects settles what is left.
void CFExport::StartBlockObjects() {
  const bool headers =
      m_story.mode == StoryMode::kHeaderFooter || m_story.mode == StoryMode::kFrameOfHeaderFooter;
  m_objects.storyList = headers ? ExportStoryList::kHeadersFooters : ExportStoryList::kBody;
  m_objects.blockInlineLeft = m_image.block.counts.inlineObjectCount;
  // Frame content has no anchored records: its anchored objects are not
  // collected.
  const size_t anchored = m_objects.frame != nullptr ? 0 : m_image.block.anchoredObjectCount;
  // The end is counted from the current cursor: at record 4, a block with 2 anchored objects ends
  // at 6.
  m_objects.blockAnchoredEnd = m_objects.anchoredCursor[ListIndex(m_objects.storyList)] + anchored;
}

// Writes the run of anchored records whose anchor paragraph starts at first. It stops at the first
// record that does not match, so paragraphs have to come in the order of their records. With
// records at positions 0, 0 and 12, the paragraph at 0 writes two and leaves the third for the
// paragraph at 12.
void CFExport::WriteAnchoredObjects(XmlWriterNode* paragraph, uint32_t first) {
  const ExportStoryList list = m_objects.storyList;
  for (;;) {
    // A record of the next block may carry the same position, section and slot, so the match alone
    // would not stop at the block's end.
    if (m_objects.anchoredCursor[ListIndex(list)] >= m_objects.blockAnchoredEnd) return;
    const ExportObject* next = PeekAnchoredObject(list);
    if (next == nullptr || next->anchorPosition != first ||
        next->sectionNumber != m_objects.storySection || next->storySlot != m_objects.storySlot) {
      return;
    }
    // Each call moves the cursor on or throws, so the loop ends.
    WriteNextObject(paragraph, list, true);
  }
}

// Uses up one inline record for each anchor met in the text. A skipped anchor must also move the
// cursor, or the next anchor would write the skipped object.
void CFExport::WriteInlineObject(XmlWriterNode* paragraph, bool skip) {
  // An anchor beyond the block's objects has no record.
  if (m_objects.blockInlineLeft == 0) return;
  --m_objects.blockInlineLeft;
  if (skip) {
    AdvanceObjectCursor(m_objects.storyList);
  } else {
    WriteNextObject(paragraph, m_objects.storyList, false);
  }
}

// Brings both cursors to the end of the block whatever was written. If 3 inline objects had only 1
// anchor reached, the loop passes the other 2, so the next block starts at its own first record.
void CFExport::EndBlockObjects() {
  for (; m_objects.blockInlineLeft != 0; --m_objects.blockInlineLeft) {
    AdvanceObjectCursor(m_objects.storyList);
  }
  size_t& cursor = m_objects.anchoredCursor[ListIndex(m_objects.storyList)];
  // Passes over anchored records no paragraph claimed; max keeps the cursor from moving back.
  cursor = std::max(cursor, m_objects.blockAnchoredEnd);
}

// Looks at the next anchored record without taking it. The choice of list must match the one in
// WriteNextObject, or the record tested would not be the one written.
const ExportObject* CFExport::PeekAnchoredObject(ExportStoryList list) const {
  const size_t index = ListIndex(list);
  const ExportObjectList* objects = nullptr;
  if (m_objects.frame != nullptr) {
    objects = &m_objects.frame->anchoredChildren;
  } else if (m_parent == nullptr) {
    objects = &m_objects.anchoredObjects[index];
  } else {
    return nullptr;
  }
  const size_t cursor = m_objects.anchoredCursor[index];
  return cursor < objects->size() ? (*objects)[cursor].get() : nullptr;
}

// Passes one inline record without writing it, and stays put at the end of the list.
void CFExport::AdvanceObjectCursor(ExportStoryList list) {
  const size_t index = ListIndex(list);
  const ExportObjectList& objects =
      m_objects.frame != nullptr ? m_objects.frame->inlineChildren : m_objects.inlineObjects[index];
  size_t& cursor = m_objects.inlineCursor[index];
  if (cursor < objects.size()) ++cursor;
}

// Frames in the lists destroy their children through their own destructors. The page-level frame
// is a member and outlives this call, so its children are cleared here. Cursors and counters keep
// their values.
void CFExport::FreeObjects() {
  for (size_t i = 0; i < kExportStoryListCount; ++i) {
    m_objects.inlineObjects[i].clear();
    m_objects.anchoredObjects[i].clear();
  }
  m_objects.pageFrame.Clear();
}

// Climbs to the outermost export and returns a reference to its value. Frame content and the main
// story thus draw from one sequence, and an increment in a nested export is seen by all.
int32_t& CFExport::PictureZIndex() {
  return m_parent != nullptr ? m_parent->PictureZIndex() : m_objects.pictureZIndex;
}

int32_t& CFExport::FrameZIndex() {
  return m_parent != nullptr ? m_parent->FrameZIndex() : m_objects.frameZIndex;
}

// Shared for the same reason: a separate count in a nested export would start again at 1 and
// repeat a media part's name.
uint32_t& CFExport::ImageCounter() {
  return m_parent != nullptr ? m_parent->ImageCounter() : m_objects.imageCounter;
}

uint32_t& CFExport::OleCounter() {
  return m_parent != nullptr ? m_parent->OleCounter() : m_objects.oleCounter;
}
