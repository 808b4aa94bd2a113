// The paragraph properties (w:pPr) of paragraphs and paragraph styles.
#include <algorithm>
#include <array>
#include <cstdint>

#include "export/cf_export.h"
#include "export/formatting/border_size.h"
#include "hostimage/host_format_kinds.h"
#include "runtime/names/name_tables.h"

namespace {

// Writes paragraph properties as differences from a base style, which is the one passed in or else
// m_styles.current. The paragraph itself is read from m_formatting, so its format and numbering
// must be set before WritePPr is called. Each group is compared with the base and left out where
// the two agree, except numbering, which is written for every list paragraph. Where the base has
// something the paragraph lacks, an explicit "off", "none", "nil" or "clear" cancels it. The
// groups follow the order of the schema's sequence, so they must not be rearranged.
constexpr uint16_t kAlignmentBits = 0xC000;
// The four sides of the border flags.
constexpr uint16_t kBorderSides =
    kHostBorderLeft | kHostBorderRight | kHostBorderTop | kHostBorderBottom;
constexpr uint16_t kLineSpacingValueBits = 0x7FFF;

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

// Relies on the enum order: every kind from kBullet upward counts as a list.
bool IsList(uint16_t kind) { return kind >= static_cast<uint16_t>(HostListKind::kBullet); }

const WCHAR* TabText(uint8_t kind) {
  // Both right kinds give the same word; they differ only in where WritePPr places the stop.
  switch (kind) {
    case kHostTabRight:
    case kHostTabRightEdge:
      return WTEXT("right");
    case kHostTabCentre:
      return WTEXT("center");
    case kHostTabDecimal:
      return WTEXT("decimal");
    default:
      return WTEXT("left");
  }
}

const WCHAR* AlignmentText(uint16_t flags) {
  switch (flags & kAlignmentBits) {
    case kParaAlignRight:
      return WTEXT("right");
    case kParaAlignCentre:
      return WTEXT("center");
    case kParaAlignJustify:
      return WTEXT("both");
    default:
      return WTEXT("left");
  }
}

// Whether `stop` stands in `tabs` up to its end marker or up to and
// including its first right tab at the text edge.
bool HasStop(const HostParagraphFormat& tabs, const HostTabStop& stop) {
  const uint32_t used = tabs.UsedTabCount();
  for (uint32_t k = 0; k < used; ++k) {
    if (tabs.tabs[k] == stop) return true;
    if (tabs.tabs[k].kind == kHostTabRightEdge) break;
  }
  return false;
}

// Twips as a distance in points, halves away from zero.
int32_t Points(int32_t twips) { return (twips + 10) / 20; }

// w:line of a percentage spacing, halves away from zero.
int32_t PercentLine(int32_t percent) { return (percent * 240 + 50) / 100; }

}  // namespace

int32_t CFExport::TextWidth() const {
  const HostSectionView& section = m_sections.current;
  // Computed in 64 bits so that the subtraction cannot overflow. A page of 12240 with margins of
  // 1440 each gives 9360.
  int64_t width = int64_t{section.pageWidth} - section.marginLeft - int64_t{section.marginRight};
  // Inside a table cell: the cell's width less its margins.
  if (m_tables.openCell != nullptr) {
    const TableCellLayout& cell = *m_tables.openCell;
    // The cell's width replaces the page's width rather than narrowing it.
    width = int64_t{cell.m_cell.width} - cell.m_props.margin(HostCellSide::kLeft) -
            cell.m_props.margin(HostCellSide::kRight);
  }
  // Margins wider than the page or cell give 0, not a negative width.
  return static_cast<int32_t>(std::clamp<int64_t>(width, 0, INT32_MAX));
}

