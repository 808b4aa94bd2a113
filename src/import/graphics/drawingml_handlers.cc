// The DrawingML handlers of w:drawing: an inline picture (wp:inline) goes
// into the text as an object character, an anchored one (wp:anchor) becomes
// a drawing object with its picture and anchor. Only a:graphicData of the
// picture namespace leads to a picture.
#include <algorithm>
#include <limits>

#include "hostimage/host_text_units.h"
#include "hostimage/object_id_prefix.h"
#include "import/cf_import.h"
#include "import/graphics/anchor_words.h"
#include "import/graphics/emu_units.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_search.h"
#include "runtime/text/number_text.h"

namespace {

// Reads a drawing element by element, each handler choosing the handler for the children it wants.
// Control goes from wp:inline or wp:anchor through a:graphic and a:graphicData to pic:pic, while
// values gather in the scratch state, the current picture and, for an anchor, the open drawing
// object. The picture is stored only by the end handler, and only when a pic:pic was read and
// nothing hid the drawing. Both end handlers finish with EndDrawing, so that the next drawing
// starts from cleared state.
constexpr int64_t kEmuPerTwip = 635;
// Half of 635 rounded down; added before the division it rounds to the nearest twip: 317 EMU give
// 0 and 318 give 1.
constexpr int64_t kEmuRounding = 317;
// A header or footer object this tall or taller is dropped.
constexpr int64_t kMaxHeaderFooterObjectHeight = 5760;

// A 64-bit EMU value divided by 635 can still exceed 32 bits, so it is limited here and not cut
// off by the cast.
int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// On/off attributes of DrawingML start from true: "0" and "false" give
// false, "1" and "true" true, any other value leaves true.
bool ParseOnOffFromTrue(const WCHAR* text) {
  uint8_t value = 1;
  ParseBooleanStrict(text, &value);
  return value != 0;
}

}  // namespace

// The upper limit leaves room for the rounding term, so the addition cannot overflow. One inch,
// 914400 EMU, gives 914717 / 635 = 1440 twips.
int32_t EmuToTwipsSigned(const WCHAR* text) {
  const int64_t emu = std::min(ParseInt64(text, true), INT64_MAX - kEmuRounding);
  return ClampToInt32((emu + kEmuRounding) / kEmuPerTwip);
}

// For sizes and distances: a negative value becomes 0 before the conversion.
int32_t EmuToTwipsUnsigned(const WCHAR* text) {
  const int64_t emu = std::clamp<int64_t>(ParseInt64(text, false), 0, INT64_MAX - kEmuRounding);
  return ClampToInt32((emu + kEmuRounding) / kEmuPerTwip);
}

void CFImport::ClearDrawingGeometry() {
  DrawingScratch& s = m_drawingState.scratch;
  s.effectExtent = {};
  s.extentX = s.extentY = 0;
  s.docPrNameId = 0;
  s.anchored = s.hidden = s.hasPicture = s.positionLocked = s.sizeLocked = false;
}

// Must run after the end handlers have moved the picture out and used the link text. The reset
// also brings a moved-from picture record back to a known state.
void CFImport::EndDrawing() {
  m_drawingState.currentPicture.Reset();
  m_drawingState.scratch.pictureHyperlink.clear();
  ClearDrawingGeometry();
}

void CFImport::OnDrawingStart() {
  m_drawingState.currentPicture.Reset();
  PushStartHandler(&CFImport::OnDrawingChild);
}

