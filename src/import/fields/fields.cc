// Fields: complex fields (w:fldChar and w:instrText) and simple fields
// (w:fldSimple) on the field stack, and what each becomes for the host: a
// FieldCode record, a page-number record, a symbol, a link record or its
// result text alone.
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "hostimage/host_block_records.h"
#include "hostimage/story_mode.h"
#include "import/cf_import.h"
#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"
#include "runtime/text/wide_string_helpers.h"

namespace {

// Positions in kFieldCharKindNames.
constexpr int32_t kFieldCharBegin = 0;
constexpr int32_t kFieldCharEnd = 1;
constexpr int32_t kFieldCharSeparate = 2;

// Format codes of a PAGE field beyond the page-number formats of its
// switch words: a section's bullet and number-in-dash formats.
constexpr int32_t kFormatCodeBullet = 23;
constexpr int32_t kFormatCodeNumberInDash = 57;
constexpr int32_t FormatCode(PageNumberFormat format) { return static_cast<int32_t>(format); }

// The format code of each section page-number format, by its position in
// kNumberFormatNames.
constexpr int32_t kSectionFormatCodes[kNumberFormatNameCount] = {
    kFormatCodeBullet,                           // bullet
    FormatCode(PageNumberFormat::kArabic),       // decimal
    FormatCode(PageNumberFormat::kLowerLetter),  // lowerLetter
    FormatCode(PageNumberFormat::kLowerRoman),   // lowerRoman
    FormatCode(PageNumberFormat::kUnknown),      // none
    kFormatCodeNumberInDash,                     // numberInDash
    FormatCode(PageNumberFormat::kUpperLetter),  // upperLetter
    FormatCode(PageNumberFormat::kUpperRoman),   // upperRoman
};

// The two alignment bits of a host paragraph format's first word.
constexpr uint16_t kParaAlignBits = kParaAlignJustify;

// The most digits the size switch of a SYMBOL field takes in each of its
// integer and fraction parts; more mean no size.
constexpr int32_t kMaxSizeDigits = 9;

bool IsDigit(WCHAR c) { return c >= WTEXT('0') && c <= WTEXT('9'); }
// Gives 0 to 15 for a hexadecimal digit of either case and -1 for any other character, so callers
// can use the sign alone as the "is a hex digit" test.
int32_t HexDigitValue(WCHAR c) {
  if (IsDigit(c)) return c - WTEXT('0');
  if (c >= WTEXT('a') && c <= WTEXT('f')) return c - WTEXT('a') + 10;
  if (c >= WTEXT('A') && c <= WTEXT('F')) return c - WTEXT('A') + 10;
  return -1;
}
bool IsAsciiLetter(WCHAR c) {
  return (c >= WTEXT('a') && c <= WTEXT('z')) || (c >= WTEXT('A') && c <= WTEXT('Z'));
}

// Skips U+0020 from `i` on.
size_t SkipBlanks(WideStringView text, size_t i) {
  while (i < text.size() && text[i] == WTEXT(' ')) ++i;
  return i;
}

}  // namespace

// The side-effect-free twin of FieldAllowsText: it looks at the innermost field only, which is
// enough because PushField copies the suppressed flag down to nested fields.
bool CFImport::FieldSuppressesText() const {
  const FieldRecord* field = m_fieldState.Current();
  return field != nullptr &&
         (field->kind == FieldPart::kInstruction || field->Has(kFieldResultSuppressed));
}

// Unlike FieldSuppressesText this may change the run list. The reapply step comes before the
// suppressed test because a PAGE field carries both flags: its first result text is still dropped,
// but its format is first put to use.
bool CFImport::FieldAllowsText() {
  FieldRecord* field = m_fieldState.Current();
  if (field == nullptr) return true;
  if (field->kind == FieldPart::kInstruction) return false;
  if (field->Has(kFieldReapplyResultFormat)) ReapplyFieldResultFormat();
  return !field->Has(kFieldResultSuppressed);
}

