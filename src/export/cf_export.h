// CFExport: the export object of one conversion of a host image into a
// package. This part of it reads the image: page defaults, title, location,
// document record, style records, string list, sections and their header
// and footer blocks, the main story block by block, default tabs, object
// names and the host's OLE object records.
#ifndef ZR_EXPORT_CF_EXPORT_H_
#define ZR_EXPORT_CF_EXPORT_H_

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host_block_records.h"
#include "host_image_header.h"
#include "host_image_view.h"
#include "host_sections.h"
#include "resolved_section.h"
#include "string_pool.h"
#include "style_entry.h"
#include "uri.h"

// Page size, margins and background colour of the document.
struct ExportPageSettings {
  int32_t width = 0;
  int32_t height = 0;
  int16_t margin_left = -1;
  int16_t margin_top = -1;
  int16_t margin_right = -1;
  int16_t margin_bottom = -1;
  int32_t background = static_cast<int32_t>(0x80000000u);
};

class CFExport {
 public:
  // Bits of m_flags.
  enum Flags : uint32_t {
    kOleRecordDecided = 0x2,
    kOleRecordRecognised = 0x4,
    kLookAheadValid = 0x80,
  };
  static constexpr uint32_t kDefaultTabInterval = 1134;

  // Reads the image [image, image + image_size), which the caller keeps
  // locked, with the parameter block `params` (514 readable bytes, or
  // null). A text frame's export passes the export it is nested in, whose
  // object-name pool and marker number it shares.
  CFExport(const uint8_t* image, size_t image_size, const uint8_t* params,
           CFExport* parent = nullptr);
  CFExport(const CFExport&) = delete;
  CFExport& operator=(const CFExport&) = delete;

  // Page settings, title and location from the parameter block, then (host
  // version 700 and above) the trailer: document record, style records,
  // string list and sections, and the defaults of what is still unset.
  // Throws CFError 9 for a section count of 0 or an image that lies about
  // the sizes of its trailer, style records or string list; CFError 1 for a
  // malformed main-story block.
  void ReadDocumentHeader();
  // Builds m_resolvedSections, one entry per section break of the main story,
  // with the header and footer blocks each break shows. Throws CFError 2 for
  // a span that names no section or a block without spans after spans.
  void ResolveSectionBreaks();
  // Makes the next main-story block current in m_block, keeping the block
  // after it in m_nextBlock while one follows. False when no block is left.
  bool AdvanceStoryBlock(uint32_t parse_flags);
  // True when the next block's first run belongs to m_openFieldRecord.
  bool FieldContinuesInNextBlock();
  // Starts the walk over the main story again at its first block.
  void RestartStory();
  // Default tab stops every `interval` twips (the built-in table for 1134).
  void InitDefaultTabs(int32_t interval);
  // Reads m_styleCount style records from `first`, each within `limit`;
  // returns the address behind the last. Throws CFError 9 for a record
  // smaller than its name or passing the limit.
  const uint8_t* ReadStyleFormats(const uint8_t* first, const uint8_t* limit);
  // Reads m_stringCount strings of m_stringListSize bytes from `list`,
  // within `limit`. Throws CFError 9 when they take more bytes.
  void ReadStringList(const uint8_t* list, const uint8_t* limit);
  // Takes the title from the parameter block's title block (with flag 0x80,
  // a movable block of at least 3 bytes); any failure leaves it empty.
  void ReadHostText(const uint8_t* params);
  // A name id that is new in the object-name pool: the name itself when it is
  // not empty, unmarked and unused, else the name behind a fresh id prefix.
  uint32_t AssignUniqueObjectName(std::u16string_view name);
  // The name with `id`, and true; empty and false for an id not in the pool.
  bool GetObjectName(uint32_t id, std::u16string& name) const;
  // The storage size inside the host's own OLE object record `data`, or 0.
  uint32_t FindObjItemStorage(const uint8_t* data, uint32_t size);

  // The input image and its header.
  const uint8_t* m_image = nullptr;
  size_t m_imageSize = 0;
  HostImageHeader m_header;
  uint16_t m_hostVersion = 0;
  // The parameter block and its flags.
  const uint8_t* m_params = nullptr;
  uint32_t m_paramFlags = 0;
  ExportPageSettings m_pageRecord;
  std::u16string m_title;
  std::u16string m_location;
  std::u16string m_basePath;
  UriComponents m_locationParts;
  // The document record and its head sizes.
  const uint8_t* m_documentRecord = nullptr;
  uint32_t m_documentRecordSize = 0;
  uint16_t m_documentHeadSize = 0;
  uint16_t m_titleSize = 0;
  uint16_t m_locationSize = 0;
  uint16_t m_styleCount = 0;
  uint16_t m_stringCount = 0;
  uint32_t m_stringListSize = 0;
  std::vector<StyleEntry> m_styles;
  std::vector<std::u16string> m_stringList;
  // Sections.
  uint16_t m_sectionCount = 0;
  const uint8_t* m_firstSection = nullptr;
  std::vector<HostSectionView> m_sections;
  std::vector<ResolvedSection> m_resolvedSections;
  uint32_t m_resolvedSectionCount = 0;
  // The main story: the current block, the look-ahead, the blocks still to
  // be read and where the walk goes on without a look-ahead.
  HostImageView m_block;
  HostImageView m_nextBlock;
  uint32_t m_blocksRemaining = 0;
  const uint8_t* m_storyNext = nullptr;
  uint32_t m_flags = 0;
  // The tagged record whose field text is still being written (0 none).
  uint16_t m_openFieldRecord = 0;
  std::array<HostTabStop, HostParagraphFormat::kTabCount> m_defaultTabs{};
  int32_t m_defaultTabInterval = 0;
  // Object names: this export's pool and marker number, or its parent's.
  StringPool* m_objectNames = nullptr;
  uint32_t* m_objectNameNumber = nullptr;

 private:
  const uint8_t* ImageEnd() const { return m_image + m_imageSize; }
  // The block of `slot` that section `section` shows, with its limit.
  void ResolveSlot(uint32_t section, uint32_t slot, const uint8_t*& block, const uint8_t*& limit);
  void AddResolvedSection(uint32_t section);
  // Empty headers and footers, title pages and repeated blocks.
  void FinishResolvedSections(bool drop_repeats);

  StringPool m_ownObjectNames;
  uint32_t m_ownObjectNameNumber = 0;
};

#endif  // ZR_EXPORT_CF_EXPORT_H_
