// ExportFieldState: the tagged records of the story block being written and
// what the field and bookmark writers keep between a record's start and
// its end.
#ifndef ZR_EXPORT_FIELDS_FIELD_STATE_H_
#define ZR_EXPORT_FIELDS_FIELD_STATE_H_

#include <cstdint>
#include <vector>

#include "hostimage/host_block_records.h"
#include "runtime/tables/form_field_data.h"

// The w:fldCharType of a field mark.
enum class FldCharType : uint8_t { kBegin = 0, kEnd = 1, kSeparate = 2 };

// One tagged record of the current block: its head and its data, which lie
// inside the block.
struct ExportFieldRecord {
  HostTaggedRecordHead head;
  const uint8_t* data = nullptr;
};

struct ExportFieldState {
  // The current block's tagged records, in order.
  std::vector<ExportFieldRecord> records;
  // The field id (index of kFieldNames) of the FieldCode being written.
  int32_t fieldId = 0;
  // The id of the next bookmark; a nested export counts with its parent's.
  int32_t bookmarkCounter = 0;
  // A w:bookmarkStart was written whose w:bookmarkEnd is still due.
  bool bookmarkOpen = false;
  // The form field being written.
  FormFieldData formField;
};

#endif  // ZR_EXPORT_FIELDS_FIELD_STATE_H_
