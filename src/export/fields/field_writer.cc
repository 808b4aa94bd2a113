// The field and bookmark writer: the tagged records of a story block as
// complex-field markup (w:fldChar begin, w:instrText, separate, end) and as
// w:bookmarkStart / w:bookmarkEnd pairs.
#include <span>
#include <vector>

#include "export/cf_export.h"
#include "export/package/part_uri.h"
#include "hostimage/host_block_records.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/text/wide_string.h"

namespace {

const WCHAR* W() { return NamespacePrefix(kNsWordprocessingMain); }

// The w:fldCharType words, indexed by FldCharType.
constexpr const WCHAR* kFldCharTypeNames[] = {WTEXT("begin"), WTEXT("end"), WTEXT("separate")};

// The `count` units of record data at `data`.
WideString DataUnits(const uint8_t* data, uint32_t count) {
  // The caller vouches that 2 * count bytes lie at data; nothing is checked here. The index is
  // widened before it is doubled, so a large count cannot wrap the offset.
  WideString units(count, WTEXT('\0'));
  for (uint32_t k = 0; k < count; ++k) units[k] = GetWchar(data + 2 * uint64_t{k});
  return units;
}

// The text of a record whose data is exactly one NUL-terminated text (its
// NUL the last unit); false for any other data.
bool ExactText(const ExportFieldRecord& record, WideString& text) {
  // An odd trailing byte is dropped by the division. The first NUL must be the last unit: the
  // units a, b, NUL give "ab", while a, NUL, NUL are refused because the first NUL is at 1 and not
  // at 2. Text with no NUL is refused by the same test, since npos never equals count - 1.
  const uint32_t count = record.head.dataSize / 2;
  if (count == 0) return false;
  text = DataUnits(record.data, count);
  if (text.find(WTEXT('\0')) != count - 1) return false;
  text.pop_back();
  return true;
}

}  // namespace

int32_t& CFExport::BookmarkCounter() {
  // The call climbs to the outermost export, so nested exports draw ids from one counter and
  // changes through the returned reference reach all of them.
  return m_parent != nullptr ? m_parent->BookmarkCounter() : m_fields.bookmarkCounter;
}

// Forgets a field or bookmark still open without writing its end. The bookmark counter is left
// alone, so that ids go on rising from story to story.
void CFExport::ResetFieldsForStory() {
  m_story.fieldRecordId = 0;
  m_story.fieldTagKind = 0;
  m_story.fieldOpen = false;
  m_story.fieldResultSkipped = false;
  m_fields.bookmarkOpen = false;
}

// Walks the block's records, each a head followed by dataSize bytes. The stored data pointers
// point into the block, so the list must be collected anew for each block and not used after the
// block is gone.
void CFExport::CollectFieldRecords() {
  m_fields.records.clear();
  const HostImageView& block = m_image.block;
  const uint64_t size = block.taggedRecordsSize;
  uint64_t at = 0;
  for (uint32_t k = 0; k < block.counts.taggedRecordCount; ++k) {
    // The head must fit before it is read, and the data must fit before the record is kept. The
    // sums are 64-bit, so a huge dataSize fails the second test instead of wrapping past it.
    if (block.taggedRecords == nullptr || at + HostTaggedRecordHead::kSize > size)
      ThrowCFError(FilterError::InvalidContent);
    ExportFieldRecord record;
    record.head = HostTaggedRecordHead::Read(block.taggedRecords + at);
    record.data = block.taggedRecords + at + HostTaggedRecordHead::kSize;
    at += HostTaggedRecordHead::kSize + uint64_t{record.head.dataSize};
    if (at > size) ThrowCFError(FilterError::InvalidContent);
    m_fields.records.push_back(record);
  }
}

