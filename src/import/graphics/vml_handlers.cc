// The VML handlers of w:pict and w:object: shapes, rectangles, groups with
// their coordinate spaces, shape-type templates, text boxes (captured for
// the text-box pass), pictures and wraps. At the end of the element a last
// inline picture moves into the text and the rest the element produced is
// dropped, or (w:pict) the objects stay to be placed.
#include <algorithm>

#include "hostimage/host_text_units.h"
#include "hostimage/object_id_prefix.h"
#include "import/cf_import.h"
#include "import/graphics/vml_style_words.h"
#include "import/xml/value_parsers.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/text/number_text.h"

namespace {

// A header or footer shape this tall or taller produces nothing.
constexpr int64_t kMaxHeaderFooterShapeHeight = 5760;

ElementKey VmlKey(ElementId element) { return MakeElementKey(kNsVml, element); }

int32_t ClampToInt32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}
// Both helpers compute in 64 bits and then clamp, so extreme coordinates can't wrap around:
// INT32_MAX minus -1 stays INT32_MAX instead of turning negative.
int32_t ClampedDifference(int32_t a, int32_t b) { return ClampToInt32(int64_t{a} - b); }
int32_t ClampedSum(int32_t a, int32_t b) { return ClampToInt32(int64_t{a} + b); }

// Shrinks `list` to `count` entries when it is longer.
template <typename List>
void CutBack(List& list, size_t count) {
  while (list.size() > count) list.pop_back();
}

}  // namespace

// In other story modes no handlers are pushed, so the children are not read through OnPictChild
// and OnPictEnd has nothing to undo.
void CFImport::OnPictStart() {
  const StoryMode mode = m_storyState.storyMode;
  if (mode != StoryMode::kMain && mode != StoryMode::kHeaderFooter) return;
  BeginPictContent();
}

void CFImport::OnObjectStart() {
  DrawingState& s = m_drawingState;
  // Cleared first, so that an object without dxaOrig or dyaOrig doesn't inherit the size of the
  // one before. OnPictEnd uses these values as its last resort for the picture size.
  s.declaredWidth = s.declaredHeight = 0;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    if (a.namespaceId != kNsWordprocessingMain) continue;
    if (a.attributeId == kAttributeDxaOrig) s.declaredWidth = ParseInt32(a.value.c_str(), false);
    if (a.attributeId == kAttributeDyaOrig) s.declaredHeight = ParseInt32(a.value.c_str(), false);
  }
  // Must be set before the children arrive, since OnPictChild uses it to leave out groups and text
  // boxes. OnPictEnd reads it and clears it again.
  s.insideObject = true;
  BeginPictContent();
}

// Notes how long each list is before the content is read, so that OnPictEnd can tell what this
// element added and cut it off. There is one snapshot, not a stack: a second call before OnPictEnd
// would overwrite the first.
void CFImport::BeginPictContent() {
  DrawingState& s = m_drawingState;
  s.snapshot = {m_builder->m_anchors.size(), s.drawingObjects.size(), s.anchoredPictures.size(),
                s.textFrameBlocks.size()};
  PushHandlers(&CFImport::OnPictChild, &CFImport::OnPictEnd);
}

void CFImport::OnPictChild() {
  // Tested ahead of the VML namespace check below, which would drop this element because it
  // belongs to the Office namespace.
  if (CurrentElementKey() == MakeElementKey(kNsVmlOffice, kElementOLEObject)) {
    OnOleObjectStart();
    return;
  }
  if (m_xmlState.context->namespaceId != kNsVml) return;
  const bool object = m_drawingState.insideObject;
  switch (m_xmlState.context->elementId) {
    case kElementGroup:
      if (!object) OnGroupStart();
      break;
    case kElementRect:
      OnShapeStart(VmlShapeKind::kRectangle);
      break;
    case kElementShape:
      OnShapeStart(VmlShapeKind::kTopLevelShape);
      break;
    case kElementShapetype:
      OnShapetypeStart();
      break;
    case kElementTextbox:
      if (!object) OnTextboxStart(true);
      break;
    default:
      break;
  }
}