void CFImport::OnDrawingChild() {
  const ElementKey key = CurrentElementKey();
  if (key == MakeElementKey(kNsWordprocessingDrawing, kElementInline)) {
    PushHandlers(&CFImport::OnInlineChild, &CFImport::OnInlineEnd);
    return;
  }
  if (key != MakeElementKey(kNsWordprocessingDrawing, kElementAnchor)) return;
  // Anchors inside a text box's story are not taken.
  if (m_drawingState.drawingObjectNumber != 0) return;
  OpenDrawingObject(false);
  m_drawingState.scratch.anchored = true;
  // The reference holds through the loop because nothing is added to the object list there.
  DrawingObject& object = *CurrentDrawingObject();
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeBehindDoc:
        SetFlagBit(object.flags, DrawingObject::kBehindText, ParseOnOffFromTrue(value));
        break;
      case kAttributeLayoutInCell:
        SetFlagBit(object.flags, DrawingObject::kLayoutInCell, ParseOnOffFromTrue(value));
        break;
      case kAttributeSimplePos:
        SetFlagBit(object.flags, DrawingObject::kSimplePosition, ParseOnOffFromTrue(value));
        break;
      case kAttributeHidden: {
        const bool hidden = ParseOnOffFromTrue(value);
        m_drawingState.scratch.hidden = hidden;
        // The flag goes on the record and the scratch value steers the handlers: below it decides
        // whether children are read, and in OnAnchorEnd whether the object is kept.
        SetFlagBit(object.flags, DrawingObject::kSkip, hidden);
        break;
      }
      // These four distances are the starting values; a wrap element among the children can
      // replace them later.
      case kAttributeDistT:
        object.wrapTop = EmuToTwipsUnsigned(value);
        break;
      case kAttributeDistB:
        object.wrapBottom = EmuToTwipsUnsigned(value);
        break;
      case kAttributeDistL:
        object.wrapLeft = EmuToTwipsUnsigned(value);
        break;
      case kAttributeDistR:
        object.wrapRight = EmuToTwipsUnsigned(value);
        break;
      default:
        break;
    }
  }
  // A hidden anchor needs no child handler, but its end handler must still run to remove the
  // record opened above and clear the scratch state.
  if (m_drawingState.scratch.hidden) {
    SetEndHandler(&CFImport::OnAnchorEnd);
  } else {
    PushHandlers(&CFImport::OnAnchorChild, &CFImport::OnAnchorEnd);
  }
}

// Takes the children that wp:inline and wp:anchor share. True means the element was dealt with, so
// the caller goes on only with its own elements.
bool CFImport::HandleCommonDrawingChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingDrawing) {
    if (CurrentElementKey() == MakeElementKey(kNsDrawingMain, kElementGraphic)) {
      PushStartHandler(&CFImport::OnGraphicChild);
      return true;
    }
    return false;
  }
  switch (m_xmlState.context->elementId) {
    case kElementCNvGraphicFramePr:
      PushStartHandler(&CFImport::OnCNvGraphicFramePrChild);
      return true;
    case kElementDocPr:
      ReadDocPr();
      return true;
    case kElementEffectExtent:
      ReadEffectExtent();
      return true;
    default:
      return false;
  }
}

