// The readers of VML attributes: the common and shape attributes of VML
// elements, fill, coordinate pairs, the CSS-like shape style and text-box
// insets, each applied to the current drawing object.
#include <algorithm>
#include <array>

#include "import/cf_import.h"
#include "import/graphics/vml_style_words.h"
#include "import/xml/value_parsers.h"
#include "runtime/names/name_search.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string_helpers.h"

namespace {

// Attributes of the common and the shape readers accepted without effect.
constexpr std::array<AttributeId, 28> kCommonAttributesWithoutEffect = {kAttributeAllowoverlap,
                                                                        kAttributeAlt,
                                                                        kAttributeBorderbottomcolor,
                                                                        kAttributeBorderleftcolor,
                                                                        kAttributeBorderrightcolor,
                                                                        kAttributeBordertopcolor,
                                                                        kAttributeButton,
                                                                        kAttributeClass,
                                                                        kAttributeDgmlayout,
                                                                        kAttributeDgmlayoutmru,
                                                                        kAttributeDgmnodekind,
                                                                        kAttributeDoubleclicknotify,
                                                                        kAttributeHr,
                                                                        kAttributeHralign,
                                                                        kAttributeHref,
                                                                        kAttributeHrnoshade,
                                                                        kAttributeHrpct,
                                                                        kAttributeHrstd,
                                                                        kAttributeInsetmode,
                                                                        kAttributeOned,
                                                                        kAttributePrint,
                                                                        kAttributeRegroupid,
                                                                        kAttributeSpid,
                                                                        kAttributeLowerTarget,
                                                                        kAttributeTitle,
                                                                        kAttributeUserdrawn,
                                                                        kAttributeUserhidden,
                                                                        kAttributeWrapcoords};
// ParseVmlShapeAttribute looks here before it asks ParseFillAttribute, so an attribute listed here
// never reaches the fill reader. fillcolor and filled must therefore stay out of the list.
constexpr std::array<AttributeId, 13> kShapeAttributesWithoutEffect = {
    kAttributeBwmode,     kAttributeBwnormal,   kAttributeBwpure,        kAttributeChromakey,
    kAttributeClip,       kAttributeCliptowrap, kAttributeConnectortype, kAttributeForcedash,
    kAttributeInsetpen,   kAttributeOleicon,    kAttributeOpacity,       kAttributePreferrelative,
    kAttributeStrokecolor};

// Text-box inner margins without an inset attribute: left, top, right, bottom.
constexpr std::array<int32_t, 4> kDefaultInset = {144, 72, 144, 72};
// coordsize values that are not positive.
constexpr int32_t kDefaultCoordSize = 1000;

template <size_t N>
bool Contains(const std::array<AttributeId, N>& ids, AttributeId id) {
  return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// Only the space counts as blank. A tab or a line break stays part of the entry or name it stands
// in.
bool IsBlank(WCHAR c) { return c == WTEXT(' '); }

// Returns text.size() when nothing but blanks is left, so a caller must check the result before it
// uses it as an index.
size_t SkipBlanks(const WideString& text, size_t i) {
  while (i < text.size() && IsBlank(text[i])) ++i;
  return i;
}

// The end of an entry of a coordinate pair or an inset: the next "," or
// blank, or the end.
size_t EntryEnd(const WideString& text, size_t i) {
  while (i < text.size() && text[i] != WTEXT(',') && !IsBlank(text[i])) ++i;
  return i;
}

}  // namespace

// Text that is neither of the two false words counts as true, so an unknown word switches a flag
// on. The ole attribute tests for an empty value itself before it comes here.
bool ParseVmlBoolean(const WCHAR* text) {
  const int32_t word = FindName(text, kVmlBooleanWords);
  return word != kVmlF && word != kVmlFalse;
}

// The axis selects the dpi that ParseMeasure gets, and default_unit is handed on for numbers that
// carry no unit of their own. A negative dpi is raised to 0 first, because the cast to unsigned
// would turn -1 into 4294967295.
int32_t CFImport::VmlLength(const WCHAR* text, bool vertical, int32_t default_unit) const {
  const ScreenResolution& screen = m_storyState.screen;
  const int32_t dpi = vertical ? screen.y : screen.x;
  return ParseMeasure(text, static_cast<uint32_t>(std::max(dpi, 0)), 0, default_unit);
}

// The result says whether the attribute is used up, which includes those accepted without effect.
// On false the caller tries its next reader: ReadShapeAttributes goes on to
// ParseVmlShapeAttribute, OnGroupStart to its own fill attributes. Without a current object the
// answer is false as well.
bool CFImport::ParseVmlCommonAttribute() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return false;
  const AttributeCursor& a = m_xmlState.attributes;
  switch (a.attributeId) {
    case kAttributeAllowincell:
      SetFlagBit(object->flags, DrawingObject::kLayoutInCell, ParseVmlBoolean(a.value.c_str()));
      return true;
    case kAttributeBullet: {
      const int32_t word = FindName(a.value.c_str(), kVmlBooleanWords);
      // The flag is set but not cleared by a false word, so a skip decided by another attribute
      // survives. CloseShapeBox later reports the flag, and the content of the element is then not
      // read.
      if (word != kVmlF && word != kVmlFalse) object->flags |= DrawingObject::kSkip;
      return true;
    }
    case kAttributeCoordorigin:
      ParseCoordPair(false);
      return true;
    case kAttributeCoordsize:
      ParseCoordPair(true);
      return true;
    case kAttributeLowerId:
      // The interned number is what ApplyShapeTypeRef compares when a shape refers to a template,
      // so both sides must intern through the same documentNames.
      object->nameId = static_cast<int32_t>(m_builderState.documentNames.Intern(a.value));
      return true;
    case kAttributeStyle:
      ParseShapeStyle();
      return true;
    default:
      return Contains(kCommonAttributesWithoutEffect, a.attributeId);
  }
}

