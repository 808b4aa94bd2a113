// ImportBuilderOwner: what the document builder asks of the import, read
// from the import's own state: its block flags, host features, the main
// story's section spans, the document's name pool and the package that
// holds the pictures.
#ifndef ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_
#define ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_

#include <cstdint>
#include <span>
#include <vector>

#include "hostimage/story_mode.h"
#include "import/builder/host_image_builder_owner.h"
#include "import/graphics/picture_objects.h"
#include "import/package/package_state.h"

class ImportBuilderOwner final : public HostImageBuilderOwner {
 public:
  // Every pointer names a member of the import, which outlives this object.
  ImportBuilderOwner(const uint16_t* block_flags, const uint32_t* feature_mask,
                     std::vector<SectionSpan>* spans, const StoryMode* story_mode,
                     const StringPool* names, PackageState* package, const OleObjectOutput& ole)
      : m_blockFlags(block_flags),
        m_featureMask(feature_mask),
        m_spans(spans),
        m_storyMode(story_mode),
        m_names(names),
        m_package(package),
        m_ole(ole) {}
  ImportBuilderOwner(const ImportBuilderOwner&) = delete;
  ImportBuilderOwner& operator=(const ImportBuilderOwner&) = delete;

  uint16_t BlockFlags() const override { return *m_blockFlags; }
  uint32_t FeatureMask() const override { return *m_featureMask; }
  // The spans only while the main story is written.
  std::vector<SectionSpan>* MainStorySectionSpans() override {
    return *m_storyMode == StoryMode::kMain ? m_spans : nullptr;
  }
  const StringPool& DocumentNames() const override { return *m_names; }
  // Defined in graphics/picture_objects.cc.
  uint64_t MeasurePictureObjects(std::span<PictureRecord> pictures, bool anchored,
                                 bool* has_names) override;
  uint8_t* WritePictureObjects(uint8_t* out, std::span<const PictureRecord> pictures,
                               bool anchored) override;

 private:
  const uint16_t* m_blockFlags;
  const uint32_t* m_featureMask;
  std::vector<SectionSpan>* m_spans;
  const StoryMode* m_storyMode;
  const StringPool* m_names;
  PackageState* m_package;
  OleObjectOutput m_ole;
};

#endif  // ZR_IMPORT_BUILDER_IMPORT_BUILDER_OWNER_H_
