// Text frames: host frames and the page-level frame written as VML text
// boxes whose content a nested export writes, and the VML style text that
// embedded objects share.
#include <algorithm>
#include <charconv>
#include <cstdint>
#include <memory>
#include <span>

#include "export/cf_export.h"
#include "export/graphics/object_units.h"
#include "export/graphics/vml_markup.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_image_trailer.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_trailer_records.h"
#include "runtime/memory/little_endian.h"
#include "runtime/names/name_tables.h"
#include "runtime/object_name_markers.h"

namespace {

// The frame box's path in the shape's own coordinates.
constexpr WCHAR kTextBoxPath[] = WTEXT("m,l,21600r21600,l21600,xe");
constexpr int32_t kTextBoxShapeType = 202;
// Twips per point.
constexpr double kTwipsPerPoint = 20.0;
// Fill colours that mean no fill.
constexpr uint32_t kNoFillColors[] = {0x80000000u, 0x50000000u, 0x40000000u};
// Page-level frame placement: the y a frame gets when its own does not lie
// on the page, the item flag that makes y a plain u16 and the least item
// data that can hold a content image.
constexpr uint32_t kDefaultFrameTop = 567;
constexpr uint16_t kPageFrameTopIsPlain = 0x1000;
// Where the item's y starts; without kPageFrameTopIsPlain it is read as a
// u32 (y and the field after it).
constexpr uint32_t kPageFrameTopOffset = 10;
constexpr uint32_t kMinPageFrameData = 14;
// The least record that holds a frame head.
constexpr uint32_t kMinFrameRecord = HostDocumentHead::kSize;
// Offsets in a frame record's head of the three u16 lengths the head
// declares behind it.
constexpr uint32_t kFrameLengthOffsets[] = {28, 30, 32};

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }
const WCHAR* V() { return NamespacePrefix(kNsVml); }
const WCHAR* O() { return NamespacePrefix(kNsVmlOffice); }

bool MeansNoFill(int32_t color) {
  // Compared as unsigned because 0x80000000 does not fit a signed 32-bit value. The whole value
  // has to match; a colour that merely has one of these high bits set is still a fill.
  return std::find(std::begin(kNoFillColors), std::end(kNoFillColors),
                   static_cast<uint32_t>(color)) != std::end(kNoFillColors);
}

void AppendChars(WideString& out, const char* first, const char* last) {
  // Widening char by char is enough here, since std::to_chars produces plain ASCII.
  for (const char* c = first; c != last; ++c) out.push_back(static_cast<WCHAR>(*c));
}

void AppendDecimal(WideString& out, int64_t value) {
  // The longest 64-bit value takes 20 characters with its sign, so the conversion cannot run out
  // of room.
  char digits[24];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  AppendChars(out, digits, result.ptr);
}

// `twips` in points with the unit "pt": general format, at most six
// significant digits, as a classic wide stream writes a double.
void AppendPoints(WideString& out, int64_t twips) {
  // 1440 twips give 72pt and 567 give 28.35pt. Six digits also round: 2469137 twips are 123456.85
  // points and come out as 123457pt. std::to_chars ignores the locale, so the decimal separator is
  // a point everywhere, as the style text needs.
  char digits[32];
  const auto result =
      std::to_chars(digits, digits + sizeof digits, static_cast<double>(twips) / kTwipsPerPoint,
                    std::chars_format::general, 6);
  AppendChars(out, digits, result.ptr);
  out.append(WTEXT("pt"));
}

}  // namespace

// ---- Placement and style ---------------------------------------------------

const WCHAR* CFExport::HorizontalAlignText(uint16_t bits) {
  // The masked bits must equal one constant exactly. Whatever equals neither right nor center,
  // left included, falls to the default.
  switch (static_cast<HostObjectFlag>(bits & static_cast<uint16_t>(HostObjectFlag::AlignMask))) {
    case HostObjectFlag::AlignRight:
      return WTEXT("right");
    case HostObjectFlag::AlignCenter:
      return WTEXT("center");
    default:
      return WTEXT("left");
  }
}

