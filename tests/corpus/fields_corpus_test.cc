// Fields over every document of the shared corpus, imported without and
// with host field support and link records: the result code does not
// depend on them, every run's tag names a tagged record of its own block,
// and the documents that carry field records are counted.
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
#include "support/host_image_reading.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

namespace {

struct FieldFacts {
  int16_t code = -1;
  size_t records = 0;
  std::string problem;
};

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

// Imports `path` for host version 1510 with FilterParams holding `flags`.
FieldFacts Import(const std::filesystem::path& path, uint32_t flags) {
  FieldFacts facts;
  const Bytes bytes = ReadFileBytes(path);
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, bytes.size());
  if (input == nullptr) return facts;
  std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  std::array<uint8_t, filter_params::kSize> params{};
  PutU16(params.data() + filter_params::kHostVersion, 1510);
  PutU32(params.data() + filter_params::kFlags, flags);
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
  std::vector<std::filesystem::path> documents;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(CorpusDir())) {
    if (entry.is_regular_file() && entry.path().extension() == ".docx") {
      documents.push_back(entry.path());
    }
  }
  std::sort(documents.begin(), documents.end());
  size_t without = 0;
  size_t with = 0;
  for (const std::filesystem::path& path : documents) {
    SCOPED_TRACE(path.string());
    const FieldFacts plain = Import(path, 0);
    const FieldFacts fields = Import(path, FilterFlagFieldList | FilterFlagHyperlinkFields);
    EXPECT_EQ(plain.code, fields.code);
    EXPECT_EQ(plain.problem, "");
    EXPECT_EQ(fields.problem, "");
    if (plain.records != 0) ++without;
    if (fields.records != 0) ++with;
  }
  std::printf("%zu documents: %zu carry tagged records without host field support, %zu with it\n",
              documents.size(), without, with);
  EXPECT_GT(with, without);
}

}  // namespace
