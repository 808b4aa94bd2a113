/*
 * Adds, copies, reorders, renumbers and deletes tagged records packed back to back in a byte
 * buffer, each a fixed-size head followed by its data. There is no index: records are found by
 * walking the heads from offset 0. HostImageBuilder keeps kind 0 in one buffer and the other kinds
 * in a second, and its character format runs refer to records by id, with 0 for an untagged run.
 * Removing or renumbering an id therefore has to change the runs and both buffers together.
 * Offsets from a listing hold only until that buffer is rebuilt.
 */
#include "import/builder/tagged_records.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "import/builder/host_image_builder.h"
#include "runtime/filter_error.h"
#include "runtime/memory/checked_math.h"
#include "runtime/memory/little_endian.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr uint32_t kHeadSize = HostTaggedRecordHead::kSize;

// The buffer made of the records `places` of `source`, in that order.
void Rebuild(RecordBuffer& buffer, const RecordBuffer& source,
             const std::vector<TaggedRecordPlace>& places) {
  // The result is built apart and moved in last, so a failed allocation here leaves the target as
  // it was. The sum is 64-bit so that it can be checked before narrowing to the buffer's 32-bit
  // length.
  RecordBuffer result;
  uint64_t total = 0;
  for (const TaggedRecordPlace& place : places) total += place.size;
  if (total > UINT32_MAX) throw std::bad_alloc();
  if (total != 0) {
    uint8_t* out = result.Resize(static_cast<uint32_t>(total));
    for (const TaggedRecordPlace& place : places) {
      std::memcpy(out, source.data() + place.offset, place.size);
      out += place.size;
    }
  }
  // This replaces the old count with the number of places; a caller that has to keep another count
  // sets it afterwards.
  result.count = static_cast<uint32_t>(places.size());
  buffer = std::move(result);
}

// Walks the heads without listing them: AddTaggedRecord runs this per record.
bool HoldsId(const RecordBuffer& buffer, uint16_t id) {
  const uint64_t length = buffer.size();
  uint64_t at = 0;
  while (at < length) {
    if (length - at < kHeadSize) ThrowCFError(FilterError::Internal);
    const uint8_t* head = buffer.data() + at;
    if (GetU16(head) == id) return true;
    // The size is summed in 64 bits, because a data size near the 32-bit maximum plus the head
    // would wrap to a small number and pass the next check.
    const uint64_t size = uint64_t{kHeadSize} + GetU32(head + kHostTaggedRecordDataSizeOffset);
    if (size > length - at) ThrowCFError(FilterError::Internal);
    at += size;
  }
  return false;
}

// Appends to `destination` the records of `source` that `keep` accepts.
// REQUIRES: the two are different buffers.
template <typename Keep>
void AppendRecords(RecordBuffer& destination, const RecordBuffer& source, Keep keep) {
  for (const TaggedRecordPlace& place : ListTaggedRecords(source)) {
    if (keep(place)) destination.Append(source.data() + place.offset, place.size, 1);
  }
}

WCHAR FoldAscii(WCHAR unit) {
  return unit >= WTEXT('A') && unit <= WTEXT('Z')
             ? static_cast<WCHAR>(unit - WTEXT('A') + WTEXT('a'))
             : unit;
}

}  // namespace

std::vector<TaggedRecordPlace> ListTaggedRecords(const RecordBuffer& buffer) {
  std::vector<TaggedRecordPlace> places;
  const uint64_t length = buffer.size();
  uint64_t at = 0;
  while (at < length) {
    if (length - at < kHeadSize) ThrowCFError(FilterError::Internal);
    TaggedRecordPlace place;
    place.offset = static_cast<uint32_t>(at);
    place.head = HostTaggedRecordHead::Read(buffer.data() + at);
    const uint64_t size = uint64_t{kHeadSize} + place.head.dataSize;
    if (size > length - at) ThrowCFError(FilterError::Internal);
    place.size = static_cast<uint32_t>(size);
    places.push_back(place);
    at += size;
  }
  return places;
}

// Returns how many records went. With none to remove, the buffer is not rebuilt.
uint32_t RemoveTaggedRecordsWithId(RecordBuffer& buffer, uint16_t id) {
  const std::vector<TaggedRecordPlace> places = ListTaggedRecords(buffer);
  std::vector<TaggedRecordPlace> kept;
  for (const TaggedRecordPlace& place : places) {
    if (place.head.id != id) kept.push_back(place);
  }
  const auto removed = static_cast<uint32_t>(places.size() - kept.size());
  if (removed == 0) return 0;
  const uint32_t count = buffer.count;
  Rebuild(buffer, RecordBuffer(buffer), kept);
  // The count is carried over from before the rebuild and lowered by the records removed, stopping
  // at 0: 5 with 2 removed becomes 3.
  buffer.count = count >= removed ? count - removed : 0;
  return removed;
}

