// The host formats built from the property records: the paragraph format,
// the font record and character format of a run, and the reductions of
// shadings, widths and border sizes shared with the table code.
#include "import/formatting/host_formats.h"

#include <algorithm>
#include <array>
#include <limits>

#include "gdi.h"
#include "import/cf_import.h"
#include "runtime/filter_error.h"

namespace {

// The line-spacing word's largest value.
constexpr int64_t kLineSpacingMaxValue = 0x7FFF;
// A percentage of one line, the unit the kLineAuto case of LineSpacingWord computes: a line of 240
// gives (2400 + 12) / 24 = 100.
constexpr uint16_t kLineSpacingSingle = 100;

// Default stops lie between 1 and this position.
constexpr int64_t kLastDefaultTabPosition = 0x7FFE;
// A right stop within this many twips of the text edge becomes an edge stop.
constexpr int64_t kRightEdgeTolerance = 4;
// Default stops after a hanging indent need a hang of at least this much;
// positions are rounded up past this many twips.
constexpr int64_t kMinimumHang = 29;
constexpr int64_t kTabRounding = 28;

// Font attributes.
constexpr int16_t kWeightBold = 700;
constexpr int16_t kWeightNormal = 400;
// The character-set scratch of a cleared font choice.
constexpr uint8_t kCharsetUnset = 255;
// The baseline offset stays within this many twips of the baseline.
constexpr int64_t kMaxBaselineOffset = 960;

constexpr uint32_t kWhite = 0x00FFFFFF;

// Per mille of the pattern colour in a shading, by pattern (positions in
// kShadingPatternNames); 0 for the patterns that are no blend.
// clang-format off
constexpr std::array<int32_t, kShadingPatternCount> kShadingBlend = {
    /*  0 clear .. nil */ 0, 0, 0, 0, 0, 0,
    /*  6 pct10 */ 100, 125, 150, 200, 250, 300, 350, 375, 400, 450,
    /* 16 pct5 */ 50, 500, 550, 600, 625, 650, 700, 750, 800, 850, 875, 900, 950,
    /* 29 reverseDiagStripe */ 0,
    /* 30 solid */ 1000,
    /* 31 thin patterns, vertStripe */ 0, 0, 0, 0, 0, 0, 0,
};
// clang-format on

int64_t Clamp(int64_t value, int64_t low, int64_t high) { return std::clamp(value, low, high); }

// The low 16 bits of a value, as the host's 16-bit words keep it.
uint16_t Low16(int64_t value) { return static_cast<uint16_t>(static_cast<uint64_t>(value)); }

bool IsDrawn(int32_t style) { return style != kBorderNone && style != kBorderNil; }

// The line-spacing word and whether the spacing is exact.
uint16_t LineSpacingWord(int32_t line, int32_t rule, bool* exact) {
  const int64_t l = line;
  *exact = false;
  // A negative line is an exact height whatever the rule says: -240 yields 240 twips with *exact
  // set. The 64-bit copy matters because the negated INT32_MIN has no int32 value.
  if (l < 0) {
    *exact = true;
    return static_cast<uint16_t>(std::min(-l, kLineSpacingMaxValue) | kHostLineSpacingTwips);
  }
  switch (rule) {
    // Without a positive height there is no minimum to keep, so the spacing falls back to single.
    case kLineAtLeast:
      if (l > 0)
        return static_cast<uint16_t>(std::min(l, kLineSpacingMaxValue) | kHostLineSpacingTwips);
      return kLineSpacingSingle;
    // Auto spacing counts in 240ths of a line and becomes a percentage, rounded to the nearest:
    // 360 gives (3600 + 12) / 24 = 150. The twips flag stays off, which tells this word from a
    // height.
    case kLineAuto:
      return static_cast<uint16_t>(std::min((l * 10 + 12) / 24, kLineSpacingMaxValue));
    case kLineExact:
      *exact = true;
      return static_cast<uint16_t>(std::min(l, kLineSpacingMaxValue) | kHostLineSpacingTwips);
    default:
      return kLineSpacingSingle;
  }
}

// The host kind of a stored paragraph tab stop (right stops are right here;
// the caller decides about the edge).
uint8_t HostKindOfTab(int32_t kind) {
  switch (kind) {
    case kTabCenter:
      return kHostTabCentre;
    case kTabDecimal:
      return kHostTabDecimal;
    case kTabRight:
      return kHostTabRight;
    // A kind without a case above, unlisted ones included, counts as a left stop.
    default:
      return kHostTabLeft;
  }
}

// Fills the tab slots from `slot` on with default stops of `interval` from
// `first` on, while they lie between 1 and kLastDefaultTabPosition; returns
// the slot after the last one written.
size_t AppendDefaultStops(std::array<HostTabStop, HostParagraphFormat::kTabCount>& tabs,
                          size_t slot, int64_t first, int64_t interval) {
  // The bounds are tested before the narrowing to uint16_t, so no position wraps. An interval of 0
  // would repeat one position until the slots are full, which is why the callers test for it
  // first.
  for (int64_t f = first; slot < tabs.size() && f >= 1 && f <= kLastDefaultTabPosition;
       f += interval) {
    tabs[slot++] = HostTabStop{kHostTabLeft, static_cast<uint16_t>(f)};
  }
  return slot;
}

// The first multiple of `interval` past `position` + kTabRounding.
int64_t NextDefaultStop(int64_t position, int64_t interval) {
  // The interval must not be 0. With 720, position 691 gives 719 / 720 = 0 and so 720, while 692
  // gives 720 / 720 = 1 and so 1440: a multiple 28 twips or less past the position is skipped.
  return interval * ((position + kTabRounding) / interval + 1);
}

}  // namespace

