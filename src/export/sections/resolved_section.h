// ResolvedSection: one section break of the main story as the export writes
// it, with the header and footer blocks that apply to it.
#ifndef ZR_EXPORT_SECTIONS_RESOLVED_SECTION_H_
#define ZR_EXPORT_SECTIONS_RESOLVED_SECTION_H_

#include <array>
#include <cstdint>

// Block slots of a resolved section. The second slot is kept for the
// writers and stays empty unless they set it.
enum ResolvedSlot : uint32_t {
  kResolvedHeader = 0,
  kResolvedSpare = 1,
  kResolvedFooter = 2,
  kResolvedFirstHeader = 3,
  kResolvedFirstFooter = 4,
  kResolvedSlotCount = 5,
};

struct ResolvedSection {
  uint32_t section = 0;  // 1-based into the parsed sections
  // Two values the export's writers set and use.
  std::array<int32_t, 2> writerValues = {1, 49};
  bool titlePage = false;
  // Each slot's HostTextBlock, or null, and the end of the bytes it may use.
  std::array<const uint8_t*, kResolvedSlotCount> blocks{};
  std::array<const uint8_t*, kResolvedSlotCount> blockLimits{};
  // Relationship numbers of the blocks once written as parts.
  std::array<int32_t, kResolvedSlotCount> relationshipIds{};
  int32_t pageNumberStart = -1;  // -1 none

  // Sets the defaults (everything 0 but 1, 49 and -1) and copies `source`
  // over them when it is given.
  static void Construct(ResolvedSection& target, const ResolvedSection* source) {
    target = source != nullptr ? *source : ResolvedSection{};
  }
};

#endif  // ZR_EXPORT_SECTIONS_RESOLVED_SECTION_H_