// Reset leaves the record counter and the bookmarks alone, so tagged records of a later story go
// on with fresh numbers.
void CFImport::AbandonOpenFields() { m_fieldState.Reset(); }

// Returns whether a host field is current. With a null run it is a plain query; with no host field
// open the run is left untouched.
bool CFImport::CopyCurrentTag(CharFormatRun* run) const {
  if (!m_fieldState.HostFieldOpen()) return false;
  if (run != nullptr) {
    run->tag = static_cast<uint16_t>(m_fieldState.openField);
    run->tagState = m_fieldState.openFieldState;
    run->tagKind = static_cast<uint8_t>(m_fieldState.openFieldKind);
  }
  return true;
}

// Drives the field stack from the three w:fldChar types. A missing type attribute leaves -1, which
// matches no case, so the element is ignored.
void CFImport::OnFldCharStart() {
  int32_t type = -1;
  if (FindAttribute(kAttributeFldCharType)) {
    type = FindName(m_xmlState.attributes.value.c_str(), kFieldCharKindNames);
  }
  FieldRecord* field = m_fieldState.Current();
  switch (type) {
    case kFieldCharBegin:
      // PushField adds a record even when it returns false, so Current() is not null below. False
      // means the field lies in a dropped result: without the pending flag its instruction is
      // never parsed, yet its own end still pops it.
      if (PushField(FieldPart::kInstruction)) {
        m_fieldState.Current()->flags |= kFieldInstructionPending;
      }
      m_fieldState.Current()->complex = true;
      // Every field starts without form-field data: only its own w:ffData
      // gives it some.
      m_fieldState.formField.Reset();
      PushStartHandler(&CFImport::OnFldCharChild);
      return;
    case kFieldCharSeparate:
      // A second separator finds the field already at kResult and changes nothing.
      if (field == nullptr || field->kind != FieldPart::kInstruction) return;
      field->kind = FieldPart::kResult;
      // Must be set before the parse: InsertSymbolField compares the text length with it, and
      // PopField uses it later to see whether the result stayed empty.
      field->textPosition = m_builder->TextLength();
      if (field->Has(kFieldInstructionPending)) ParseFieldInstruction();
      return;
    case kFieldCharEnd:
      // Only a complex field ends here: a stray end inside a simple field
      // or a hyperlink leaves it open.
      if (field == nullptr || !field->complex) return;
      // A field without a separator has an empty result, which begins here.
      field->kind = FieldPart::kResult;
      // Still pending only if no separator came. ParseFieldInstruction clears the flag, so an
      // instruction is parsed once, either there or here.
      if (field->Has(kFieldInstructionPending)) ParseFieldInstruction();
      PopField();
      return;
    default:
      return;
  }
}

// Instruction text goes to the innermost field only while that field reads its instruction.
// Elsewhere it is treated as ordinary text where text may be added, and otherwise no handler is
// set for it.
void CFImport::OnInstrTextStart() {
  const FieldRecord* field = m_fieldState.Current();
  if (field != nullptr && field->kind == FieldPart::kInstruction) {
    m_xmlState.textHandler = &CFImport::AppendInstrText;
  } else if (CanAppendText()) {
    m_xmlState.textHandler = &CFImport::AppendText;
  } else {
    return;
  }
  SetEndHandler(&CFImport::EndTextCollection);
}

// Appends rather than assigns, since an instruction may arrive in pieces: "PA" and then "GE" make
// "PAGE". A nested field has its own record, so its pieces do not mix with those of the outer
// field.
void CFImport::AppendInstrText(const WCHAR* chars, int count) {
  FieldRecord* field = m_fieldState.Current();
  if (field == nullptr || field->kind != FieldPart::kInstruction || count <= 0) return;
  field->instruction.append(chars, static_cast<size_t>(count));
}