void CFImport::OnAnchorChild() {
  if (HandleCommonDrawingChild()) return;
  if (m_xmlState.context->namespaceId != kNsWordprocessingDrawing) return;
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  switch (m_xmlState.context->elementId) {
    case kElementExtent:
      ReadExtent();
      // Uses left and top as they stand now, which works because the schema puts the position
      // elements before wp:extent. A left of 720 and a width of 1440 give a right of 2160. The sum
      // is formed in 64 bits so that large values are limited instead of overflowing.
      object->right = ClampToInt32(int64_t{object->left} + m_drawingState.scratch.extentX);
      object->bottom = ClampToInt32(int64_t{object->top} + m_drawingState.scratch.extentY);
      break;
    case kElementPositionH:
      // Without the attribute the record keeps its reference and alignment. An unknown word gives
      // the page with an offset.
      if (FindAttribute(kAttributeRelativeFrom)) {
        const int32_t i =
            FindNameStrided(m_xmlState.attributes.value.c_str(), kHorizontalRelativeFromWords);
        object->horizontalReference =
            i < 0 ? DrawingObject::kHorizontalPage : kHorizontalRelativeFromWords[i].reference;
        // The word can bring an alignment of its own; a wp:align child read afterwards replaces
        // it.
        object->horizontalAlignment =
            i < 0 ? DrawingObject::kAlignOffset : kHorizontalRelativeFromWords[i].alignment;
      }
      PushStartHandler(&CFImport::OnPositionHChild);
      break;
    case kElementPositionV:
      if (FindAttribute(kAttributeRelativeFrom)) {
        const int32_t i =
            FindNameStrided(m_xmlState.attributes.value.c_str(), kVerticalRelativeFromWords);
        object->verticalReference =
            i < 0 ? DrawingObject::kVerticalPage : kVerticalRelativeFromWords[i].reference;
        object->verticalAlignment =
            i < 0 ? DrawingObject::kAlignOffset : kVerticalRelativeFromWords[i].alignment;
      }
      PushStartHandler(&CFImport::OnPositionVChild);
      break;
    case kElementSimplePos:
      // The flag comes from the anchor's own attribute, which has been read before any child.
      if ((object->flags & DrawingObject::kSimplePosition) == 0) break;
      object->horizontalAlignment = DrawingObject::kAlignOffset;
      object->horizontalReference = DrawingObject::kHorizontalPage;
      object->verticalAlignment = DrawingObject::kAlignOffset;
      object->verticalReference = DrawingObject::kVerticalPage;
      while (NextAttribute()) {
        const WCHAR* value = m_xmlState.attributes.value.c_str();
        if (m_xmlState.attributes.attributeId == kAttributeX)
          object->left = EmuToTwipsSigned(value);
        if (m_xmlState.attributes.attributeId == kAttributeY) object->top = EmuToTwipsSigned(value);
      }
      break;
    case kElementWrapNone:
      // FinishShapeAttributes later sets all four wrap distances to 0 for this flag, including
      // those given on the anchor.
      object->flags |= DrawingObject::kNoWrap;
      break;
    case kElementWrapSquare:
      ReadWrapDistances(*object, true, true);
      PushStartHandler(&CFImport::OnWrapSquareChild);
      break;
    case kElementWrapThrough:
    case kElementWrapTight:
      // Through and tight wrapping take only the side distances; top and bottom keep what the
      // anchor gave.
      ReadWrapDistances(*object, true, false);
      break;
    case kElementWrapTopAndBottom:
      object->flags |= DrawingObject::kWrapTopAndBottom;
      ReadWrapDistances(*object, false, true);
      PushStartHandler(&CFImport::OnWrapTopAndBottomChild);
      break;
    default:
      break;
  }
}

// Handles the requested pairs in a single pass over the attributes. A distance that is absent or
// not requested keeps its value.
void CFImport::ReadWrapDistances(DrawingObject& object, bool sides, bool top_bottom) {
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    const AttributeId id = m_xmlState.attributes.attributeId;
    if (sides && id == kAttributeDistL) object.wrapLeft = EmuToTwipsUnsigned(value);
    if (sides && id == kAttributeDistR) object.wrapRight = EmuToTwipsUnsigned(value);
    if (top_bottom && id == kAttributeDistT) object.wrapTop = EmuToTwipsUnsigned(value);
    if (top_bottom && id == kAttributeDistB) object.wrapBottom = EmuToTwipsUnsigned(value);
  }
}

void CFImport::OnInlineChild() {
  if (HandleCommonDrawingChild()) return;
  if (CurrentElementKey() != MakeElementKey(kNsWordprocessingDrawing, kElementExtent)) return;
  ReadExtent();
  // An inline picture carries its size itself, while an anchored drawing puts the extent into its
  // object's box.
  m_drawingState.currentPicture.width = m_drawingState.scratch.extentX;
  m_drawingState.currentPicture.height = m_drawingState.scratch.extentY;
}

void CFImport::OnGraphicChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDrawingMain, kElementGraphicData)) return;
  if (!FindAttribute(kAttributeUri)) return;
  // The position in the namespace table serves as the namespace id. For another or unknown URI no
  // child handler is set, hasPicture stays false and the end handler drops the drawing.
  if (FindNameStrided(m_xmlState.attributes.value.c_str(), kNamespaceTable) != kNsDrawingPicture)
    return;
  PushStartHandler(&CFImport::OnGraphicDataChild);
}

void CFImport::OnGraphicDataChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDrawingPicture, kElementPic)) return;
  m_drawingState.scratch.hasPicture = true;
  PushStartHandler(&CFImport::OnPicChild);
}