int32_t ResolveWidth(const WidthSpec& width, int32_t reference) {
  if (width.value == 0) return 0;
  switch (width.type) {
    case kWidthDxa:
      return width.value;
    case kWidthAuto:
    case kWidthNil:
      return 0;
    default:
      if (reference == 0) return 0;
      // The product is taken in 64 bits, and 2500 is half the divisor: reference 9000 with value
      // 2500 (50 percent) gives 22502500 / 5000 = 4500.
      return static_cast<int32_t>(Clamp((int64_t{reference} * width.value + 2500) / 5000,
                                        std::numeric_limits<int32_t>::min(),
                                        std::numeric_limits<int32_t>::max()));
  }
}

uint32_t BorderWidthToHost(const BorderSpec& border) {
  // IsDrawn knows just none and nil, so a negative style is turned away here as well.
  if (border.style < 0 || !IsDrawn(border.style)) return 0;
  // Read as unsigned, a negative size turns into a huge one, and the final minimum then holds the
  // width at the uint32_t maximum.
  const uint64_t size = static_cast<uint32_t>(border.size);
  uint64_t width = 0;
  // A size of 4 gives 20 for double, 244 / 8 = 30 for triple and 84 / 8 = 10 for a single line.
  // The substitutes for size 0 equal what size 6 gives, except for thick, where 15 corresponds to
  // size 3.
  switch (border.style) {
    case kBorderDouble:
      width = size == 0 ? 30 : 5 * size;
      break;
    case kBorderThick:
      width = size == 0 ? 15 : 5 * size;
      break;
    case kBorderTriple:
      width = size == 0 ? 45 : (size * 60 + 4) / 8;
      break;
    default:
      width = size == 0 ? 15 : (size * 20 + 4) / 8;
      break;
  }
  return static_cast<uint32_t>(std::min<uint64_t>(width, std::numeric_limits<uint32_t>::max()));
}

