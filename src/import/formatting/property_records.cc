// The replay of property token streams onto ParagraphProperties and
// RunProperties, the sorted tab list and the setters the property handlers
// use for attribute texts.
#include "import/formatting/property_records.h"

#include <algorithm>
#include <limits>

#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"

namespace {

// `value` when it lies in [0, count), else `fallback`.
int32_t IndexOr(int32_t value, int32_t count, int32_t fallback) {
  return value >= 0 && value < count ? value : fallback;
}

// A theme colour member: -1 (not given) reads as none.
int32_t ThemeColorValue(int32_t value) { return value == -1 ? kThemeColorNone : value; }

// Only the bits in `flag` change, so flags a stream does not mention keep the value they had
// before the replay.
void SetFlag(uint32_t& flags, uint32_t flag, bool on) {
  if (on) {
    flags |= flag;
  } else {
    flags &= ~flag;
  }
}

// The position in a paragraph's border set of a border group's side key;
// -1 for the sides a paragraph has not (insideH, insideV).
int32_t ParagraphBorderSide(int32_t side) {
  // The insideH and insideV keys match neither the outer sides nor the two keys passed here, so
  // they come back as -1 and ParagraphProperties::ApplyTokens ends its replay on them.
  return BorderSidePosition(side, property_key::kSideBetween, property_key::kSideBar);
}

// The first-line indent of a hanging indent: minus `hanging`, within int32.
int32_t NegatedHanging(int32_t hanging) {
  // The negation runs in 64 bits because the lowest int32 has no positive counterpart. A hanging
  // of 360 gives -360, and -2147483648 gives 2147483647 after the cap.
  return static_cast<int32_t>(
      std::min<int64_t>(-int64_t{hanging}, std::numeric_limits<int32_t>::max()));
}

}  // namespace

int32_t BorderSidePosition(int32_t side, int32_t fifth, int32_t sixth) {
  namespace key = property_key;
  switch (side) {
    case key::kSideTop:
      return kSideTop;
    case key::kSideLeft:
      return kSideLeft;
    case key::kSideBottom:
      return kSideBottom;
    case key::kSideRight:
      return kSideRight;
    default:
      break;
  }
  // These two keys arrive as arguments, so they can't be case labels. The result is the slot
  // number 4 or 5 whichever keys the caller passes.
  if (side == fifth) return kSideBetween;
  if (side == sixth) return kSideBar;
  return -1;
}

bool ReadBorderSpec(TokenReader& reader, BorderSpec& border) {
  namespace key = property_key;
  for (;;) {
    const int32_t member = reader.Next();
    // The end marker has no value after it, so it must be tested before the second Next(). Reading
    // a value first would swallow the key that follows the group.
    if (member == kPropertyGroupEnd) return true;
    const int32_t value = reader.Next();
    if (member == key::kBorderSpace) {
      border.space = value;
    } else if (member == key::kBorderSize) {
      border.size = value;
    } else if (member == key::kBorderStyle) {
      // Positions 0 to 190 are kept. Both 191 and kBorderUnset (-2) become kBorderNone, so a token
      // stream can't bring the unset marker into a border.
      border.style = IndexOr(value, kBorderStyleCount, kBorderNone);
    } else {
      return false;
    }
  }
}

bool ReadShadingGroup(TokenReader& reader, Shading& shading) {
  namespace key = property_key;
  for (;;) {
    const int32_t member = reader.Next();
    if (member == kPropertyGroupEnd) return true;
    const int32_t value = reader.Next();
    switch (member) {
      case key::kColor:
        // Tokens are signed while colours are unsigned, so the cast keeps the bit pattern: a token
        // of -1 is stored as 0xFFFFFFFF.
        shading.color = static_cast<uint32_t>(value);
        break;
      case key::kFill:
        shading.fill = static_cast<uint32_t>(value);
        break;
      case key::kThemeColor:
        // Folding -1 into kThemeColorNone (14) leaves one form for "no theme colour", so the
        // defaulted operator== doesn't see two such shadings as different.
        shading.themeColor = ThemeColorValue(value);
        break;
      case key::kThemeFill:
        shading.themeFill = ThemeColorValue(value);
        break;
      case key::kThemeFillShade:
        shading.themeFillShade = value;
        break;
      case key::kThemeFillTint:
        shading.themeFillTint = value;
        break;
      case key::kThemeShade:
        shading.themeShade = value;
        break;
      case key::kThemeTint:
        shading.themeTint = value;
        break;
      case key::kVal:
        // A pattern outside 0 to 37 is stored as kShadingNoPattern (-1), which is not the
        // kShadingNil (5) a fresh Shading starts with.
        shading.pattern = IndexOr(value, kShadingPatternCount, kShadingNoPattern);
        break;
      default:
        return false;
    }
  }
}

