// Re-interning the inline pictures' names into a block's own pool, and the
// ObjectExt entries that carry the new ids.
#include "import/builder/picture_names.h"

#include <limits>

#include "hostimage/host_section_entries.h"
#include "runtime/filter_error.h"

namespace {

[[noreturn]] void Inconsistent() { ThrowCFError(FilterError::Internal); }

// `value` as a 16-bit block field; CFError 9 when it does not fit.
uint16_t Narrow(int64_t value) {
  if (value < 0 || value > std::numeric_limits<uint16_t>::max()) Inconsistent();
  return static_cast<uint16_t>(value);
}

}  // namespace

void InternPictureNames(std::span<PictureRecord> pictures, const StringPool& document_names,
                        StringPool& block_names) {
  for (PictureRecord& picture : pictures) {
    if (picture.nameId == 0) continue;
    if (picture.nameId < 0 || static_cast<uint32_t>(picture.nameId) > document_names.size()) {
      Inconsistent();
    }
    picture.flags |= PictureRecord::kNameReinterned;
    picture.nameId = static_cast<int32_t>(
        block_names.Intern(document_names.at(static_cast<uint32_t>(picture.nameId))));
  }
}

uint8_t* CopyPictureNameIds(uint8_t* out, std::span<const PictureRecord> pictures) {
  for (const PictureRecord& picture : pictures) {
    HostObjectExt{Narrow(picture.nameId)}.Write(out);
    out += HostObjectExt::kSize;
  }
  return out;
}