uint32_t CFImport::ShadingToColour(const Shading& shading, uint32_t default_color) const {
  // An automatic pattern colour stands for the window text colour, so a solid shading without a
  // colour of its own comes out in that colour.
  const uint32_t pattern_color =
      shading.color == kAutomaticColor ? m_styleState.windowTextColor : shading.color;
  if (shading.pattern == kShadingNoPattern) return default_color;
  if (shading.pattern == kShadingSolid) return pattern_color;
  // The range check keeps a pattern outside the table from indexing it; such a pattern shows its
  // fill, like those with a blend of 0.
  const int32_t blend = shading.pattern >= 0 && shading.pattern < kShadingPatternCount
                            ? kShadingBlend[static_cast<size_t>(shading.pattern)]
                            : 0;
  if (blend > 0) {
    // In a blend an automatic fill means white, whereas the plain fill at the end yields
    // default_color for it.
    const uint32_t fill = shading.fill == kAutomaticColor ? kWhite : shading.fill;
    uint32_t result = 0;
    // The three bytes are mixed separately and truncated. For pct25 (blend 250), a white fill and
    // a black pattern colour, each is 255 * 750 / 1000 = 191, or 0xBF.
    for (uint32_t shift = 0; shift <= 16; shift += 8) {
      const uint32_t f = (fill >> shift) & 0xFF;
      const uint32_t p = (pattern_color >> shift) & 0xFF;
      const uint32_t channel =
          (f * static_cast<uint32_t>(1000 - blend) + static_cast<uint32_t>(blend) * p) / 1000;
      result |= channel << shift;
    }
    return result;
  }
  return shading.fill == kAutomaticColor ? default_color : shading.fill;
}

