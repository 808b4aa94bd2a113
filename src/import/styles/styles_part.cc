// The styles part: the document defaults and one StyleRecord per w:style,
// their base chains resolved and merged and their properties compiled.
#include <deque>
#include <new>
#include <string>
#include <vector>

#include "import/cf_import.h"
#include "import/xml/value_parsers.h"
#include "runtime/com/scoped_variant.h"
#include "runtime/filter_error.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"
#include "zip/part.h"

namespace {

// The on/off rule of w:customStyle and w:default: a value that is no on/off
// word counts as on.
bool ReadStyleOnOff(const WideString& value) {
  uint8_t on = 1;
  // The parsed value counts only when ParseOnOff succeeds; on failure the result is true whatever
  // `on` holds.
  return !ParseOnOff(value.c_str(), &on) || on != 0;
}

// Whether a style of type `type` takes a base of type `base_type`.
bool AcceptsBase(StyleType type, StyleType base_type) {
  // A paragraph style based on a character style is refused, a numbering style takes no base at
  // all, and a style of unknown type takes any.
  switch (type) {
    case StyleType::Character:
    case StyleType::Paragraph:
    case StyleType::Table:
      return base_type == type;
    case StyleType::Numbering:
      return false;
    case StyleType::Other:
      return true;
  }
  return false;
}

// The host built-in number of `style_id`; kNoBuiltinId when it is not in
// the table.
int32_t BuiltinIdOf(const WideString& style_id) {
  const int32_t found = FindNameStrided(style_id.c_str(), kBuiltinStyles);
  return found < 0 ? kNoBuiltinId : kBuiltinStyles[static_cast<size_t>(found)].builtinId;
}

}  // namespace

// The base's tokens go in front so that the style's own come after them in the list. Only the pPr
// and rPr lists and the two masks are inherited; the table, row, cell and conditional lists stay
// the style's own. The base must be merged already, or its own ancestors would be missing from the
// result.
void StyleRecord::InheritFrom(const StyleRecord& base) {
  pPrList.insert(pPrList.begin(), base.pPrList.begin(), base.pPrList.end());
  rPrList.insert(rPrList.begin(), base.rPrList.begin(), base.rPrList.end());
  runDefinedMask |= base.runDefinedMask;
  complexDefinedMask |= base.complexDefinedMask;
}

// Parses the styles part and then writes the host sheet. Parsing runs the handlers below, and
// OnStylesEnd has to finish the base chains and compiled properties before WriteHostStyleSheet
// copies them into records.
void CFImport::ReadStyles() {
  RequireNoPartPhase();
  FormattingState& formatting = m_formattingState;
  const ContentTypeEntry* entry = FindPartByContentType(kContentTypeStyles);
  Part part;
  if (entry != nullptr && m_packageState.package.GetPart(entry->name, &part)) {
    // A styles part that cannot be extracted leaves the document without
    // styles; memory running out still ends the import.
    SAFEARRAY* bytes = nullptr;
    const ZipResult extracted = part.Extract(&bytes);
    if (extracted == ZipResult::OutOfMemory) throw std::bad_alloc();
    if (extracted == ZipResult::Ok && bytes != nullptr) {
      ScopedVariant source;
      source.get()->vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
      source.get()->parray = bytes;
      // Both flags go up before the parse; readingStyle drops right after it, while
      // styleSheetActive stays on until the sheet is written.
      m_styleState.styleSheetActive = true;
      m_styleState.readingStyle = true;
      m_styleState.stylesRead = 0;
      InstallRootHandler(PartPhase::Styles, &CFImport::OnStylesStart);
      ParseXml(source.value());
      m_styleState.readingStyle = false;
      // Without a single complete w:style no sheet is written, and so no default paragraph style
      // is added either.
      if (m_styleState.stylesRead > 0) WriteHostStyleSheet();
      // The style handlers and the sheet writer leave their last values in the current properties,
      // so the text that follows has to start again from the defaults.
      formatting.currentParagraph = formatting.paragraphDefaults;
      formatting.currentRun = formatting.runDefaults;
      m_styleState.styleSheetActive = false;
    }
  }
  // Reached with no styles part, a failed extraction or a part without styles: the block then
  // stops announcing character and paragraph styles.
  if (m_styleState.styles.empty()) {
    m_builderState.blockFlags &= static_cast<uint16_t>(~(kCharStyles | kParaStyles));
  }
}

void CFImport::OnStylesStart() {
  // With another root element nothing is pushed, so no style is read.
  if (CurrentElementKey() != WordElementKey(kElementStyles)) return;
  PushHandlers(&CFImport::OnStylesChild, &CFImport::OnStylesEnd);
}