// Second reader in the chain: it takes what ParseVmlCommonAttribute refused and leaves the rest to
// ParseFillAttribute, whose answer becomes its own.
bool CFImport::ParseVmlShapeAttribute() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return false;
  const AttributeCursor& a = m_xmlState.attributes;
  switch (a.attributeId) {
    case kAttributeOle:
      SetFlagBit(object->flags, DrawingObject::kOleAttribute,
                 !a.value.empty() && ParseVmlBoolean(a.value.c_str()));
      return true;
    case kAttributeSpt: {
      const int32_t type = ParseInt32(a.value.c_str(), true);
      // A number outside 0 to kShapeTypeLast leaves the shape type as it was, yet the attribute
      // counts as read.
      if (type >= 0 && type <= DrawingObject::kShapeTypeLast) object->shapeType = type;
      return true;
    }
    case kAttributeStroked:
      SetFlagBit(object->flags, DrawingObject::kFramed, ParseVmlBoolean(a.value.c_str()));
      return true;
    case kAttributeStrokeweight: {
      // A number without a unit is taken as EMU here, unlike the box lengths of the style. A
      // negative width is ignored; GrowTextFrameToHostMinimum later reserves twice this width for
      // a framed object.
      const int32_t width = VmlLength(a.value.c_str(), true, kMeasureEmu);
      if (width >= 0) object->borderWidth = width;
      return true;
    }
    default:
      if (Contains(kShapeAttributesWithoutEffect, a.attributeId)) return true;
      return ParseFillAttribute();
  }
}

bool CFImport::ParseFillAttribute() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return false;
  const AttributeCursor& a = m_xmlState.attributes;
  if (a.attributeId == kAttributeFillcolor) {
    uint32_t color = 0;
    // A colour that can't be parsed keeps the former fill colour. The attribute is still reported
    // as read, so no other reader tries it.
    if (ParseVmlColor(a.value.c_str(), &color)) object->fillColor = color;
    return true;
  }
  if (a.attributeId == kAttributeFilled) {
    SetFlagBit(object->flags, DrawingObject::kFilled, ParseVmlBoolean(a.value.c_str()));
    return true;
  }
  return false;
}

