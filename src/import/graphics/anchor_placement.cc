// Placement of the anchored objects of a written block: absolute positions
// from the alignment and reference codes, the section's page, the block's
// paragraph indents and the stacking of objects anchored at one paragraph,
// then the host records of pictures and of groups' members.
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "hostimage/block_editors.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_empty_block.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_object_types.h"
#include "hostimage/host_versions.h"
#include "import/cf_import.h"
#include "import/graphics/picture_objects.h"
#include "runtime/filter_error.h"
#include "runtime/memory/global_block.h"
#include "runtime/memory/little_endian.h"

namespace {

// The wrap kinds of the anchored head: above and below, or around.
constexpr uint16_t kWrapAboveBelow = 2;
constexpr uint16_t kWrapAround = 3;
// Host alignment bits of a column-relative object, and all of them.
constexpr int32_t kHostAlignLeft = 2;
constexpr int32_t kHostAlignRight = 4;
constexpr int32_t kHostAlignCenter = 8;
constexpr int32_t kHostAlignBits = kHostAlignLeft | kHostAlignRight | kHostAlignCenter;
constexpr uint16_t kPlacementScale = 100;

// Sums in this file are formed in 64 bits and brought back here, so an extreme coordinate sticks
// at the int32_t limit instead of wrapping.
int32_t Clamp32(int64_t value) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Negative input becomes 0 and 70000 becomes 65535, the bounds of the host's 16-bit fields.
uint16_t ClampU16(int64_t value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(value, 0, UINT16_MAX));
}

// The table cell that holds a text position, as the block's table records
// give it: its first position, width, formats, and the sum of the x offsets
// of it and of the cells that hold its table.
struct ContainingCell {
  int32_t first = 0;
  int64_t width = 0;
  int64_t offset = 0;
  HostCellProps props;

  int64_t Border(HostCellSide side) const { return props.border(side); }
  int64_t Margin(HostCellSide side) const { return props.margin(side); }
  // A border or margin as in-cell placement counts it: only when positive.
  int64_t PositiveBorder(HostCellSide side) const { return std::max<int64_t>(Border(side), 0); }
  int64_t PositiveMargin(HostCellSide side) const { return std::max<int64_t>(Margin(side), 0); }
};

// Walks the table records of `view` in order up to the first whose first
// cell begins after `position`; in each record that reaches `position`, the
// first cell ending at or after it holds it (a nested row, later in the
// walk, refines the cell and adds its offset). False when no cell holds it.
// CFError 9 when a record runs past the tables or names no cell format.
bool FindContainingCell(const HostImageView& view, int32_t position, ContainingCell* found) {
  if (view.tables == nullptr) return false;
  const uint8_t* p = view.tables;
  const uint8_t* end = view.tables + view.tablesSize;
  bool any = false;
  int64_t offset = 0;
  for (uint16_t r = 0; r < view.counts.tableCount; ++r) {
    if (static_cast<size_t>(end - p) < HostTableRecordHead::kSize)
      ThrowCFError(FilterError::Internal);
    const HostTableRecordHead head = HostTableRecordHead::Read(p);
    p += HostTableRecordHead::kSize;
    const uint64_t cells = uint64_t{head.rows} * head.cells;
    // The product is taken in 64 bits and compared with the bytes that remain, so the cell reads
    // below stay inside the tables.
    if (cells * HostTableCell::kSize > static_cast<uint64_t>(end - p))
      ThrowCFError(FilterError::Internal);
    const uint8_t* record = p;
    p += cells * HostTableCell::kSize;
    if (cells == 0) continue;
    // Stopping here relies on the records being ordered by their first position: no later record
    // could reach back to `position`.
    if (HostTableCell::Read(record).first > position) break;
    const HostTableCell last = HostTableCell::Read(record + (cells - 1) * HostTableCell::kSize);
    // This table ends before the position, so its cells must not add to the offset.
    if (last.last < position) continue;
    for (uint64_t k = 0; k < cells; ++k) {
      const HostTableCell cell = HostTableCell::Read(record + k * HostTableCell::kSize);
      if (cell.last < position) continue;
      // Cell format numbers count from 1, so 0 is rejected here and the read below subtracts 1.
      if (cell.props < 1 || cell.props > view.counts.cellPropsCount || view.cellProps == nullptr)
        ThrowCFError(FilterError::Internal);
      offset += cell.leftEdge;
      found->first = cell.first;
      found->width = cell.width;
      found->offset = offset;
      found->props =
          HostCellProps::Read(view.cellProps + size_t{cell.props - 1u} * HostCellProps::kSize);
      any = true;
      break;
    }
  }
  return any;
}

}  // namespace

