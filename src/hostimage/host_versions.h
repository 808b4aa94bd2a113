// The host versions that switch parts of the image on, and the feature mask
// the import derives from the version. The lowest and highest versions
// accepted are part of the host interface (zrdox/zrdox.h).
#ifndef ZR_HOSTIMAGE_HOST_VERSIONS_H_
#define ZR_HOSTIMAGE_HOST_VERSIONS_H_

#include <cstdint>

#include "zrdox/zrdox.h"

// Host versions from which a part of the image exists.
inline constexpr uint16_t kHostVersionTrailer = 700;  // the trailer; the export reads the location
inline constexpr uint16_t kHostVersionPageNumbers = 800;  // PageNumber tagged records above 799
inline constexpr uint16_t kHostVersionStyles = 900;  // the document record's style records are read
inline constexpr uint16_t kHostVersionPictureType = 1200;  // pictures: HostObjectType::Picture
// Section breaks resolved through the SectionSpans of the main-story blocks.
inline constexpr uint16_t kHostVersionSectionSpans = kLowestHostVersion;
// The string list, the section records' column tail and arrays, NameList texts.
inline constexpr uint16_t kHostVersionColumns = 1500;
// Object names (ObjectExt, NameList).
inline constexpr uint16_t kHostVersionObjectNames = kHighestHostVersion;

// The bits of the host feature mask, each named for what it gates.
enum class HostFeature : uint32_t {
  CellAlignment = 0x1,    // a table cell's key carries its vertical alignment
  Reserved02 = 0x2,       // set for every supported version; nothing tests it
  RowBreak = 0x4,         // a row's break flag and height
  SectionGeometry = 0x8,  // per-section page geometry of placed objects
  Reserved10 = 0x10,      // set for every supported version; nothing tests it
  NameLists = 0x20,       // list texts name the block's NameList (1500 and later)
  ColumnBreak = 0x40,     // column breaks are written (1500 and later)
  ObjectNames = 0x80,     // objects carry name ids (1510)
};

// The mask bit of `feature`.
constexpr uint32_t HostFeatureBit(HostFeature feature) { return static_cast<uint32_t>(feature); }

// True when `mask` has `feature`.
constexpr bool HasHostFeature(uint32_t mask, HostFeature feature) {
  return (mask & HostFeatureBit(feature)) != 0;
}

// The feature mask of a host version: 31 (bits 0x1 to 0x10) below 1500, 127
// (adding NameLists and ColumnBreak) below 1510, 255 (adding ObjectNames)
// from 1510. REQUIRES: `version` is accepted (kLowestHostVersion and above).
constexpr uint32_t HostFeatureMaskOf(int32_t version) {
  constexpr uint32_t kEverySupportedVersion =
      HostFeatureBit(HostFeature::CellAlignment) | HostFeatureBit(HostFeature::Reserved02) |
      HostFeatureBit(HostFeature::RowBreak) | HostFeatureBit(HostFeature::SectionGeometry) |
      HostFeatureBit(HostFeature::Reserved10);
  constexpr uint32_t kFromColumns = kEverySupportedVersion |
                                    HostFeatureBit(HostFeature::NameLists) |
                                    HostFeatureBit(HostFeature::ColumnBreak);
  if (version < kHostVersionColumns) return kEverySupportedVersion;
  if (version < kHostVersionObjectNames) return kFromColumns;
  return kFromColumns | HostFeatureBit(HostFeature::ObjectNames);
}

static_assert(HostFeatureMaskOf(kLowestHostVersion) == 31);
static_assert(HostFeatureMaskOf(kHostVersionColumns) == 127);
static_assert(HostFeatureMaskOf(kHighestHostVersion) == 255);

#endif  // ZR_HOSTIMAGE_HOST_VERSIONS_H_
