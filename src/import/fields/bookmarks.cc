// Bookmarks and range markup: w:bookmarkStart as a Bookmark point record on
// an empty run, w:bookmarkEnd closing it, the bookmarks left open when a
// story ends removed again, and the range markers of comments, custom XML
// and moves consumed.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "import/cf_import.h"
#include "runtime/names/name_tables.h"
#include "runtime/tables/field_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"

void CFImport::HandleRangeMarkup() {
  if (m_xmlState.context->namespaceId != kNsWordprocessingMain) return;
  switch (m_xmlState.context->elementId) {
    case kElementBookmarkStart:
      m_xmlState.parseFlags |= Consumed;
      OnBookmarkStart();
      return;
    case kElementBookmarkEnd:
      m_xmlState.parseFlags |= Consumed;
      OnBookmarkEnd();
      return;
    case kElementCommentRangeStart:
    case kElementCommentRangeEnd:
    case kElementCustomXmlDelRangeStart:
    case kElementCustomXmlDelRangeEnd:
    case kElementCustomXmlInsRangeStart:
    case kElementCustomXmlInsRangeEnd:
    case kElementCustomXmlMoveFromRangeStart:
    case kElementCustomXmlMoveFromRangeEnd:
    case kElementCustomXmlMoveToRangeStart:
    case kElementCustomXmlMoveToRangeEnd:
    case kElementMoveFromRangeStart:
    case kElementMoveFromRangeEnd:
    case kElementMoveToRangeStart:
    case kElementMoveToRangeEnd:
      m_xmlState.parseFlags |= Consumed;
      return;
    default:
      return;
  }
}

void CFImport::OnBookmarkStart() {
  FieldState& s = m_fieldState;
  bool has_id = false;
  int32_t id = 0;
  WideString name;
  while (NextAttribute()) {
    const AttributeCursor& a = m_xmlState.attributes;
    if (a.attributeId == kAttributeLowerId) {
      has_id = !a.value.empty();
      id = ParseInt32(a.value.c_str(), true);
    } else if (a.attributeId == kAttributeName) {
      name = a.value;
    }
  }
  if (!has_id || name.empty()) return;
  if (s.bookmarkById.contains(id) || s.bookmarkNames.contains(name)) return;
  s.bookmarkById.emplace(id, s.bookmarks.size());
  s.bookmarkNames.insert(name);
  s.bookmarks.push_back(BookmarkRecord{name, id, false, 0});
  if (s.HostFieldOpen() || IsHiddenBookmarkName(name.data(), name.size())) return;

  // The record sits on an empty run: the last run when it is empty and
  // carries nothing, else a new one. Two bookmarks at one position each get
  // a run of their own.
  EmitCharFormat(false);
  std::vector<CharFormatRun>& runs = m_builder->m_charFormats;
  const int32_t number = ++s.fieldCounter;
  if (!runs.empty() && runs.back().length == 0 && runs.back().tag == 0) {
    CharFormatRun& run = runs.back();
    run.tag = static_cast<uint16_t>(number);
    run.tagState = 0;
    run.tagKind = static_cast<uint8_t>(kHostTagBookmark);
  } else {
    s.openField = number;
    s.openFieldKind = kHostTagBookmark;
    s.openFieldState = 0;
    EmitCharFormat(true);
  }
  s.recordSpec = TaggedRecordSpec{};
  s.recordSpec.id = number;
  s.recordSpec.kind = kHostTagBookmark;
  // The name with its terminating 0.
  s.recordSpec.dataSize = static_cast<uint32_t>((name.size() + 1) * sizeof(WCHAR));
  s.recordSpec.data = name.c_str();
  m_builder->AddTaggedRecord(s.recordSpec);
  s.bookmarks.back().recordNumber = number;
  s.ClearHostField();
}

void CFImport::OnBookmarkEnd() {
  if (!FindAttribute(kAttributeLowerId)) return;
  const int32_t id = ParseInt32(m_xmlState.attributes.value.c_str(), true);
  const auto found = m_fieldState.bookmarkById.find(id);
  if (found != m_fieldState.bookmarkById.end()) m_fieldState.bookmarks[found->second].closed = true;
}

void CFImport::CloseOpenBookmarks() {
  FieldState& s = m_fieldState;
  for (size_t i = s.firstOpenBookmark; i < s.bookmarks.size(); ++i) {
    BookmarkRecord& bookmark = s.bookmarks[i];
    if (bookmark.closed) continue;
    bookmark.closed = true;
    if (bookmark.recordNumber != 0) {
      DropFieldRecord(bookmark.recordNumber);
      bookmark.recordNumber = 0;
    }
  }
  s.firstOpenBookmark = s.bookmarks.size();
}