void CFImport::OnStylesChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementDocDefaults)) {
    PushStartHandler(&CFImport::OnDocDefaultsChild);
  } else if (key == WordElementKey(kElementStyle)) {
    OnStyleStart();
  }
}

// Works in two passes. Every base must be settled before a chain is walked, because a chain may
// lead through a style whose base was named ahead of its definition.
void CFImport::OnStylesEnd() {
  std::deque<StyleRecord>& styles = m_styleState.styles;
  // Bases named before their style was read.
  for (size_t i = 0; i < styles.size(); ++i) {
    StyleRecord& style = styles[i];
    // A base found while reading is kept. A base refused then has had its basedOn cleared, so it
    // is not tried again.
    if (style.basedOn.empty() || style.base != 0) continue;
    const uint32_t found = FindStyleByStyleId(style.basedOn);
    if (found != 0 && AcceptsBase(style.type, StyleAt(found).type)) {
      style.base = found;
    } else {
      style.basedOn.clear();
    }
  }
  for (size_t i = 0; i < styles.size(); ++i) {
    // This merges the unmerged ancestors too, so a base later in the list already has its full
    // lists when the loop reaches it, and the repeated call returns at once.
    if (styles[i].base != 0) ResolveStyleChain(static_cast<uint32_t>(i + 1));
    StyleRecord& style = styles[i];
    if (style.type != StyleType::Character) {
      style.paragraphProperties.ApplyTokens(style.pPrList);
      // A style whose chain defines no run background takes over the paragraph's shading. The mask
      // already includes the inherited bits, and the paragraph tokens must be applied first for
      // the shading to be known.
      if ((style.runDefinedMask & DefinedBit(DefinedRunProperty::Background)) == 0)
        style.runProperties.shading = style.paragraphProperties.shading;
    }
    style.runProperties.ApplyTokens(style.rPrList, /*toggle=*/true);
  }
}

void CFImport::OnDocDefaultsChild() {
  const ElementKey key = CurrentElementKey();
  const bool paragraph = key == WordElementKey(kElementPPrDefault);
  if (!paragraph && key != WordElementKey(kElementRPrDefault)) return;
  FormattingState& formatting = m_formattingState;
  // Both kinds of default share the current properties, so they are set afresh here; otherwise
  // values left from one element would leak into the defaults stored by the next.
  formatting.currentParagraph.Reset();
  formatting.currentRun = formatting.runDefaults;
  if (paragraph) {
    PushHandlers(&CFImport::OnPPrDefaultChild, &CFImport::OnPPrDefaultEnd);
  } else {
    PushHandlers(&CFImport::OnRPrDefaultChild, &CFImport::OnRPrDefaultEnd);
  }
}

void CFImport::OnPPrDefaultChild() {
  if (CurrentElementKey() == WordElementKey(kElementPPr)) PushStartHandler(&CFImport::OnPPrChild);
}

void CFImport::OnRPrDefaultChild() {
  if (CurrentElementKey() == WordElementKey(kElementRPr)) PushStartHandler(&CFImport::OnRPrChild);
}

// Runs even when w:pPrDefault holds no w:pPr; the paragraph defaults are then the reset values.
void CFImport::OnPPrDefaultEnd() {
  m_formattingState.paragraphDefaults = m_formattingState.currentParagraph;
}

void CFImport::OnRPrDefaultEnd() {
  RunProperties& run = m_formattingState.currentRun;
  // Theme references are turned into font registry indexes once, here, so each style copying the
  // run defaults gets plain fonts. The slot is then marked kNoThemeFont. A theme value outside the
  // table leaves its slot unchanged.
  for (size_t slot = 0; slot < kFontSlotCount; ++slot) {
    const int32_t theme = run.themeFonts[slot];
    if (theme < 0 || static_cast<size_t>(theme) >= kThemeFontSlotCount) continue;
    run.fonts[slot] = m_styleState.themeFonts[static_cast<size_t>(theme)];
    run.themeFonts[slot] = kNoThemeFont;
  }
  m_formattingState.runDefaults = run;
}