// Members that are plain figures, rectangles among them, are dropped, though a rectangle outside a
// group is imported. What the switch doesn't take goes on to OnShapeChild with the group as
// current object, so a wrap or fill applies to the group itself.
void CFImport::OnGroupChild() {
  const ElementKey key = CurrentElementKey();
  if (key == MakeElementKey(kNsVmlOffice, kElementDiagram)) return;
  if (m_xmlState.context->namespaceId == kNsVml) {
    switch (m_xmlState.context->elementId) {
      case kElementArc:
      case kElementCurve:
      case kElementLine:
      case kElementOval:
      case kElementPolyline:
      case kElementRect:
      case kElementRoundrect:
        return;
      case kElementGroup:
        OnGroupStart();
        return;
      case kElementImage:
        OnImageStart();
        return;
      case kElementShape:
        OnShapeStart(VmlShapeKind::kMemberShape);
        return;
      case kElementShapetype:
        OnShapetypeStart();
        return;
      default:
        break;
    }
  }
  OnShapeChild();
}

void CFImport::ReadShapeAttributes(bool accept_type) {
  while (NextAttribute()) {
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeAdj:
      case kAttributeEquationxml:
      case kAttributeGfxdata:
      case kAttributePath:
        break;
      case kAttributeLowerType:
        if (accept_type) ApplyShapeTypeRef();
        break;
      default:
        // The shape reader is asked only for what the common reader refused. Its own result is not
        // needed, as an attribute unknown to both is simply dropped.
        if (!ParseVmlCommonAttribute()) ParseVmlShapeAttribute();
        break;
    }
  }
}

// Turns the width and height parked in right and bottom into edges: left 100 and width 300 give
// right 400. It must run once per object and after its attributes, since a second run would add
// left and top again. The result is true if the object is to be skipped, be it for an empty box or
// a flag set earlier.
bool CFImport::CloseShapeBox(DrawingObject& object) {
  MarkIgnoredShape();
  const int32_t width = object.right;
  const int32_t height = object.bottom;
  if (width > 0 && height > 0) {
    object.right = ClampedSum(object.left, width);
    object.bottom = ClampedSum(object.top, height);
  } else {
    object.flags |= DrawingObject::kSkip;
  }
  return (object.flags & DrawingObject::kSkip) != 0;
}

void CFImport::OnShapeStart(VmlShapeKind kind) {
  OpenDrawingObject(false);
  DrawingObject* object = CurrentDrawingObject();
  if (kind == VmlShapeKind::kTopLevelShape && object->level == 1)
    object->flags |= DrawingObject::kTopLevelShape;
  ReadShapeAttributes(kind != VmlShapeKind::kRectangle);
  object = CurrentDrawingObject();
  bool skipped = CloseShapeBox(*object);
  // The limit itself is already too tall: in a header or footer a height of 5759 stays and 5760 is
  // skipped. The subtraction is done in 64 bits so that it can't overflow.
  if (!skipped && m_storyState.storyMode == StoryMode::kHeaderFooter &&
      int64_t{object->bottom} - object->top >= kMaxHeaderFooterShapeHeight) {
    object->flags |= DrawingObject::kSkip;
    skipped = true;
  }
  if (skipped) {
    // Without a child handler the content goes unread, but OnShapeEnd must still run to remove the
    // object and return to its parent.
    SetEndHandler(&CFImport::OnShapeEnd);
    return;
  }
  // Set after the attributes, so a rectangle overrides any type that an spt attribute gave it.
  if (kind == VmlShapeKind::kRectangle) object->shapeType = DrawingObject::kShapeRectangle;
  PushHandlers(&CFImport::OnShapeChild, &CFImport::OnShapeEnd);
}

// Closes shapes and top-level text boxes alike. An object at level 1, or one directly below
// savedDrawingObjectNumber, gets an anchor of its own; other members get none here. The parent's
// number is fetched before the object may be removed.
void CFImport::OnShapeEnd() {
  FinishShapeAttributes();
  const int32_t b = ParentObjectNumber();
  DrawingState& s = m_drawingState;
  const int32_t number = s.drawingObjectNumber;
  const DrawingObject* object = CurrentDrawingObject();
  if (object != nullptr && (object->flags & DrawingObject::kSkip) != 0) {
    // Object numbers start at 1, so number equals size for the last entry. Only that one may be
    // removed, because taking out an earlier one would shift the numbers of those behind it; such
    // an object stays in the list with its skip flag.
    if (static_cast<size_t>(number) == s.drawingObjects.size()) s.drawingObjects.pop_back();
  } else if (object != nullptr && (object->level == 1 || (s.savedDrawingObjectNumber != 0 &&
                                                          b == s.savedDrawingObjectNumber))) {
    RecordObjectAnchor();
  }
  EnterDrawingObject(b);
}

