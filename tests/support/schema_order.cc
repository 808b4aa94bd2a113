/*
 * Walks XML text tag by tag with plain string searches and reports children that break the order
 * laid down for their parent. A stack holds the elements still open; each start tag is looked up
 * in the sequence of the element on top, and its index there is compared with the furthest index
 * reached so far. Elements without a sequence are not checked, but they are still pushed, so that
 * the nesting below them stays right. Faults are collected as text in document order, and the scan
 * goes on after each one.
 */
#include "support/schema_order.h"

#include <map>
#include <string_view>

namespace {

// The children each checked parent's sequence allows, in order (the
// transitional schema's CT_PPr, CT_RPr, CT_Lvl, CT_Style, CT_AbstractNum,
// CT_Num, CT_PBdr and CT_NumPr).
const std::map<std::string, std::vector<std::string>>& Sequences() {
  // An element's index in its vector is the rank that SchemaOrderFaults compares, so a new child
  // must be inserted at its place in the schema and not at the end. Names are matched literally,
  // prefix included.
  static const std::map<std::string, std::vector<std::string>> sequences = {
      {"w:pPr",
       {"w:pStyle",
        "w:keepNext",
        "w:keepLines",
        "w:pageBreakBefore",
        "w:framePr",
        "w:widowControl",
        "w:numPr",
        "w:suppressLineNumbers",
        "w:pBdr",
        "w:shd",
        "w:tabs",
        "w:suppressAutoHyphens",
        "w:kinsoku",
        "w:wordWrap",
        "w:overflowPunct",
        "w:topLinePunct",
        "w:autoSpaceDE",
        "w:autoSpaceDN",
        "w:bidi",
        "w:adjustRightInd",
        "w:snapToGrid",
        "w:spacing",
        "w:ind",
        "w:contextualSpacing",
        "w:mirrorIndents",
        "w:suppressOverlap",
        "w:jc",
        "w:textDirection",
        "w:textAlignment",
        "w:textboxTightWrap",
        "w:outlineLvl",
        "w:divId",
        "w:cnfStyle",
        "w:rPr",
        "w:sectPr",
        "w:pPrChange"}},
      {"w:rPr",
       {"w:rStyle",
        "w:rFonts",
        "w:b",
        "w:bCs",
        "w:i",
        "w:iCs",
        "w:caps",
        "w:smallCaps",
        "w:strike",
        "w:dstrike",
        "w:outline",
        "w:shadow",
        "w:emboss",
        "w:imprint",
        "w:noProof",
        "w:snapToGrid",
        "w:vanish",
        "w:webHidden",
        "w:color",
        "w:spacing",
        "w:w",
        "w:kern",
        "w:position",
        "w:sz",
        "w:szCs",
        "w:highlight",
        "w:u",
        "w:effect",
        "w:bdr",
        "w:shd",
        "w:fitText",
        "w:vertAlign",
        "w:rtl",
        "w:cs",
        "w:em",
        "w:lang",
        "w:eastAsianLayout",
        "w:specVanish",
        "w:oMath"}},
      {"w:lvl",
       {"w:start", "w:numFmt", "w:lvlRestart", "w:pStyle", "w:isLgl", "w:suff", "w:lvlText",
        "w:lvlPicBulletId", "w:legacy", "w:lvlJc", "w:pPr", "w:rPr"}},
      {"w:style", {"w:name",          "w:aliases",
                   "w:basedOn",       "w:next",
                   "w:link",          "w:autoRedefine",
                   "w:hidden",        "w:uiPriority",
                   "w:semiHidden",    "w:unhideWhenUsed",
                   "w:qFormat",       "w:locked",
                   "w:personal",      "w:personalCompose",
                   "w:personalReply", "w:rsid",
                   "w:pPr",           "w:rPr",
                   "w:tblPr",         "w:trPr",
                   "w:tcPr",          "w:tblStylePr"}},
      {"w:abstractNum",
       {"w:nsid", "w:multiLevelType", "w:tmpl", "w:name", "w:styleLink", "w:numStyleLink",
        "w:lvl"}},
      {"w:num", {"w:abstractNumId", "w:lvlOverride"}},
      {"w:pBdr", {"w:top", "w:left", "w:bottom", "w:right", "w:between", "w:bar"}},
      {"w:tbl", {"w:tblPr", "w:tblGrid", "w:tr"}},
      {"w:tblPr",
       {"w:tblStyle", "w:tblpPr", "w:tblOverlap", "w:bidiVisual", "w:tblStyleRowBandSize",
        "w:tblStyleColBandSize", "w:tblW", "w:jc", "w:tblCellSpacing", "w:tblInd", "w:tblBorders",
        "w:shd", "w:tblLayout", "w:tblCellMar", "w:tblLook", "w:tblCaption", "w:tblDescription",
        "w:tblPrChange"}},
      {"w:tblBorders", {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV"}},
      {"w:tblCellMar", {"w:top", "w:left", "w:bottom", "w:right"}},
      {"w:tr", {"w:tblPrEx", "w:trPr", "w:tc"}},
      {"w:trPr",
       {"w:cnfStyle", "w:divId", "w:gridBefore", "w:gridAfter", "w:wBefore", "w:wAfter",
        "w:cantSplit", "w:trHeight", "w:tblHeader", "w:tblCellSpacing", "w:jc", "w:hidden", "w:ins",
        "w:del", "w:trPrChange"}},
      {"w:tcPr",
       {"w:cnfStyle", "w:tcW", "w:gridSpan", "w:hMerge", "w:vMerge", "w:tcBorders", "w:shd",
        "w:noWrap", "w:tcMar", "w:textDirection", "w:tcFitText", "w:vAlign", "w:hideMark",
        "w:headers", "w:cellIns", "w:cellDel", "w:cellMerge", "w:tcPrChange"}},
      {"w:tcBorders",
       {"w:top", "w:left", "w:bottom", "w:right", "w:insideH", "w:insideV", "w:tl2br", "w:tr2bl"}},
      {"w:tcMar", {"w:top", "w:left", "w:bottom", "w:right"}},
      {"w:numPr", {"w:ilvl", "w:numId"}},
  };
  return sequences;
}

// Children that may repeat.
bool Repeats(const std::string& child) {
  // Decided by the child's name alone, whatever the parent. It only lets the same child follow
  // itself, as w:tr after w:tr in w:tbl; a repeatable child that comes after a later one is still
  // a fault.
  return child == "w:lvl" || child == "w:lvlOverride" || child == "w:tblStylePr" ||
         child == "w:tr" || child == "w:tc";
}

// Parents whose leading children are a choice, in any order, each once:
// the names of their sequence up to (not including) the returned one.
size_t ChoiceLength(const std::string& parent) { return parent == "w:trPr" ? 12 : 0; }

// The state of one element whose end tag has not been met. A position of 0 means either that no
// child was seen or that the first of the sequence was; `last` tells the two apart.
struct Open {
  std::string name;
  size_t position = 0;  // in the parent's sequence of the last child seen
  std::string last;
  std::string seen;  // the children of a leading choice met so far
};

}  // namespace

std::vector<std::string> SchemaOrderFaults(const std::string& xml) {
  std::vector<std::string> faults;
  std::vector<Open> stack;
  for (size_t at = xml.find('<'); at != std::string::npos; at = xml.find('<', at + 1)) {
    if (xml.compare(at, 2, "<?") == 0 || xml.compare(at, 2, "<!") == 0) continue;
    const size_t end = xml.find('>', at);
    // A tag that is never closed ends the scan; the faults found up to there are returned.
    if (end == std::string::npos) break;
    if (xml[at + 1] == '/') {
      // The name in an end tag is not compared with the open element, so the nesting is taken to
      // be well formed. The test for an empty stack matters because pop_back on an empty vector is
      // undefined.
      if (!stack.empty()) stack.pop_back();
      continue;
    }
    // The name stops at a space, a slash or the closing bracket, so w:b is found alike with
    // attributes, self-closed or plain.
    const size_t name_end = xml.find_first_of(" />", at + 1);
    const std::string name = xml.substr(at + 1, name_end - at - 1);
    if (!stack.empty()) {
      Open& parent = stack.back();
      const auto sequence = Sequences().find(parent.name);
      if (sequence != Sequences().end()) {
        const std::vector<std::string>& order = sequence->second;
        size_t position = 0;
        while (position < order.size() && order[position] != name) ++position;
        // For w:trPr these are the 12 names from w:cnfStyle to w:hidden, so w:ins at index 12 is
        // the first ordered one. For other parents the length is 0 and the choice branch below is
        // never taken.
        const size_t choice = ChoiceLength(parent.name);
        if (position == order.size()) {
          // The parent's state stays as it was, so the next sibling is compared with the last
          // child that was known.
          faults.push_back(name + " in " + parent.name);
        } else if (position < choice && parent.position < choice) {
          // Any order within the choice; twice is still a fault.
          if (parent.seen.find(name) != std::string::npos)
            faults.push_back(name + " twice in " + parent.name);
          // The position is left at 0 here, which keeps the choice open: w:jc (10) may be followed
          // by w:cantSplit (6). Once w:ins has moved the position to 12, a later w:jc falls
          // through to the order check and is reported as standing after w:ins.
          parent.seen += name + " ";
          parent.last = name;
        } else if (position < parent.position ||
                   (position == parent.position && parent.last == name && !Repeats(name))) {
          // In w:pPr, w:ind (22) after w:jc (26) is a fault. Position and last child stay at w:jc,
          // so a following w:textDirection (27) passes and one misplaced child does not make its
          // correct successors faulty. An equal position counts only when `last` has the same
          // name, since a first w:pStyle also meets position 0.
          faults.push_back(name + " after " + parent.last + " in " + parent.name);
        } else {
          parent.position = position;
          parent.last = name;
        }
      }
    }
    // A self-closed element gets no end tag, so pushing it would leave the stack one level too
    // deep. The push must come after the last use of `parent`, because growing the vector can
    // invalidate that reference.
    if (xml[end - 1] != '/') stack.push_back(Open{name, 0, {}, {}});
  }
  return faults;
}