// A simple field has its whole instruction in an attribute, so it starts at kResult and is parsed
// at once. Inside a dropped result it is pushed but not parsed, which keeps OnFldSimpleEnd's pop
// matched.
void CFImport::OnFldSimpleStart() {
  if (PushField(FieldPart::kResult)) {
    FieldRecord& field = *m_fieldState.Current();
    field.flags |= kFieldInstructionPending;
    if (FindAttribute(kAttributeInstr)) field.instruction = m_xmlState.attributes.value;
    ParseFieldInstruction();
  }
  FieldRecord& field = *m_fieldState.Current();
  field.flags |= kFieldSimple;
  // Holds for a field inside a dropped result and also for a PAGE field, whose parse has just set
  // the flag. OnFldSimpleChild is then not installed.
  if (field.Has(kFieldResultSuppressed)) {
    SetEndHandler(&CFImport::OnFldSimpleEnd);
  } else {
    PushHandlers(&CFImport::OnFldSimpleChild, &CFImport::OnFldSimpleEnd);
  }
}

void CFImport::OnFldSimpleChild() {
  if (CurrentElementKey() == WordElementKey(kElementFldData)) return;
  OnParagraphContent();
}

void CFImport::OnFldSimpleEnd() {
  RestoreStartHandler();
  // Complex fields begun inside the simple field and not ended there end
  // with it.
  while (const FieldRecord* field = m_fieldState.Current()) {
    // Read before the pop, after which the record is free for reuse. With a simple field holding
    // an unended complex one, the first pass pops the complex field and the second pops the simple
    // one and stops.
    const bool simple = field->Has(kFieldSimple);
    PopField();
    if (simple) break;
  }
}

// Opens a field and decides from the enclosing one what it may become. The result tells the caller
// whether to parse the instruction; the record is pushed either way, so that starts and ends stay
// balanced.
bool CFImport::PushField(FieldPart kind) {
  FieldState& s = m_fieldState;
  const FieldRecord* outer = s.Current();
  // Copied now because emplace_back below may move the stack, after which `outer` must not be
  // dereferenced.
  const uint32_t outer_flags = outer != nullptr ? outer->flags : 0;
  if (s.depth == s.stack.size()) s.stack.emplace_back();
  FieldRecord& field = s.stack[s.depth++];
  // The record may have served an earlier field, so each member is set again here.
  field.kind = kind;
  field.fieldId = kFieldUnknown;
  field.flags = 0;
  field.textPosition = m_builder->TextLength();
  field.instruction.clear();
  field.complex = false;
  field.hyperlink = false;
  if (outer != nullptr) {
    if ((outer_flags & kFieldResultSuppressed) != 0) {
      field.flags |= kFieldResultSuppressed;
      return false;
    }
    // A field inside a host field, or inside one that may still become one, does not get
    // kFieldHostAllowed. Since kFieldInsideHostField is tested too, the mark passes down through
    // deeper nesting.
    if ((outer_flags & (kFieldHostRecord | kFieldHostAllowed | kFieldInsideHostField)) != 0) {
      field.flags |= kFieldInsideHostField;
      return true;
    }
  }
  if ((m_hostFlags & FilterFlagFieldList) != 0 && !s.HostFieldOpen()) {
    field.flags |= kFieldHostAllowed;
  }
  return true;
}

