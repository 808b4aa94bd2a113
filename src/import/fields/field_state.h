// FieldState: what CFImport keeps of fields: the stack of open fields, the
// current host field whose number the character runs carry, the numbering
// of tagged records, the host's enabled field kinds, the records of a
// field carried from one written block into the next, the form-field data,
// the document's bookmarks and the parsed base locations of link targets.
#ifndef ZR_IMPORT_FIELDS_FIELD_STATE_H_
#define ZR_IMPORT_FIELDS_FIELD_STATE_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "import/builder/record_buffer.h"
#include "import/builder/tagged_records.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/form_field_data.h"
#include "runtime/text/wide_string.h"
#include "runtime/uri.h"

// Which part of a field is being read: the instruction of a complex field,
// or the result (of a complex field, a simple field or a hyperlink).
enum class FieldPart : int32_t {
  kInstruction = 19,
  kResult = 20,
};

// Flags of a FieldRecord.
enum FieldFlags : uint32_t {
  kFieldResultSuppressed = 0x1,  // the result text is dropped
  kFieldInstructionPending = 0x2,
  kFieldConverted = 0x4,                // became host field data or a link record
  kFieldHostRecord = 0x100,             // a FieldCode record was made for it
  kFieldHostAllowed = 0x200,            // may become host field data
  kFieldInsideHostField = 0x400,        // nested in a field that is or may become one
  kFieldSimple = 0x4000,                // a w:fldSimple
  kFieldReapplyResultFormat = 0x10000,  // the record's run takes the result's format
};

// One open field.
struct FieldRecord {
  FieldPart kind = FieldPart::kResult;
  int32_t fieldId = kFieldUnknown;
  uint32_t flags = 0;
  // The builder's text length when the field began, for a complex field
  // when it reached its separator.
  int32_t textPosition = 0;
  WideString instruction;
  // Opened by a w:fldChar begin: only such a field is closed by a w:fldChar
  // end.
  bool complex = false;
  // Opened by a w:hyperlink: closed only by its end.
  bool hyperlink = false;

  bool Has(uint32_t flag) const { return (flags & flag) != 0; }
};

// Options of CFImport::ResolveLinkTarget.
enum LinkTargetOptions : uint32_t {
  // A linked file: query and fragment are cut off.
  kLinkOptionLinkedFile = kUriOptionMark,
  // The %-escapes of a drive path are decoded.
  kLinkOptionDecodeDrivePath = 0x40,
};

// One accepted w:bookmarkStart of the document.
struct BookmarkRecord {
  WideString name;
  int32_t id = 0;
  // Its w:bookmarkEnd came, or its story ended.
  bool closed = false;
  // The number of its Bookmark record; 0 when none was made or it was
  // removed.
  int32_t recordNumber = 0;
};

struct FieldState {
  static constexpr size_t kInitialStackCapacity = 20;

  FieldState() { stack.resize(kInitialStackCapacity); }

  // stack[0, depth) are the open fields, the innermost last; records past
  // the depth are kept for reuse.
  std::vector<FieldRecord> stack;
  size_t depth = 0;

  // The current host field: its record number (0 none), the tag state byte
  // and HostTagKind every character run carries while it is set.
  int32_t openField = 0;
  uint8_t openFieldState = 0;
  int32_t openFieldKind = 0;
  // The last number given to a tagged record, and its value when the last
  // block was written.
  int32_t fieldCounter = 0;
  int32_t fieldCounterFloor = 0;
  // The field open when the last block was written, 0 for none; its records
  // wait in the carry buffers for the next character run.
  int32_t carriedField = 0;
  RecordBuffer carryKindZero;
  RecordBuffer carryTagged;
  // The field id of the last field whose instruction was read while no host
  // field was open.
  int32_t outerFieldId = 0;
  // Per field id: 1 when the host takes that field as a FieldCode record.
  std::array<uint8_t, kFieldIdCount> fieldEnabled{};
  // The data of the FieldCode record being built, and the record to add.
  WideString fieldData;
  TaggedRecordSpec recordSpec;
  // The w:ffData of the last form field begun.
  FormFieldData formField;
  // Every bookmark accepted so far, of every story: ids and names are unique
  // in the document.
  std::vector<BookmarkRecord> bookmarks;
  // The position in `bookmarks` of each id, and the names taken.
  std::unordered_map<int32_t, size_t> bookmarkById;
  std::unordered_set<WideString> bookmarkNames;
  // The bookmarks before this position are closed: their stories ended.
  size_t firstOpenBookmark = 0;
  // The first location (the folder absolute link targets are re-rooted
  // into) and the base location, as ComputeBaseLocation parsed them.
  UriComponents firstLocationParts;
  UriComponents baseParts;

  // The innermost open field; null at depth 0.
  FieldRecord* Current() { return depth == 0 ? nullptr : &stack[depth - 1]; }
  const FieldRecord* Current() const { return depth == 0 ? nullptr : &stack[depth - 1]; }
  // Whether a host field is current.
  bool HostFieldOpen() const { return openField != 0; }
  void ClearHostField() {
    openField = 0;
    openFieldState = 0;
    openFieldKind = 0;
  }
  // At a story's end: the open fields are abandoned, and with them the
  // current host field and the records waiting to be carried.
  void Reset() {
    for (size_t i = 0; i < depth; ++i) stack[i].instruction.clear();
    depth = 0;
    ClearHostField();
    carriedField = 0;
    carryKindZero.Clear();
    carryTagged.Clear();
  }
};

#endif  // ZR_IMPORT_FIELDS_FIELD_STATE_H_
