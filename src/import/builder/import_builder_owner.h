// ImportBuilderOwner: what the document builder asks of the import, read
// from the import's own state: its block flags, host features, the main
// story's section spans and the document's name pool.
#ifndef ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_
#define ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "hostimage/story_mode.h"
#include "import/builder/host_image_builder_owner.h"

class ImportBuilderOwner final : public HostImageBuilderOwner {
 public:
  // Every pointer names a member of the import, which outlives this object.
  ImportBuilderOwner(const uint16_t* block_flags, const uint32_t* feature_mask,
                     std::vector<SectionSpan>* spans, const StoryMode* story_mode,
                     const StringPool* names)
      : block_flags_(block_flags),
        feature_mask_(feature_mask),
        spans_(spans),
        story_mode_(story_mode),
        names_(names) {}
  ImportBuilderOwner(const ImportBuilderOwner&) = delete;
  ImportBuilderOwner& operator=(const ImportBuilderOwner&) = delete;

  uint16_t BlockFlags() const override { return *block_flags_; }
  uint32_t FeatureMask() const override { return *feature_mask_; }
  // The spans only while the main story is written.
  std::vector<SectionSpan>* MainStorySectionSpans() override {
    return *story_mode_ == StoryMode::kMain ? spans_ : nullptr;
  }
  const StringPool& DocumentNames() const override { return *names_; }
  // Defined in graphics/picture_objects.cc.
  uint64_t MeasurePictureObjects(std::span<const PictureRecord> pictures, bool anchored,
                                 bool* has_names) override;
  uint8_t* WritePictureObjects(uint8_t* out, std::span<const PictureRecord> pictures,
                               bool anchored) override;

 private:
  const uint16_t* block_flags_;
  const uint32_t* feature_mask_;
  std::vector<SectionSpan>* spans_;
  const StoryMode* story_mode_;
  const StringPool* names_;
};

#endif  // ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_