// Closes the innermost field. Only a converted field touches the runs and the current host field;
// closing an ordinary field nested in a host field must leave the outer tag in place.
void CFImport::PopField() {
  FieldState& s = m_fieldState;
  FieldRecord* field = s.Current();
  if (field == nullptr) return;
  if (field->Has(kFieldConverted)) {
    const int32_t id = field->fieldId;
    const bool form = id == kFieldFormText || id == kFieldFormCheckBox || id == kFieldFormDropDown;
    if ((form && field->Has(kFieldHostRecord) && s.openFieldKind == kHostTagFieldCode) ||
        id == kFieldHyperlink) {
      EmitCharFormat(false);
      // An empty result means no character carries the field's tag, so the branches below see to
      // it that a run does.
      if (m_builder->TextLength() == field->textPosition && s.HostFieldOpen()) {
        std::vector<CharFormatRun>& runs = m_builder->m_charFormats;
        CharFormatRun* last = runs.empty() ? nullptr : &runs.back();
        if (last != nullptr && last->tag == s.openField) {
          // The field's record is on the run already.
        } else if (last != nullptr && last->length == 0 && last->tag == 0) {
          // An untagged zero-length run at the end can simply take the tag.
          CopyCurrentTag(last);
        } else if (last != nullptr && last->length == 0) {
          // The last run is zero-length but belongs to another field. Its tag must stay, so a
          // blank is added to give this field a run of its own.
          m_builder->AppendChar(WTEXT(' '));
          EmitCharFormat(true);
        } else {
          EmitCharFormat(true);
        }
      }
    } else if (field->Has(kFieldHostRecord)) {
      EmitCharFormat(true);
    }
    // Cleared only after the emits above, because CopyCurrentTag hands out a tag only while the
    // host field is set.
    s.ClearHostField();
  }
  field->instruction.clear();
  --s.depth;
}

// Splits the instruction into field name and arguments, then turns the field into a host record, a
// page number, a symbol or a link. Needs an open field. For "PAGE \* roman" the name is PAGE and
// the arguments are "\* roman".
void CFImport::ParseFieldInstruction() {
  FieldState& s = m_fieldState;
  FieldRecord& field = *s.Current();
  s.recordSpec = TaggedRecordSpec{};
  WideString& text = field.instruction;
  TrimBlanks(text);
  bool empty = text.empty();
  // One leading backslash is dropped. If nothing follows it, the name test below finds the text
  // empty and the instruction counts as empty.
  if (!empty && text.front() == WTEXT('\\')) text.erase(0, 1);
  int32_t id = kFieldUnknown;
  if (!empty && !text.empty() && text.front() == WTEXT('=')) {
    text.erase(0, 1);
    id = kFieldFormula;
  } else if (!empty) {
    // A name ends at a blank, a backslash or a quote, so HYPERLINK"x" also splits correctly. A
    // delimiter in first place means there is no name.
    const size_t name_end = text.find_first_of(WTEXT(" \\\""));
    if (text.empty() || name_end == 0) {
      empty = true;
    } else {
      WideString name = text.substr(0, name_end);
      ToUpperAscii(name);
      id = FieldIdFromName(name);
      if (id == kFieldUnknown && (m_hostFlags & FilterFlagFieldList) != 0) {
        // An unknown word is taken as a bookmark name: it stays as REF's
        // first argument.
        id = kFieldRef;
      } else {
        text.erase(0, name_end == WideString::npos ? text.size() : name_end);
      }
    }
  }
  if (!empty) {
    field.fieldId = id;
    TrimBlanks(text);
    // Has to come before openField is set below, or a field that becomes a host record would not
    // be noted here.
    if (!s.HostFieldOpen()) s.outerFieldId = id;
    if (field.Has(kFieldHostAllowed | kFieldHostRecord) && !s.HostFieldOpen() &&
        IsHostFieldEnabled(id)) {
      // Counting up before use keeps 0 free to mean that no host field is open.
      ++s.fieldCounter;
      s.openField = s.fieldCounter;
      s.openFieldKind = kHostTagFieldCode;
      s.openFieldState = 0;
      field.flags |= kFieldHostRecord | kFieldConverted;
      ConvertFieldToHostData(id, text);
    } else {
      // With these flags gone, a field nested in this one's result is no longer marked as inside a
      // host field by PushField and may become a host record itself.
      field.flags &= ~(kFieldHostRecord | kFieldHostAllowed);
      if (id == kFieldPage) {
        // Without a section the format is 1, the position of decimal in kSectionFormatCodes.
        const int32_t section_format =
            m_sectionState.sections.empty() ? 1 : m_sectionState.sections.front().pageNumberFormat;
        EmitPageField(ParsePageFormatSwitch(text, section_format));
        // Set whether or not EmitPageField added a record, so the stored result text of a PAGE
        // field is dropped in both cases.
        field.flags |= kFieldResultSuppressed | kFieldReapplyResultFormat;
      } else if (id == kFieldSymbol) {
        InsertSymbolField(text);
      } else if (id == kFieldHyperlink) {
        // A link gets kFieldConverted without kFieldHostRecord, which is why PopField recognises
        // it by its field id.
        if (ConvertHyperlinkField(text)) field.flags |= kFieldConverted;
      }
    }
  }
  // InsertSymbolField reads the arguments through a view of this string, so it may be cleared only
  // now.
  text.clear();
  field.flags &= ~kFieldInstructionPending;
  if (empty) {
    if (field.Has(kFieldHostRecord)) DropFieldRecord(s.openField);
    // Without kFieldConverted PopField just takes the record off the stack.
    field.flags &= ~(kFieldHostRecord | kFieldHostAllowed | kFieldConverted);
  }
}