// The new block's number, as DrawingObject::frameContent counts it, is the list's size after the
// push, because those numbers start at 1. Its bytes come from the constant empty block, so
// OutputTextFrameObject has a block to write rather than an empty buffer, which it refuses.
void CFImport::AddDefaultFrameBlock() {
  StreamBlock block;
  block.m_frame.SetDefaults(false);
  std::memcpy(block.m_bytes.Resize(kHostEmptyBlockSize), kHostEmptyBlock.data(),
              kHostEmptyBlockSize);
  m_drawingState.textFrameBlocks.push_back(std::move(block));
}

// Object numbers start at 1, and anchors use 0 for no object, so callers test for 0 before they
// come here. The reference points into the vector and does not outlive a growth of the list.
DrawingObject& CFImport::DrawingObjectAt(int32_t number) {
  if (number < 1 || static_cast<size_t>(number) > m_drawingState.drawingObjects.size())
    ThrowCFError(FilterError::Internal);
  return m_drawingState.drawingObjects[static_cast<size_t>(number) - 1];
}

// Works in two passes: every anchor gets its position first, because stacking can still move
// earlier objects, and only then are records written. Each object goes out as a group, a text
// frame or a picture, tested in that order.
void CFImport::PlaceAnchoredObjects(StreamBlock& block) {
  ComputeAnchorPositions(block);
  const bool names = HasHostFeature(m_builderState.featureMask, HostFeature::ObjectNames);
  // The anchors are taken out first: output edits the block's bytes only.
  const std::vector<ObjectAnchor> anchors = std::move(block.m_anchors);
  block.m_anchors.clear();
  for (size_t i = 0; i < anchors.size(); ++i) {
    const ObjectAnchor& anchor = anchors[i];
    // ComputeAnchorPositions sets this flag for anchors without an object too, which keeps the
    // number 0 away from DrawingObjectAt.
    if ((anchor.flags & ObjectAnchor::kSkip) != 0) continue;
    DrawingObject& object = DrawingObjectAt(anchor.object);
    if (!names) object.nameId = 0;
    if ((object.flags & DrawingObject::kGroup) != 0) {
      OutputObjectGroup(anchor.object, block);
    } else if (object.frameContent != 0) {
      // The flag is read before the output call because that call sets it. Only a frame that
      // became inline in this very call has put a new character into the text.
      const bool was_inline = (object.flags & DrawingObject::kInlineFrame) != 0;
      OutputTextFrameObject(object, block);
      if (was_inline || (object.flags & DrawingObject::kInlineFrame) == 0) continue;
      // The frame's anchor character moves the objects anchored after it.
      const int32_t inserted = object.anchorPosition;
      // With a character inserted at 10, a later object at 10 moves to 11 and one at 9 stays.
      // Moving a group's own position is enough, since OutputObjectGroup hands it on to the
      // members when they are written.
      for (size_t k = i + 1; k < anchors.size(); ++k) {
        if (anchors[k].object == 0) continue;
        DrawingObject& later = DrawingObjectAt(anchors[k].object);
        if (later.anchorPosition >= inserted) ++later.anchorPosition;
      }
    } else if (object.picture != 0) {
      OutputPictureObject(object, block);
    }
  }
}