// Works from currentParagraph and replaces the format part of hostParagraphFormat, which
// AddParagraphToBuilder hands to the builder. listLabelApplied and frameAlignment must be settled
// before the call, since they steer the tab stops and the alignment.
void CFImport::BuildHostParagraphFormat() {
  const ParagraphProperties& p = m_formattingState.currentParagraph;
  const bool style_sheet = m_styleState.styleSheetActive;
  HostParagraphFormat f;
  f.tabs.fill(HostTabStop{0, 0});

  // Alignment and flags.
  uint16_t word = 0;
  if (p.justification == kJustifyBoth) {
    word = kParaAlignJustify;
  } else if (p.justification == kJustifyCenter) {
    word = kParaAlignCentre;
  } else if (p.justification == kJustifyRight) {
    word = kParaAlignRight;
  }
  // The frame's alignment takes precedence over the justification. Inside counts as left, and a
  // value not tested here leaves the justification as it is.
  if (m_formattingState.frameAlignment) {
    if (p.frameAlignment == kFrameAlignCenter) {
      word = kParaAlignCentre;
    } else if (p.frameAlignment == kFrameAlignInside) {
      word = 0;
    } else if (p.frameAlignment == kFrameAlignOutside || p.frameAlignment == kFrameAlignRight) {
      word = kParaAlignRight;
    }
  }
  if ((p.flags & kParagraphKeepLines) != 0) word |= kParaKeepLines;
  if ((p.flags & kParagraphKeepNext) != 0) word |= kParaKeepWithNext;
  if ((p.flags & kParagraphPageBreakBefore) != 0) word |= kParaPageBreakBefore;
  if ((p.flags & kParagraphWidowControl) != 0) word |= kParaWidowControl;

  // Indents: a hanging indent never reaches left of the margin.
  const int64_t first_line = p.firstLineIndent;
  int64_t left = std::max<int64_t>(p.leftIndent, 0);
  // A left indent of 360 with a first line of -720 is raised to 720, so that the first line starts
  // at 0. The tab code below works with the raised value.
  if (first_line < 0 && first_line + left < 0) left = -first_line;
  f.firstLineIndent = static_cast<int16_t>(Low16(first_line));
  f.leftIndent = Low16(left);
  f.rightIndent = Low16(std::max<int64_t>(p.rightIndent, 0));
  f.spaceBefore = Low16(p.spaceBefore);
  f.spaceAfter = Low16(p.spaceAfter);
  bool exact = false;
  f.lineSpacing = LineSpacingWord(p.line, p.lineRule, &exact);
  if (exact) word |= kParaExactSpacing;
  f.flags = word;

  // Borders: top, left, bottom, right.
  static constexpr std::array<std::pair<BorderSide, uint16_t>, 4> kSides = {{
      {kSideTop, kHostBorderTop},
      {kSideLeft, kHostBorderLeft},
      {kSideBottom, kHostBorderBottom},
      {kSideRight, kHostBorderRight},
  }};
  bool any_side = false;
  for (const auto& [side, bit] : kSides) {
    const BorderSpec& border = p.borders[side];
    if (!IsDrawn(border.style)) continue;
    // The format holds one distance, one line kind and one width for all sides, so the first drawn
    // side in table order decides them. With a single top and a double left line, the left side
    // adds its bit and nothing else.
    if (!any_side) {
      any_side = true;
      f.borderDistance = Low16(border.space);
      const bool twin = border.style == kBorderDouble || border.style == kBorderTriple;
      f.borderFlags = static_cast<uint16_t>(bit | (twin ? kHostBorderDouble : kHostBorderSingle));
      const int64_t size = border.size;
      // Unlike BorderWidthToHost, this has no substitute for size 0 and uses the single-line
      // formula for double and triple too.
      f.borderWidth = Low16(border.style == kBorderThick ? 5 * size : (size * 20 + 4) / 8);
    } else {
      f.borderFlags |= bit;
    }
  }
  if (any_side && p.borders[kSideBetween].style == kBorderNone)
    f.borderFlags |= kHostBorderNoBetween;

  // Tab stops.
  const bool list_label = m_formattingState.listLabelApplied;
  const bool in_table = InsideTable();
  const int64_t right = p.rightIndent;
  const int64_t text_width = m_storyState.textWidth;
  // The text edge for right stops; 0 for none.
  int64_t edge = text_width - right;
  // An edge of 0 turns edge stops off in multi-column sections. The section list and the cursor
  // are tested before CurrentSection() is called.
  if (m_storyState.storyMode == StoryMode::kMain && !m_sectionState.sections.empty() &&
      m_sectionState.sectionCursor >= 0 && CurrentSection().columnCount > 1)
    edge = 0;
  const bool clamp_to_width = m_storyState.storyMode == StoryMode::kHeaderFooter && text_width > 0;
  bool clamped = false;
  bool right_edge_written = false;
  size_t count = 0;
  for (const TabStop& stop : p.tabs) {
    if (count == f.tabs.size()) break;
    int64_t position = stop.position;
    // Beside a list label, stops left of the indent are dropped before they can take a slot.
    if (list_label && left != 0 && position <= left - 1) continue;
    // In headers and footers the first stop at or past the text edge moves to one twip inside it;
    // later ones keep their positions. With a text width of 9360 and no right indent, 9360 becomes
    // 9359, still near enough for a right stop to turn into an edge stop below.
    if (clamp_to_width && !clamped && (left <= 0 || position > left) &&
        position >= text_width - right) {
      position = text_width - right - 1;
      clamped = true;
    }
    uint8_t kind = HostKindOfTab(stop.kind);
    if (kind == kHostTabRight && (p.flags & kParagraphInTable) == 0 && !style_sheet && edge > 0 &&
        position >= edge - kRightEdgeTolerance && position <= edge + kRightEdgeTolerance) {
      kind = kHostTabRightEdge;
      right_edge_written = true;
    }
    f.tabs[count++] = HostTabStop{kind, Low16(position)};
  }

  if (!style_sheet) {
    // Unsigned, as in SetDefaultTabInterval: a negative interval becomes so large that no default
    // stop fits.
    const int64_t interval = static_cast<uint32_t>(m_formattingState.defaultTabInterval);
    // The implicit stop at the left indent, in position order; when the
    // slots are full the last stop falls off.
    if (left > 0 && m_formattingState.hangingIndentTab) {
      const uint16_t at = Low16(left);
      size_t slot = 0;
      while (slot < count && f.tabs[slot].position < at) ++slot;
      const size_t end = std::min(count + 1, f.tabs.size());
      // Nothing is added where a stop already stands at the indent, or where the new one would
      // land behind the last slot.
      if ((slot == count || f.tabs[slot].position != at) && slot < end) {
        // Stops move up from the back, so each is copied before its slot is reused.
        for (size_t k = end - 1; k > slot; --k) f.tabs[k] = f.tabs[k - 1];
        f.tabs[slot] = HostTabStop{kHostTabLeft, at};
        count = end;
      }
    }
    if (count == 0) {
      bool copy_defaults = true;
      if (first_line < 0 && left + first_line >= 0 && -first_line >= kMinimumHang && !list_label &&
          interval != 0) {
        const int64_t start = NextDefaultStop(left + first_line, interval);
        // A series that starts at the interval itself is the one defaultTabs already holds. Left
        // 1440, first line -360 and interval 720 start at 720 * (1108 / 720 + 1) = 1440, so the
        // stop at 720 is left out.
        if (start != interval) {
          count = AppendDefaultStops(f.tabs, 0, start, interval);
          copy_defaults = count == 0;
        }
      }
      if (copy_defaults) {
        f.tabs = m_formattingState.defaultTabs;
        count = f.tabs.size();
      }
    } else if ((count < f.tabs.size() || right_edge_written) &&
               !(in_table && f.tabs[0].kind == kHostTabDecimal)) {
      // An edge stop ends the list: its position is stored as 0, the stops after it are dropped
      // and no default stops follow.
      if (right_edge_written) {
        size_t slot = 0;
        while (f.tabs[slot].kind != kHostTabRightEdge) ++slot;
        f.tabs[slot].position = 0;
        count = slot + 1;
      } else if (interval != 0) {
        // Default stops continue from the last one set: after 2000 with interval 720 the next is
        // 720 * (2028 / 720 + 1) = 2160.
        count = AppendDefaultStops(f.tabs, count,
                                   NextDefaultStop(f.tabs[count - 1].position, interval), interval);
      }
    }
  }
  for (size_t slot = count; slot < f.tabs.size(); ++slot) f.tabs[slot] = HostTabStop{};
  m_formattingState.hostParagraphFormat.format = f;
}