void CFImport::OnStyleStart() {
  std::deque<StyleRecord>& styles = m_styleState.styles;
  styles.emplace_back();
  // The size after the append is the new style's 1-based index: the first style gets 1, and 0
  // stays free for "none".
  m_styleState.currentStyle = static_cast<uint32_t>(styles.size());
  StyleRecord& style = styles.back();
  // The defaults are copied at this moment, so only document defaults read before this w:style
  // reach it.
  style.paragraphProperties = m_formattingState.paragraphDefaults;
  style.runProperties = m_formattingState.runDefaults;
  while (NextAttribute()) {
    const WideString& value = m_xmlState.attributes.value;
    switch (m_xmlState.attributes.attributeId) {
      case kAttributeCustomStyle:
        style.customStyle = ReadStyleOnOff(value);
        break;
      case kAttributeDefault:
        style.defaultStyle = ReadStyleOnOff(value);
        break;
      case kAttributeStyleId:
        style.styleId = value;
        break;
      case kAttributeLowerType:
        // The word's position in kStyleKindNames is cast directly, so the table and StyleType must
        // keep the same order: position 2 gives Paragraph. Without the attribute the type stays
        // Paragraph.
        style.type = static_cast<StyleType>(FindName(value.c_str(), kStyleKindNames));
        break;
      default:
        break;
    }
  }
  // Done after the attributes, when the id is known. For a repeated styleId the first style keeps
  // the entry; the later one stays in the list but cannot be found by id.
  m_styleState.styleIds.emplace(style.styleId, m_styleState.currentStyle);
  PushHandlers(&CFImport::OnStyleChild, &CFImport::OnStyleEnd);
}

// The element's type and styleId are known by now, as OnStyleStart has read the attributes, and
// ResolveBasedOn depends on both. Property elements are captured as tokens and stored by their end
// handlers, not applied yet, because the base chain is still open.
void CFImport::OnStyleChild() {
  StyleRecord& style = StyleAt(m_styleState.currentStyle);
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementBasedOn)) {
    if (FindAttribute(kAttributeVal)) {
      const WideString value = m_xmlState.attributes.value;
      ResolveBasedOn(m_styleState.currentStyle, value);
    }
  } else if (key == WordElementKey(kElementName)) {
    if (FindAttribute(kAttributeVal)) style.name = m_xmlState.attributes.value;
  } else if (key == WordElementKey(kElementNext)) {
    if (FindAttribute(kAttributeVal)) style.next = m_xmlState.attributes.value;
  } else if (key == WordElementKey(kElementLink)) {
    if (FindAttribute(kAttributeVal)) style.link = m_xmlState.attributes.value;
  } else if (key == WordElementKey(kElementPPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedPPrChild, &CFImport::OnStylePPrEnd);
  } else if (key == WordElementKey(kElementRPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedRPrChild, &CFImport::OnStyleRPrEnd);
  } else if (key == WordElementKey(kElementTblPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTblPrChild, &CFImport::OnStyleTblPrEnd);
  } else if (key == WordElementKey(kElementTrPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTrPrChild, &CFImport::OnStyleTrPrEnd);
  } else if (key == WordElementKey(kElementTcPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTcPrChild, &CFImport::OnStyleTcPrEnd);
  } else if (key == WordElementKey(kElementTblStylePr)) {
    if (!FindAttribute(kAttributeLowerType)) return;
    const int32_t condition =
        FindName(m_xmlState.attributes.value.c_str(), kTableStyleConditionNames);
    // An unknown condition pushes no handler, so the properties inside it are not captured.
    if (condition < 0) return;
    // The end handlers of the conditional lists read this to know where the captured tokens go;
    // OnStyleEnd sets it back to -1.
    style.currentCondition = condition;
    PushStartHandler(&CFImport::OnTblStylePrChild);
  }
}

void CFImport::OnStyleEnd() {
  const uint32_t index = m_styleState.currentStyle;
  StyleRecord& style = StyleAt(index);
  style.currentCondition = -1;
  // Set before the built-in check below, which takes it back for the default paragraph font.
  if (style.type == StyleType::Character || style.type == StyleType::Paragraph)
    style.handedToHost = true;
  if (style.type == StyleType::Paragraph && style.defaultStyle) {
    // The last paragraph style with w:default on wins, and the earlier one loses its flag, so at
    // most one paragraph style keeps it.
    const uint32_t earlier = m_styleState.defaultParagraphStyle;
    if (earlier != 0 && earlier != index) StyleAt(earlier).defaultStyle = false;
    m_styleState.defaultParagraphStyle = index;
  }
  // A custom style keeps kNoBuiltinId even if its styleId is in the built-in table, so it cannot
  // become the Normal style or the default paragraph font.
  if (!style.customStyle) {
    style.builtinId = BuiltinIdOf(style.styleId);
    if (style.type == StyleType::Character && style.builtinId == kBuiltinDefaultParagraphFont) {
      m_styleState.defaultParagraphFont = index;
      style.handedToHost = false;
    } else if (style.type == StyleType::Paragraph && style.builtinId == kBuiltinNormal) {
      m_styleState.normalStyle = index;
    }
  }
  // From here until the next w:style, StyleAt(currentStyle) throws, so a property handler running
  // outside a style cannot change the last one.
  m_styleState.currentStyle = 0;
  ++m_styleState.stylesRead;
}