// Turns each anchor's alignment and reference codes into absoluteX and absoluteY, going through
// the anchors in order. It widens framed boxes in place, so a second run over the same objects
// would widen them again. The block's bytes are only read, which lets one parsed view serve the
// whole loop.
void CFImport::ComputeAnchorPositions(StreamBlock& block) {
  const std::vector<SectionRecord>& sections = m_sectionState.sections;
  const SectionRecord defaults;
  const SectionRecord* page = sections.empty() ? &defaults : &sections[0];
  // Without this host feature the geometry of the first section, or the defaults when there are no
  // sections, holds for all anchors.
  const bool per_section = HasHostFeature(m_builderState.featureMask, HostFeature::SectionGeometry);
  HostImageView view;
  view.Init();
  view.Parse(std::span<const uint8_t>(block.m_bytes.data(), block.m_bytes.size()), 0);
  // The geometry in force is section 0's, so a block whose first anchor lies
  // in a later section takes that section's geometry at once.
  int32_t previous_section = 0;
  bool stacking = false;
  int32_t stack_position = 0;
  int64_t reference = 0;
  size_t stack_first = 0;
  for (size_t i = 0; i < block.m_anchors.size(); ++i) {
    ObjectAnchor& anchor = block.m_anchors[i];
    if (anchor.object == 0 || (DrawingObjectAt(anchor.object).flags & DrawingObject::kSkip) != 0) {
      anchor.flags |= ObjectAnchor::kSkip;
      continue;
    }
    DrawingObject& object = DrawingObjectAt(anchor.object);
    // The section number is checked only when it changes and the host takes geometry per section;
    // otherwise `page` stays as it was.
    if (anchor.section != previous_section && per_section) {
      if (anchor.section < 0 || static_cast<size_t>(anchor.section) >= sections.size())
        ThrowCFError(FilterError::Internal);
      page = &sections[static_cast<size_t>(anchor.section)];
    }
    previous_section = anchor.section;
    const int64_t ph = page->pageHeight, pw = page->pageWidth;
    const int64_t ml = page->marginLeft, mt = page->marginTop, mr = page->marginRight,
                  mb = page->marginBottom;
    // The text width: a page 12240 wide with side margins of 1440 gives 9360. Margins wider than
    // the page give 0, not a negative width.
    const int64_t t = std::max<int64_t>(pw - mr - ml, 0);

    object.anchorPosition = anchor.position;
    // Keeps the exact position, because anchor.position may be moved to the paragraph's start
    // below. The cell-start test and the stacking both compare this original value.
    const int32_t p0 = anchor.position;
    int64_t l = 0, r = 0;
    // The first paragraph that ends at or after the anchor holds it. A format number outside the
    // list is tolerated and leaves both indents at 0.
    for (uint16_t k = 0; k < view.counts.paragraphCount; ++k) {
      const HostParaRecord para =
          HostParaRecord::Read(view.paragraphs + size_t{k} * HostParaRecord::kSize);
      if (para.last < anchor.position) continue;
      if (para.format >= 1 && para.format <= view.counts.paragraphFormatCount) {
        const HostParagraphFormat format = HostParagraphFormat::Read(
            view.paragraphFormats + size_t{para.format - 1u} * HostParagraphFormat::kSize);
        l = format.leftIndent;
        r = format.rightIndent;
      }
      const bool inline_frame = object.level <= 1 && object.frameContent != 0 &&
                                (object.flags & DrawingObject::kInline) != 0;
      // Everything but an inline frame is anchored at the start of its paragraph. An inline frame
      // needs its exact position, since OutputTextFrameObject inserts its character there.
      if (!inline_frame) object.anchorPosition = anchor.position = para.first;
      break;
    }
    // The containing cell of an object anchored in a table; without one the
    // text width stands for it.
    using Side = HostCellSide;
    ContainingCell cell;
    // The lookup uses the position as adjusted above, so for most kinds of object it is the start
    // of the paragraph that selects the cell.
    const bool has_cell = (object.flags & DrawingObject::kOpenedInTable) != 0 &&
                          FindContainingCell(view, anchor.position, &cell);
    // `e` and `a` are the left and right inner edges of the cell, measured with its offset. A cell
    // 3000 wide at offset 500 with borders of 20 and margins of 100 gives 620 and 3380; `a` is
    // kept from falling below `e`.
    int64_t e = 0, a = t;
    if (has_cell) {
      e = cell.Border(Side::kLeft) + cell.Margin(Side::kLeft) + cell.offset;
      a = std::max(
          e, cell.width - cell.Margin(Side::kRight) - cell.Border(Side::kRight) + cell.offset);
    }
    // In-cell mode: the object is laid out in its cell.
    const bool in_cell = has_cell && (object.flags & DrawingObject::kLayoutInCell) != 0;
    // Outside in-cell mode these stay 0.
    const int64_t bl = in_cell ? cell.PositiveBorder(Side::kLeft) : 0;
    const int64_t br = in_cell ? cell.PositiveBorder(Side::kRight) : 0;
    const int64_t cl = in_cell ? cell.PositiveMargin(Side::kLeft) : 0;
    const int64_t ct = in_cell ? cell.PositiveMargin(Side::kTop) : 0;
    const int64_t cr = in_cell ? cell.PositiveMargin(Side::kRight) : 0;
    const bool at_cell_start = in_cell && p0 == cell.first;

    const bool group = (object.flags & DrawingObject::kGroup) != 0;
    // `w` and `h` are the size to place. `g` and `gy` are how far the group's own corner lies
    // inside the box around it and its members; they stay 0 for a single object.
    int64_t w = 0, h = 0, g = 0, gy = 0;
    if (!group) {
      // The box must be widened before its size is taken, so that a frame's border counts when it
      // is centred or aligned to an end.
      WidenFramedBox(object);
      w = int64_t{object.right} - object.left;
      h = int64_t{object.bottom} - object.top;
    } else {
      // The group stands at its own left and top for now, so members and bounds share one
      // coordinate system. If the group spans 100 to 500 and a member spans 60 to 450, the bounds
      // are 60 to 500, which gives w = 440 and g = 40.
      object.absoluteX = object.left;
      object.absoluteY = object.top;
      std::array<int64_t, 4> bounds = {object.left, object.top, object.right, object.bottom};
      int32_t first = 0;
      PositionGroupChildren(anchor.object, &first, bounds);
      // A group has no record of its own, so its wrap distances pass to the first frame or picture
      // found in it. Each is stretched to reach the group's outer edge: with a group wrapLeft of
      // 100 and the member 300 to the right of the group's left, the member gets 400. The wrap
      // kind moves over as well.
      if (first != 0) {
        DrawingObject& m = DrawingObjectAt(first);
        const int64_t mw = int64_t{m.right} - m.left, mh = int64_t{m.bottom} - m.top;
        m.wrapLeft = Clamp32(std::max<int64_t>(
            m.wrapLeft, int64_t{object.wrapLeft} + m.absoluteX - object.absoluteX));
        m.wrapTop = Clamp32(
            std::max<int64_t>(m.wrapTop, int64_t{object.wrapTop} + m.absoluteY - object.absoluteY));
        m.wrapRight = Clamp32(
            std::max<int64_t>(m.wrapRight, int64_t{object.absoluteX} + object.right - object.left +
                                               object.wrapRight - (int64_t{m.absoluteX} + mw)));
        m.wrapBottom = Clamp32(
            std::max<int64_t>(m.wrapBottom, int64_t{object.absoluteY} + object.bottom - object.top +
                                                object.wrapBottom - (int64_t{m.absoluteY} + mh)));
        m.flags |= object.flags & DrawingObject::kWrapTopAndBottom;
      }
      w = bounds[2] - bounds[0];
      h = bounds[3] - bounds[1];
      g = int64_t{object.left} - bounds[0];
      gy = int64_t{object.top} - bounds[1];
    }

    // Horizontal rule.
    const int64_t x = object.left, y = object.top;
    // A group's wrap distance has already gone to its first member, so it does not push the group
    // in from the right here.
    const int64_t wrap_right = group ? 0 : object.wrapRight;
    int32_t host_bits = 0;
    // The left indent is the fallback for a reference or alignment that none of the branches below
    // handles, such as the character reference.
    int64_t ax = l + g;
    using D = DrawingObject;
    const int32_t align = object.horizontalAlignment;
    const int32_t href = object.horizontalReference;
    const bool start = align == D::kAlignStart || align == D::kAlignInside;
    const bool end = align == D::kAlignEnd || align == D::kAlignOutside;
    if (in_cell && (href == D::kHorizontalMargin || href == D::kHorizontalPage)) {
      const bool page_ref = href == D::kHorizontalPage;
      // The width between the cell's margins. With a width of 3000, borders of 20 and margins of
      // 100 left and 300 right, it is 2560. An object 560 wide is then centred at 1000 against the
      // margins, or at 1100 when the page reference counts the margins in.
      const int64_t wc = cell.width - cr - cl - br - bl;
      if (align == D::kAlignOffset) {
        ax = page_ref ? x + g - cl : x + g;
      } else if (start) {
        ax = page_ref ? g - cl - ml : g;
      } else if (align == D::kAlignCenter) {
        ax = page_ref ? (wc - w + cr + cl) / 2 - cl + g : (wc - w) / 2 + g;
      } else if (end) {
        ax = page_ref ? wc - w + g + cr - wrap_right : wc - w + g - wrap_right;
      }
    } else if (href == D::kHorizontalMargin || href == D::kHorizontalPage) {
      // Results are relative to the text's left edge, so a position measured from the page loses
      // the left margin, and one in a table also loses the cell's inner edge `e`.
      const int64_t shift = href == D::kHorizontalPage ? ml : 0;
      if (align == D::kAlignOffset || start) {
        ax = x - e - shift;
      } else if (align == D::kAlignCenter) {
        ax = (t - w) / 2 - e - shift + g;
      } else if (end) {
        // With a page of 12240, side margins of 1440 and an object 2000 wide outside a table, the
        // end is 8800 for the page and 7360 for the margins.
        ax = href == D::kHorizontalPage ? g - w - e - ml + pw - wrap_right
                                        : g - w - e + t - wrap_right;
      }
    } else if (href == D::kHorizontalColumn) {
      // Only this reference sets host alignment bits. They accompany the computed position, and a
      // plain offset leaves them 0.
      if (align == D::kAlignOffset) {
        ax = x;
      } else if (start) {
        ax = l + g;
        host_bits = kHostAlignLeft;
      } else if (align == D::kAlignCenter) {
        ax = (a - 2 * r - w - e) / 2 + g;
        host_bits = kHostAlignCenter;
      } else if (end) {
        ax = g - w - e - r + a;
        host_bits = kHostAlignRight;
      }
    }
    if (in_cell) {
      // The cell's inner edges limit the object unless it does not wrap;
      // passing one drops the host alignment either way.
      const int64_t right_limit = cell.width - w - cl - br - bl;
      const int64_t left_limit = -cl;
      if (ax > right_limit || ax < left_limit) {
        if ((object.flags & DrawingObject::kNoWrap) == 0)
          ax = ax > right_limit ? right_limit : left_limit;
        host_bits &= ~kHostAlignBits;
      }
    }
    object.absoluteX = Clamp32(ax);
    // A group's bits are not stored because no record is written for it; its members keep their
    // own value.
    if (!group) object.hostAlignment = host_bits;

    // Vertical rule: a final position, or a candidate that is stacked.
    const int32_t valign = object.verticalAlignment;
    const int32_t vref = object.verticalReference;
    bool candidate = false;
    int64_t ay = gy;
    const bool top = valign == D::kAlignStart || valign == D::kAlignInside;
    const bool bottom = valign == D::kAlignEnd || valign == D::kAlignOutside;
    // An unknown alignment code is treated as an offset.
    const bool by_offset = !top && valign != D::kAlignCenter && !bottom;
    // Such an object takes no part in the stacking below.
    if ((vref == D::kVerticalMargin || vref == D::kVerticalPage) && at_cell_start &&
        (top || by_offset)) {
      // At the start of its cell the object keeps its offset in the cell.
      ay = vref == D::kVerticalMargin ? y + gy : y + gy - ct;
    } else if (vref == D::kVerticalMargin || vref == D::kVerticalPage) {
      // Positions here are measured from the top of the page. With a height of 15840, margins of
      // 1440 and an object 2000 high, the bottom is 12400 for the margins and 13840 for the page.
      // They are only candidates, because the stacking below keeps just their differences.
      const bool margin = vref == D::kVerticalMargin;
      candidate = true;
      if (top) {
        ay = margin ? mt + gy : gy;
      } else if (valign == D::kAlignCenter) {
        ay = margin ? (ph - h - mb - mt) / 2 + gy : (ph - h) / 2 + gy;
      } else if (bottom) {
        ay = margin ? ph - h - mb + gy : ph - h + gy;
      } else {
        ay = margin ? y + gy + mt : y + gy;
      }
    } else if (vref == D::kVerticalParagraph && valign == D::kAlignOffset) {
      // The offset already counts from the paragraph, so it is final and is not stacked. Other
      // references and alignments keep `gy`.
      ay = y;
    }
    object.absoluteY = Clamp32(ay);
    if (!candidate) continue;

    // Objects anchored at one text position keep their vertical distances while the topmost rests
    // at its own `gy`. Page positions 1000, 1500 and 800 give 0 and 500 for the first two; the
    // third is 200 higher, so those move to 200 and 700 and it takes 0.
    anchor.flags |= ObjectAnchor::kStacked;
    object.absoluteY = Clamp32(gy);
    // A candidate at another text position starts a new stack. Anchors in between that are not
    // candidates do not end the current one.
    if (!stacking || p0 != stack_position) {
      stacking = true;
      stack_position = p0;
      reference = ay;
      stack_first = i;
      continue;
    }
    const int64_t delta = ay - reference;
    if (delta > 0) {
      ShiftObject(anchor.object, delta);
    } else if (delta < 0) {
      // The flag test leaves out anchors between the stacked ones whose positions are already
      // final.
      for (size_t k = stack_first; k < i; ++k) {
        const ObjectAnchor& earlier = block.m_anchors[k];
        if ((earlier.flags & ObjectAnchor::kStacked) != 0) ShiftObject(earlier.object, -delta);
      }
      // The new topmost object becomes the reference for those that follow; after a positive delta
      // the old one stays.
      reference = ay;
    }
  }
  view.Reset();
}