void CFExport::BuildVmlStyle(WideString& out, const ExportObject& object, int64_t width,
                             int64_t height, int64_t left, int64_t top, bool text_frame) {
  // Text frames count in one sequence, pictures and embedded objects in another. The counter moves
  // on even for an inline object, whose style has no z-index.
  int32_t& counter = text_frame ? FrameZIndex() : PictureZIndex();
  const int32_t z_index = counter++;
  // Callers may pass a string that still holds other text; WriteTextFrame hands over the one it
  // has just used for the stroke weight.
  out.clear();
  // The three helpers write name:value; with the semicolon included, so entries can be added or
  // left out without care for separators. A width of 1440 twips becomes width:72pt;
  auto points = [&out](const WCHAR* name, int64_t twips) {
    out.append(name).push_back(WTEXT(':'));
    AppendPoints(out, twips);
    out.push_back(WTEXT(';'));
  };
  auto text = [&out](const WCHAR* name, WideStringView value) {
    out.append(name).push_back(WTEXT(':'));
    out.append(value);
    out.push_back(WTEXT(';'));
  };
  auto number = [&out](const WCHAR* name, int64_t value) {
    out.append(name).push_back(WTEXT(':'));
    AppendDecimal(out, value);
    out.push_back(WTEXT(';'));
  };
  points(WTEXT("width"), width);
  points(WTEXT("height"), height);
  // An inline picture or object matches neither branch, so its style ends after width and height,
  // and `left` and `top` are not used.
  if (object.anchored) {
    text(WTEXT("position"), WTEXT("absolute"));
    points(WTEXT("margin-left"), left);
    points(WTEXT("margin-top"), top);
    number(WTEXT("z-index"), z_index);
    if (HasHostObjectFlag(object.alignment, HostObjectFlag::AlignMask))
      text(WTEXT("mso-position-horizontal"), HorizontalAlignText(object.alignment));
    // These distances are written as bare numbers in EMU, unlike the point values above: 180 twips
    // give 114300. A distance of zero is left out.
    const struct {
      const WCHAR* name;
      uint16_t distance;
    } distances[] = {{WTEXT("mso-wrap-distance-top"), object.wrapTop},
                     {WTEXT("mso-wrap-distance-right"), object.wrapRight},
                     {WTEXT("mso-wrap-distance-bottom"), object.wrapBottom},
                     {WTEXT("mso-wrap-distance-left"), object.wrapLeft}};
    for (const auto& d : distances)
      if (d.distance != 0) number(d.name, int64_t{d.distance} * kEmuPerTwip);
    if (object.pageRelative) {
      text(WTEXT("mso-position-horizontal-relative"), WTEXT("page"));
      text(WTEXT("mso-position-vertical-relative"), WTEXT("page"));
    }
  } else if (text_frame) {
    // An inline frame has no offsets of its own and is placed like a character in its line.
    text(WTEXT("mso-position-horizontal-relative"), WTEXT("char"));
    text(WTEXT("mso-position-vertical-relative"), WTEXT("line"));
  }
}

// ---- Frames ------------------------------------------------------------------