// Id 0 stands for every record and copies the source whole. For another id the destination is
// replaced by the matching records, and ends up empty if there are none.
void CopyTaggedRecordsById(RecordBuffer& destination, const RecordBuffer& source, uint16_t id) {
  if (&destination == &source) {
    if (id == 0) return;
    if (!HoldsId(source, id)) {
      destination.Clear();
      return;
    }
    // Filtering a buffer into itself would clear the source first, so the records are read from a
    // separate copy.
    RecordBuffer copy;
    copy.CopyFrom(source);
    CopyTaggedRecordsById(destination, copy, id);
    return;
  }
  destination.Clear();
  if (id == 0) {
    destination.CopyFrom(source);
    return;
  }
  AppendRecords(destination, source,
                [id](const TaggedRecordPlace& place) { return place.head.id == id; });
}

// Puts the records in the order in which the runs first use them and drops those no run uses. With
// run tags 9, 4, 9 the ranks are 9:1 and 4:2, so records 4, 9, 5 become 9, 4.
void SortTaggedRecordsByUse(RecordBuffer& buffer, const std::vector<CharFormatRun>& runs) {
  if (buffer.empty()) return;
  // rank[id]: 1 + the order in which the runs first carry id; 0 unused.
  std::vector<uint32_t> rank(65536, 0);
  uint32_t next_rank = 1;
  for (const CharFormatRun& run : runs) {
    if (run.tag != 0 && rank[run.tag] == 0) rank[run.tag] = next_rank++;
  }
  std::vector<TaggedRecordPlace> places = ListTaggedRecords(buffer);
  std::erase_if(places, [&](const TaggedRecordPlace& p) { return rank[p.head.id] == 0; });
  // A stable sort keeps records that share an id in their existing order.
  std::stable_sort(places.begin(), places.end(),
                   [&](const TaggedRecordPlace& a, const TaggedRecordPlace& b) {
                     return rank[a.head.id] < rank[b.head.id];
                   });
  Rebuild(buffer, RecordBuffer(buffer), places);
}

// The first record of an id wins within its buffer; a later one is ignored. The same id may still
// stand once in each of the two buffers.
void HostImageBuilder::AddTaggedRecord(const TaggedRecordSpec& description) {
  const auto kind = static_cast<uint8_t>(description.kind);
  const auto id = static_cast<uint16_t>(description.id);
  RecordBuffer& buffer = kind == 0 ? m_kindZeroRecords : m_taggedRecords;
  if (HoldsId(buffer, id)) return;
  // A copySize of 0 means all of the data. A smaller copySize still reserves dataSize bytes: with
  // 12 and 8, the head says 12 and 8 are copied. Null data is accepted only when nothing is to be
  // copied.
  const uint32_t copy = description.copySize != 0 ? description.copySize : description.dataSize;
  if (copy > description.dataSize || (copy != 0 && description.data == nullptr)) {
    ThrowCFError(FilterError::Internal);
  }
  const auto record_size = CheckedAdd<uint32_t>(kHeadSize, description.dataSize);
  const uint32_t old_length = buffer.size();
  const auto new_length =
      record_size ? CheckedAdd<uint32_t>(old_length, *record_size) : std::nullopt;
  if (!new_length) throw std::bad_alloc();
  uint8_t* record = buffer.Resize(*new_length) + old_length;
  HostTaggedRecordHead head;
  head.id = id;
  head.kind = kind;
  head.value = static_cast<uint32_t>(description.value);
  head.dataSize = description.dataSize;
  head.Write(record);
  if (copy != 0) std::memcpy(record + kHeadSize, description.data, copy);
  ++buffer.count;
}

void HostImageBuilder::CopyTaggedRecords(uint16_t id, RecordBuffer& kind_zero_destination,
                                         RecordBuffer& other_destination) {
  CopyTaggedRecordsById(kind_zero_destination, m_kindZeroRecords, id);
  CopyTaggedRecordsById(other_destination, m_taggedRecords, id);
}

void HostImageBuilder::AppendTaggedRecords(const RecordBuffer& kind_zero,
                                           const RecordBuffer& other) {
  const auto append = [](RecordBuffer& destination, const RecordBuffer& carried) {
    const RecordBuffer source(carried);  // stays valid while destination grows
    for (const TaggedRecordPlace& place : ListTaggedRecords(source)) {
      // The test runs against the growing destination, so a second record with the same id in the
      // carried buffer is skipped too.
      if (!HoldsId(destination, place.head.id)) {
        destination.Append(source.data() + place.offset, place.size, 1);
      }
    }
  };
  append(m_kindZeroRecords, kind_zero);
  append(m_taggedRecords, other);
}