void CFImport::OnGroupStart() {
  OpenDrawingObject(true);
  DrawingObject* object = CurrentDrawingObject();
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    switch (a.attributeId) {
      case kAttributeEditas:
        // A group with an editas word other than canvas is skipped; one without the attribute is
        // kept.
        if (FindName(a.value.c_str(), kEditAsWords) != kEditAsCanvas)
          object->flags |= DrawingObject::kSkip;
        break;
      case kAttributeTablelimits:
      case kAttributeTableproperties:
        break;
      default:
        // Of the shape attributes a group takes just the two for fill; stroke, type and the like
        // are passed over.
        if (!ParseVmlCommonAttribute()) {
          if (a.attributeId == kAttributeFillcolor) {
            uint32_t color = 0;
            if (ParseVmlColor(a.value.c_str(), &color)) object->fillColor = color;
          } else if (a.attributeId == kAttributeFilled) {
            SetFlagBit(object->flags, DrawingObject::kFilled, ParseVmlBoolean(a.value.c_str()));
          }
        }
        break;
    }
  }
  if (CloseShapeBox(*object)) {
    SetEndHandler(&CFImport::OnGroupEnd);
  } else {
    PushHandlers(&CFImport::OnGroupChild, &CFImport::OnGroupEnd);
  }
}

// Records the group's coordinate space and, for the outermost group, brings all members to the
// scale of its box. A group that is still the last entry in the list has no members left and is
// removed.
void CFImport::OnGroupEnd() {
  FinishShapeAttributes();
  const int32_t b = ParentObjectNumber();
  DrawingState& s = m_drawingState;
  const int32_t number = s.drawingObjectNumber;
  DrawingObject* group = CurrentDrawingObject();
  const bool last = static_cast<size_t>(number) == s.drawingObjects.size();
  if (group == nullptr || (group->flags & DrawingObject::kSkip) != 0 || last) {
    if (group != nullptr && last) s.drawingObjects.pop_back();
    EnterDrawingObject(b);
    return;
  }
  const int32_t w = ClampedDifference(group->right, group->left);
  const int32_t h = ClampedDifference(group->bottom, group->top);
  // A coordinate size that is not positive is replaced by the box size, so this axis is not
  // scaled.
  const int32_t cx = group->coordSizeX > 0 ? group->coordSizeX : w;
  const int32_t cy = group->coordSizeY >= 1 ? group->coordSizeY : h;
  group->groupOriginX = group->coordOriginX;
  group->groupOriginY = group->coordOriginY;
  group->groupFarX = ClampedSum(group->coordOriginX, cx);
  group->groupFarY = ClampedSum(group->coordOriginY, cy);
  // Inner groups just store their origin and far corner. They are scaled later, together with all
  // other members, when the outermost group ends, so nothing is anchored or scaled here for them.
  if (group->level == 1) {
    RecordObjectAnchor();
    if (w != cx || h != cy) {
      // Objects are appended in reading order, so those from the group's own entry to the end of
      // the list are the group and its members. With a box 2000 wide and a coordinate width of
      // 1000, a member's left of 300 becomes 600.
      for (size_t i = static_cast<size_t>(number) - 1; i < s.drawingObjects.size(); ++i) {
        DrawingObject& o = s.drawingObjects[i];
        const bool is_group = (o.flags & DrawingObject::kGroup) != 0;
        // The group's own box is already in the target scale and must not be scaled again. Its
        // coordinate space is, below: origin 100 and far edge 1100 become 200 and 2200, as wide as
        // the box of 2000.
        if (i + 1 != static_cast<size_t>(number)) {
          o.left = MulDiv(o.left, w, cx);
          o.right = MulDiv(o.right, w, cx);
          o.top = MulDiv(o.top, h, cy);
          o.bottom = MulDiv(o.bottom, h, cy);
        }
        if (is_group) {
          o.groupOriginX = MulDiv(o.groupOriginX, w, cx);
          o.groupFarX = MulDiv(o.groupFarX, w, cx);
          o.groupOriginY = MulDiv(o.groupOriginY, h, cy);
          o.groupFarY = MulDiv(o.groupFarY, h, cy);
        }
      }
    }
  }
  EnterDrawingObject(b);
}