XmlWriterNode* CFExport::WriteTextFrame(XmlWriterNode* node, const ExportObject* object,
                                        uint16_t border_width, int32_t fill_color) {
  if (node == nullptr || object == nullptr) return nullptr;
  const int64_t b = border_width;
  // A stroke is centred on the outline, so the box shrinks by one border width and moves in by
  // half of it, rounded up, to keep the border inside the frame. With a border of 15, a width of
  // 3000 becomes 2985 and the offsets grow by 8.
  const int64_t width = ScaledTwips(object->width, object->scaleX) - b;
  const int64_t height = ScaledTwips(object->height, object->scaleY) - b;
  const int64_t half = (b + 1) / 2;
  const int64_t left = int64_t{object->wrapLeft} + object->x + half;
  const int64_t top = int64_t{object->wrapTop} + object->y + half;

  const WCHAR* v = V();
  const WCHAR* o = O();
  XmlWriterNode* shape = AddElementIn(node->AddChild(kElementR, W())->AddChild(kElementPict, W()),
                                      kNsVml, kElementShape);
  WideString text;
  // The page-level frame gets the ignore marker as its id in place of a name built from an object
  // number.
  if (object->pageRelative) {
    AddIgnoreMarker(text);
  } else {
    GetObjectName(object->objectNumber, text);
  }
  shape->SetAttribute(kAttributeLowerId, nullptr, text);
  shape->SetAttribute(kAttributeCoordsize, nullptr, kVmlShapeCoordinates);
  shape->SetIntAttribute(kAttributeSpt, o, kTextBoxShapeType);
  shape->SetAttribute(kAttributePath, nullptr, kTextBoxPath);
  if (!MeansNoFill(fill_color)) {
    WideString color;
    ColorText(fill_color, color);
    // ColorText gives either the word auto or the digits of a colour, and only the digits take the
    // number sign.
    if (color != WTEXT("auto")) color.insert(0, 1, WTEXT('#'));
    shape->SetAttribute(kAttributeFillcolor, nullptr, color);
  }
  if (b == 0) shape->SetAttribute(kAttributeStroked, nullptr, WTEXT("f"));
  text.clear();
  // A bare number is read as EMU, so a border of 20 twips, one point, gives 12700. `text` is
  // emptied first because it still holds the id.
  AppendDecimal(text, b * kEmuPerTwip);
  shape->SetAttribute(kAttributeStrokeweight, nullptr, text);
  BuildVmlStyle(text, *object, width, height, left, top, true);
  shape->SetAttribute(kAttributeStyle, nullptr, text);

  if (object->pageRelative) {
    XmlWriterNode* lock = AddElementIn(shape, kNsVmlOffice, kElementLock);
    lock->SetAttribute(kAttributeExt, v, WTEXT("edit"));
    lock->SetAttribute(kAttributeSelection, nullptr, WTEXT("t"));
  }
  shape->AddChild(kElementStroke, v)->SetAttribute(kAttributeJoinstyle, nullptr, WTEXT("miter"));
  XmlWriterNode* path = shape->AddChild(kElementPath, v);
  path->SetAttribute(kAttributeGradientshapeok, nullptr, WTEXT("t"));
  path->SetAttribute(kAttributeConnecttype, o, WTEXT("rect"));
  // Returned without content; the caller fills it. The wrap and anchorlock elements added next are
  // children of the shape, so they stay out of the text.
  XmlWriterNode* text_box = shape->AddChild(kElementTextbox, v);
  WriteVmlWrap(shape, *object);
  // An inline frame is locked to its place in the text, in line with the char and line positioning
  // in its style.
  if (!object->anchored) AddElementIn(shape, kNsVmlWord, kElementAnchorlock);
  return text_box;
}

void CFExport::WriteVmlWrap(XmlWriterNode* shape, const ExportObject& object) {
  // Stays "none" for an inline object whatever its wrap kind, and for an anchored one whose kind
  // is neither of the two below.
  const WCHAR* type = WTEXT("none");
  if (object.anchored) {
    if (object.wrapKind == static_cast<uint16_t>(HostWrapKind::TopAndBottom))
      type = WTEXT("topAndBottom");
    if (object.wrapKind == static_cast<uint16_t>(HostWrapKind::Square)) type = WTEXT("square");
  }
  AddElementIn(shape, kNsVmlWord, kElementWrap)->SetAttribute(kAttributeLowerType, nullptr, type);
}

void CFExport::WriteTextboxContent(XmlWriterNode* text_box, ExportFrame* frame,
                                   ExportStoryList list) {
  if (text_box == nullptr || frame == nullptr) return;
  // A null record means that LocateContent found no usable head. The inset is then left out, and
  // the nested export still runs.
  if (frame->documentRecord != nullptr) {
    const HostDocumentHead head = HostDocumentHead::Read(frame->documentRecord);
    WideString inset;
    // The order left, top, right, bottom is the one the inset attribute expects. Margins of 100,
    // 0, 100 and 0 twips give 5pt,0pt,5pt,0pt.
    const int16_t margins[] = {head.marginLeft, head.marginTop, head.marginRight,
                               head.marginBottom};
    for (int16_t margin : margins) {
      if (!inset.empty()) inset.push_back(WTEXT(','));
      AppendPoints(inset, margin);
    }
    text_box->SetAttribute(kAttributeInset, nullptr, inset);
  }
  XmlWriterNode* content = AddElementIn(text_box, kNsWordprocessingMain, kElementTxbxContent);
  // The nested export goes with its scope, also when its run throws.
  const auto nested = std::make_unique<CFExport>(this, frame);
  // The nested export writes its content straight under `content`. It was given this export as its
  // parent, through which it reaches shared state such as the list of parts that define the
  // picture shape type.
  nested->RunNested(content, list);
}

void CFExport::WritePageFrame(XmlWriterNode* paragraph) {
  if (paragraph == nullptr) return;
  ExportFrame& frame = m_objects.pageFrame;
  // The record was set by LocateContent when the frame was placed, so FindPageFrame has to run
  // before this. Without a record the frame is written with no border.
  const uint16_t border = frame.documentRecord != nullptr
                              ? HostDocumentHead::Read(frame.documentRecord).frameBorderWidth
                              : 0;
  XmlWriterNode* text_box =
      WriteTextFrame(paragraph, &frame, border, m_image.pageRecord.background);
  if (text_box != nullptr) WriteTextboxContent(text_box, &frame, ExportStoryList::kBody);
}