void HostImageBuilder::RemoveTaggedRecord(uint16_t id) {
  if (id == 0) return;
  bool carried = false;
  bool merged = false;
  uint8_t kind = 0;
  size_t last_carrier = 0;
  for (size_t i = 0; i < m_charFormats.size(); ++i) {
    if (m_charFormats[i].tag != id) continue;
    carried = true;
    kind = m_charFormats[i].tagKind;
    m_charFormats[i].ClearTag();
    // Once its tag is gone, a run may equal a neighbour, and the two are joined by adding their
    // lengths. After joining backwards, i steps back to the surviving run, so the following test
    // compares that run with its new successor.
    if (i > 0 && m_charFormats[i - 1].SameAttributes(m_charFormats[i])) {
      m_charFormats[i - 1].length += m_charFormats[i].length;
      m_charFormats.erase(m_charFormats.begin() + static_cast<ptrdiff_t>(i));
      --i;
      merged = true;
    }
    if (i + 1 < m_charFormats.size() && m_charFormats[i].SameAttributes(m_charFormats[i + 1])) {
      m_charFormats[i].length += m_charFormats[i + 1].length;
      m_charFormats.erase(m_charFormats.begin() + static_cast<ptrdiff_t>(i + 1));
      merged = true;
    }
    last_carrier = i;
  }
  // Records are deleted only when at least one run carried the id.
  if (!carried) return;
  // An empty run left by the tag is dropped if no runs were joined and it was a bookmark or stands
  // last. The font is read before the erase, which ends the run's life.
  if (!merged && m_charFormats[last_carrier].length == 0 &&
      (kind == kHostTagBookmark || last_carrier + 1 == m_charFormats.size())) {
    const uint16_t font = m_charFormats[last_carrier].font;
    m_charFormats.erase(m_charFormats.begin() + static_cast<ptrdiff_t>(last_carrier));
    DropFont(font);
  }
  RemoveTaggedRecordsWithId(m_kindZeroRecords, id);
  RemoveTaggedRecordsWithId(m_taggedRecords, id);
}

// Finds a bookmark by name, ignoring case for A to Z only, and returns its id, or 0 if none
// matches. The given name counts up to its first 0 unit.
uint16_t HostImageBuilder::RemoveBookmark(WideStringView name) {
  const size_t name_length = std::min(name.find(WTEXT('\0')), name.size());
  if (name_length == 0 || m_taggedRecords.empty()) return 0;
  for (const TaggedRecordPlace& place : ListTaggedRecords(m_taggedRecords)) {
    if (place.head.kind != kHostTagBookmark) continue;
    const uint8_t* data = m_taggedRecords.data() + place.offset + kHeadSize;
    const uint32_t units = place.head.dataSize / 2;
    if (units == 0 || GetWchar(data) == 0) continue;
    uint32_t k = 0;
    bool match = true;
    for (; k < name_length; ++k) {
      if (k >= units) {
        match = false;
        break;
      }
      const WCHAR unit = GetWchar(data + 2 * k);
      if (unit != name[k] && FoldAscii(unit) != FoldAscii(name[k])) {
        match = false;
        break;
      }
    }
    // The stored name must end where the given one does.
    if (!match || (k < units && GetWchar(data + 2 * k) != 0)) continue;
    const uint16_t id = place.head.id;
    RemoveTaggedRecord(id);
    return id;
  }
  return 0;
}

// Gives out consecutive ids from a, first to the runs in order, then to records no run uses, and
// returns the next free id. From 1, run tags 7, 3, 7 and an unused record 9 become 1, 2, 1 and 3,
// and 4 is returned.
uint32_t HostImageBuilder::RenumberTaggedRecords(uint32_t a) {
  constexpr uint32_t kLastId = 65535;
  // New ids by old id (0: none assigned), as far as the highest old id met: a
  // story has few tags, and a table of all 65536 costs more than the rest.
  std::vector<uint32_t> new_id;
  const auto give = [&](uint16_t old_id) {
    if (old_id >= new_id.size()) new_id.resize(size_t{old_id} + 1, 0);
    if (new_id[old_id] == 0) {
      if (a == 0 || a > kLastId) ThrowCFError(FilterError::Internal);
      new_id[old_id] = a++;
    }
    return static_cast<uint16_t>(new_id[old_id]);
  };
  for (CharFormatRun& run : m_charFormats) {
    if (run.tag != 0) run.tag = give(run.tag);
  }
  // Both buffers share the table, so records with one old id in either buffer get the same new id.
  for (RecordBuffer* buffer : {&m_kindZeroRecords, &m_taggedRecords}) {
    if (buffer->empty()) continue;
    std::vector<TaggedRecordPlace> places = ListTaggedRecords(*buffer);
    for (const TaggedRecordPlace& place : places) give(place.head.id);
    std::stable_sort(places.begin(), places.end(),
                     [&](const TaggedRecordPlace& x, const TaggedRecordPlace& y) {
                       return new_id[x.head.id] < new_id[y.head.id];
                     });
    const uint32_t count = buffer->count;
    Rebuild(*buffer, RecordBuffer(*buffer), places);
    buffer->count = count;
    uint8_t* data = buffer->MutableData();
    // The buffer is listed again because the rebuild moved the records. Their heads still hold the
    // old ids, which look up the new ones; the id is the first field of the head, so it is written
    // at the record's offset.
    for (const TaggedRecordPlace& place : ListTaggedRecords(*buffer)) {
      PutU16(data + place.offset, static_cast<uint16_t>(new_id[place.head.id]));
    }
  }
  return a;
}