void CFImport::OnShapetypeStart() {
  DrawingState& s = m_drawingState;
  // A shapetype inside another is ignored. No end handler is set for it either, so the outer
  // template stays the current one.
  if (s.insideShapeType) return;
  s.insideShapeType = true;
  s.shapeTypes.emplace_back();
  // Counts from 1, with 0 for none. While it is set, the attribute readers and OnShapeChild work
  // on this template through CurrentDrawingObject. CloseShapeBox is not called for a template, so
  // its right and bottom remain a width and a height.
  s.currentShapeType = static_cast<int32_t>(s.shapeTypes.size());
  ReadShapeAttributes(false);
  if ((CurrentDrawingObject()->flags & DrawingObject::kSkip) != 0) {
    SetEndHandler(&CFImport::OnShapetypeEnd);
  } else {
    PushHandlers(&CFImport::OnShapeChild, &CFImport::OnShapetypeEnd);
  }
}

void CFImport::OnShapetypeEnd() {
  m_drawingState.currentShapeType = 0;
  m_drawingState.insideShapeType = false;
}

// Looks up the template by its interned name, without the leading "#" of the reference. The first
// match wins, and only templates read before this attribute can be found.
void CFImport::ApplyShapeTypeRef() {
  WideStringView name = m_xmlState.attributes.value;
  if (!name.empty() && name.front() == WTEXT('#')) name.remove_prefix(1);
  const int32_t id = static_cast<int32_t>(m_builderState.documentNames.Intern(name));
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr || id == 0) return;
  for (const DrawingObject& shape_type : m_drawingState.shapeTypes) {
    if (shape_type.nameId == id) {
      object->MergeShapeType(shape_type);
      return;
    }
  }
}

// Serves two cases. A text box directly in w:pict opens its own object and closes it like a shape;
// one inside a shape adds its margins and content to the current object. The second case is
// refused for groups, for pictures and for an object that already holds captured content.
void CFImport::OnTextboxStart(bool top_level) {
  DrawingObject* object = nullptr;
  if (top_level) {
    OpenDrawingObject(false);
    object = CurrentDrawingObject();
    object->flags |= DrawingObject::kTopLevel;
    object->shapeType = DrawingObject::kShapeTextBox;
  } else {
    object = CurrentDrawingObject();
    if (object == nullptr ||
        (object->flags & (DrawingObject::kGroup | DrawingObject::kCapturedContent)) != 0 ||
        object->kind == DrawingObject::kKindPicture) {
      return;
    }
  }
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    switch (a.attributeId) {
      case kAttributeLowerId:
        object->nameId = static_cast<int32_t>(m_builderState.documentNames.Intern(a.value));
        break;
      case kAttributeInset:
        ParseTextboxInset();
        break;
      case kAttributeInsetmode:
        // Any mode but custom sets the margins to 0. As inset writes the same fields, whichever of
        // the two attributes comes later decides.
        if (FindName(a.value.c_str(), kInsetModeWords) != kInsetModeCustom)
          object->marginLeft = object->marginTop = object->marginRight = object->marginBottom = 0;
        break;
      case kAttributeStyle:
        ParseShapeStyle();
        break;
      default:
        break;
    }
  }
  if (top_level) {
    if (CloseShapeBox(*object)) {
      SetEndHandler(&CFImport::OnShapeEnd);
    } else {
      PushHandlers(&CFImport::OnTextboxChild, &CFImport::OnShapeEnd);
    }
    return;
  }
  MarkIgnoredShape();
  // No end handler is needed here: the object belongs to the enclosing shape, whose own end
  // handler closes it.
  if ((object->flags & DrawingObject::kSkip) == 0) PushStartHandler(&CFImport::OnTextboxChild);
}

void CFImport::OnTextboxChild() {
  if (CurrentElementKey() != MakeElementKey(kNsWordprocessingMain, kElementTxbxContent)) return;
  // A capture that is already running is left alone, and no second one is requested.
  if (!m_xmlState.capturing) m_xmlState.parseFlags |= CaptureRequested;
  SetEndHandler(&CFImport::RestoreStartHandler);
}

