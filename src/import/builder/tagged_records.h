// Tagged records: the fields, bookmarks, links and page numbers of a story,
// packed back to back as in a block (a 14-byte head, then the data) in a
// RecordBuffer. Character runs refer to them by id. Within one buffer an id
// occurs at most once.
#ifndef ZR_IMPORT_BUILDER_TAGGED_RECORDS_H_
#define ZR_IMPORT_BUILDER_TAGGED_RECORDS_H_

#include <cstdint>
#include <vector>

#include "hostimage/host_block_records.h"
#include "import/builder/builder_records.h"
#include "import/builder/record_buffer.h"

// One record to add.
struct TaggedRecordSpec {
  int32_t id = 0;    // low 16 bits used
  int32_t kind = 0;  // low 8 bits used: a HostTagKind; 0 selects the kind-0 buffer
  int32_t value = 0;
  uint32_t dataSize = 0;  // the record's data byte count
  uint32_t copySize = 0;  // bytes of data to copy, at most dataSize; 0: dataSize
  const void* data = nullptr;
};

// Where one record of a buffer is: its byte offset and its head.
struct TaggedRecordPlace {
  uint32_t offset = 0;
  uint32_t size = 0;  // head and data
  HostTaggedRecordHead head;
};

// The records of `buffer` in order. CFError 9 when a record's head or data
// passes the buffer's end.
std::vector<TaggedRecordPlace> ListTaggedRecords(const RecordBuffer& buffer);

// Removes every record with `id` from `buffer`, lowering its count; returns
// how many went.
uint32_t RemoveTaggedRecordsWithId(RecordBuffer& buffer, uint16_t id);

// The destination becomes the records of the source whose id is `id`, or
// the whole source when id is 0. The two may be the same buffer.
void CopyTaggedRecordsById(RecordBuffer& destination, const RecordBuffer& source, uint16_t id);

// Puts the records into the order in which `runs` first carry their ids
// (records of one id keep their order) and drops the records no run
// carries; the count follows.
void SortTaggedRecordsByUse(RecordBuffer& buffer, const std::vector<CharFormatRun>& runs);

#endif  // ZR_IMPORT_BUILDER_TAGGED_RECORDS_H_