// The record is not reset first. Fields without a token keep their value and later tokens
// overwrite earlier ones, so streams replayed in turn layer on top of each other.
void ParagraphProperties::ApplyTokens(const PropertyTokenStream& stream) {
  namespace key = property_key;
  TokenReader reader(stream);
  while (!reader.AtEnd()) {
    const int32_t item = reader.Next();
    switch (item) {
      case key::kContextualSpacing:
        SetFlag(flags, kParagraphContextualSpacing, reader.Next() != 0);
        break;
      case key::kKeepLines:
        SetFlag(flags, kParagraphKeepLines, reader.Next() != 0);
        break;
      case key::kKeepNext:
        SetFlag(flags, kParagraphKeepNext, reader.Next() != 0);
        break;
      case key::kPageBreakBefore:
        SetFlag(flags, kParagraphPageBreakBefore, reader.Next() != 0);
        break;
      case key::kWidowControl:
        SetFlag(flags, kParagraphWidowControl, reader.Next() != 0);
        break;
      case key::kListLevel:
        ilvl = reader.Next();
        break;
      case key::kListId:
        numId = reader.Next();
        break;
      case key::kJustification:
        // The whole range 0 to 9 passes, including positions such as 3 that have no Justification
        // enumerator. A value of 10 or -1 becomes kJustifyLeft.
        justification = IndexOr(reader.Next(), kJustificationCount, kJustifyLeft);
        break;
      case key::kIndentation:
        for (;;) {
          const int32_t member = reader.Next();
          // This break leaves only the member loop, and the one after the loop leaves the switch.
          // The return for an unlisted member ends the whole replay instead.
          if (member == kPropertyGroupEnd) break;
          const int32_t value = reader.Next();
          if (member == key::kFirstLine) {
            firstLineIndent = value;
          } else if (member == key::kHanging) {
            // Hanging and first-line indents share one signed field, so the later member wins: a
            // first line of 720 followed by a hanging of 360 leaves -360.
            firstLineIndent = NegatedHanging(value);
          } else if (member == key::kLeft) {
            leftIndent = value;
          } else if (member == key::kRight) {
            rightIndent = value;
          } else {
            return;
          }
        }
        break;
      case key::kParagraphBorders:
        for (;;) {
          const int32_t side_key = reader.Next();
          if (side_key == kPropertyGroupEnd) break;
          const int32_t side = ParagraphBorderSide(side_key);
          // This test must come before the array access below, where the cast would turn -1 into a
          // huge index.
          if (side < 0) return;
          // Each side starts from a fresh BorderSpec, so a given side replaces the old one as a
          // whole. If only size 8 is given, the style is kBorderNone and the space 0, whatever was
          // there before. The copy into the set follows a complete group, so an unlisted member
          // leaves the old side untouched.
          BorderSpec border;
          if (!ReadBorderSpec(reader, border)) return;
          borders[static_cast<size_t>(side)] = border;
        }
        break;
      case key::kShading:
        // Unlike a border side, the shading is filled in place. Members the group leaves out keep
        // their earlier values, and those read before an unlisted member stay applied.
        if (!ReadShadingGroup(reader, shading)) return;
        break;
      case key::kSpacing:
        for (;;) {
          const int32_t member = reader.Next();
          if (member == kPropertyGroupEnd) break;
          const int32_t value = reader.Next();
          switch (member) {
            case key::kAfter:
              spaceAfter = value;
              break;
            case key::kAfterLines:
              afterLines = value;
              break;
            case key::kBefore:
              spaceBefore = value;
              break;
            case key::kBeforeLines:
              beforeLines = value;
              break;
            case key::kLine:
              line = value;
              break;
            case key::kAfterAutospacing:
              // Autospacing only changes its flag. The distances in spaceAfter and afterLines stay
              // as they are, and the same holds for the before side.
              SetFlag(flags, kParagraphAfterAutospacing, value != 0);
              break;
            case key::kBeforeAutospacing:
              SetFlag(flags, kParagraphBeforeAutospacing, value != 0);
              break;
            case key::kLineRule:
              lineRule = IndexOr(value, kLineSpacingRuleNameCount, kLineAuto);
              break;
            default:
              return;
          }
        }
        break;
      case key::kTab: {
        // One group describes one stop, gathered here and handed on only once the end marker is
        // read, so a group cut short by an unlisted member changes no tabs. A group without a
        // position keeps 0, which SetTabStop ignores.
        TabStop stop;
        for (;;) {
          const int32_t member = reader.Next();
          if (member == kPropertyGroupEnd) break;
          const int32_t value = reader.Next();
          if (member == key::kTabPosition) {
            stop.position = value;
          } else if (member == key::kVal) {
            stop.kind = value;
          } else {
            return;
          }
        }
        SetTabStop(stop);
        break;
      }
      default:
        // The length of an unlisted item is unknown, as it may be a single value or a group. Going
        // on would risk taking a value for the next key.
        return;
    }
  }
}

