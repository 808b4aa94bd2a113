// Fields over every document of the shared corpus, imported without and
// with host field support and link records (with the host's default list
// of fields and with one that takes HYPERLINK and the form fields): the
// result code does not depend on them, every run's tag names a tagged
// record of its own block, the data of link, bookmark and field records is
// well-formed, and the hyperlinks and bookmarks of each document are
// reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "runtime/filter_error.h"
#include "runtime/memory/little_endian.h"
#include "runtime/memory/pointer_field.h"
#include "support/host_image_reading.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

struct FieldFacts {
  int16_t code = -1;
  size_t records = 0;
  size_t links = 0;      // LinkTarget and LinkBookmark records
  size_t bookmarks = 0;  // Bookmark records
  size_t fieldCodes = 0;
  std::string problem;
};

// The problem of a record's data, empty for none: text records hold a
// non-empty text and its terminating 0; FieldCode data ends with the empty
// item that ends its list.
std::string RecordDataProblem(const HostTaggedRecordHead& head, const uint8_t* data) {
  const uint32_t units = head.dataSize / 2;
  const auto unit = [data](uint32_t i) { return GetU16(data + 2 * i); };
  switch (head.kind) {
    case kHostTagLinkTarget:
    case kHostTagLinkBookmark:
    case kHostTagBookmark:
      if (head.dataSize % 2 != 0 || units < 2 || unit(units - 1) != 0 || unit(0) == 0) {
        return "record " + std::to_string(head.id) + " of kind " + std::to_string(head.kind) +
               " holds no terminated text";
      }
      return "";
    case kHostTagFieldCode:
      if (units < 2 || unit(units - 1) != 0 || unit(units - 2) != 0) {
        return "field record " + std::to_string(head.id) + " does not end its list";
      }
      return "";
    default:
      return "";
  }
}

// The records of one block, and whether every run's tag names one of them.
void ReadBlock(const uint8_t* block, const uint8_t* limit, FieldFacts& facts) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  std::set<uint16_t> ids;
  const uint8_t* p = view.taggedRecords;
  for (uint32_t i = 0; p != nullptr && i < view.counts.taggedRecordCount; ++i) {
    const HostTaggedRecordHead head = HostTaggedRecordHead::Read(p);
    ids.insert(head.id);
    const std::string problem = RecordDataProblem(head, p + HostTaggedRecordHead::kSize);
    if (!problem.empty()) facts.problem = problem;
    if (head.kind == kHostTagLinkTarget || head.kind == kHostTagLinkBookmark) ++facts.links;
    if (head.kind == kHostTagBookmark) ++facts.bookmarks;
    if (head.kind == kHostTagFieldCode) ++facts.fieldCodes;
    p += HostTaggedRecordHead::kSize + head.dataSize;
  }
  facts.records += view.counts.taggedRecordCount;
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    const HostCharFormat f = HostCharFormat::Read(view.charFormats + HostCharFormat::kSize * i);
    if (f.tagId != 0 && ids.count(f.tagId) == 0) {
      facts.problem = "a run carries tag " + std::to_string(f.tagId) + " without its record";
    }
  }
  view.Reset();
}

// Imports `path` for host version 1510 with FilterParams holding `flags`
// and, when given, the host's list of fields (NUL-separated, ending with
// an empty name).
FieldFacts Import(const std::filesystem::path& path, uint32_t flags,
                  const WCHAR* field_list = nullptr) {
  FieldFacts facts;
  const Bytes bytes = ReadFileBytes(path);
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (input == nullptr) return facts;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  std::array<uint8_t, filter_params::kSize> params{};
  PutU16(params.data() + filter_params::kHostVersion, 1510);
  PutU32(params.data() + filter_params::kFlags, flags);
  if (field_list != nullptr) PutPointerField(params.data(), filter_params::kFieldList, field_list);
  uint8_t slot[8] = {};
  facts.code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, params.data(), 0);
  GlobalFree(input);
  if (facts.code != 0) return facts;
  HGLOBAL image = nullptr;
  std::memcpy(&image, slot, sizeof image);
  const auto* data = static_cast<const uint8_t*>(GlobalLock(image));
  const std::vector<uint8_t> copy(data, data + GlobalSize(image));
  GlobalUnlock(image);
  GlobalFree(image);
  try {
    const ReadImage read = ReadHostImage(copy.data(), copy.size());
    for (const uint8_t* block : read.mainBlocks) ReadBlock(block, read.end, facts);
    for (const HostSectionView& section : read.sections) {
      for (uint32_t slot_index = 0; slot_index < kSectionSlotCount; ++slot_index) {
        const uint8_t* block = section.BlockOf(static_cast<HostSectionSlot>(slot_index));
        if (block != nullptr) ReadBlock(block, section.recordEnd, facts);
      }
    }
  } catch (const CFError& error) {
    facts.problem = "block does not parse: " + std::to_string(error.Code());
  }
  return facts;
}

TEST(FieldsCorpusTest, FieldRecordsOfEveryDocument) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  static const WCHAR kHostList[] =
      WTEXT("HYPERLINK\0PAGE\0DATE\0FORMTEXT\0FORMCHECKBOX\0FORMDROPDOWN\0");
  constexpr uint32_t kHostFields = FilterFlagFieldList | FilterFlagHyperlinkFields;
  size_t without = 0;
  size_t with = 0;
  size_t linked = 0;
  size_t bookmarked = 0;
  for (const std::filesystem::path& path : documents) {
    SCOPED_TRACE(path.string());
    const FieldFacts plain = Import(path, 0);
    const FieldFacts fields = Import(path, kHostFields);
    const FieldFacts listed = Import(path, kHostFields, kHostList);
    EXPECT_EQ(plain.code, fields.code);
    EXPECT_EQ(plain.code, listed.code);
    EXPECT_EQ(plain.problem, "");
    EXPECT_EQ(fields.problem, "");
    EXPECT_EQ(listed.problem, "");
    // HYPERLINK among the host's fields turns link records into field
    // records, never into nothing.
    EXPECT_LE(listed.links, fields.links);
    EXPECT_GE(listed.links + listed.fieldCodes, fields.links);
    if (plain.records != 0) ++without;
    if (fields.records != 0) ++with;
    if (plain.links != 0) ++linked;
    if (plain.bookmarks != 0) ++bookmarked;
    if (plain.code == 0 && (plain.links != 0 || plain.bookmarks != 0)) {
      std::printf(
          "%s: %zu links, %zu bookmarks; with host fields %zu links, %zu bookmarks, "
          "%zu field records\n",
          path.filename().string().c_str(), plain.links, plain.bookmarks, listed.links,
          listed.bookmarks, listed.fieldCodes);
    }
  }
  std::printf(
      "%zu documents: %zu carry tagged records without host field support, %zu with it; "
      "%zu have hyperlinks, %zu bookmarks\n",
      documents.size(), without, with, linked, bookmarked);
  EXPECT_GT(with, without);
  EXPECT_GT(linked, 0u);
  EXPECT_GT(bookmarked, 0u);
}

}  // namespace
