// Conversions on 8 threads at once, each thread on documents of its own,
// give what the same conversions give one at a time: a sample of the corpus
// is imported, its image exported and the package imported again, first on
// one thread, then on 8 (scripts/tsan.sh runs this under ThreadSanitizer).
// Exported packages differ by design in the relationship ids they draw from
// the process-wide counter, so they are compared through their import.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "runtime/memory/pointer_field.h"
#include "support/package_builder.h"
#include "support/test_paths.h"
#include "support/zip_fixture.h"
#include "zrdox/zrdox.h"

namespace {

constexpr int kThreads = 8;
// Every kSampleStride-th document of the sorted corpus.
constexpr size_t kSampleStride = 2;

struct Conversion {
  int16_t importCode = -1;
  Bytes image;
  int16_t exportCode = -1;
  int16_t reimportCode = -1;
  Bytes reimage;

  bool operator==(const Conversion&) const = default;
};

// ZR_Import of `package` as a movable block; the image of a success.
int16_t Import(const Bytes& package, Bytes* image) {
  HGLOBAL input = BytesToGlobal(package);
  uint8_t slot[import_result_slot::kSize] = {};
  PutU16(slot, kHighestHostVersion);
  const int16_t code = ZR_Import(input, INVALID_HANDLE_VALUE, nullptr, slot, nullptr, 0);
  if (code == 0) {
    *image = TakeGlobalBytes(
        static_cast<HGLOBAL>(GetPointerField(slot, import_result_slot::kResultHandle)));
  }
  GlobalFree(input);
  return code;
}

Conversion Convert(const Bytes& package) {
  Conversion c;
  c.importCode = Import(package, &c.image);
  if (c.importCode != 0) return c;
  HGLOBAL image = BytesToGlobal(c.image);
  HGLOBAL exported = nullptr;
  int32_t size = 0;
  c.exportCode = ZR_Export(image, INVALID_HANDLE_VALUE, &exported, nullptr, &size);
  GlobalFree(image);
  if (c.exportCode != 0) return c;
  c.reimportCode = Import(TakeGlobalBytes(exported), &c.reimage);
  return c;
}

TEST(ConcurrentConversionsCorpusTest, EightThreadsGiveWhatOneThreadGives) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::vector<std::filesystem::path> documents = CorpusDocxPaths();
  std::vector<Bytes> sample;
  for (size_t i = 0; i < documents.size(); i += kSampleStride)
    sample.push_back(ReadFileBytes(documents[i]));
  ASSERT_GE(sample.size(), size_t{kThreads});

  std::vector<Conversion> alone;
  for (const Bytes& package : sample) alone.push_back(Convert(package));

  std::vector<Conversion> together(sample.size());
  std::atomic<size_t> next{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&] {
      for (size_t i; (i = next.fetch_add(1)) < sample.size();) together[i] = Convert(sample[i]);
    });
  }
  for (std::thread& thread : threads) thread.join();

  size_t converted = 0;
  for (size_t i = 0; i < sample.size(); ++i) {
    SCOPED_TRACE(documents[i * kSampleStride].string());
    EXPECT_TRUE(together[i] == alone[i])
        << "codes alone " << alone[i].importCode << "/" << alone[i].exportCode << "/"
        << alone[i].reimportCode << ", together " << together[i].importCode << "/"
        << together[i].exportCode << "/" << together[i].reimportCode;
    if (alone[i].reimportCode == 0) ++converted;
  }
  // Most of the sample goes the whole way round.
  EXPECT_GE(converted, sample.size() / 2);
}

}  // namespace