// The captured list is assigned, not appended, so a second w:pPr in the same style replaces the
// first. The other four end handlers work the same way.
void CFImport::OnStylePPrEnd() {
  StyleAt(m_styleState.currentStyle).pPrList = m_formattingState.capturedTokens;
}

void CFImport::OnStyleRPrEnd() {
  StyleAt(m_styleState.currentStyle).rPrList = m_formattingState.capturedTokens;
}

void CFImport::OnStyleTblPrEnd() {
  StyleAt(m_styleState.currentStyle).tblPrList = m_formattingState.capturedTokens;
}

void CFImport::OnStyleTrPrEnd() {
  StyleAt(m_styleState.currentStyle).trPrList = m_formattingState.capturedTokens;
}

void CFImport::OnStyleTcPrEnd() {
  StyleAt(m_styleState.currentStyle).tcPrList = m_formattingState.capturedTokens;
}

// Uses the same capture handlers as a style's own properties; only the end handlers differ,
// sending the tokens to the list of the current condition.
void CFImport::OnTblStylePrChild() {
  const ElementKey key = CurrentElementKey();
  if (key == WordElementKey(kElementPPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedPPrChild, &CFImport::OnTblStylePPrEnd);
  } else if (key == WordElementKey(kElementRPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedRPrChild, &CFImport::OnTblStyleRPrEnd);
  } else if (key == WordElementKey(kElementTblPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTblPrChild, &CFImport::OnTblStyleTblPrEnd);
  } else if (key == WordElementKey(kElementTrPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTrPrChild, &CFImport::OnTblStyleTrPrEnd);
  } else if (key == WordElementKey(kElementTcPr)) {
    BeginPropertyCapture(&CFImport::OnCapturedTcPrChild, &CFImport::OnTblStyleTcPrEnd);
  }
}

void CFImport::OnTblStylePPrEnd() { EndConditionalList(StylePropertyKind::PPr); }
void CFImport::OnTblStyleRPrEnd() { EndConditionalList(StylePropertyKind::RPr); }
void CFImport::OnTblStyleTblPrEnd() { EndConditionalList(StylePropertyKind::TblPr); }
void CFImport::OnTblStyleTrPrEnd() { EndConditionalList(StylePropertyKind::TrPr); }
void CFImport::OnTblStyleTcPrEnd() { EndConditionalList(StylePropertyKind::TcPr); }

// Stores the captured tokens under the current condition and records in the masks which conditions
// have content. A condition out of range is an internal error, since OnStyleChild pushes these
// handlers only after setting a valid one.
void CFImport::EndConditionalList(StylePropertyKind kind) {
  StyleRecord& style = StyleAt(m_styleState.currentStyle);
  if (style.currentCondition < 0 ||
      static_cast<size_t>(style.currentCondition) >= kTableConditionCount) {
    ThrowCFError(FilterError::Internal);
  }
  const auto condition = static_cast<TableCondition>(style.currentCondition);
  const PropertyTokenStream& captured = m_formattingState.capturedTokens;
  // An empty capture sets no bit. A cell list for the first row sets 0x800 in tcPrMask and
  // unionMask; a row list for the first horizontal band then makes unionMask 0x820. Paragraph and
  // run lists leave unionMask alone.
  if (!captured.empty()) {
    const uint32_t bit = TableConditionBit(condition);
    switch (kind) {
      case StylePropertyKind::TblPr:
        style.tblPrMask |= bit;
        style.unionMask |= bit;
        break;
      case StylePropertyKind::TrPr:
        style.trPrMask |= bit;
        style.unionMask |= bit;
        break;
      case StylePropertyKind::TcPr:
        style.tcPrMask |= bit;
        style.unionMask |= bit;
        break;
      case StylePropertyKind::PPr:
        style.pPrMask |= bit;
        break;
      case StylePropertyKind::RPr:
        style.rPrMask |= bit;
        break;
    }
  }
  // The first list stored makes all 65 of the style's lists, 5 kinds by 13 conditions; cell
  // properties of the first row land at 2 * 13 + 5 = 31.
  style.ConditionalList(kind, condition) = captured;
}