// The box grows by the whole border width, with the odd unit going right and down: a border of 15
// adds 7 at the left and top and 8 at the right and bottom. A negative width counts as 0, and
// anything but a framed text frame is left alone.
void CFImport::WidenFramedBox(DrawingObject& object) {
  if (object.frameContent == 0 || (object.flags & DrawingObject::kFramed) == 0) return;
  const int32_t border = std::max(object.borderWidth, 0);
  object.left = Clamp32(int64_t{object.left} - border / 2);
  object.top = Clamp32(int64_t{object.top} - border / 2);
  object.right = Clamp32(int64_t{object.right} + (int64_t{border} + 1) / 2);
  object.bottom = Clamp32(int64_t{object.bottom} + (int64_t{border} + 1) / 2);
}

// A group takes its members along, so their stored positions stay in step with its own.
void CFImport::ShiftObject(int32_t number, int64_t delta) {
  DrawingObject& object = DrawingObjectAt(number);
  object.absoluteY = Clamp32(object.absoluteY + delta);
  if ((object.flags & DrawingObject::kGroup) != 0) ShiftGroupChildren(number, delta);
}

// Gives the members provisional positions, extends `bounds` over them and reports in `first` the
// number of the first frame or picture, depth first. The recursion shares both, so nested groups
// count towards the outermost one. OutputObjectGroup computes the positions again once the group's
// final place is known.
void CFImport::PositionGroupChildren(int32_t group_number, int32_t* first,
                                     std::array<int64_t, 4>& bounds) {
  const DrawingObject group = DrawingObjectAt(group_number);
  const auto& objects = m_drawingState.drawingObjects;
  // The list holds a group directly followed by its descendants. A number counts from 1, so used
  // as an index it already names the entry behind the group, and the first entry at the group's
  // level or above ends the walk.
  for (size_t i = static_cast<size_t>(group_number); i < objects.size(); ++i) {
    DrawingObject& member = m_drawingState.drawingObjects[i];
    if (member.level <= group.level) break;
    // Deeper levels are left to the recursive call. Skipping a nested group thereby skips
    // everything under it.
    if (member.level != group.level + 1 || (member.flags & DrawingObject::kSkip) != 0) continue;
    // Members start without wrap distances; ComputeAnchorPositions then gives the group's to one
    // of them.
    member.wrapLeft = member.wrapTop = member.wrapRight = member.wrapBottom = 0;
    const bool is_group = (member.flags & DrawingObject::kGroup) != 0;
    // Widening changes left and top, so it must come before the positions are derived from them.
    if (!is_group) WidenFramedBox(member);
    // Members use the group's inner coordinates: with the group at 1000 and its origin at 2000, a
    // member at 2300 lands at 1300.
    member.absoluteX = Clamp32(int64_t{group.absoluteX} + member.left - group.groupOriginX);
    member.absoluteY = Clamp32(int64_t{group.absoluteY} + member.top - group.groupOriginY);
    if (is_group) {
      PositionGroupChildren(static_cast<int32_t>(i + 1), first, bounds);
    } else if (*first == 0 && (member.frameContent != 0 || member.picture != 0)) {
      *first = static_cast<int32_t>(i + 1);
    }
    bounds[0] = std::min<int64_t>(bounds[0], member.absoluteX);
    bounds[1] = std::min<int64_t>(bounds[1], member.absoluteY);
    bounds[2] =
        std::max<int64_t>(bounds[2], int64_t{member.absoluteX} + member.right - member.left);
    bounds[3] =
        std::max<int64_t>(bounds[3], int64_t{member.absoluteY} + member.bottom - member.top);
  }
}

