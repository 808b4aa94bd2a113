// Fields through a round trip over the shared corpus: each document is
// imported with host field support and link records, exported, and the
// package imported again; every story of the second image holds the same
// tagged records (kind, value, data, in order of first use) as the first,
// record for record. No difference is known that the package could not
// carry, so there is no table of exceptions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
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

// One tagged record as the round trip compares it: ids are renumbered per
// story and are not compared.
struct FieldRecord {
  uint8_t kind = 0;
  uint32_t value = 0;
  Bytes data;
  friend bool operator==(const FieldRecord&, const FieldRecord&) = default;
};

// The records of each story, keyed by "main" or "section N slot S"; a
// record carried into several blocks of a story counts once.
using StoryRecords = std::map<std::string, std::vector<FieldRecord>>;

void ReadStory(const std::vector<const uint8_t*>& blocks, const uint8_t* limit,
               std::vector<FieldRecord>& records) {
  std::set<uint16_t> seen;
  for (const uint8_t* block : blocks) {
    HostImageView view;
    view.Init();
    view.Parse(HostBlockBytes(block, limit), 0);
    const uint8_t* p = view.taggedRecords;
    for (uint32_t i = 0; p != nullptr && i < view.counts.taggedRecordCount; ++i) {
      const HostTaggedRecordHead head = HostTaggedRecordHead::Read(p);
      const uint8_t* data = p + HostTaggedRecordHead::kSize;
      if (seen.insert(head.id).second) {
        records.push_back({head.kind, head.value, Bytes(data, data + head.dataSize)});
      }
      p = data + head.dataSize;
    }
    view.Reset();
  }
}

std::vector<uint8_t> BlockBytes(HGLOBAL block) {
  const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
  std::vector<uint8_t> copy(data, data + GlobalSize(block));
  GlobalUnlock(block);
  return copy;
}

constexpr uint32_t kFieldFlags = FilterFlagFieldList | FilterFlagHyperlinkFields;

// ZR_Import of `package` for host version 1510 with host field support and
// link records; the image's bytes, empty on failure (`*code` the result).
std::vector<uint8_t> Import(const std::vector<uint8_t>& package, int16_t* code) {
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, package.size());
  std::copy(package.begin(), package.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  std::array<uint8_t, filter_params::kSize> params{};
  PutU16(params.data() + filter_params::kHostVersion, 1510);
  PutU32(params.data() + filter_params::kFlags, kFieldFlags);
  uint8_t slot[8] = {};
  *code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, params.data(), 0);
  GlobalFree(input);
  if (*code != 0) return {};
  HGLOBAL image = nullptr;
  std::memcpy(&image, slot, sizeof image);
  std::vector<uint8_t> bytes = BlockBytes(image);
  GlobalFree(image);
  return bytes;
}

// ZR_Export of `image` into a block; the package's bytes, empty on failure.
std::vector<uint8_t> Export(const std::vector<uint8_t>& image, int16_t* code) {
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, image.size());
  std::copy(image.begin(), image.end(), static_cast<uint8_t*>(GlobalLock(input)));
  GlobalUnlock(input);
  HGLOBAL output = nullptr;
  int32_t size = 0;
  *code = ZR_Export(input, INVALID_HANDLE_VALUE, &output, nullptr, &size);
  GlobalFree(input);
  if (*code != 0) return {};
  std::vector<uint8_t> bytes = BlockBytes(output);
  GlobalFree(output);
  bytes.resize(std::min(bytes.size(), static_cast<size_t>(size)));
  return bytes;
}

StoryRecords Records(const std::vector<uint8_t>& image) {
  StoryRecords stories;
  const ReadImage read = ReadHostImage(image.data(), image.size());
  ReadStory(read.mainBlocks, read.end, stories["main"]);
  for (size_t s = 0; s < read.sections.size(); ++s) {
    for (uint32_t slot = 0; slot < kSectionSlotCount; ++slot) {
      const uint8_t* block = read.sections[s].BlockOf(static_cast<HostSectionSlot>(slot));
      if (block == nullptr) continue;
      std::vector<FieldRecord>& records =
          stories["section " + std::to_string(s + 1) + " slot " + std::to_string(slot)];
      ReadStory({block}, read.sections[s].recordEnd, records);
    }
  }
  return stories;
}

std::string Describe(const FieldRecord& record) {
  std::string text =
      "kind " + std::to_string(record.kind) + " value " + std::to_string(record.value) + " \"";
  for (size_t k = 0; k + 1 < record.data.size(); k += 2) {
    const unsigned unit = record.data[k] | record.data[k + 1] << 8;
    text += unit == 0 ? '|' : unit < 0x80 ? static_cast<char>(unit) : '?';
  }
  return text + "\"";
}

// The records of a story that differ after the round trip, described.
std::vector<std::string> Differences(const std::vector<FieldRecord>& first,
                                     const std::vector<FieldRecord>& second) {
  std::vector<std::string> found;
  for (size_t k = 0; k < std::max(first.size(), second.size()); ++k) {
    const std::string a = k < first.size() ? Describe(first[k]) : "nothing";
    const std::string b = k < second.size() ? Describe(second[k]) : "nothing";
    if (a != b) found.push_back(a + " came back as " + b);
  }
  return found;
}

TEST(FieldsRoundTripCorpusTest, FieldRecordsSurviveExportAndImport) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  size_t with_fields = 0;
  std::map<int, size_t> kinds;
  for (const std::filesystem::path& path : documents) {
    const std::string name = std::filesystem::relative(path, CorpusDir()).string();
    SCOPED_TRACE(name);
    int16_t code = 0;
    const std::vector<uint8_t> first = Import(ReadFileBytes(path), &code);
    if (code != 0) continue;  // the import corpus tests check these codes
    const StoryRecords before = Records(first);
    size_t count = 0;
    for (const auto& [story, list] : before) {
      count += list.size();
      for (const FieldRecord& record : list) ++kinds[record.kind];
    }
    if (count == 0) continue;
    ++with_fields;
    const std::vector<uint8_t> package = Export(first, &code);
    ASSERT_EQ(code, 0);
    const std::vector<uint8_t> second = Import(package, &code);
    ASSERT_EQ(code, 0);
    const StoryRecords after = Records(second);
    for (const auto& [story, list] : before) {
      const auto found = after.find(story);
      const std::vector<FieldRecord> none;
      for (const std::string& difference :
           Differences(list, found == after.end() ? none : found->second)) {
        ADD_FAILURE() << story << ": " << difference;
      }
    }
  }
  std::printf("%zu documents carry tagged records through the round trip:", with_fields);
  for (const auto& [kind, count] : kinds) std::printf(" %zu of kind %d", count, kind);
  std::printf("\n");
  EXPECT_GT(with_fields, 0u);
}

}  // namespace
