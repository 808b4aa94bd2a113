// Pictures as DrawingML: a run holding w:drawing with wp:inline or
// wp:anchor, its a:graphic and the a:blip that names the media part or the
// external link.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "export/cf_export.h"
#include "export/graphics/object_units.h"
#include "export/package/opc_part.h"
#include "hostimage/host_object_types.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// `twips` in EMU, within the 32 bits attributes are written with.
int32_t Emu(int64_t twips) {
  // The product is formed and clamped in 64 bits before it is narrowed. 3381864 twips still
  // convert exactly, to 2147483640; one twip more gives the 32-bit maximum instead of wrapping to
  // a negative size.
  return static_cast<int32_t>(std::clamp<int64_t>(twips * kEmuPerTwip,
                                                  std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

const WCHAR* Prefix(NamespaceId ns) { return NamespacePrefix(ns); }

// The wp:align text of the alignment bits: center, then left, then right.
const WCHAR* AlignText(uint16_t alignment) {
  // WritePicture calls this after finding an alignment bit set, so what is neither center nor left
  // is taken as right.
  if (HasHostObjectFlag(alignment, HostObjectFlag::AlignCenter)) return WTEXT("center");
  if (HasHostObjectFlag(alignment, HostObjectFlag::AlignLeft)) return WTEXT("left");
  return WTEXT("right");
}

}  // namespace

WideString ImageFileName(const ExportPicture& picture) {
  const WideString& path = picture.linkPath;
  const size_t slash = path.rfind(WTEXT('\\'));
  // A path without a backslash is returned whole, and one that ends in a backslash gives an empty
  // name. Forward slashes do not count as separators: pics\logo.png gives logo.png, while
  // pics/logo.png stays as it is.
  return slash == WideString::npos ? path : path.substr(slash + 1);
}

bool CFExport::WritePicture(XmlWriterNode* node, const ExportPicture* picture) {
  if (node == nullptr || picture == nullptr) return false;
  const ExportPicture& p = *picture;
  const int64_t width = ScaledTwips(p.width, p.scaleX);
  const int64_t height = ScaledTwips(p.height, p.scaleY);
  const int64_t x = int64_t{p.wrapLeft} + p.x;
  const int64_t y = int64_t{p.wrapTop} + p.y;
  // Embedded objects draw from the same counter, so pictures and objects stack in the order they
  // are written. An inline picture uses up a number too, though it writes none.
  int32_t& z_counter = PictureZIndex();
  const int32_t z = z_counter;
  // The counter stops at the maximum, since a step beyond it would overflow. Pictures from there
  // on share one height.
  if (z_counter < std::numeric_limits<int32_t>::max()) ++z_counter;

  OpcPart* part = node->GetPart();
  if (part == nullptr) return false;
  const bool linked = !p.linkPath.empty();
  const int32_t id = p.Id(0);
  // The relationship is made once for each part, so a picture written again into the same part
  // reuses its id. Failure returns here, before any node has been added, and leaves no
  // half-written run behind.
  if (!part->HasRelationshipId(id) &&
      part->AddRelationship(p.target,
                            linked ? OpcRelationship::kExternal : OpcRelationship::kInternal,
                            kRelationshipImage, id) == nullptr) {
    return false;
  }

  const WCHAR* w = Prefix(kNsWordprocessingMain);
  const WCHAR* wp = Prefix(kNsWordprocessingDrawing);
  const WCHAR* a = Prefix(kNsDrawingMain);
  const WCHAR* pic = Prefix(kNsDrawingPicture);
  const WCHAR* a_uri = NamespaceUri(kNsDrawingMain);
  const WCHAR* pic_uri = NamespaceUri(kNsDrawingPicture);

  XmlWriterNode* drawing = node->AddChild(kElementR, w)->AddChild(kElementDrawing, w);
  XmlWriterNode* frame = drawing->AddChild(p.anchored ? kElementAnchor : kElementInline, wp,
                                           NamespaceUri(kNsWordprocessingDrawing));
  // The wrap distances are not scaled with the picture. The left and top ones are also contained
  // in x and y above.
  frame->SetIntAttribute(kAttributeDistT, nullptr, Emu(p.wrapTop));
  frame->SetIntAttribute(kAttributeDistB, nullptr, Emu(p.wrapBottom));
  frame->SetIntAttribute(kAttributeDistL, nullptr, Emu(p.wrapLeft));
  frame->SetIntAttribute(kAttributeDistR, nullptr, Emu(p.wrapRight));
  if (p.anchored) {
    // The attributes take 1 or 0, so the bit is turned into a number instead of being passed on as
    // its mask value.
    const auto flag = [&](HostObjectFlag bit) {
      return HasHostObjectFlag(p.alignment, bit) ? 1 : 0;
    };
    frame->SetIntAttribute(kAttributeSimplePos, nullptr, 0);
    // A greater relativeHeight lies in front, so a picture written later covers an earlier one
    // where they overlap.
    frame->SetIntAttribute(kAttributeRelativeHeight, nullptr, z);
    frame->SetIntAttribute(kAttributeBehindDoc, nullptr, flag(HostObjectFlag::BehindText));
    frame->SetIntAttribute(kAttributeLocked, nullptr, flag(HostObjectFlag::PositionLocked));
    frame->SetIntAttribute(kAttributeLayoutInCell, nullptr, 1);
    frame->SetIntAttribute(kAttributeAllowOverlap, nullptr, 1);
    // Bit 0x4000 marks an embedded object, not a hidden one.
    frame->SetAttribute(kAttributeHidden, nullptr, WTEXT("false"));

    // wp:anchor has a fixed child order: simplePos, positionH, positionV, extent, the wrap
    // element, docPr, then the graphic. This element is required even though simplePos="0" makes
    // readers ignore its coordinates.
    XmlWriterNode* simple = frame->AddChild(kElementSimplePos, wp);
    simple->SetIntAttribute(kAttributeX, nullptr, 0);
    simple->SetIntAttribute(kAttributeY, nullptr, 0);
    XmlWriterNode* horizontal = frame->AddChild(kElementPositionH, wp);
    horizontal->SetAttribute(kAttributeRelativeFrom, nullptr, WTEXT("column"));
    // An alignment takes the place of the horizontal offset, as positionH holds one or the other,
    // and x then goes unused. The vertical position has no such choice and is written as an
    // offset.
    if (HasHostObjectFlag(p.alignment, HostObjectFlag::AlignMask)) {
      horizontal->AddChild(kElementAlign, wp)->SetText(AlignText(p.alignment));
    } else {
      horizontal->AddChild(kElementPosOffset, wp)->SetIntText(Emu(x));
    }
    XmlWriterNode* vertical = frame->AddChild(kElementPositionV, wp);
    vertical->SetAttribute(kAttributeRelativeFrom, nullptr, WTEXT("paragraph"));
    vertical->AddChild(kElementPosOffset, wp)->SetIntText(Emu(y));
  }
  XmlWriterNode* extent = frame->AddChild(kElementExtent, wp);
  // The same width and height are repeated in a:ext at the end. Change both together, or the frame
  // and the picture in it will differ in size.
  extent->SetIntAttribute(kAttributeCx, nullptr, Emu(width));
  extent->SetIntAttribute(kAttributeCy, nullptr, Emu(height));
  if (p.anchored) {
    // Anchored pictures with any other wrap kind are written as square with text on both sides.
    if (p.wrapKind == static_cast<uint16_t>(HostWrapKind::TopAndBottom)) {
      frame->AddChild(kElementWrapTopAndBottom, wp);
    } else {
      frame->AddChild(kElementWrapSquare, wp)
          ->SetAttribute(kAttributeWrapText, nullptr, WTEXT("bothSides"));
    }
  }

  WideString name;
  GetObjectName(p.objectNumber, name);
  // The number is unsigned but the attribute is written as a signed 32-bit one. 3000000000 becomes
  // 2147483647, not a negative id.
  const auto object_number =
      static_cast<int32_t>(std::min<uint32_t>(p.objectNumber, std::numeric_limits<int32_t>::max()));
  XmlWriterNode* doc_pr = frame->AddChild(kElementDocPr, wp);
  doc_pr->SetIntAttribute(kAttributeLowerId, nullptr, object_number);
  doc_pr->SetAttribute(kAttributeName, nullptr, name);
  // The description keeps the full path of the link, while pic:cNvPr below gets just the file
  // name.
  if (linked) doc_pr->SetAttribute(kAttributeDescr, nullptr, p.linkPath);

  XmlWriterNode* graphic_data =
      frame->AddChild(kElementGraphic, a, a_uri)->AddChild(kElementGraphicData, a);
  graphic_data->SetAttribute(kAttributeUri, nullptr, pic_uri);
  XmlWriterNode* pic_node = graphic_data->AddChild(kElementPic, pic, pic_uri);

  XmlWriterNode* nv = pic_node->AddChild(kElementNvPicPr, pic);
  XmlWriterNode* c_nv_pr = nv->AddChild(kElementCNvPr, pic);
  c_nv_pr->SetIntAttribute(kAttributeLowerId, nullptr, 0);
  if (linked) {
    c_nv_pr->SetAttribute(kAttributeName, nullptr, ImageFileName(p));
  } else {
    // The number stream is shared by the whole export, so it is reset before use and its text is
    // taken before anything else can write to it. Object 3 is named "Image 3".
    ResetNumberStream(WTEXT(' '));
    m_xml.numberStream << WTEXT("Image ") << int64_t{p.objectNumber};
    c_nv_pr->SetAttribute(kAttributeName, nullptr, m_xml.numberStream.text());
  }
  XmlWriterNode* c_nv_pic_pr = nv->AddChild(kElementCNvPicPr, pic);
  const bool no_move = HasHostObjectFlag(p.alignment, HostObjectFlag::PositionLocked);
  const bool no_resize = HasHostObjectFlag(p.alignment, HostObjectFlag::SizeLocked);
  // a:picLocks is left out when neither lock is set. The position lock comes from the same bit as
  // the anchor's locked attribute, and is written here for inline pictures too.
  if (no_move || no_resize) {
    XmlWriterNode* locks = c_nv_pic_pr->AddChild(kElementPicLocks, a, a_uri);
    if (no_move) locks->SetAttribute(kAttributeNoMove, nullptr, WTEXT("1"));
    if (no_resize) locks->SetAttribute(kAttributeNoResize, nullptr, WTEXT("1"));
  }

  XmlWriterNode* blip_fill = pic_node->AddChild(kElementBlipFill, pic);
  blip_fill->AddChild(kElementBlip, a, a_uri)
      ->SetAttribute(linked ? kAttributeLink : kAttributeEmbed, Prefix(kNsRelationshipReferences),
                     p.IdText(0));
  // An empty a:fillRect has no insets, so the image is stretched over the whole shape.
  blip_fill->AddChild(kElementStretch, a, a_uri)->AddChild(kElementFillRect, a);

  XmlWriterNode* sp_pr = pic_node->AddChild(kElementSpPr, pic);
  XmlWriterNode* xfrm = sp_pr->AddChild(kElementXfrm, a, a_uri);
  XmlWriterNode* off = xfrm->AddChild(kElementOff, a);
  off->SetIntAttribute(kAttributeX, nullptr, 0);
  off->SetIntAttribute(kAttributeY, nullptr, 0);
  XmlWriterNode* ext = xfrm->AddChild(kElementExt, a);
  ext->SetIntAttribute(kAttributeCx, nullptr, Emu(width));
  ext->SetIntAttribute(kAttributeCy, nullptr, Emu(height));
  // The geometry follows a:xfrm, as the order of children in pic:spPr requires.
  XmlWriterNode* geometry = sp_pr->AddChild(kElementPrstGeom, a, a_uri);
  geometry->SetAttribute(kAttributePrst, nullptr, WTEXT("rect"));
  geometry->AddChild(kElementAvLst, a);
  return true;
}