// Reads two numbers parted by one comma or blank, with further blanks allowed in front of each.
// For "100, 200" the first entry ends at index 3, reading goes on at 4, the blank there is skipped
// and the second entry starts at 5. The same text form serves coordorigin and coordsize, which
// `size` tells apart.
void CFImport::ParseCoordPair(bool size) {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  const WideString& text = m_xmlState.attributes.value;
  std::array<int32_t, 2> values{};
  size_t i = 0;
  for (int32_t& value : values) {
    i = SkipBlanks(text, i);
    const size_t end = EntryEnd(text, i);
    value = ParseInt32(WideString(text, i, end - i).c_str(), true);
    // Capped at the length so that the next entry can still be cut from the text. For "5" the
    // first entry ends at 1, end + 1 would be 2, and the cap brings i back to 1, which gives an
    // empty second entry.
    i = std::min(end + 1, text.size());  // past the separator
  }
  if (!size) {
    object->coordOriginX = values[0];
    object->coordOriginY = values[1];
    return;
  }
  // A group stores 0 for a size that is not positive, and OnGroupEnd then puts the group's own
  // width or height in its place, which amounts to a scale of 1. Other objects get the fixed
  // default.
  const int32_t fallback = (object->flags & DrawingObject::kGroup) != 0 ? 0 : kDefaultCoordSize;
  object->coordSizeX = values[0] > 0 ? values[0] : fallback;
  object->coordSizeY = values[1] > 0 ? values[1] : fallback;
}

// Width and height are parked in right and bottom until CloseShapeBox adds left and top to them.
// Because of this a style may name position and size in either order.
void CFImport::ApplyStyleProperty(DrawingObject& object, int32_t property,
                                  const WideString& value) {
  const WCHAR* text = value.c_str();
  const int32_t word = FindName(text, kStyleValueWords);
  // A nested object may give plain numbers, which are units of its group's coordinate space and
  // are scaled in OnGroupEnd. Elsewhere no default unit is offered for a number without one.
  const int32_t unit =
      (object.flags & DrawingObject::kNested) != 0 ? kMeasurePlainNumber : kMeasureNoDefault;
  using D = DrawingObject;
  switch (property) {
    case kStyleLeft:
    case kStyleMarginLeft:
      // left and margin-left share one field, as do top and margin-top, so the later one in the
      // style wins. "auto" leaves the field untouched.
      if (word != kValueAuto) object.left = VmlLength(text, false, unit);
      break;
    case kStyleTop:
    case kStyleMarginTop:
      if (word != kValueAuto) object.top = VmlLength(text, true, unit);
      break;
    case kStyleWidth:
      if (word != kValueAuto) object.right = VmlLength(text, false, unit);
      break;
    case kStyleHeight:
      if (word != kValueAuto) object.bottom = VmlLength(text, true, unit);
      break;
    case kStylePositionHorizontal:
    case kStylePositionVertical: {
      const bool horizontal = property == kStylePositionHorizontal;
      // -1 stands for no match and keeps the alignment the object already has. Side words count
      // only on their own axis: "left" does nothing for the vertical position, "top" nothing for
      // the horizontal one.
      int32_t alignment = -1;
      if (word == kValueAbsolute) alignment = D::kAlignOffset;
      if (word == (horizontal ? kValueLeft : kValueTop)) alignment = D::kAlignStart;
      if (word == kValueCenter) alignment = D::kAlignCenter;
      if (word == (horizontal ? kValueRight : kValueBottom)) alignment = D::kAlignEnd;
      if (word == kValueInside) alignment = D::kAlignInside;
      if (word == kValueOutside) alignment = D::kAlignOutside;
      if (alignment >= 0)
        (horizontal ? object.horizontalAlignment : object.verticalAlignment) = alignment;
      break;
    }
    case kStylePositionHorizontalRelative:
      if (word == kValueMargin) object.horizontalReference = D::kHorizontalMargin;
      if (word == kValuePage) object.horizontalReference = D::kHorizontalPage;
      if (word == kValueText) object.horizontalReference = D::kHorizontalColumn;
      if (word == kValueChar) object.horizontalReference = D::kHorizontalCharacter;
      break;
    case kStylePositionVerticalRelative:
      if (word == kValueMargin) object.verticalReference = D::kVerticalMargin;
      if (word == kValuePage) object.verticalReference = D::kVerticalPage;
      if (word == kValueText) object.verticalReference = D::kVerticalParagraph;
      if (word == kValueLine) object.verticalReference = D::kVerticalLine;
      break;
    case kStyleWrapDistanceLeft:
      object.wrapLeft = VmlLength(text, false, kMeasureEmu);
      break;
    case kStyleWrapDistanceRight:
      object.wrapRight = VmlLength(text, false, kMeasureEmu);
      break;
    case kStyleWrapDistanceTop:
      object.wrapTop = VmlLength(text, true, kMeasureEmu);
      break;
    case kStyleWrapDistanceBottom:
      object.wrapBottom = VmlLength(text, true, kMeasureEmu);
      break;
    case kStyleZIndex:
      // A negative z-index sets the flag; zero or a positive one does not clear it.
      if (ParseInt32(text, true) < 0) object.flags |= D::kBehindText;
      break;
    default:
      break;
  }
}