// ---- Content and the page-level frame ----------------------------------------

bool ExportFrame::LocateContent() {
  // Cleared first, so that a failure on any path below leaves no record from an earlier call. A
  // non-null documentRecord means that all the checks have passed.
  documentRecord = nullptr;
  documentRecordSize = 0;
  if (content.size() < HostImageHeader::kSize) return false;
  const uint8_t* const begin = content.data();
  // Offsets and sizes are kept in 64 bits because the file's 32-bit values are added up, and a sum
  // that wrapped could pass the bounds tests.
  const uint64_t size = content.size();
  const uint8_t* const end = begin + size;
  const HostImageHeader header = HostImageHeader::Read(begin);
  uint64_t trailer = 0;
  // The trailer has no offset of its own here. It starts behind the last item or, in content
  // without items, behind the last block.
  if (header.itemCount != 0) {
    // Each step over an item stays within the content.
    trailer = header.itemOffset;
    for (uint32_t i = 0; i < header.itemCount; ++i) {
      // The first test has to come first: with `trailer` beyond `size` the subtraction would wrap
      // to a huge number and pass.
      if (trailer > size || size - trailer < HostPreTrailerItemHead::kSize) return false;
      const uint64_t step =
          HostPreTrailerItemHead::kSize +
          uint64_t{GetU32(begin + trailer + HostPreTrailerItemHead::kDataSizeOffset)};
      if (size - trailer < step) return false;
      trailer += step;
    }
  } else {
    if (blockCount == 0 || firstBlock == nullptr) return false;
    HostImageView view;
    view.Parse(HostBlockBytes(firstBlock, end), 0);
    // Parse has taken block 0, so the loop runs blockCount - 1 times. nextBlock then points just
    // behind the last block, where the trailer begins.
    for (uint32_t b = 1; b < blockCount; ++b) view.ParseNext(0);
    trailer = static_cast<uint64_t>(view.nextBlock - begin);
  }
  if (trailer > size || size - trailer < HostImageTrailer::kRecordOffset) return false;
  const uint32_t record_size = GetU32(begin + trailer + HostImageTrailer::kRecordSizeOffset);
  if (record_size < kMinFrameRecord) return false;
  // Stored before the checks that follow, so the size can be set while the result is false. Test
  // documentRecord, not this.
  documentRecordSize = record_size;
  const uint64_t record = trailer + HostImageTrailer::kRecordOffset;
  if (size - record < record_size) return false;
  const uint8_t* head = begin + record;
  // The head starts with its own length. The three lengths it declares are added to that, and the
  // total must fit in the record: 40, 0 and 10 ask for 50 bytes behind the head.
  uint64_t declared = GetU16(head);
  if (declared < HostDocumentHead::kSize) return false;
  for (uint32_t offset : kFrameLengthOffsets) declared += GetU16(head + offset);
  if (declared > record_size) return false;
  documentRecord = head;
  return true;
}

void CFExport::FindPageFrame() {
  const HostImageHeader& header = m_image.header;
  if (header.itemCount == 0) return;
  const uint64_t size = m_image.size;
  uint64_t at = header.itemOffset;
  for (uint32_t i = 0; i < header.itemCount; ++i) {
    // A step that leaves the image ends the search.
    if (at > size || size - at < HostPreTrailerItemHead::kSize) return;
    const HostPreTrailerItemHead item = HostPreTrailerItemHead::Read(m_image.data + at);
    const uint64_t data_at = at + HostPreTrailerItemHead::kSize;
    if (size - data_at < item.dataSize) return;
    // Moved on before the item is judged, so that `continue` goes to the next one. It also means
    // that `at` no longer points to the current item.
    at = data_at + item.dataSize;
    // The size test is strict: an item with exactly 14 bytes of data is passed over, one with 15
    // is looked at.
    if (item.kind != static_cast<uint16_t>(HostObjectType::PageFrame) ||
        item.dataSize <= kMinPageFrameData) {
      continue;
    }
    const uint8_t* content = m_image.data + data_at;
    const HostImageHeader content_header = HostImageHeader::Read(content);
    // An item without blocks clears the frame but does not end the search. The first one that has
    // blocks is placed, and later items are not read.
    if (content_header.blockCount == 0) {
      m_objects.pageFrame.Reset();
      continue;
    }
    // Steps back over the data and the head to the start of the item, as `at` already stands
    // behind it.
    PlacePageFrame(m_image.data + at - item.dataSize - HostPreTrailerItemHead::kSize, content,
                   item.dataSize);
    return;
  }
}