void CFImport::OnPicChild() {
  const NamespaceId ns = m_xmlState.context->namespaceId;
  // Both namespaces are accepted because this handler also serves the children of pic:spPr, where
  // a picture fill belongs to the main DrawingML namespace.
  if (ns != kNsDrawingMain && ns != kNsDrawingPicture) return;
  switch (m_xmlState.context->elementId) {
    case kElementBlipFill:
      PushStartHandler(&CFImport::OnBlipFillChild);
      break;
    case kElementNvPicPr:
      PushStartHandler(&CFImport::OnNvPicPrChild);
      break;
    case kElementSpPr:
      AcceptChildrenWithCurrentHandler();
      break;
    default:
      break;
  }
}

// pic:cNvPr goes through ReadDocPr for its hidden attribute and its link. Its name is ignored
// there, so the name on wp:docPr stands.
void CFImport::OnNvPicPrChild() {
  if (CurrentElementKey() == MakeElementKey(kNsDrawingPicture, kElementCNvPicPr)) {
    PushStartHandler(&CFImport::OnCNvPicPrChild);
  } else if (CurrentElementKey() == MakeElementKey(kNsDrawingPicture, kElementCNvPr)) {
    ReadDocPr();
  }
}

void CFImport::OnCNvPicPrChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDrawingMain, kElementPicLocks)) return;
  // These locks go straight to the picture, whereas those of a:graphicFrameLocks wait in the
  // scratch state until TakeDrawingLocks adds them.
  uint32_t& flags = m_drawingState.currentPicture.flags;
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    if (m_xmlState.attributes.attributeId == kAttributeNoMove)
      SetFlagBit(flags, PictureRecord::kPositionLocked, ParseOnOffFromTrue(value));
    if (m_xmlState.attributes.attributeId == kAttributeNoResize)
      SetFlagBit(flags, PictureRecord::kSizeLocked, ParseOnOffFromTrue(value));
  }
}

void CFImport::OnCNvGraphicFramePrChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDrawingMain, kElementGraphicFrameLocks)) return;
  DrawingScratch& s = m_drawingState.scratch;
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    if (m_xmlState.attributes.attributeId == kAttributeNoMove)
      s.positionLocked = ParseOnOffFromTrue(value);
    if (m_xmlState.attributes.attributeId == kAttributeNoResize)
      s.sizeLocked = ParseOnOffFromTrue(value);
  }
}

void CFImport::ReadDocPr() {
  const bool doc_pr = m_xmlState.context->elementId == kElementDocPr;
  while (NextAttribute()) {
    const AttributeId id = m_xmlState.attributes.attributeId;
    if (id == kAttributeHidden) {
      // Shared by wp:docPr and pic:cNvPr, so the value read last decides. For an anchor this comes
      // too late to skip the children, and OnAnchorEnd tests it instead.
      m_drawingState.scratch.hidden = ParseOnOffFromTrue(m_xmlState.attributes.value.c_str());
    } else if (id == kAttributeName && doc_pr) {
      m_drawingState.scratch.docPrNameId =
          static_cast<int32_t>(m_builderState.documentNames.Intern(m_xmlState.attributes.value));
    }
  }
  PushStartHandler(&CFImport::OnDocPrChild);
}

void CFImport::OnDocPrChild() {
  if (CurrentElementKey() != MakeElementKey(kNsDrawingMain, kElementHlinkClick)) return;
  if (!FindAttribute(kAttributeLowerId)) return;
  const AttributeCursor& a = m_xmlState.attributes;
  // Only an id attribute from the relationships namespace counts; a plain id is ignored.
  if (a.namespaceId != kNsRelationshipReferences || a.value.empty()) return;
  const RelationshipEntry* entry = FindRelationshipById(a.value);
  // Internal targets and other relationship types leave the link as it was.
  if (entry == nullptr || entry->type != kRelationshipHyperlink ||
      entry->targetMode != kTargetModeExternal) {
    return;
  }
  WideString& link = m_drawingState.scratch.pictureHyperlink;
  // Works on a copy, since the relationship entry is read-only here. A later link replaces an
  // earlier one, and an empty target clears it, so that OnInlineEnd opens no link field.
  link = entry->target;
  if (!link.empty()) ResolveLinkTarget(link, 0);
}

// A missing attribute leaves its extent at the value it had, which is 0 at the start of a drawing.
void CFImport::ReadExtent() {
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    if (m_xmlState.attributes.attributeId == kAttributeCx)
      m_drawingState.scratch.extentX = EmuToTwipsUnsigned(value);
    if (m_xmlState.attributes.attributeId == kAttributeCy)
      m_drawingState.scratch.extentY = EmuToTwipsUnsigned(value);
  }
}