// Handles direct children only and recurses into nested groups, so each descendant that is not
// skipped moves by `delta` exactly once.
void CFImport::ShiftGroupChildren(int32_t group_number, int64_t delta) {
  const int32_t level = DrawingObjectAt(group_number).level;
  for (size_t i = static_cast<size_t>(group_number); i < m_drawingState.drawingObjects.size();
       ++i) {
    DrawingObject& member = m_drawingState.drawingObjects[i];
    if (member.level <= level) break;
    if (member.level != level + 1 || (member.flags & DrawingObject::kSkip) != 0) continue;
    member.absoluteY = Clamp32(member.absoluteY + delta);
    if ((member.flags & DrawingObject::kGroup) != 0)
      ShiftGroupChildren(static_cast<int32_t>(i + 1), delta);
  }
}

// Writes the members from the group's final position and returns how many gave an anchored record,
// nested ones included. ComputeAnchorPositions must have run first.
int32_t CFImport::OutputObjectGroup(int32_t group_number, StreamBlock& block) {
  const bool names = HasHostFeature(m_builderState.featureMask, HostFeature::ObjectNames);
  const DrawingObject group = DrawingObjectAt(group_number);
  int32_t output = 0;
  for (size_t i = static_cast<size_t>(group_number); i < m_drawingState.drawingObjects.size();
       ++i) {
    DrawingObject& member = m_drawingState.drawingObjects[i];
    if (member.level <= group.level) break;
    if (member.level != group.level + 1 || (member.flags & DrawingObject::kSkip) != 0) continue;
    if (!names) member.nameId = 0;
    // Section and text position are copied only now, so they include the shifts that inserted
    // inline frames caused after the positions were computed.
    member.section = group.section;
    member.anchorPosition = group.anchorPosition;
    member.absoluteX = Clamp32(int64_t{group.absoluteX} + member.left - group.groupOriginX);
    member.absoluteY = Clamp32(int64_t{group.absoluteY} + member.top - group.groupOriginY);
    if ((member.flags & DrawingObject::kGroup) != 0) {
      output += OutputObjectGroup(static_cast<int32_t>(i + 1), block);
    } else if (member.frameContent != 0) {
      // The member may have moved in the list; it is found again by index.
      if (OutputTextFrameObject(m_drawingState.drawingObjects[i], block)) ++output;
    } else if (member.picture != 0) {
      if (OutputPictureObject(m_drawingState.drawingObjects[i], block)) ++output;
    }
  }
  return output;
}