// Compares the current run's tag with the one in effect and does nothing while the id stays the
// same, so a field spanning several runs is written once.
void CFExport::SwitchFieldTag(XmlWriterNode* node) {
  const HostCharFormat& run = m_formatting.charFormat;
  if (run.tagId == m_story.fieldRecordId) return;
  // The end goes first, while fieldTagKind still holds the old kind: WriteFieldEnd picks between a
  // bookmark end and a field end by it. The new id and kind must then be set before
  // WriteFieldStart, which looks up its record by both.
  if (m_story.fieldRecordId != 0) WriteFieldEnd(node);
  m_story.fieldTagKind = run.tagKind;
  m_story.fieldRecordId = run.tagId;
  if (run.tagId != 0) WriteFieldStart(node);
}

bool CFExport::FieldTagContinues(const StoryPosition& at) {
  const HostImageView& block = m_image.block;
  // While more blocks remain, the last paragraph of this one does not count as written here. With
  // 5 paragraphs and blocks to come, written is 4 and the paragraph at index 3 is the last one.
  const uint32_t written = block.counts.paragraphCount - (m_image.remainingBlocks != 0 ? 1u : 0u);
  if (written == 0) return false;
  const HostParaRecord last =
      HostParaRecord::Read(block.paragraphs + (uint64_t{written} - 1) * HostParaRecord::kSize);
  // After the block's last written paragraph the story goes on in the next
  // block, if anywhere.
  if (at.position > last.last) return FieldContinuesInNextBlock();
  // The run in effect where the next paragraph starts.
  if (at.runBoundary == at.position && at.nextRun < block.counts.charFormatCount) {
    const HostCharFormat next =
        HostCharFormat::Read(block.charFormats + uint64_t{at.nextRun} * HostCharFormat::kSize);
    return next.tagId == m_story.fieldRecordId;
  }
  // No new run starts at this position, so the current run, and its tag with it, reaches into the
  // next paragraph.
  return true;
}

void CFExport::EndFieldAtParagraphEnd(XmlWriterNode* node, const StoryPosition& at) {
  if (m_story.fieldRecordId == 0 || FieldTagContinues(at)) return;
  WriteFieldEnd(node);
  // With the id cleared, the next SwitchFieldTag does not end the field a second time, and a later
  // run with the same tag starts it afresh.
  m_story.fieldRecordId = 0;
  m_story.fieldTagKind = 0;
}

void CFExport::WriteFieldStart(XmlWriterNode* node) {
  if (node == nullptr) return;
  // The first record matching both id and kind is used. If none matches, nothing is opened, and
  // the later WriteFieldEnd finds nothing to close.
  for (const ExportFieldRecord& record : m_fields.records) {
    if (record.head.id != m_story.fieldRecordId || record.head.kind != m_story.fieldTagKind)
      continue;
    switch (record.head.kind) {
      case kHostTagLinkTarget:
      case kHostTagLinkBookmark:
        WriteHyperlinkField(node, record);
        break;
      case kHostTagPageNumber:
        WritePageField(node, record);
        break;
      case kHostTagBookmark:
        WriteBookmarkStart(node, record);
        break;
      case kHostTagFieldCode:
        WriteNamedField(node, record);
        break;
      case kHostTagField:
        WriteGenericField(node, record);
        break;
      default:
        break;
    }
    return;
  }
}

void CFExport::WriteFieldEnd(XmlWriterNode* node) {
  if (m_story.fieldTagKind == kHostTagBookmark) {
    if (m_fields.bookmarkOpen && node != nullptr) {
      // The start wrote the counter without advancing it, so the end repeats the same id; only
      // then does the counter move on for the next bookmark.
      int32_t& counter = BookmarkCounter();
      node->AddChild(kElementBookmarkEnd, W())->SetIntAttribute(kAttributeLowerId, W(), counter);
      ++counter;
    }
    m_fields.bookmarkOpen = false;
  } else if (m_story.fieldOpen) {
    WriteFldChar(node, FldCharType::kEnd);
  }
  // Both flags are cleared even if there was no node to write to, so no state leaks into the next
  // tag.
  m_story.fieldOpen = false;
  m_story.fieldResultSkipped = false;
}