// Reads only the first \* switch, and only if a blank follows the star. For "\* roman \*
// MERGEFORMAT" the erase leaves "roman \* MERGEFORMAT" and the word looked up is "roman". No
// switch or an unknown word gives the section's format, or Arabic when that is out of range.
int32_t CFImport::ParsePageFormatSwitch(WideString arguments, int32_t section_format) {
  const int32_t fallback =
      section_format >= 0 && static_cast<size_t>(section_format) < kNumberFormatNameCount
          ? kSectionFormatCodes[section_format]
          : FormatCode(PageNumberFormat::kArabic);
  TrimBlanks(arguments);
  const size_t at = arguments.find(WTEXT("\\* "));
  if (at == WideString::npos) return fallback;
  arguments.erase(0, at + 3);
  TrimBlanks(arguments);
  if (arguments.empty()) return fallback;
  const PageNumberFormat format =
      PageNumberFormatFromSwitch(WideStringView(arguments).substr(0, arguments.find(WTEXT(' '))));
  return format == PageNumberFormat::kUnknown ? fallback : FormatCode(format);
}

// Codes without a case of their own, number-in-dash among them, are shown as Arabic.
int32_t CFImport::PageFieldFormatFromCode(int32_t code) {
  switch (code) {
    case FormatCode(PageNumberFormat::kUpperRoman):
      return kHostPageUpperRoman;
    case FormatCode(PageNumberFormat::kLowerRoman):
      return kHostPageLowerRoman;
    case FormatCode(PageNumberFormat::kUpperLetter):
      return kHostPageUpperLetter;
    case FormatCode(PageNumberFormat::kLowerLetter):
      return kHostPageLowerLetter;
    case kFormatCodeBullet:
      return kHostPageBullet;
    default:
      return kHostPageArabic;
  }
}