void CFImport::EmitCharFormat(bool force) {
  const int32_t length = m_builder->TextLength();
  // No text has come since the last emission. Even with force, a format is written just when
  // CopyCurrentTag answers true or the builder holds neither text nor character formats.
  if (length == m_builder->m_lastRunEnd) {
    if (!force) return;
    const bool builder_empty = length == 0 && m_builder->m_charFormats.empty();
    if (!CopyCurrentTag(nullptr) && !builder_empty) return;
  }
  if (m_fieldState.carriedField != 0) RestoreOpenFieldRecords();
  if (m_storyState.storyEnded) return;
  m_builder->m_lastRunEnd = length;

  const RunProperties& run = m_formattingState.currentRun;
  const bool style_sheet = m_styleState.styleSheetActive;
  const FontTableEntry& entry = FontAt(m_fontState.fontChoice.font);
  FontRecord font;
  HostFontAttributes& a = font.attributes;
  a.height = entry.height;
  a.width = entry.width;
  a.escapement = entry.escapement;
  a.orientation = entry.orientation;
  a.weight = entry.weight;
  a.italic = entry.italic;
  a.underline = entry.underline;
  a.strikeout = entry.strikeout;
  a.charset = entry.charset;
  a.outPrecision = entry.outPrecision;
  a.clipPrecision = entry.clipPrecision;
  a.quality = entry.quality;
  a.pitchAndFamily = entry.pitchAndFamily;
  std::copy(entry.face.begin(), entry.face.end(), font.face.begin());
  // The charset of the font choice replaces a plain ANSI one and no other. The Mac test follows so
  // that it also catches a charset put in here.
  if (a.charset == ANSI_CHARSET && m_fontState.fontChoice.charset != kCharsetUnset)
    a.charset = m_fontState.fontChoice.charset;
  if (a.charset == MAC_CHARSET) a.charset = ANSI_CHARSET;

  // A complex-script run takes bold, italic and size from its own set of properties. These replace
  // the values copied from the font table entry.
  const bool complex = run.Has(kRunComplexScript);
  const bool bold = complex ? run.Has(kRunBoldComplex) : run.Has(kRunBold);
  const bool italic = complex ? run.Has(kRunItalicComplex) : run.Has(kRunItalic);
  const int64_t size = complex ? run.complexSize : run.size;
  a.weight = bold ? kWeightBold : kWeightNormal;
  a.italic = italic ? 1 : 0;
  // Half-points times 10 are twips: size 24 becomes -240. In GDI a negative height means character
  // height, not cell height.
  a.height = static_cast<int16_t>(Clamp(-(size * 10), std::numeric_limits<int16_t>::min(),
                                        std::numeric_limits<int16_t>::max()));
  switch (run.underline) {
    case kUnderlineDouble:
      a.underline = kHostUnderlineDouble;
      break;
    case kUnderlineSingle:
    case kUnderlineThick:
      a.underline = kHostUnderlineSingle;
      break;
    case kUnderlineWords:
      a.underline = kHostUnderlineWords;
      break;
    default:
      a.underline = kHostUnderlineNone;
      break;
  }
  a.strikeout = run.Has(kRunStrike) || run.Has(kRunDoubleStrike) ? 1 : 0;

  CharFormatRun format;
  // While the style sheet is active no font is added: a known one gives its 1-based position, an
  // unknown one leaves format.font at its default.
  if (style_sheet) {
    const auto found = std::find(m_builder->m_fonts.begin(), m_builder->m_fonts.end(), font);
    if (found != m_builder->m_fonts.end())
      format.font = static_cast<uint16_t>(found - m_builder->m_fonts.begin() + 1);
  } else {
    format.font = m_builder->FindOrAddFont(font);
  }
  if (run.position != 0 || run.verticalAlignment != kVerticalBaseline) {
    // The position is in half-points too. Super- and subscript shift by a further quarter of the
    // font size, so size 24 at position 0 gives 60 or -60.
    int64_t offset = int64_t{run.position} * 10;
    if (run.verticalAlignment == kVerticalSuperscript) {
      offset += size * 10 / 4;
    } else if (run.verticalAlignment == kVerticalSubscript) {
      offset -= size * 10 / 4;
    }
    format.baseline = static_cast<int16_t>(Clamp(offset, -kMaxBaselineOffset, kMaxBaselineOffset));
  }
  format.color =
      run.color == kAutomaticColor ? kHostAutomaticColor : static_cast<int32_t>(run.color);
  // A highlight wins over the run's shading.
  format.background = run.highlight != kAutomaticColor
                          ? static_cast<int32_t>(run.highlight)
                          : static_cast<int32_t>(ShadingToColour(run.shading, kHostNoBackground));
  CopyCurrentTag(&format);
  format.style = CharacterHostStyle(run.style);

  m_formattingState.hostFont = font;
  m_formattingState.hostCharFormat = format;
  if (!style_sheet) m_builder->AddCharFormat(format);
}

uint16_t CFImport::CharacterHostStyle(uint32_t style) const {
  // A run without a character style of its own reports the paragraph's style.
  if (style == 0 || style == m_styleState.defaultParagraphFont) style = GetParagraphStyleIndex();
  return style == 0 ? 0 : static_cast<uint16_t>(StyleAt(style).hostStyleNumber);
}