void ParagraphProperties::SetTabStop(const TabStop& stop) {
  // The range test relies on the order of TabKind: kinds 1 to 6 pass, and kTabClear (2) lies among
  // them so that it reaches the removal below.
  if (stop.position < 1 || stop.kind < kTabCenter || stop.kind > kTabRight) return;
  // The search needs the list ascending and finds the first stop at or after the position. With
  // stops at 720 and 1440, a new stop at 1000 finds 1440 and is inserted before it, while one at
  // 1440 finds its equal and replaces it.
  const auto at = std::lower_bound(
      tabs.begin(), tabs.end(), stop.position,
      [](const TabStop& tab, int32_t position) { return tab.position < position; });
  if (stop.kind == kTabClear) {
    // Clearing a position without a stop does nothing, and the clear itself is never stored in the
    // list.
    if (at != tabs.end() && at->position == stop.position) tabs.erase(at);
    return;
  }
  if (at != tabs.end() && at->position == stop.position) {
    *at = stop;
  } else {
    tabs.insert(at, stop);
  }
}

void ParagraphProperties::SetJc(const WCHAR* value) {
  // The position in the name table is stored directly as the Justification value, so the order of
  // the names and the enumerators must stay in step.
  const int32_t index = FindName(value, kJustificationNames);
  justification = index < 0 ? kJustifyLeft : index;
}

void ParagraphProperties::SetBeforeLines(const WCHAR* value) {
  beforeLines = ParseInt32(value, true);
}

void ParagraphProperties::SetAfterLines(const WCHAR* value) {
  afterLines = ParseInt32(value, true);
}

void ParagraphProperties::SetLineRule(const WCHAR* value) {
  // Unlisted text falls back to kLineAuto, just as an out-of-range token does in ApplyTokens, so
  // both routes agree.
  const int32_t index = FindName(value, kLineSpacingRuleNames);
  lineRule = index < 0 ? kLineAuto : index;
}