// Adds a page-number record and the run that carries its tag, in header and footer stories only
// and never inside another host field.
void CFImport::EmitPageField(int32_t code) {
  FieldState& s = m_fieldState;
  if (s.HostFieldOpen() || m_storyState.storyMode != StoryMode::kHeaderFooter) return;
  int32_t start = 1;
  bool start_given = false;
  if (!m_sectionState.sections.empty()) {
    start = m_sectionState.sections.front().pageNumberStart;
    start_given = (m_sectionState.sections.front().flags & kSectionPageStartGiven) != 0;
  }
  EmitCharFormat(false);
  // Tested after the emit above, which may have changed the last run. If the list ends in a
  // zero-length run, no record is made.
  if (!m_builder->m_charFormats.empty() && m_builder->m_charFormats.back().length == 0) return;

  const ParagraphProperties& paragraph = m_formattingState.currentParagraph;
  if ((paragraph.flags & kParagraphFrame) != 0 && paragraph.frameAlignment != kFrameAlignNone &&
      m_builder->TextLength() == m_builder->m_lastParaEnd) {
    m_formattingState.frameAlignment = true;
    uint16_t& word = m_formattingState.hostParagraphFormat.format.flags;
    // Keeps the other bits of the word. Both alignment bits are cleared first because the new
    // value is put in with OR; for an inside alignment they stay clear.
    const auto keep = static_cast<uint16_t>(word & ~kParaAlignBits);
    switch (paragraph.frameAlignment) {
      case kFrameAlignCenter:
        word = keep | kParaAlignCentre;
        break;
      case kFrameAlignInside:
        word = keep;
        break;
      case kFrameAlignOutside:
      case kFrameAlignRight:
        word = keep | kParaAlignRight;
        break;
      default:
        m_formattingState.frameAlignment = false;
        break;
    }
  }

  // The order matters: the host field is set first so that the emitted run takes its tag, the
  // record then gets the same number as id, and clearing it at the end keeps later text from
  // carrying the tag.
  ++s.fieldCounter;
  s.openField = s.fieldCounter;
  s.openFieldKind = kHostTagPageNumber;
  s.openFieldState = 0;
  EmitCharFormat(true);
  const int32_t format = PageFieldFormatFromCode(code);
  // Only an Arabic number with an explicit start may be 0; the other cases begin at 1 or above. A
  // given start of 0 yields 0 in Arabic and 1 in roman.
  const int32_t number =
      format == kHostPageArabic && start_given ? std::max(start, 0) : std::max(start, 1);
  s.recordSpec = TaggedRecordSpec{};
  s.recordSpec.id = s.openField;
  s.recordSpec.kind = kHostTagPageNumber;
  // The format sits in the high 16 bits and the start number in the low 16.
  s.recordSpec.value = static_cast<int32_t>((static_cast<uint32_t>(format) << 16) |
                                            (static_cast<uint32_t>(number) & 0xFFFFu));
  m_builder->AddTaggedRecord(s.recordSpec);
  s.ClearHostField();
}