void CFImport::OnShapeChild() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  const ElementKey key = CurrentElementKey();
  if (key == MakeElementKey(kNsVmlWord, kElementWrap)) {
    // Set even for a wrap without a type, so the mere presence of the element is recorded. A type
    // that is not recognized leaves the other wrap flags as they are.
    object->flags |= DrawingObject::kExplicitWrap;
    if (!FindAttribute(kAttributeLowerType)) return;
    switch (FindName(m_xmlState.attributes.value.c_str(), kVmlWrapWords)) {
      case kWrapNone:
        object->flags |= DrawingObject::kNoWrap;
        break;
      case kWrapSquare:
      case kWrapThrough:
      case kWrapTight:
        object->flags &= ~static_cast<uint32_t>(DrawingObject::kWrapTopAndBottom);
        break;
      case kWrapTopAndBottom:
        object->flags |= DrawingObject::kWrapTopAndBottom;
        break;
      default:
        break;
    }
  } else if (key == VmlKey(kElementFill)) {
    OnFillStart(*object);
  } else if (key == VmlKey(kElementImagedata)) {
    OnImagedataStart();
  } else if (key == VmlKey(kElementTextbox)) {
    OnTextboxStart(false);
  }
}

void CFImport::OnFillStart(DrawingObject& object) {
  // A fill element starts afresh: the colour from the shape's fillcolor is dropped and the fill
  // switched on, before color and on may change both. A fill without a usable color thus ends with
  // kNoFill.
  object.fillColor = DrawingObject::kNoFill;
  object.flags |= DrawingObject::kFilled;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    if (a.attributeId == kAttributeColor) {
      uint32_t color = 0;
      if (ParseVmlColor(a.value.c_str(), &color)) object.fillColor = color;
    } else if (a.attributeId == kAttributeOn) {
      SetFlagBit(object.flags, DrawingObject::kFilled, ParseVmlBoolean(a.value.c_str()));
    } else if (a.attributeId == kAttributeLowerId && a.namespaceId == kNsRelationshipReferences &&
               (object.flags & DrawingObject::kGroup) == 0 &&
               object.kind != DrawingObject::kKindPicture && object.picture == 0) {
      if (ResolveVmlPictureRel()) {
        PictureRecord& picture = m_drawingState.currentPicture;
        if (picture.oleReference == 0) picture.oleReference = FindOleReference(object);
        CheckPicturePart();
        AttachCurrentPicture(object);
      }
      // Done whether or not the relationship led to a picture, so that the next one starts with an
      // empty record.
      m_drawingState.currentPicture.Reset();
    }
  }
}

void CFImport::AttachCurrentPicture(DrawingObject& object) {
  DrawingState& s = m_drawingState;
  s.anchoredPictures.push_back(std::move(s.currentPicture));
  s.currentPicture.Reset();
  // Taken after the push, so the number counts from 1 and 0 keeps meaning that the object has no
  // picture.
  object.picture = static_cast<int32_t>(s.anchoredPictures.size());
}

void CFImport::OnImagedataStart() {
  DrawingObject* object = CurrentDrawingObject();
  // The first picture wins: if a fill has already attached one, the imagedata is ignored. Groups
  // can't hold a picture.
  if (object == nullptr || (object->flags & DrawingObject::kGroup) != 0 || object->picture != 0)
    return;
  PictureRecord& picture = m_drawingState.currentPicture;
  WideString href;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    if (a.attributeId == kAttributeHref && a.namespaceId == kNsVmlOffice) {
      href = a.value;
    } else if (a.attributeId == kAttributeLowerId && a.namespaceId == kNsRelationshipReferences) {
      ResolveVmlPictureRel();
    }
  }
  // The href counts only if the relationship gave neither a part nor a link, whatever the order of
  // the attributes. With no source at all the record is reset, so nothing of it carries over to
  // the next picture.
  if (picture.partName.empty() && picture.linkPath.empty()) {
    if (href.empty()) {
      picture.Reset();
      return;
    }
    picture.linkPath = std::move(href);
    SetPictureLinkPath();
  }
  if (picture.oleReference == 0) picture.oleReference = FindOleReference(*object);
  CheckPicturePart();
  AttachCurrentPicture(*object);
  object->kind = DrawingObject::kKindPicture;
  // An object is either a picture or a text box. Text captured earlier is released here, and the
  // flag is cleared so that nobody uses the cleared variant; a text box that comes after is
  // refused by OnTextboxStart.
  if ((object->flags & DrawingObject::kCapturedContent) != 0) {
    VariantClear(&object->capturedContent);
    object->flags &= ~static_cast<uint32_t>(DrawingObject::kCapturedContent);
  }
}