void CFImport::ReadEffectExtent() {
  std::array<int32_t, 4>& e = m_drawingState.scratch.effectExtent;
  while (NextAttribute()) {
    const WCHAR* value = m_xmlState.attributes.value.c_str();
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeL:
        // Effect extents may be negative, hence the signed conversion.
        e[0] = EmuToTwipsSigned(value);
        break;
      case kAttributeT:
        e[1] = EmuToTwipsSigned(value);
        break;
      case kAttributeR:
        e[2] = EmuToTwipsSigned(value);
        break;
      case kAttributeB:
        e[3] = EmuToTwipsSigned(value);
        break;
      default:
        break;
    }
  }
}

// Writes the same four scratch values as the drawing's own wp:effectExtent, so the one read last
// stays.
void CFImport::OnWrapSquareChild() {
  if (CurrentElementKey() == MakeElementKey(kNsWordprocessingDrawing, kElementEffectExtent))
    ReadEffectExtent();
}

void CFImport::OnWrapTopAndBottomChild() { OnWrapSquareChild(); }

// Both axes share one text buffer. That works because each end handler uses the text before the
// next element can start collecting.
void CFImport::OnPositionHChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingDrawing) return;
  if (m_xmlState.context->elementId == kElementAlign) {
    CaptureElementText(&m_drawingState.collectedText, &CFImport::OnPositionHAlignEnd);
  } else if (m_xmlState.context->elementId == kElementPosOffset) {
    CaptureElementText(&m_drawingState.collectedText, &CFImport::OnPositionHOffsetEnd);
  }
}

void CFImport::OnPositionVChild() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingDrawing) return;
  if (m_xmlState.context->elementId == kElementAlign) {
    CaptureElementText(&m_drawingState.collectedText, &CFImport::OnPositionVAlignEnd);
  } else if (m_xmlState.context->elementId == kElementPosOffset) {
    CaptureElementText(&m_drawingState.collectedText, &CFImport::OnPositionVOffsetEnd);
  }
}

void CFImport::OnPositionHAlignEnd() {
  EndTextCollection();
  const int32_t i = FindNameStrided(m_drawingState.collectedText.c_str(), kHorizontalAlignWords);
  DrawingObject* object = CurrentDrawingObject();
  // An unknown word leaves the alignment that relativeFrom gave, or the default.
  if (i >= 0 && object != nullptr) object->horizontalAlignment = kHorizontalAlignWords[i].alignment;
}

void CFImport::OnPositionVAlignEnd() {
  EndTextCollection();
  const int32_t i = FindNameStrided(m_drawingState.collectedText.c_str(), kVerticalAlignWords);
  DrawingObject* object = CurrentDrawingObject();
  if (i >= 0 && object != nullptr) object->verticalAlignment = kVerticalAlignWords[i].alignment;
}

void CFImport::OnPositionHOffsetEnd() {
  EndTextCollection();
  // Sets only the left edge; the right edge follows when the extent is read.
  if (DrawingObject* object = CurrentDrawingObject())
    object->left = EmuToTwipsSigned(m_drawingState.collectedText.c_str());
}

void CFImport::OnPositionVOffsetEnd() {
  EndTextCollection();
  if (DrawingObject* object = CurrentDrawingObject())
    object->top = EmuToTwipsSigned(m_drawingState.collectedText.c_str());
}

// Only adds bits: if a:picLocks locked the position, noMove="0" on a:graphicFrameLocks does not
// unlock it.
void CFImport::TakeDrawingLocks(PictureRecord& picture) const {
  if (m_drawingState.scratch.positionLocked) picture.flags |= PictureRecord::kPositionLocked;
  if (m_drawingState.scratch.sizeLocked) picture.flags |= PictureRecord::kSizeLocked;
}