// Reads a character code followed by optional font and size switches. Nothing is inserted if text
// was added since the field's textPosition, or if no usable code comes first: "065" and "0x0" both
// give none.
void CFImport::InsertSymbolField(WideStringView arguments) {
  if (m_builder->TextLength() != m_fieldState.Current()->textPosition) return;
  size_t i = SkipBlanks(arguments, 0);
  if (i == arguments.size()) return;
  // The character code: decimal from a digit 1 to 9, or 0x and hexadecimal
  // digits; its low 16 bits are the character.
  uint32_t code = 0;
  bool nonzero = false;
  if (arguments[i] >= WTEXT('1') && arguments[i] <= WTEXT('9')) {
    for (; i < arguments.size() && IsDigit(arguments[i]); ++i) {
      // Masking at each step gives the same low 16 bits as masking once at the end and keeps the
      // product from overflowing. 65601 becomes 65, the letter A.
      code = (code * 10 + static_cast<uint32_t>(arguments[i] - WTEXT('0'))) & 0xFFFFu;
      nonzero = true;
    }
  } else if (arguments[i] == WTEXT('0') && i + 2 < arguments.size() &&
             (arguments[i + 1] == WTEXT('x') || arguments[i + 1] == WTEXT('X')) &&
             HexDigitValue(arguments[i + 2]) >= 0) {
    for (i += 2; i < arguments.size() && HexDigitValue(arguments[i]) >= 0; ++i) {
      const auto digit = static_cast<uint32_t>(HexDigitValue(arguments[i]));
      code = (code * 16 + digit) & 0xFFFFu;
      nonzero = nonzero || digit != 0;
    }
  }
  if (!nonzero) return;

  int32_t font = 0;
  int32_t size = 0;
  // Takes switches in any order. An unknown letter is passed over, but an argument after it ends
  // the loop, since the next character is then no backslash: in "\x 3 \s 12" the size is not
  // reached.
  for (;;) {
    i = SkipBlanks(arguments, i);
    if (i + 1 >= arguments.size() || arguments[i] != WTEXT('\\') ||
        !IsAsciiLetter(arguments[i + 1])) {
      break;
    }
    const WCHAR letter = arguments[i + 1];
    i += 2;
    if (letter == WTEXT('f') || letter == WTEXT('F')) {
      i = SkipBlanks(arguments, i);
      if (i == arguments.size() || arguments[i] == WTEXT('\\')) break;
      size_t name_start = i;
      size_t name_end = 0;
      if (arguments[i] == WTEXT('"') || arguments[i] == WTEXT('\'')) {
        // Only the same kind of quote closes the name. Without one, the name runs to the end of
        // the arguments.
        const size_t close = arguments.find(arguments[i], i + 1);
        name_start = i + 1;
        name_end = close == WideStringView::npos ? arguments.size() : close;
        i = close == WideStringView::npos ? arguments.size() : close + 1;
      } else {
        // The minimum turns "no blank found" into the end of the text.
        name_end = std::min(arguments.find(WTEXT(' '), i), arguments.size());
        i = name_end;
      }
      if (name_end > name_start) {
        font = FindOrAddFontPreferCharset(arguments.data() + name_start, name_end - name_start);
      }
    } else if (letter == WTEXT('s') || letter == WTEXT('S')) {
      i = SkipBlanks(arguments, i);
      int64_t whole = 0;
      int64_t scale = 1;
      int32_t digits = 0;
      bool overflow = false;
      for (; i < arguments.size() && IsDigit(arguments[i]); ++i) {
        // Digits past the limit are still consumed, so that the next switch is found, but no
        // longer added. At nine digits per part the value stays below 10^18, and doubling it below
        // fits 64 bits.
        if (++digits > kMaxSizeDigits) overflow = true;
        if (!overflow) whole = whole * 10 + (arguments[i] - WTEXT('0'));
      }
      if (i < arguments.size() && (arguments[i] == WTEXT('.') || arguments[i] == WTEXT(','))) {
        digits = 0;
        for (++i; i < arguments.size() && IsDigit(arguments[i]); ++i) {
          if (++digits > kMaxSizeDigits) overflow = true;
          if (!overflow) {
            // The fraction is kept as an integer with a scale: 12.5 becomes 125 with scale 10.
            whole = whole * 10 + (arguments[i] - WTEXT('0'));
            scale *= 10;
          }
        }
      }
      // Half points, rounded to the nearest.
      const int64_t half_points = (whole * 2 + scale / 2) / scale;
      size = overflow || half_points > std::numeric_limits<int32_t>::max()
                 ? 0
                 : static_cast<int32_t>(half_points);
    }
  }
  // Font and size are 0 where no switch gave a usable value.
  InsertSymbolChar(static_cast<WCHAR>(code), font, size);
}

// Runs at the first result text after a PAGE field, called from FieldAllowsText. It reopens the
// tag of the last run for a moment, so that a run emitted now carries that tag too.
void CFImport::ReapplyFieldResultFormat() {
  FieldState& s = m_fieldState;
  // Cleared before the tests, so this is tried once per field even if they fail.
  s.Current()->flags &= ~kFieldReapplyResultFormat;
  std::vector<CharFormatRun>& runs = m_builder->m_charFormats;
  // Text after the end of the last run would come between it and the new run, so nothing is done
  // then.
  if (s.HostFieldOpen() || runs.empty() || m_builder->TextLength() != m_builder->m_lastRunEnd) {
    return;
  }
  // A copy, not a reference, because emitting a run may reallocate the list.
  const CharFormatRun last = runs.back();
  if (last.tag == 0) return;
  s.openField = last.tag;
  s.openFieldKind = last.tagKind;
  s.openFieldState = last.tagState;
  const size_t count = runs.size();
  EmitCharFormat(true);
  s.ClearHostField();
  // Merging is needed only if the emit really added a run.
  if (runs.size() != count) m_builder->MergeFieldRuns();
}
