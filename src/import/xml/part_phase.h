// PartPhase: which part of the package is being read.
#ifndef ZR_IMPORT_XML_PART_PHASE_H_
#define ZR_IMPORT_XML_PART_PHASE_H_

#include <cstdint>

// Which part is being read. Every part reader requires None on entry.
enum class PartPhase : int32_t {
  None = 0,
  ContentTypes = 1,
  PackageRelationships = 2,
  PartRelationships = 3,
  FirstPass = 4,
  SecondPass = 5,
  Styles = 6,
  Theme = 7,
  Settings = 8,
  FontTable = 9,
  CoreProperties = 10,
  ExtendedProperties = 11,
  Numbering = 12,
};

#endif  // ZR_IMPORT_XML_PART_PHASE_H_