// Walks through "name:value" pairs parted by semicolons and hands each known property to
// ApplyStyleProperty. In "width:72pt;height:36pt" the colon is at 5, the value runs from 6 up to
// the semicolon at 10, and the next pair starts at 11. Unknown names are passed over, while a pair
// without a name or a value ends the reading; what was applied before stays.
void CFImport::ParseShapeStyle() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  const WideString& text = m_xmlState.attributes.value;
  size_t i = 0;
  while (true) {
    i = SkipBlanks(text, i);
    const size_t colon = text.find(WTEXT(':'), i);
    if (colon == WideString::npos) return;
    WideString name(text, i, colon - i);
    if (TrimBlanks(name) == 0) return;
    i = SkipBlanks(text, colon + 1);
    if (i >= text.size()) return;
    size_t after = 0;  // behind the value, or behind its closing mark
    bool quoted = false;
    WideString value;
    // A quoted value ends at the same kind of mark that opened it, so it may hold semicolons and
    // the other mark. If the closing mark is absent, the rest of the text is the value.
    if (text[i] == WTEXT('"') || text[i] == WTEXT('\'')) {
      quoted = true;
      const size_t close = text.find(text[i], i + 1);
      const size_t stop = close == WideString::npos ? text.size() : close;
      value.assign(text, i + 1, stop - i - 1);
      after = close == WideString::npos ? text.size() : close + 1;
    } else {
      const size_t semicolon = text.find(WTEXT(';'), i);
      const size_t stop = semicolon == WideString::npos ? text.size() : semicolon;
      value.assign(text, i, stop - i);
      after = stop;
    }
    if (TrimBlanks(value) == 0) return;
    const int32_t property = FindName(name.c_str(), kStylePropertyNames);
    if (property >= 0) ApplyStyleProperty(*object, property, value);
    if (after >= text.size()) return;
    // Behind a closing mark, `after` may not be at a semicolon yet, so anything up to the next one
    // is skipped. An unquoted value already stopped at its semicolon.
    if (quoted) {
      after = text.find(WTEXT(';'), after);
      if (after == WideString::npos) return;
    }
    i = after + 1;
  }
}

// Works on a copy of the defaults in the order left, top, right, bottom; an empty entry keeps its
// default and a negative length becomes 0. With "1pt,,2pt" left and right are read, while top and
// bottom both stay at 72.
void CFImport::ParseTextboxInset() {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return;
  const WideString& text = m_xmlState.attributes.value;
  std::array<int32_t, 4> margins = kDefaultInset;
  size_t i = 0;
  for (int32_t& margin : margins) {
    // The step past the separator can put i one beyond the end of the text, so this check must
    // come before an entry is cut out.
    if (i >= text.size()) break;
    i = SkipBlanks(text, i);
    const size_t end = EntryEnd(text, i);
    if (end > i)
      margin =
          std::max(VmlLength(WideString(text, i, end - i).c_str(), true, kMeasureNoDefault), 0);
    i = end + 1;  // past the separator
  }
  // All four margins are written even if the text held no entry, so the defaults then replace
  // whatever the object had before.
  object->marginLeft = margins[0];
  object->marginTop = margins[1];
  object->marginRight = margins[2];
  object->marginBottom = margins[3];
}