bool CFExport::WritePPr(XmlWriterNode* ppr, const StyleEntry* base) {
  if (ppr == nullptr) return false;
  const WCHAR* w = W();
  // With neither a passed base nor a current style, b stays null below and nothing counts as
  // inherited.
  if (base == nullptr) base = m_styles.current;
  const HostParagraphFormat& p = m_formatting.paraFormat;
  const HostParagraphFormat* b = base != nullptr ? &base->paragraphFormat : nullptr;

  // keepNext, keepLines, pageBreakBefore.
  for (const auto& [bit, element] :
       {std::pair{uint16_t{kParaKeepWithNext}, kElementKeepNext},
        std::pair{uint16_t{kParaKeepLines}, kElementKeepLines},
        std::pair{uint16_t{kParaPageBreakBefore}, kElementPageBreakBefore}}) {
    const bool on = (p.flags & bit) != 0;
    if (b != nullptr && ((b->flags & bit) != 0) == on) continue;
    if (on) {
      ppr->AddChild(element, w);
    } else if (b != nullptr) {
      // Leaving the element out would let the base's setting through, so a flag the base has and
      // the paragraph lacks is switched off by name.
      ppr->AddChild(element, w)->SetAttribute(kAttributeVal, w, WTEXT("off"));
    }
  }
  {
    // Without a base "off" is written too: a reader takes widow control
    // as on where nothing says otherwise.
    const bool on = (p.flags & kParaWidowControlBits) != 0;
    if (!(b != nullptr && ((b->flags & kParaWidowControlBits) != 0) == on)) {
      ppr->AddChild(kElementWidowControl, w)
          ->SetAttribute(kAttributeVal, w, on ? WTEXT("on") : WTEXT("off"));
    }
  }

  // numPr: the assigned list, or the style's list switched off.
  const ExportParaNumbering& numbering = m_formatting.paraNumbering;
  if (IsList(numbering.list.kind) || (base != nullptr && IsList(base->format.list.kind))) {
    const bool own = IsList(numbering.list.kind);
    XmlWriterNode* num = ppr->AddChild(kElementNumPr, w);
    // When only the base has a list, level 0 and id 0 are written; a w:numId of 0 removes the
    // inherited numbering.
    num->AddChild(kElementIlvl, w)->SetIntAttribute(kAttributeVal, w, own ? numbering.level : 0);
    num->AddChild(kElementNumId, w)->SetIntAttribute(kAttributeVal, w, own ? numbering.numId : 0);
  }

  // pBdr: also where only the line's width or distance differs from the
  // base's, which the paragraph would otherwise take from the base.
  const bool sides = (p.borderFlags & kBorderSides) != 0;
  const bool base_sides = b != nullptr && (b->borderFlags & kBorderSides) != 0;
  // Width and distance count only when the paragraph has a side of its own, since without one
  // there is no line for them to describe.
  const bool borders_differ =
      b != nullptr &&
      (b->borderFlags != p.borderFlags ||
       (sides && (b->borderWidth != p.borderWidth || b->borderDistance != p.borderDistance)));
  if ((b == nullptr && sides) || (borders_differ && (sides || base_sides))) {
    // One line style serves all sides. Double needs the double bit without the single bit; with
    // both or neither set, the line is single.
    const WCHAR* line =
        (p.borderFlags & kHostBorderDouble) != 0 && (p.borderFlags & kHostBorderSingle) == 0
            ? WTEXT("double")
            : WTEXT("single");
    // 15 twips give 15 * 8 / 20 = 6 eighths. Widths below 3 twips come out as 0, and w:sz is then
    // left out.
    const int32_t size = BorderEighths(p.borderWidth);
    const int32_t space = Points(p.borderDistance);
    XmlWriterNode* borders = ppr->AddChild(kElementPBdr, w);
    const auto line_element = [&](ElementId element) {
      XmlWriterNode* side = borders->AddChild(element, w);
      side->SetAttribute(kAttributeVal, w, line);
      if (size != 0) side->SetIntAttribute(kAttributeSz, w, size);
      side->SetIntAttribute(kAttributeSpace, w, space);
    };
    // Once the group is written, all four sides are named: a side without a line gets "none", so
    // that the base's line does not show there.
    for (const auto& [bit, element] : {std::pair{uint16_t{kHostBorderTop}, kElementTop},
                                       std::pair{uint16_t{kHostBorderLeft}, kElementLeft},
                                       std::pair{uint16_t{kHostBorderBottom}, kElementBottom},
                                       std::pair{uint16_t{kHostBorderRight}, kElementRight}}) {
      if ((p.borderFlags & bit) != 0) {
        line_element(element);
      } else {
        borders->AddChild(element, w)->SetAttribute(kAttributeVal, w, WTEXT("none"));
      }
    }
    if (sides) {
      if ((p.borderFlags & kHostBorderNoBetween) == 0) {
        // A line between paragraphs is drawn only with a top or bottom border; with left or right
        // alone, "nil" keeps a base's between line away.
        if ((p.borderFlags & (kHostBorderTop | kHostBorderBottom)) != 0) {
          line_element(kElementBetween);
        } else {
          borders->AddChild(kElementBetween, w)->SetAttribute(kAttributeVal, w, WTEXT("nil"));
        }
      }
    } else if (base_sides && (b->borderFlags & kHostBorderNoBetween) == 0) {
      // The paragraph has no sides, so the between line that the base's own borders may bring is
      // cancelled as well.
      borders->AddChild(kElementBetween, w)->SetAttribute(kAttributeVal, w, WTEXT("nil"));
    }
  }

  // tabs. The positions the paragraph writes are kept: a reader puts a
  // later "clear" at one of them over the paragraph's own stop.
  XmlWriterNode* tabs = nullptr;
  // Each of the paragraph's stops adds at most one position, so kTabCount places are enough.
  std::array<int32_t, HostParagraphFormat::kTabCount> written{};
  uint32_t written_count = 0;
  const auto add_tab = [&](const WCHAR* value, int32_t position) {
    // Created with the first tab, so that a paragraph whose stops all match the base gets no empty
    // w:tabs.
    if (tabs == nullptr) tabs = ppr->AddChild(kElementTabs, w);
    XmlWriterNode* tab = tabs->AddChild(kElementTab, w);
    tab->SetAttribute(kAttributeVal, w, value);
    tab->SetIntAttribute(kAttributePos, w, position);
  };
  const auto add_stop = [&](uint8_t kind, int32_t position) {
    add_tab(TabText(kind), position);
    written[written_count++] = position;
  };
  const uint32_t used = p.UsedTabCount();
  for (uint32_t k = 0; k < used; ++k) {
    const HostTabStop& stop = p.tabs[k];
    const bool inherited = b != nullptr && HasStop(*b, stop);
    // A right tab at the text edge ends the list; it is written only for
    // a paragraph of a style, at the text width.
    if (stop.kind == kHostTabRightEdge) {
      // The text width is recorded as the written position too, so a base stop at that same place
      // gets no "clear" below.
      if (!inherited && m_styles.current != nullptr) add_stop(stop.kind, TextWidth());
      break;
    }
    if (!inherited) add_stop(stop.kind, stop.position);
  }
  if (b != nullptr) {
    const uint32_t base_used = b->UsedTabCount();
    for (uint32_t k = 0; k < base_used; ++k) {
      const int32_t position = b->tabs[k].position;
      // If the base has a left stop at 720 and the paragraph a centred one there, the stops
      // differ, but a "clear" at 720 would remove the new one. A base stop at 1440 with no
      // counterpart is cleared.
      const bool replaced = std::find(written.begin(), written.begin() + written_count, position) !=
                            written.begin() + written_count;
      if (!HasStop(p, b->tabs[k]) && !replaced) add_tab(WTEXT("clear"), position);
    }
  }

  // spacing.
  const bool line_differs = b == nullptr || b->lineSpacing != p.lineSpacing ||
                            (b->flags & kParaExactSpacing) != (p.flags & kParaExactSpacing);
  const bool before_differs = b == nullptr || b->spaceBefore != p.spaceBefore;
  const bool after_differs = b == nullptr || b->spaceAfter != p.spaceAfter;
  // Only the attributes that differ are set; the others still come from the base.
  if (before_differs || after_differs || line_differs) {
    XmlWriterNode* spacing = ppr->AddChild(kElementSpacing, w);
    if (before_differs)
      spacing->SetIntAttribute(kAttributeBefore, w, static_cast<int16_t>(p.spaceBefore));
    if (after_differs)
      spacing->SetIntAttribute(kAttributeAfter, w, static_cast<int16_t>(p.spaceAfter));
    if (line_differs) {
      // The flag chooses the unit: with it the value is in twips, without it a percentage of a
      // single line.
      if ((p.lineSpacing & kHostLineSpacingTwips) != 0) {
        spacing->SetIntAttribute(kAttributeLine, w, p.lineSpacing & kLineSpacingValueBits);
        spacing->SetAttribute(
            kAttributeLineRule, w,
            (p.flags & kParaExactSpacing) != 0 ? WTEXT("exact") : WTEXT("atLeast"));
      } else {
        // "auto" counts in 240ths of a line: 100 percent gives 240 and 150 percent gives 360.
        spacing->SetIntAttribute(kAttributeLine, w, PercentLine(p.lineSpacing));
        spacing->SetAttribute(kAttributeLineRule, w, WTEXT("auto"));
      }
    }
  }

  // ind.
  const auto left = static_cast<int16_t>(p.leftIndent);
  const auto right = static_cast<int16_t>(p.rightIndent);
  const bool left_differs = b == nullptr || b->leftIndent != p.leftIndent;
  const bool right_differs = b == nullptr || b->rightIndent != p.rightIndent;
  const bool first_differs = b == nullptr || b->firstLineIndent != p.firstLineIndent;
  if (left_differs || right_differs || first_differs) {
    XmlWriterNode* ind = ppr->AddChild(kElementInd, w);
    if (left_differs) ind->SetIntAttribute(kAttributeLeft, w, left);
    if (right_differs) ind->SetIntAttribute(kAttributeRight, w, right);
    if (first_differs) {
      // The sign chooses the attribute: -360 becomes w:hanging 360. Zero goes to w:firstLine,
      // where it cancels an indent of the base. Widening before the negation keeps -32768 in
      // range.
      if (p.firstLineIndent < 0) {
        ind->SetIntAttribute(kAttributeHanging, w, -int32_t{p.firstLineIndent});
      } else {
        ind->SetIntAttribute(kAttributeFirstLine, w, p.firstLineIndent);
      }
    }
  }

  // jc.
  if (b == nullptr || (b->flags & kAlignmentBits) != (p.flags & kAlignmentBits)) {
    ppr->AddChild(kElementJc, w)->SetAttribute(kAttributeVal, w, AlignmentText(p.flags));
  }
  // True means there was an element to write into, even if no property differed and it stayed
  // empty.
  return true;
}