void CFImport::OnAnchorEnd() {
  // Runs after all the children, because it needs the final position, references and wrap flags.
  FinishShapeAttributes();
  DrawingState& s = m_drawingState;
  DrawingObject* object = CurrentDrawingObject();
  bool keep = object != nullptr && !s.scratch.hidden && s.scratch.hasPicture &&
              (object->flags & DrawingObject::kSkip) == 0;
  // The height is taken in 64 bits because a negative top could overflow the difference. A box
  // from 0 to 5759 is kept, and one from 0 to 5760 is dropped.
  if (keep && m_storyState.storyMode == StoryMode::kHeaderFooter &&
      int64_t{object->bottom} - object->top >= kMaxHeaderFooterObjectHeight) {
    object->flags |= DrawingObject::kSkip;
    keep = false;
  }
  if (keep) {
    CheckPicturePart();
    object->nameId = s.scratch.docPrNameId;
    // Cleared first so that the flag is set only when there is a name to strip.
    object->flags &= ~static_cast<uint32_t>(DrawingObject::kNameStripped);
    if (object->nameId != 0) {
      object->flags |= DrawingObject::kNameStripped;
      StripObjectIdPrefix(object->nameId, m_builderState.documentNames, m_builderState.featureMask);
    }
    PictureRecord& picture = s.currentPicture;
    TakeDrawingLocks(picture);
    // Set before the move, as the record in the list is the one that counts.
    picture.anchorPosition = object->anchorPosition;
    s.anchoredPictures.push_back(std::move(picture));
    // The size after the append is the 1-based index: the first picture gets 1, which keeps 0 free
    // for none.
    object->picture = static_cast<int32_t>(s.anchoredPictures.size());
    object->kind = DrawingObject::kKindPicture;
    object->shapeType = DrawingObject::kShapePictureFrame;
    // Needs this object to be current, so it comes before the number is set to 0.
    RecordObjectAnchor();
  } else if (object != nullptr && !s.drawingObjects.empty()) {
    // No picture or anchor entry refers to the record yet, so removing it leaves no stale number
    // behind.
    s.drawingObjects.pop_back();
  }
  // With the number back at 0 the next wp:anchor is taken; OnDrawingChild ignores anchors while it
  // is nonzero.
  EnterDrawingObject(0);
  EndDrawing();
}

void CFImport::OnInlineEnd() {
  DrawingState& s = m_drawingState;
  if (!s.scratch.hidden && s.scratch.hasPicture) {
    CheckPicturePart();
    PictureRecord& picture = s.currentPicture;
    int32_t name_id = s.scratch.docPrNameId;
    StripObjectIdPrefix(name_id, m_builderState.documentNames, m_builderState.featureMask);
    picture.nameId = name_id;
    TakeDrawingLocks(picture);
    FieldState& f = m_fieldState;
    // A field that is already open is left alone, so a picture inside a link does not open a
    // second one.
    const bool link = !s.scratch.pictureHyperlink.empty() && !f.HostFieldOpen();
    if (link) {
      ++f.fieldCounter;
      // The field is opened before the object character is added and closed after it, so it covers
      // just that character.
      f.openField = f.fieldCounter;
      f.openFieldKind = kHostTagLinkTarget;
      f.openFieldState = 0;
      TaggedRecordSpec link_record;
      link_record.id = f.openField;
      link_record.kind = kHostTagLinkTarget;
      // The size is in bytes and counts the terminating null: a target of 10 characters gives 11 *
      // 2 = 22.
      link_record.dataSize =
          static_cast<uint32_t>((s.scratch.pictureHyperlink.size() + 1) * sizeof(WCHAR));
      // Points into the scratch string, which must stay unchanged until the record has been added;
      // EndDrawing clears it last.
      link_record.data = s.scratch.pictureHyperlink.c_str();
      m_builder->AddTaggedRecord(link_record);
    }
    m_builder->AppendChar(host_unit::kObjectAnchor);
    EmitCharFormat(false);
    // Closes only a field opened here; one that was open before the picture goes on.
    if (link) f.ClearHostField();
    // Read after the append, so the length is the 1-based position of the object character itself:
    // 11 after 10 earlier characters.
    picture.anchorPosition = m_builder->TextLength();
    m_builder->m_pictures.push_back(std::move(picture));
  }
  // Also runs when the picture was dropped, so that its hidden flag, name and link do not reach
  // the next drawing.
  EndDrawing();
}
