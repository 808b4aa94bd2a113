// The records of the document builder, in the builder's own form of the
// block records: 32-bit positions and indexes, formats with their list bytes
// and fonts with their UTF-16 face. Positions are 1-based text positions;
// format, font and cell-property indexes are 1-based, 0 meaning none.
#ifndef ZR_IMPORT_BUILDER_BUILDER_RECORDS_H_
#define ZR_IMPORT_BUILDER_BUILDER_RECORDS_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "hostimage/host_block_records.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

// One closed paragraph: first and last position (the last is its mark 10,
// or the terminating 0 for the final paragraph).
struct ParagraphRecord {
  int32_t first = 0;
  int32_t last = 0;
  uint16_t format = 0;  // 1-based into the paragraph formats
  uint16_t style = 0;   // host paragraph-style number, 0 none
};

// A paragraph format, 82 bytes: the host format and its 20 list bytes (the
// text ids in the list bytes name the import's document name pool).
struct ParagraphFormatRecord {
  static constexpr uint32_t kSize = HostParagraphFormat::kSize + HostListBytes::kSize;

  HostParagraphFormat format;
  HostListBytes list;

  static ParagraphFormatRecord Read(const uint8_t* p) {
    return ParagraphFormatRecord{HostParagraphFormat::Read(p),
                                 HostListBytes::Read(p + HostParagraphFormat::kSize)};
  }
  void Write(uint8_t* p) const {
    format.Write(p);
    list.Write(p + HostParagraphFormat::kSize);
  }
  friend bool operator==(const ParagraphFormatRecord&, const ParagraphFormatRecord&) = default;
};

// One character-format run. The fields from font to style are the run's
// attributes: two runs are equal when these are (start and length aside).
struct CharFormatRun {
  int32_t start = 0;
  int32_t length = 0;  // may be 0
  uint16_t font = 0;   // 1-based into the fonts
  int16_t baseline = 0;
  int32_t color = kHostAutomaticColor;
  uint16_t tag = 0;      // id of the tagged record, 0 none
  uint8_t tagState = 0;  // set and cleared with the tag
  uint8_t tagKind = 0;   // HostTagKind of that record
  int32_t background = kHostNoBackground;
  uint16_t style = 0;  // host character-style number, 0 none

  bool SameAttributes(const CharFormatRun& other) const {
    return font == other.font && baseline == other.baseline && color == other.color &&
           tag == other.tag && tagState == other.tagState && tagKind == other.tagKind &&
           background == other.background && style == other.style;
  }
  // The last position; a run of length 0 ends where it starts.
  int32_t End() const { return length != 0 ? start + length - 1 : start; }
  void ClearTag() {
    tag = 0;
    tagState = 0;
    tagKind = 0;
  }
};

// A font, 82 bytes: the first 18 bytes of the host font record and the face
// as 32 UTF-16 units, zero-padded.
struct FontRecord {
  static constexpr uint32_t kFaceUnits = 32;

  HostFontAttributes attributes;
  std::array<WCHAR, kFaceUnits> face{};

  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

// Hashes a FontRecord over the bytes of its attributes and its face.
struct FontRecordHash {
  size_t operator()(const FontRecord& font) const {
    char bytes[HostFontRecord::kFaceOffset] = {};
    font.attributes.Write(reinterpret_cast<uint8_t*>(bytes));
    const size_t attributes = std::hash<std::string_view>{}(std::string_view(bytes, sizeof bytes));
    const size_t face =
        std::hash<WideStringView>{}(WideStringView(font.face.data(), font.face.size()));
    return face ^ (attributes << 1);
  }
};

// One table row: always one row of cellCount cells from cell firstCell
// (0-based) on; groupEnd is the number of cell records once the row's own
// cells and the rows and cells of every table nested in it are appended.
struct TableRowRecord {
  int32_t rowCount = 1;
  int32_t cellCount = 0;
  int32_t firstCell = 0;
  int32_t groupEnd = 0;
};

// One table cell: its text range, its horizontal geometry in twips from the
// left edge of the table grid and its 1-based cell-property index.
struct TableCellRecord {
  int32_t first = 0;
  int32_t last = 0;
  int32_t leftEdge = 0;
  int32_t width = 0;
  uint16_t props = 0;
};

// The record with 1-based `index` of `records`; CFError 9 when there is none.
template <typename Record>
Record& RecordAt(std::vector<Record>& records, size_t index) {
  if (index == 0 || index > records.size()) ThrowCFError(FilterError::Internal);
  return records[index - 1];
}
template <typename Record>
const Record& RecordAt(const std::vector<Record>& records, size_t index) {
  if (index == 0 || index > records.size()) ThrowCFError(FilterError::Internal);
  return records[index - 1];
}

#endif  // ZR_IMPORT_BUILDER_BUILDER_RECORDS_H_