// Translates a document name number into one of the block's own list; 0 means no name in both. The
// list is rewritten only when the name was not in it yet. As that edits the block's bytes, callers
// take pointers into the block only after this call.
uint16_t CFImport::InternBlockName(StreamBlock& block, int32_t name_id) {
  if (name_id == 0) return 0;
  const StringPool& document = m_builderState.documentNames;
  if (name_id < 0 || static_cast<uint32_t>(name_id) > document.size())
    ThrowCFError(FilterError::Internal);
  StringPool pool;
  const uint32_t before =
      CollectBlockNames(std::span<const uint8_t>(block.m_bytes.data(), block.m_bytes.size()), pool);
  const uint32_t id = pool.Intern(document.at(static_cast<uint32_t>(name_id)));
  if (pool.size() != before) ReplaceBlockNameList(block.m_bytes.bytes, pool);
  if (id > UINT16_MAX) ThrowCFError(FilterError::Internal);
  return static_cast<uint16_t>(id);
}

bool CFImport::OutputPictureObject(DrawingObject& object, StreamBlock& block) {
  std::vector<PictureRecord>& pictures = m_drawingState.anchoredPictures;
  if (object.picture < 1 || static_cast<size_t>(object.picture) > pictures.size())
    ThrowCFError(FilterError::Internal);
  PictureRecord& picture = pictures[static_cast<size_t>(object.picture) - 1];
  picture.width = Clamp32(int64_t{object.right} - object.left);
  picture.height = Clamp32(int64_t{object.bottom} - object.top);
  PictureObjectWriter writer = MakePictureObjectWriter();
  const std::span<PictureRecord> one(&picture, 1);
  // The size is measured before the name is interned, so a picture that yields no record leaves
  // the block unchanged.
  const uint64_t size = writer.Measure(one, true, nullptr);
  if (size == 0 || size > UINT32_MAX) return false;
  // The picture's own name takes precedence over that of the object.
  const int32_t name = picture.nameId != 0 ? picture.nameId : object.nameId;
  const uint16_t name_id = InternBlockName(block, name);
  uint8_t* record = AddAnchoredObjectToBlock(block.m_bytes.bytes, static_cast<uint32_t>(size));
  // Nothing is output when the block cannot take the record; the picture
  // stays as it is.
  if (record == nullptr) return false;
  HostAnchoredObjectHead head;
  head.anchoring =
      (object.flags & DrawingObject::kWrapTopAndBottom) != 0 ? kWrapAboveBelow : kWrapAround;
  head.position = ClampU16(object.anchorPosition);
  // The record's corner is the outer edge of the wrap area: absoluteX 500 with wrapLeft 100 gives
  // x = 400, and the distance of 100 is stored separately below.
  head.x = Clamp32(int64_t{object.absoluteX} - object.wrapLeft);
  head.y = Clamp32(int64_t{object.absoluteY} - object.wrapTop);
  head.width = picture.width;
  head.height = picture.height;
  head.scaleX = head.scaleY = kPlacementScale;
  head.flags = static_cast<uint16_t>(object.hostAlignment);
  head.wrapDistances = {ClampU16(object.wrapLeft), ClampU16(object.wrapTop),
                        ClampU16(object.wrapRight), ClampU16(object.wrapBottom)};
  head.nameId = name_id;
  // The measured size includes the head, while this field counts only the data behind it.
  head.dataSize = static_cast<uint32_t>(size - HostAnchoredObjectHead::kSize);
  head.Write(record);
  writer.Write(record, one, true);
  // Only a picture that was written is reset, so a failed attempt keeps its data.
  picture.Reset();
  return true;
}