// Returns the accepted base index or 0. For an id not read yet, basedOn is kept with base 0, which
// makes OnStylesEnd look it up again; a base of the wrong type clears basedOn, which ends the
// matter.
uint32_t CFImport::ResolveBasedOn(uint32_t style_index, WideStringView value) {
  StyleRecord& style = StyleAt(style_index);
  // A style naming itself as its base is ignored, and a base set before stays.
  if (value == style.styleId) return style.base;
  style.basedOn.assign(value);
  style.base = 0;
  const uint32_t found = FindStyleByStyleId(value);
  if (found == 0) return 0;
  if (AcceptsBase(style.type, StyleAt(found).type)) {
    style.base = found;
  } else {
    style.basedOn.clear();
  }
  return style.base;
}

// Returns false when a cycle had to be cut. The walk keeps its path in a vector and does not
// recurse, so a long chain costs no call stack.
bool CFImport::ResolveStyleChain(uint32_t style_index) {
  std::deque<StyleRecord>& styles = m_styleState.styles;
  StyleRecord& first = StyleAt(style_index);
  if (first.merged) return true;
  // Walk up to the first base that is merged already or has no base,
  // marking the styles on the way; a marked style closes a cycle.
  std::vector<uint32_t> path;
  path.push_back(style_index);
  first.chainMark = true;
  bool intact = true;
  for (;;) {
    StyleRecord& current = styles[path.back() - 1];
    const uint32_t base = current.base;
    if (base == 0) break;
    if (base > styles.size()) ThrowCFError(FilterError::Internal);
    StyleRecord& next = styles[base - 1];
    // For styles 1, 2 and 3 based on 2, 3 and 1, the walk reaches 3 and finds 1 marked. Style 3
    // loses its base and becomes the root, then 2 inherits from 3 and 1 from 2.
    if (next.chainMark) {
      current.base = 0;
      current.basedOn.clear();
      intact = false;
      break;
    }
    // A merged base already holds its whole chain, so nothing above it is visited again.
    if (next.merged) break;
    next.chainMark = true;
    path.push_back(base);
  }
  // From the root downwards, each style takes its base's merged lists.
  for (size_t k = path.size(); k-- > 0;) {
    StyleRecord& style = styles[path[k] - 1];
    if (style.base != 0) {
      const StyleRecord& base = styles[style.base - 1];
      // Counted before the lists are copied, so the limit stops the growth in time. In a chain of
      // three styles with 10 tokens each, the second takes 10 and the third 20, which adds 30 to
      // the total.
      m_styleState.inheritedTokens += base.pPrList.size() + base.rPrList.size();
      if (m_styleState.inheritedTokens > kMaxInheritedStyleTokens)
        ThrowCFError(FilterError::OutOfMemory);
      style.InheritFrom(base);
    }
    style.merged = true;
    // Each mark set on the way up is taken off here, so a later walk does not mistake these styles
    // for a cycle.
    style.chainMark = false;
  }
  return intact;
}

// Returns the 1-based index or 0. During the parse it knows only the styles started so far, the
// current one included.
uint32_t CFImport::FindStyleByStyleId(WideStringView style_id) const {
  const auto found = m_styleState.styleIds.find(style_id);
  return found == m_styleState.styleIds.end() ? 0 : found->second;
}

// A linear search with an exact comparison; of several styles with the same name the first one
// wins.
uint32_t CFImport::FindStyleByName(WideStringView name) const {
  const std::deque<StyleRecord>& styles = m_styleState.styles;
  for (size_t i = 0; i < styles.size(); ++i) {
    if (styles[i].name == name) return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

// Copies a style's compiled properties into the current ones, so they are complete only after
// OnStylesEnd. For a bad index, or a character, numbering or unknown style, it returns false and
// leaves the current properties untouched.
bool CFImport::LoadStyleProperties(uint32_t style_index) {
  if (style_index == 0 || style_index > m_styleState.styles.size()) return false;
  const StyleRecord& style = m_styleState.styles[style_index - 1];
  if (style.type != StyleType::Paragraph && style.type != StyleType::Table) return false;
  m_formattingState.currentParagraph = style.paragraphProperties;
  m_formattingState.currentRun = style.runProperties;
  return true;
}

// Turns a 1-based index into its record and throws for 0 or an index past the end, so callers test
// for "no style" first. Appending to the deque leaves the returned reference valid.
StyleRecord& CFImport::StyleAt(uint32_t style_index) {
  if (style_index == 0 || style_index > m_styleState.styles.size())
    ThrowCFError(FilterError::Internal);
  return m_styleState.styles[style_index - 1];
}

const StyleRecord& CFImport::StyleAt(uint32_t style_index) const {
  if (style_index == 0 || style_index > m_styleState.styles.size())
    ThrowCFError(FilterError::Internal);
  return m_styleState.styles[style_index - 1];
}