void CFExport::PlacePageFrame(const uint8_t* item_bytes, const uint8_t* content,
                              uint32_t content_size) {
  const HostPreTrailerItemHead item = HostPreTrailerItemHead::Read(item_bytes);
  const HostImageHeader header = HostImageHeader::Read(content);
  ExportFrame& frame = m_objects.pageFrame;
  // The span refers to the image's bytes and does not copy them, so the image must stay in memory
  // for as long as the frame is used.
  frame.content = std::span<const uint8_t>(content, content_size);
  frame.blockCount = header.blockCount;
  // An offset that points into the header or beyond the content gives null. LocateContent needs
  // this field, the block count and the span, so they are set before it is called below.
  frame.firstBlock =
      header.firstBlockOffset >= HostImageHeader::kSize && header.firstBlockOffset < content_size
          ? content + header.firstBlockOffset
          : nullptr;

  // The page of the first section, its unset values from the document.
  const ExportPageSettings& document = m_image.pageRecord;
  int64_t page_width = document.width;
  int64_t page_height = document.height;
  int64_t margins[4] = {document.marginLeft, document.marginTop, document.marginRight,
                        document.marginBottom};
  if (!m_sections.parsed.empty()) {
    const HostSectionView& section = m_sections.parsed.front();
    // A section marks an unset page size with 0 but an unset margin with -1, because a margin of 0
    // is a real value.
    if (section.pageWidth != 0) page_width = section.pageWidth;
    if (section.pageHeight != 0) page_height = section.pageHeight;
    const int16_t own[4] = {section.marginLeft, section.marginTop, section.marginRight,
                            section.marginBottom};
    for (int k = 0; k < 4; ++k)
      if (own[k] != -1) margins[k] = own[k];
  }
  const int64_t border =
      frame.LocateContent() ? HostDocumentHead::Read(frame.documentRecord).frameBorderWidth : 0;

  // Values are compared as unsigned 32-bit numbers, so that negative ones
  // count as beyond the page.
  auto below = [](int64_t value, int64_t limit) {
    // A value of -1 becomes 4294967295, which is not below a page width of 11906. One comparison
    // thus catches both a negative position and one past the edge.
    return static_cast<uint32_t>(value) < static_cast<uint32_t>(limit);
  };
  // With the flag set, a y of 700 is taken as it stands. Without it the stored value counts from
  // 567 twips higher, so 1267 gives 700, and a stored 100 gives -467, which the next line replaces
  // with 567.
  int64_t y = (item.flags & kPageFrameTopIsPlain) != 0
                  ? int64_t{static_cast<uint16_t>(item.y)}
                  : int64_t{GetU32(item_bytes + kPageFrameTopOffset)} - kDefaultFrameTop;
  if (!below(y, page_height)) y = kDefaultFrameTop;
  int64_t x = item.x;
  if (!below(x, page_width)) x = margins[0];
  int64_t width = item.width;
  const int64_t text_width = page_width - margins[0] - margins[2];
  // With a page of 11906 and margins of 1134 on both sides the text is 9638 wide, and a frame of
  // 12000 is cut to that. A negative width counts as huge and is replaced as well.
  if (below(text_width, width)) width = text_width;
  int64_t height = item.height;
  const int64_t text_height = page_height - margins[1] - margins[3];
  if (below(text_height, height)) height = text_height;
  if (border != 0) {
    // The shift rounds down and the reduction rounds up: a border of 15 moves the frame by 7 and
    // takes 8 off its size. WritePageFrame passes the same border to WriteTextFrame, whose own
    // adjustment comes on top of this.
    x += border / 2;
    y += border / 2;
    width -= (border + 1) / 2;
    height -= (border + 1) / 2;
  }
  frame.x = static_cast<int32_t>(x);
  frame.y = static_cast<int32_t>(y);
  frame.width = static_cast<int32_t>(width);
  frame.height = static_cast<int32_t>(height);
  // Being anchored is what makes BuildVmlStyle write the position, the offsets and the
  // page-relative entries.
  frame.anchored = true;
  // A frame taken after an empty item keeps the page-relative mark the
  // empty one's reset cleared.
  frame.pageRelative = true;
}