XmlWriterNode* CFExport::WriteFldChar(XmlWriterNode* node, FldCharType type) {
  // This comes before fieldOpen is touched: a begin that was not written must not call for an end.
  if (node == nullptr) return nullptr;
  if (type == FldCharType::kBegin) m_story.fieldOpen = true;
  if (type == FldCharType::kEnd) {
    // An end without a begin is dropped, which keeps the marks paired.
    if (!m_story.fieldOpen) return nullptr;
    m_story.fieldOpen = false;
  }
  XmlWriterNode* fld_char = OpenFieldRun(node)->AddChild(kElementFldChar, W());
  fld_char->SetAttribute(kAttributeFldCharType, W(), kFldCharTypeNames[static_cast<size_t>(type)]);
  return fld_char;
}

void CFExport::WriteFldCharSeparate(XmlWriterNode* node) {
  if (m_story.fieldOpen) WriteFldChar(node, FldCharType::kSeparate);
}

bool CFExport::WriteInstrText(XmlWriterNode* node, WideStringView instruction) {
  if (instruction.empty() || node == nullptr) return false;
  XmlWriterNode* text = OpenFieldRun(node)->AddChild(kElementInstrText, W());
  // Without xml:space="preserve" a reader may strip the blanks put around the instruction below.
  text->SetAttribute(kAttributeSpace, NamespacePrefix(kNsXml), WTEXT("preserve"));
  WideString padded;
  padded.reserve(instruction.size() + 2);
  padded.push_back(WTEXT(' '));
  padded.append(instruction);
  padded.push_back(WTEXT(' '));
  text->SetText(padded);
  return true;
}

void CFExport::WriteInstruction(XmlWriterNode* node, WideStringView instruction) {
  // For instructions that must be written: an empty one or a null node ends the export with an
  // error.
  if (!WriteInstrText(node, instruction)) ThrowCFError(FilterError::Internal);
}

void CFExport::WriteBookmarkStart(XmlWriterNode* node, const ExportFieldRecord& record) {
  WideString name;
  // A name that is not exact text writes no start and leaves bookmarkOpen false, so WriteFieldEnd
  // writes no end either.
  if (!ExactText(record, name)) return;
  XmlWriterNode* start = node->AddChild(kElementBookmarkStart, W());
  start->SetIntAttribute(kAttributeLowerId, W(), BookmarkCounter());
  start->SetAttribute(kAttributeName, W(), name);
  m_fields.bookmarkOpen = true;
}

void CFExport::WriteHyperlinkField(XmlWriterNode* node, const ExportFieldRecord& record) {
  WideString target;
  if (!ExactText(record, target)) return;
  // A backslash is the escape character in field instructions, so each one is doubled: C:\a
  // becomes C:\\a. This is done before quotation marks are escaped, or the backslashes added for
  // those would be doubled too.
  WideString doubled;
  doubled.reserve(target.size());
  for (const WCHAR unit : target) {
    doubled.push_back(unit);
    if (unit == WTEXT('\\')) doubled.push_back(unit);
  }
  // Only a link target can become an external URI; a bookmark name or a relative file name stays
  // as it is.
  if (record.head.kind == kHostTagLinkTarget && !IsRelativeFileName(doubled))
    doubled = PartUri(doubled, PartUri::kExternal).m_text;
  WideString instruction = WTEXT("HYPERLINK ");
  if (record.head.kind == kHostTagLinkBookmark) instruction += WTEXT("\\l ");
  // A quotation mark of the target is escaped, so that it cannot end the
  // quoted target early.
  instruction.push_back(WTEXT('"'));
  for (const WCHAR unit : doubled) {
    if (unit == WTEXT('"')) instruction.push_back(WTEXT('\\'));
    instruction.push_back(unit);
  }
  instruction.push_back(WTEXT('"'));
  WriteFldChar(node, FldCharType::kBegin);
  WriteInstruction(node, instruction);
  WriteFldCharSeparate(node);
}