// Packs the frame's blocks into a small host image of their own and puts it into `block`, either
// as an inline character or as an anchored record. The result is true only for an anchored record;
// an inline frame reports itself through kInlineFrame.
bool CFImport::OutputTextFrameObject(DrawingObject& object, StreamBlock& block) {
  std::vector<StreamBlock>& frames = m_drawingState.textFrameBlocks;
  // Block numbers start at 1, and a block count below 1 is read as 1. The 64-bit types keep the
  // range check from overflowing.
  const int64_t first = object.frameContent;
  const int64_t count = std::max(object.frameBlockCount, 1);
  if (first < 1 || first + count - 1 > static_cast<int64_t>(frames.size()))
    ThrowCFError(FilterError::Internal);
  const size_t begin = static_cast<size_t>(first) - 1;
  const size_t end = begin + static_cast<size_t>(count);
  // A first block cleared by an earlier output ends the call here, before a name is added.
  if (frames[begin].m_bytes.empty()) return false;
  const uint16_t name_id = InternBlockName(block, object.nameId);
  if (object.nameId != 0) object.flags |= DrawingObject::kNameReinterned;

  // The content: header, blocks, u32 0, frame record, 2 zero bytes.
  const HostDocumentRecord& record = m_builderState.documentRecord;
  uint64_t content_size = uint64_t{HostImageHeader::kSize} + 4 + record.FrameRecordSize() + 2;
  for (size_t i = begin; i < end; ++i) content_size += frames[i].m_bytes.size();
  // Leaves room for the anchored head, so adding its size to the data size below cannot wrap 32
  // bits.
  if (content_size > UINT32_MAX - HostAnchoredObjectHead::kSize || count > UINT16_MAX)
    ThrowCFError(FilterError::Internal);
  GlobalBlock content;
  // The zeroed memory supplies the u32 0 and the two closing bytes, which the code below steps
  // over without writing.
  content.Allocate(static_cast<SIZE_T>(content_size), GMEM_MOVEABLE | GMEM_ZEROINIT);
  auto* p = static_cast<uint8_t*>(content.Lock());
  if (p == nullptr) throw std::bad_alloc();
  HostImageHeader header;
  header.version = m_builderState.hostVersion;
  header.blockCount = static_cast<uint16_t>(count);
  header.Write(p);
  uint8_t* out = p + HostImageHeader::kSize;
  for (size_t i = begin; i < end; ++i) {
    const RecordBuffer& bytes = frames[i].m_bytes;
    if (!bytes.empty()) std::memcpy(out, bytes.data(), bytes.size());
    out += bytes.size();
  }
  out += 4;
  uint8_t* frame_head = out + 4;  // behind the record's size
  // The document's frame record is laid down first and the object's own values overwrite parts of
  // it; the other order would lose them. Without kFramed the border field keeps the document's
  // value.
  record.WriteFrameRecord(out);
  PutU16(frame_head + 12, ClampU16(object.marginLeft));
  PutU16(frame_head + 14, ClampU16(object.marginTop));
  PutU16(frame_head + 16, ClampU16(object.marginRight));
  PutU16(frame_head + 18, ClampU16(object.marginBottom));
  PutU32(frame_head + 20, object.fillColor);
  if ((object.flags & DrawingObject::kFramed) != 0)
    PutU16(frame_head + 34, ClampU16(object.borderWidth));
  content.Unlock();

  // The call receives the object too, so its width and height are read only afterwards. The block
  // is movable, so the earlier pointer is void after Unlock and a new Lock is needed.
  GrowTextFrameToHostMinimum(object, content.handle());
  const auto* bytes = static_cast<const uint8_t*>(content.Lock());
  if (bytes == nullptr) throw std::bad_alloc();
  const auto data_size = static_cast<uint32_t>(content_size);
  const int32_t width = Clamp32(int64_t{object.right} - object.left);
  const int32_t height = Clamp32(int64_t{object.bottom} - object.top);
  bool output = false;
  // Apart from the content test, this is the condition under which ComputeAnchorPositions kept the
  // exact text position, which is used here as the insertion point.
  if ((object.flags & DrawingObject::kInline) != 0 && object.level <= 1) {
    object.flags |= DrawingObject::kInlineFrame;
    uint8_t* at = InsertInlineObjectInBlock(
        block.m_bytes.bytes, HostInlineObjectHead::kSize + data_size,
        static_cast<uint32_t>(std::max(object.anchorPosition, 0)), {}, name_id);
    HostInlineObjectHead head;
    head.type = static_cast<uint16_t>(HostObjectType::TextFrame);
    head.scaleX = head.scaleY = kPlacementScale;
    head.width = ClampU16(width);
    head.height = ClampU16(height);
    head.dataSize = data_size;
    head.Write(at);
    std::memcpy(at + HostInlineObjectHead::kSize, bytes, data_size);
  } else if (uint8_t* at = AddAnchoredObjectToBlock(block.m_bytes.bytes,
                                                    HostAnchoredObjectHead::kSize + data_size)) {
    HostAnchoredObjectHead head = AnchoredHead(object, width, height, name_id, data_size);
    head.type = static_cast<uint16_t>(HostObjectType::TextFrame);
    head.Write(at);
    std::memcpy(at + HostAnchoredObjectHead::kSize, bytes, data_size);
    output = true;
  }
  content.Unlock();
  content.Release();
  // Clearing the first block is what makes a later call for the same content return early.
  // kKeepContentBlock leaves it available for another output.
  if ((object.flags & DrawingObject::kKeepContentBlock) == 0) frames[begin].m_bytes.Clear();
  return output;
}

// Fills the head from the object's computed position, wrap and alignment, in the same way as for
// pictures. The object type is left for the caller to set.
HostAnchoredObjectHead CFImport::AnchoredHead(const DrawingObject& object, int32_t width,
                                              int32_t height, uint16_t name_id,
                                              uint32_t data_size) const {
  HostAnchoredObjectHead head;
  head.anchoring =
      (object.flags & DrawingObject::kWrapTopAndBottom) != 0 ? kWrapAboveBelow : kWrapAround;
  head.position = ClampU16(object.anchorPosition);
  head.x = Clamp32(int64_t{object.absoluteX} - object.wrapLeft);
  head.y = Clamp32(int64_t{object.absoluteY} - object.wrapTop);
  head.width = width;
  head.height = height;
  head.scaleX = head.scaleY = kPlacementScale;
  head.flags = static_cast<uint16_t>(object.hostAlignment);
  head.wrapDistances = {ClampU16(object.wrapLeft), ClampU16(object.wrapTop),
                        ClampU16(object.wrapRight), ClampU16(object.wrapBottom)};
  head.nameId = name_id;
  head.dataSize = data_size;
  return head;
}
