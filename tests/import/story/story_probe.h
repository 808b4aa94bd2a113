// StoryProbe: an import over a package built in the test, opened as Run
// opens it, whose story state (sections, spans, outlines) the tests read.
#ifndef ZR_TESTS_IMPORT_STORY_STORY_PROBE_H_
#define ZR_TESTS_IMPORT_STORY_STORY_PROBE_H_

#include <string>
#include <vector>

#include "import/import_probe.h"
#include "runtime/memory/pointer_field.h"
#include "support/host_image_reading.h"
#include "support/package_builder.h"
#include "zrdox/filter_params.h"

// The package's bytes in a movable block, freed with the holder.
struct PackageBlock {
  explicit PackageBlock(const PackageBuilder& builder) : handle(BytesToGlobal(builder.Build())) {}
  ~PackageBlock() { GlobalFree(handle); }
  PackageBlock(const PackageBlock&) = delete;
  PackageBlock& operator=(const PackageBlock&) = delete;
  HGLOBAL handle;
};

class StoryProbe : private PackageBlock, public ImportProbe {
 public:
  explicit StoryProbe(const PackageBuilder& builder, uint16_t host_version = 1510)
      : PackageBlock(builder), ImportProbe(PackageBlock::handle, host_version) {}

  // OpenDocument and the first pass over the main document; the CFError
  // code, 0 for none.
  int32_t FirstPass() {
    return CodeOf([this] {
      OpenDocument();
      ReadMainDocument(PartPhase::FirstPass);
    });
  }

  // The whole import as Run performs it; the CFError code, 0 for none. On
  // success the result image is copied into imageBytes and read back into
  // `image`, whose pointers point into imageBytes.
  int32_t RunImport(ReadImage* image = nullptr) {
    const int32_t code = CodeOf([this] { Run(); });
    if (code != 0) return code;
    auto* handle = static_cast<HGLOBAL>(GetPointerField(result_slot(), 0));
    const auto* bytes = static_cast<const uint8_t*>(GlobalLock(handle));
    imageSize = GlobalSize(handle);
    imageBytes.assign(bytes, bytes + imageSize);
    GlobalUnlock(handle);
    GlobalFree(handle);
    if (image != nullptr) *image = ReadHostImage(imageBytes.data(), imageBytes.size());
    return 0;
  }
  std::vector<uint8_t> imageBytes;
  size_t imageSize = 0;

  using CFImport::m_builder;
};

// A relationship of the main part to a header or footer part.
inline RelationshipSpec HeaderFooterRelationship(const std::string& id, bool header,
                                                 const std::string& target) {
  return {id, std::string(package_text::kRelationshipTypeBase) + (header ? "header" : "footer"),
          target, ""};
}

#endif  // ZR_TESTS_IMPORT_STORY_STORY_PROBE_H_
