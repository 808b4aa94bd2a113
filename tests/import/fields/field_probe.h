// FieldProbe: an import of a package built in the test, with FilterParams
// whose flags and field list the test chooses, and the reading of a story
// block's runs and tagged records.
#ifndef ZR_TESTS_IMPORT_FIELDS_FIELD_PROBE_H_
#define ZR_TESTS_IMPORT_FIELDS_FIELD_PROBE_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_block_records.h"
#include "hostimage/host_image_view.h"
#include "import/story/story_probe.h"
#include "runtime/memory/little_endian.h"
#include "runtime/memory/pointer_field.h"
#include "runtime/text/wide_string.h"
#include "zrdox/filter_params.h"

// The FilterParams block of a probe, constructed before the import object.
struct FilterParamsHolder {
  std::array<uint8_t, filter_params::kSize> params{};
  // The host's field list, NUL-separated names ending with an empty one.
  WideString fieldList;
};

class FieldProbe : private PackageBlock, private FilterParamsHolder, public ImportProbe {
 public:
  // `flags` go into FilterParams; `field_list` (when given) is the host's
  // list of field names, each followed by a NUL.
  FieldProbe(const PackageBuilder& builder, uint32_t flags, const WideString* field_list)
      : PackageBlock(builder),
        FilterParamsHolder(Params(flags, field_list)),
        ImportProbe(PackageBlock::handle, 1510, FilterParamsHolder::params.data()) {
    if (field_list != nullptr) {
      PutPointerField(FilterParamsHolder::params.data(), filter_params::kFieldList,
                      FilterParamsHolder::fieldList.data());
    }
  }

  // The whole import; the CFError code, 0 for none. On success the result
  // image is kept in imageBytes and read into `image`.
  int32_t RunImport(ReadImage* image) {
    const int32_t code = CodeOf([this] { Run(); });
    if (code != 0) return code;
    auto* handle = static_cast<HGLOBAL>(GetPointerField(result_slot(), 0));
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    imageBytes.assign(bytes, bytes + GlobalSize(handle));
    GlobalUnlock(handle);
    GlobalFree(handle);
    *image = ReadHostImage(imageBytes.data(), imageBytes.size());
    return 0;
  }
  std::vector<uint8_t> imageBytes;

 private:
  static FilterParamsHolder Params(uint32_t flags, const WideString* field_list) {
    FilterParamsHolder holder;
    PutU16(holder.params.data() + filter_params::kHostVersion, 1510);
    PutU32(holder.params.data() + filter_params::kFlags, flags);
    if (field_list != nullptr) holder.fieldList = *field_list + WTEXT('\0');
    return holder;
  }
};

// One character run of a block: its text, tag and font height.
struct TaggedRun {
  WideString text;
  uint16_t tag = 0;
  uint8_t kind = 0;
  int16_t height = 0;
};

// One tagged record of a block: its head and its data as UTF-16 units.
struct TaggedRecordRead {
  uint16_t id = 0;
  uint8_t kind = 0;
  uint32_t value = 0;
  WideString data;
  friend bool operator==(const TaggedRecordRead&, const TaggedRecordRead&) = default;
};

struct BlockFields {
  WideString text;  // without the terminator
  std::vector<TaggedRun> runs;
  std::vector<TaggedRecordRead> records;
  // The first word (alignment and flags) of each paragraph's format.
  std::vector<uint16_t> paragraphFlags;
};

inline BlockFields ReadBlockFields(const uint8_t* block, const uint8_t* limit) {
  HostImageView view;
  view.Init();
  view.Parse(HostBlockBytes(block, limit), 0);
  BlockFields out;
  out.text.assign(view.text, view.text + view.textLength);
  for (uint32_t i = 0; i < view.counts.charFormatCount; ++i) {
    const HostCharFormat f = HostCharFormat::Read(view.charFormats + HostCharFormat::kSize * i);
    TaggedRun run;
    if (f.first >= 1 && f.first - 1u + f.length <= view.textLength + 1u) {
      run.text.assign(view.text + f.first - 1, f.length);
    }
    run.tag = f.tagId;
    run.kind = f.tagKind;
    if (f.font >= 1 && f.font <= view.counts.fontCount) {
      run.height = HostFontRecord::Read(view.fonts + HostFontRecord::kSize * (f.font - 1u))
                       .attributes.height;
    }
    out.runs.push_back(run);
  }
  for (uint32_t i = 0; i < view.counts.paragraphCount; ++i) {
    const HostParaRecord para = HostParaRecord::Read(view.paragraphs + HostParaRecord::kSize * i);
    if (para.format >= 1 && para.format <= view.counts.paragraphFormatCount) {
      out.paragraphFlags.push_back(
          GetU16(view.paragraphFormats + HostParagraphFormat::kSize * (para.format - 1u)));
    }
  }
  const uint8_t* p = view.taggedRecords;
  for (uint32_t i = 0; p != nullptr && i < view.counts.taggedRecordCount; ++i) {
    const HostTaggedRecordHead head = HostTaggedRecordHead::Read(p);
    TaggedRecordRead record{head.id, head.kind, head.value, {}};
    for (uint32_t b = 0; b + 1 < head.dataSize; b += 2) {
      record.data.push_back(static_cast<WCHAR>(GetU16(p + HostTaggedRecordHead::kSize + b)));
    }
    out.records.push_back(record);
    p += HostTaggedRecordHead::kSize + head.dataSize;
  }
  view.Reset();
  return out;
}

#endif  // ZR_TESTS_IMPORT_FIELDS_FIELD_PROBE_H_