void RunProperties::ApplyTokens(const PropertyTokenStream& stream, bool toggle) {
  namespace key = property_key;
  TokenReader reader(stream);
  // A toggle property: set in direct mode, inverted (value not 0) or
  // cleared (0) in toggle mode.
  const auto apply_toggle = [&](uint32_t flag, int32_t value) {
    // In toggle mode a value of 0 also takes this branch and clears the flag. With bold on, a
    // value of 1 turns it off in toggle mode but leaves it on in direct mode.
    if (!toggle || value == 0) {
      SetFlag(flags, flag, value != 0);
    } else {
      flags ^= flag;
    }
  };
  while (!reader.AtEnd()) {
    const int32_t item = reader.Next();
    switch (item) {
      case key::kBold:
        apply_toggle(kRunBold, reader.Next());
        break;
      case key::kBoldComplex:
        apply_toggle(kRunBoldComplex, reader.Next());
        break;
      case key::kCaps:
        apply_toggle(kRunCaps, reader.Next());
        break;
      case key::kItalic:
        apply_toggle(kRunItalic, reader.Next());
        break;
      case key::kItalicComplex:
        apply_toggle(kRunItalicComplex, reader.Next());
        break;
      case key::kStrike:
        apply_toggle(kRunStrike, reader.Next());
        break;
      case key::kVanish:
        apply_toggle(kRunVanish, reader.Next());
        break;
      case key::kComplexScript:
        // From here on the keys bypass apply_toggle, so they act the same in both modes.
        SetFlag(flags, kRunComplexScript, reader.Next() != 0);
        break;
      case key::kDoubleStrike:
        SetFlag(flags, kRunDoubleStrike, reader.Next() != 0);
        break;
      case key::kSpecVanish:
        SetFlag(flags, kRunSpecVanish, reader.Next() != 0);
        break;
      case key::kHighlight:
        highlight = static_cast<uint32_t>(reader.Next());
        break;
      case key::kPosition:
        position = reader.Next();
        break;
      case key::kSize:
        size = reader.Next();
        break;
      case key::kComplexSize:
        complexSize = reader.Next();
        break;
      case key::kUnderline:
        // The fallback here is a single line, not the kUnderlineNone a fresh record holds: a value
        // of 18 is stored as 12.
        underline = IndexOr(reader.Next(), kUnderlineCount, kUnderlineSingle);
        break;
      case key::kVerticalAlignment:
        verticalAlignment =
            IndexOr(reader.Next(), kVerticalTextPositionNameCount, kVerticalBaseline);
        break;
      case key::kColorGroup:
        for (;;) {
          const int32_t member = reader.Next();
          if (member == kPropertyGroupEnd) break;
          const int32_t value = reader.Next();
          if (member == key::kThemeColor) {
            themeColor = ThemeColorValue(value);
          } else if (member == key::kThemeShade) {
            themeShade = value;
          } else if (member == key::kThemeTint) {
            themeTint = value;
          } else if (member == key::kVal) {
            // The plain colour and the theme members are stored side by side. Setting one does not
            // reset the other.
            color = static_cast<uint32_t>(value);
          } else {
            return;
          }
        }
        break;
      case key::kFonts:
        // Font indexes and theme fonts go into separate arrays under the same slot numbers, so
        // naming a font leaves that slot's theme font in place.
        for (;;) {
          const int32_t member = reader.Next();
          if (member == kPropertyGroupEnd) break;
          const int32_t value = reader.Next();
          switch (member) {
            case key::kAsciiFont:
              fonts[kSlotAscii] = value;
              break;
            case key::kAsciiTheme:
              themeFonts[kSlotAscii] = value;
              break;
            case key::kComplexFont:
              fonts[kSlotComplexScript] = value;
              break;
            case key::kComplexTheme:
              themeFonts[kSlotComplexScript] = value;
              break;
            case key::kEastAsiaFont:
              fonts[kSlotEastAsia] = value;
              break;
            case key::kEastAsiaTheme:
              themeFonts[kSlotEastAsia] = value;
              break;
            case key::kHAnsiFont:
              fonts[kSlotHAnsi] = value;
              break;
            case key::kHAnsiTheme:
              themeFonts[kSlotHAnsi] = value;
              break;
            case key::kFontHint:
              fontHint = IndexOr(value, kFontHintNameCount, kFontHintDefault);
              break;
            default:
              return;
          }
        }
        break;
      case key::kShading:
        if (!ReadShadingGroup(reader, shading)) return;
        break;
      default:
        return;
    }
  }
}

void RunProperties::SetThemeColor(const WCHAR* value) {
  const int32_t index = FindName(value, kThemeColorNames);
  themeColor = index < 0 ? kThemeColorNone : index;
}

void RunProperties::SetFontHint(const WCHAR* value) {
  const int32_t index = FindName(value, kFontHintNames);
  fontHint = index < 0 ? kFontHintDefault : index;
}

void RunProperties::SetAsciiTheme(const WCHAR* value) {
  // FindName's result is stored without a fallback step, unlike in SetFontHint, so what it returns
  // for unlisted text goes straight into the slot. The other three theme setters work the same
  // way.
  themeFonts[kSlotAscii] = FindName(value, kThemeFontNames);
}

void RunProperties::SetEastAsiaTheme(const WCHAR* value) {
  themeFonts[kSlotEastAsia] = FindName(value, kThemeFontNames);
}

void RunProperties::SetHAnsiTheme(const WCHAR* value) {
  themeFonts[kSlotHAnsi] = FindName(value, kThemeFontNames);
}

void RunProperties::SetCsTheme(const WCHAR* value) {
  themeFonts[kSlotComplexScript] = FindName(value, kThemeFontNames);
}
