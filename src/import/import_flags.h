// ImportFlags, the import's shared u32 flag word, and PartPhase, which part
// is being read. Each bit is owned by the code that names it in its comment.
#ifndef ZR_IMPORT_IMPORT_FLAGS_H_
#define ZR_IMPORT_IMPORT_FLAGS_H_

#include <cstdint>

enum ImportFlags : uint32_t {
  ImportComInitialized = 0x1,  // COM was initialised by the import object
  ImportStyleSheet = 0x2,      // the style sheet is being processed
  StoryEnded = 0x8,            // the story's final paragraph has been closed
  ListLabelApplied = 0x10,     // a list label was written for the paragraph
  FrameAlignment = 0x40,
  SectionBoundary = 0x2000,
  ParagraphMarkProperties = 0x4000,
  ImportCaptureAvailable = 0x8000,  // the capture objects were all created
  ImportCapturing = 0x10000,        // a subtree capture runs
  ImportInShapeType = 0x20000,      // inside a v:shapetype
  ImportStyleBeingRead = 0x40000,
  ImportInObject = 0x80000,  // inside a w:object
  ParagraphFormatted = 0x100000,
  StyleListsApplied = 0x200000,
  ImportAlternateBranchTaken = 0x400000,  // a Fallback of the open AlternateContent was read
  ImportChoiceAttributes = 0x800000,      // the attributes of an mc:Choice are being read
};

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

#endif  // ZR_IMPORT_IMPORT_FLAGS_H_