void CFExport::WritePageField(XmlWriterNode* node, const ExportFieldRecord& record) {
  if (record.head.value == 0) return;
  const WCHAR* word = WTEXT("Arabic");
  // The number format is in the upper 16 bits of the value. A format not listed here falls back to
  // Arabic, while a value of 0 as a whole writes no field.
  switch (static_cast<int32_t>(record.head.value >> 16)) {
    case kHostPageLowerLetter:
      word = WTEXT("alphabetic");
      break;
    case kHostPageUpperLetter:
      word = WTEXT("ALPHABETIC");
      break;
    case kHostPageUpperRoman:
      word = WTEXT("ROMAN");
      break;
    case kHostPageLowerRoman:
      word = WTEXT("roman");
      break;
    default:
      break;
  }
  WideString instruction = WTEXT("PAGE \\* ");
  instruction += word;
  instruction += WTEXT(" \\* MERGEFORMAT");
  WriteFldChar(node, FldCharType::kBegin);
  WriteInstruction(node, instruction);
  WriteFldCharSeparate(node);
}

void CFExport::WriteGenericField(XmlWriterNode* node, const ExportFieldRecord& record) {
  const uint32_t size = record.head.dataSize;
  if (size == 0) return;
  WideString instruction;
  const bool even = size % 2 == 0;
  if (even) {
    // The instruction is the data's text, which must end inside the data.
    instruction = DataUnits(record.data, size / 2);
    // The text stops at the first NUL and the units after it are ignored. Unlike ExactText, this
    // allows data after the NUL.
    const size_t end = instruction.find(WTEXT('\0'));
    if (end == WideString::npos) return;
    instruction.resize(end);
  }
  WriteFldChar(node, FldCharType::kBegin);
  if (!even) return;
  WriteInstruction(node, instruction);
  WriteFldCharSeparate(node);
}

void CFExport::WriteNamedField(XmlWriterNode* node, const ExportFieldRecord& record) {
  // An odd last byte is dropped. At least 6 bytes, or 3 units, are needed: one unit of name and
  // the two closing NULs.
  const uint32_t n = record.head.dataSize & ~1u;
  if (n <= 5) return;
  WideString units = DataUnits(record.data, n / 2);
  const size_t name_end = units.find(WTEXT('\0'));
  if (name_end == 0 || name_end == WideString::npos) return;
  // Kept in the state because WriteFormField takes the instruction's name from it.
  m_fields.fieldId = FieldIdFromName(WideStringView(units).substr(0, name_end));
  switch (m_fields.fieldId) {
    case kFieldUnknown:
      return;
    case kFieldEmbed:
    case kFieldPrivate:
    case kFieldShape:
      WriteFldCharSeparate(node);
      return;
    case kFieldFormText:
    case kFieldFormCheckBox:
    case kFieldFormDropDown:
      WriteFormField(node, units);
      return;
    default:
      break;
  }
  // The items joined by blanks, without the two closing NULs.
  WideString instruction = units.substr(0, n / 2 - 2);
  for (WCHAR& unit : instruction) {
    if (unit == WTEXT('\0')) unit = WTEXT(' ');
  }
  WriteFldChar(node, FldCharType::kBegin);
  WriteInstruction(node, instruction);
  // Index and table of contents entries have no result, so they go from the instruction straight
  // to the end mark.
  if (m_fields.fieldId != kFieldIndexEntry && m_fields.fieldId != kFieldTableOfContentsEntry)
    WriteFldCharSeparate(node);
}

bool CFExport::WriteFormField(XmlWriterNode* node, std::span<const WCHAR> units) {
  if (node == nullptr || units.size() <= 1 || units[0] == WTEXT('\0')) return false;
  // The begin mark is kept because the form field's data is written into it, ahead of the
  // instruction run.
  XmlWriterNode* fld_char = WriteFldChar(node, FldCharType::kBegin);
  WriteFfData(fld_char, units);
  const bool written = WriteInstrText(node, kFieldNames[static_cast<size_t>(m_fields.fieldId)]);
  if (written) {
    if (m_fields.fieldId == kFieldFormText) {
      WriteFldCharSeparate(node);
    } else {
      // The host's result characters (the box, the list's display) are not
      // written; the end follows with the next tag.
      m_story.fieldResultSkipped = true;
      m_story.fieldOpen = true;
    }
  }
  return written;
}