void CFImport::OnImageStart() {
  // A v:image opens no object of its own: what it gives applies to the
  // enclosing group.
  ReadShapeAttributes(false);
  PushStartHandler(&CFImport::OnShapeChild);
}

// Decides what remains of the element. If the last new anchor leads to an object with a picture,
// and that object is inline or stands in w:object, the picture goes into the text. After that, or
// for w:object in any case, all lists are cut back to the snapshot; otherwise the objects of
// w:pict stay.
void CFImport::OnPictEnd() {
  DrawingState& s = m_drawingState;
  const bool object_element = s.insideObject;
  s.insideObject = false;
  const PictSnapshot snapshot = s.snapshot;
  bool inline_picture = false;
  if (m_builder->m_anchors.size() > snapshot.anchors) {
    const int32_t o = m_builder->m_anchors.back().object;
    if (o >= 1 && static_cast<size_t>(o) <= s.drawingObjects.size()) {
      DrawingObject& object = s.drawingObjects[static_cast<size_t>(o) - 1];
      const int32_t p = object.picture;
      if (p >= 1 && static_cast<size_t>(p) <= s.anchoredPictures.size() &&
          ((object.flags & DrawingObject::kInline) != 0 || object_element)) {
        PictureRecord& q = s.anchoredPictures[static_cast<size_t>(p) - 1];
        if (q.oleReference == 0) q.oleReference = FindOleReference(object);
        // kNameStripped makes sure the prefix is taken off once per object, since the loop further
        // down may meet the same objects.
        if (object.nameId != 0 && (object.flags & DrawingObject::kNameStripped) == 0) {
          object.flags |= DrawingObject::kNameStripped;
          StripObjectIdPrefix(object.nameId, m_builderState.documentNames,
                              m_builderState.featureMask);
        }
        q.nameId = object.nameId;
        // The anchor character goes in first, so the position recorded next is the text length
        // that includes it.
        m_builder->AppendChar(host_unit::kObjectAnchor);
        EmitCharFormat(false);
        q.anchorPosition = m_builder->TextLength();
        // The size comes from the picture itself, else from the object's box, else from the size
        // w:object declared. A picture without a width in a box from 100 to 400 gets 300.
        if (q.width < 1) {
          q.width = ClampedDifference(object.right, object.left);
          if (q.width < 1) q.width = s.declaredWidth;
        }
        if (q.height < 1) {
          q.height = ClampedDifference(object.bottom, object.top);
          if (q.height < 1) q.height = s.declaredHeight;
        }
        // A copy is handed to the builder because the record in anchoredPictures is cut off below.
        PictureRecord copy;
        copy.Assign(q);
        m_builder->m_pictures.push_back(std::move(copy));
        inline_picture = true;
      }
    }
  }
  if (!inline_picture && !object_element) {
    for (size_t i = snapshot.objects; i < s.drawingObjects.size(); ++i) {
      DrawingObject& object = s.drawingObjects[i];
      if (object.nameId != 0 && (object.flags & DrawingObject::kNameStripped) == 0) {
        object.flags |= DrawingObject::kNameStripped;
        StripObjectIdPrefix(object.nameId, m_builderState.documentNames,
                            m_builderState.featureMask);
      }
    }
    return;
  }
  // For w:object this also runs when no picture was found, and then the element leaves nothing in
  // these lists.
  CutBack(m_builder->m_anchors, snapshot.anchors);
  CutBack(s.anchoredPictures, snapshot.pictures);
  CutBack(s.textFrameBlocks, snapshot.frameBlocks);
  CutBack(s.drawingObjects, snapshot.objects);
  // The current object may have been among those cut off. Its number would then point past the end
  // of the list, so the state goes back to no object.
  if (static_cast<size_t>(s.drawingObjectNumber) > s.drawingObjects.size()) EnterDrawingObject(0);
}
