// Writing a long main story as story blocks: HostImageBuilder::WriteChunks
// cuts it and WriteBlock serialises each piece. The time per paragraph at
// 20,000 and at 200,000 paragraphs shows whether the work is linear in the
// story's length. The floor copies the story's text once into a buffer of
// the blocks' total size.
//
// Input: paragraphs of 40 to 79 units, two runs each in three fonts, two
// paragraph formats, a link over every 50th paragraph.
#include <benchmark/benchmark.h>

#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "hostimage/host_versions.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/stream_block.h"
#include "runtime/text/wide_string.h"

namespace {

// Builds a repeatable story in a HostImageBuilder and times either WriteChunks on it or a plain
// memcpy of its text. BenchOwner answers the builder's callbacks with fixed values: its picture
// methods report and write zero bytes, and the section spans live here for BuildStory to set again
// after Reset. The builder is given a pointer to the owner, so each benchmark declares the owner
// first and it outlives the builder. Each timed WriteChunks starts from a freshly built story; the
// copy needs only one build.
class BenchOwner : public HostImageBuilderOwner {
 public:
  uint16_t BlockFlags() const override { return 0x19; }
  uint32_t FeatureMask() const override {
    return HostFeatureBit(HostFeature::NameLists) | HostFeatureBit(HostFeature::ObjectNames);
  }
  std::vector<SectionSpan>* MainStorySectionSpans() override { return &m_spans; }
  const StringPool& DocumentNames() const override { return m_names; }
  uint64_t MeasurePictureObjects(std::span<PictureRecord>, bool, bool* has_names) override {
    *has_names = false;
    return 0;
  }
  uint8_t* WritePictureObjects(uint8_t* out, std::span<const PictureRecord>, bool) override {
    return out;
  }

  std::vector<SectionSpan> m_spans;
  StringPool m_names;
};

void BuildStory(HostImageBuilder& builder, BenchOwner& owner, int paragraphs) {
  builder.Reset();
  // Assigned, not appended, so repeated builds leave one span here.
  owner.m_spans = {{1, 1, 0}};
  FontRecord fonts[3];
  const WCHAR* faces[3] = {WTEXT("Times New Roman"), WTEXT("Arial"), WTEXT("Courier New")};
  for (int f = 0; f < 3; ++f) {
    for (size_t i = 0; faces[f][i] != 0; ++i) fonts[f].face[i] = faces[f][i];
    fonts[f].attributes.height = static_cast<int16_t>(-200 - 20 * f);
  }
  ParagraphFormatRecord formats[2];
  formats[1].format.leftIndent = 720;
  const WideString words = WTEXT("The quick brown fox jumps over the lazy dog and on again ");
  for (int p = 0; p < paragraphs; ++p) {
    const bool linked = p % 50 == 0;
    // An unlinked paragraph has tag 0, hence the + 1: paragraph 0 gets 1, paragraph 50 gets 2. The
    // modulo keeps the value within 16 bits.
    const uint16_t tag = linked ? static_cast<uint16_t>(p / 50 % 60000 + 1) : 0;
    const size_t length = 40 + static_cast<size_t>(p % 40);
    for (int half = 0; half < 2; ++half) {
      // Halving rounds down: p = 1 gives length 41 and two pieces of 20 units. The longest piece,
      // 39, still fits in the 57 units of words.
      builder.m_text.append(words, 0, length / 2);
      CharFormatRun run;
      // Neighbouring indices modulo 3, so a paragraph's two runs always differ in font.
      run.font = builder.FindOrAddFont(fonts[(p + half) % 3]);
      run.tag = half == 0 ? tag : 0;
      run.tagKind = half == 0 && linked ? 1 : 0;
      // Goes in before the second run is added, as that run's text does.
      if (half == 1) builder.AppendChar(10);
      builder.AddCharFormat(run);
    }
    if (linked) {
      const WCHAR target[] = WTEXT("http://example.invalid/");
      TaggedRecordSpec description;
      description.id = tag;
      description.kind = 1;
      description.dataSize = sizeof(target);
      // Leaves out the two-byte terminator: 46 of the array's 48 bytes.
      description.copySize = sizeof(target) - 2;
      description.data = target;
      builder.AddTaggedRecord(description);
    }
    ParagraphRecord record;
    builder.ClosePara(record, formats[p % 2]);
  }
  builder.CloseLastPara();
}

void BM_WriteChunks(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  BenchOwner owner;
  HostImageBuilder builder(&owner);
  std::vector<StreamBlock> blocks;
  size_t bytes = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // Done while paused, so that freeing the previous round's blocks is not timed.
    blocks.clear();
    BuildStory(builder, owner, paragraphs);
    state.ResumeTiming();
    builder.WriteChunks(blocks);
    benchmark::DoNotOptimize(blocks.data());
  }
  for (const StreamBlock& block : blocks) bytes += block.m_bytes.size();
  state.counters["blocks"] = static_cast<double>(blocks.size());
  state.counters["block_bytes"] = static_cast<double>(bytes);
  // Inverting the rate gives seconds per paragraph: 20,000 paragraphs in 10 ms read as 0.5 us.
  state.counters["time_per_paragraph"] = benchmark::Counter(
      paragraphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// The floor: the story's text copied once into a buffer of that size.
void BM_CopyTextFloor(benchmark::State& state) {
  const int paragraphs = static_cast<int>(state.range(0));
  BenchOwner owner;
  HostImageBuilder builder(&owner);
  BuildStory(builder, owner, paragraphs);
  std::vector<uint8_t> out(builder.m_text.size() * 2);
  for (auto _ : state) {
    std::memcpy(out.data(), builder.m_text.data(), out.size());
    benchmark::DoNotOptimize(out.data());
    // Makes the copied bytes count as observed, so the memcpy cannot be dropped as a dead store.
    benchmark::ClobberMemory();
  }
  state.counters["time_per_paragraph"] = benchmark::Counter(
      paragraphs, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

BENCHMARK(BM_WriteChunks)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyTextFloor)->Arg(20000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
