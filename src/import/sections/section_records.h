// SectionRecord: what the first pass collects about one section of the main
// story (page size, margins, columns, header and footer part names, page
// numbering, flags) and what the story passes and the result assembly add
// to it (the host section record's fixed part and column tail, the header
// and footer blocks).
#ifndef ZR_IMPORT_SECTIONS_SECTION_RECORDS_H_
#define ZR_IMPORT_SECTIONS_SECTION_RECORDS_H_

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "hostimage/host_trailer_records.h"
#include "import/builder/stream_block.h"
#include "runtime/text/wide_string.h"

// Section types: positions in kSectionStartNames.
enum SectionType : int32_t {
  kSectionContinuous = 0,
  kSectionEvenPage = 1,
  kSectionNextColumn = 2,
  kSectionNextPage = 3,
  kSectionOddPage = 4,
};

// Orientations: positions in kPageOrientationNames.
enum PageOrientation : int32_t {
  kOrientationLandscape = 0,
  kOrientationPortrait = 1,
};

// Flags of a SectionRecord.
enum SectionFlags : uint32_t {
  kSectionEqualColumns = 0x1,
  kSectionSeparatorLine = 0x2,
  kSectionTitlePage = 0x4,
  kSectionPageStartGiven = 0x8,
  kSectionEndingParagraphText = 0x10,
};

// Header and footer reference slots.
enum HeaderFooterSlot : int32_t {
  kRefEvenHeader = 0,
  kRefHeader = 1,
  kRefEvenFooter = 2,
  kRefFooter = 3,
  kRefFirstHeader = 4,
  kRefFirstFooter = 5,
};

struct SectionRecord {
  static constexpr int32_t kMaxColumns = 45;
  static constexpr int32_t kSlotCount = 6;

  int32_t type = kSectionNextPage;
  int32_t pageHeight = 15840;
  int32_t pageWidth = 12240;
  int32_t marginLeft = 1440;
  int32_t marginTop = 1440;
  int32_t marginRight = 1440;
  int32_t marginBottom = 1440;
  int32_t orientation = kOrientationPortrait;
  // 1 to 45; 0 while w:col children are being collected.
  int32_t columnCount = 1;
  std::array<int32_t, kMaxColumns> columnWidths{};
  // The first from w:cols w:space, the others from w:col.
  std::array<int32_t, kMaxColumns> columnSpaces{720};
  int32_t headerDistance = 720;
  int32_t footerDistance = 720;
  // Absolute part names by slot.
  std::array<WideString, kSlotCount> references;
  // Position in kNumberFormatNames (1 decimal).
  int32_t pageNumberFormat = 1;
  int32_t pageNumberStart = 1;
  uint32_t flags = kSectionEqualColumns;
  // Host header/footer bits the section has by a block or a link.
  uint16_t presentOrLinked = 0;
  HostSectionFixedPart fixed;
  HostColumnTail tail = EmptyTail();
  std::array<std::vector<StreamBlock>, kSlotCount> blocks;

  // The distance from an attribute value, wrapping on overflow.
  void SetHeaderDistance(const WCHAR* text);
  void SetFooterDistance(const WCHAR* text);
  // Keeps decimal (1), lowerLetter (2), lowerRoman (3), upperLetter (6) and
  // upperRoman (7); every other index, -1 included, stores decimal.
  void SetPageNumberFormat(int32_t format_index);
  // The six reference strings of `other`, slot by slot.
  void CopyHeaderFooterRefs(const SectionRecord& other);
  // Makes the page values consistent (negative margins made positive,
  // margins that fill the page and header/footer distances of half the page
  // or more dropped, no column count of 0), empties the even-page slots and
  // fills the host fixed part.
  void Normalize();

 private:
  static HostColumnTail EmptyTail() {
    HostColumnTail tail;
    tail.columns = 0;
    return tail;
  }
};

#endif  // ZR_IMPORT_SECTIONS_SECTION_RECORDS_H_
