// Host images written byte by byte for tests, from plain descriptions of
// their blocks and records. The writer knows the image layout on its own (it
// shares no code with the library), so a test that parses what it writes
// checks the library against a second reading of the format. Every count,
// size and offset can be set to a lie.
#ifndef ZR_TESTS_SUPPORT_HOST_IMAGE_WRITER_H_
#define ZR_TESTS_SUPPORT_HOST_IMAGE_WRITER_H_

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "runtime/text/wide_string.h"

// The same alias as the ZIP fixture's; the writer does not depend on it.
using Bytes = std::vector<uint8_t>;

// Overwrite a little-endian field of written bytes.
void PokeLe16(Bytes& bytes, size_t offset, uint16_t value);
void PokeLe32(Bytes& bytes, size_t offset, uint32_t value);

// Appends little-endian fields.
class ByteWriter {
 public:
  void U8(uint32_t v) { m_bytes.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v);
  void U32(uint32_t v);
  void I16(int32_t v) { U16(static_cast<uint32_t>(v) & 0xFFFF); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Zeros(size_t n) { m_bytes.insert(m_bytes.end(), n, 0); }
  void Append(const Bytes& b) { m_bytes.insert(m_bytes.end(), b.begin(), b.end()); }
  // UTF-16 units, then a 0 unit when `terminate`.
  void Wide(const WideString& s, bool terminate = true);
  // Fixed-width fields: the text's units or bytes, zero-filled to `width`.
  void WideFixed(const WideString& s, size_t units);
  void NarrowFixed(const std::string& s, size_t width);
  size_t size() const { return m_bytes.size(); }
  Bytes& bytes() { return m_bytes; }

 private:
  Bytes m_bytes{};
};

struct TestRun {
  uint16_t font = 1;
  uint16_t first = 1;
  uint16_t length = 1;
  int16_t baseline = 0;
  int32_t color = 0x40000000;
  uint16_t tagId = 0;
  uint8_t tagState = 0;
  uint8_t tagKind = 0;
  int32_t background = 0x50000000;
  uint16_t style = 0;  // its CharStyles entry
};

struct TestFont {
  int16_t height = -200;
  int16_t weight = 400;
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeout = 0;
  uint8_t charset = 0;
  uint8_t quality = 2;
  uint8_t pitchAndFamily = 0x12;
  std::string ansiFace{};
  WideString face = WTEXT("Arial");  // its FontNames entry
};

struct TestParagraph {
  uint16_t format = 1;
  uint16_t first = 1;
  uint16_t last = 1;
  uint16_t style = 0;  // its ParaStyles entry
};

struct TestListBytes {
  uint16_t kind = 1;
  uint16_t level = 0;
  uint8_t suffix = 0;
  uint16_t flags = 0;
  uint16_t number = 0;
  uint16_t prefixChar = 0;
  uint16_t suffixChar = 0;
  uint8_t bulletChar = 0;
  uint16_t bulletSize = 0;
  uint16_t prefixTextId = 0;
  uint16_t suffixTextId = 0;
};

struct TestTab {
  uint8_t kind = 1;
  uint16_t position = 0x7fff;
};

struct TestParaFormat {
  uint16_t flags = 0;
  uint16_t leftIndent = 0;
  uint16_t rightIndent = 0;
  int16_t firstLineIndent = 0;
  uint16_t spaceBefore = 0;
  uint16_t spaceAfter = 0;
  uint16_t lineSpacing = 100;
  uint16_t borderFlags = 0;
  uint16_t borderWidth = 0;
  uint16_t borderDistance = 0;
  std::vector<TestTab> tabs;  // the remaining slots are written {1, 0x7fff}
  TestListBytes list{};       // its ParaNumbering entry
};

struct TestInlineObject {
  uint16_t type = 0x8000;
  uint16_t flags = 0;
  uint16_t scaleX = 100;
  uint16_t scaleY = 100;
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes data{};
  std::optional<uint32_t> dataSize{};  // a lie in place of data.size()
  uint16_t nameId = 0;                 // its ObjectExt entry
};

struct TestCell {
  uint16_t first = 0;
  uint16_t last = 0;
  int32_t leftEdge = 0;
  int32_t width = 0;
  uint16_t props = 1;
};

struct TestTable {
  uint16_t rows = 1;
  uint16_t cells = 0;                   // per row
  std::vector<TestCell> cellRecords{};  // written as given (rows x cells unless lying)
};

struct TestCellProps {
  std::array<int16_t, 4> borderWidths{};
  std::array<int16_t, 4> margins{};
  int32_t shading = 0x50000000;
  uint8_t verticalAlignment = 0;
  uint8_t rowFlags = 0;
  int16_t rowHeight = 0;
};

struct TestTagged {
  uint16_t id = 1;
  uint8_t kind = 1;
  uint32_t value = 0;
  Bytes data{};
  std::optional<uint32_t> dataSize{};
};

struct TestAnchored {
  uint16_t type = 0x8000;
  uint16_t anchoring = 2;
  uint16_t position = 1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t scaleX = 100;
  uint16_t scaleY = 100;
  uint16_t flags = 0;
  std::array<uint16_t, 4> wrap{};
  uint16_t nameId = 0;
  Bytes data{};
  std::optional<uint32_t> dataSize{};
};

struct TestSpan {
  uint16_t section = 1;
  uint16_t first = 1;
  uint16_t last = 1;
};

// Lies for the counts block; nothing set means the true value.
struct TestCountLies {
  std::optional<uint32_t> byteCount{};
  std::optional<uint16_t> charFormats{};
  std::optional<uint16_t> fonts{};
  std::optional<uint16_t> paragraphs{};
  std::optional<uint16_t> paragraphFormats{};
  std::optional<uint16_t> inlineObjects{};
  std::optional<uint16_t> tables{};
  std::optional<uint16_t> cellProps{};
  std::optional<uint16_t> tagged{};
};

// One story block. Optional sections are written when their member says so;
// `extraFlags` adds flag bits without their sections.
struct TestBlock {
  WideString text{};
  std::optional<std::string> narrowText{};  // 8-bit text in place of `text`
  std::optional<uint16_t> unitKind{};       // a kind in place of 2 (or 1 for 8-bit)
  std::optional<uint16_t> textLength{};     // a lie for the length word's n
  std::vector<TestRun> runs{};
  std::vector<TestFont> fonts{};
  std::vector<TestParagraph> paragraphs{};
  std::vector<TestParaFormat> formats{};
  std::vector<TestInlineObject> inlineObjects{};
  std::vector<TestTable> tables{};
  std::vector<TestCellProps> cellProps{};
  std::vector<TestTagged> tagged{};
  bool fontNames = true;
  std::optional<int32_t> codePage{};
  bool paraNumbering = false;
  bool charStyles = false;
  bool paraStyles = false;
  std::optional<std::vector<TestTable>> nestedTables{};
  std::optional<std::vector<TestAnchored>> anchored{};
  std::optional<std::vector<TestSpan>> spans{};
  std::optional<std::vector<WideString>> names{};
  bool objectExt = false;
  uint16_t extraFlags = 0;
  TestCountLies lies{};
  std::optional<uint16_t> sectionCountLie{};  // replaces the first counted section's count
  Bytes trailing{};  // bytes behind the last section, counted in the byte count
};

// Where the parts of a written block start (offsets from the block start;
// the counted sections at their u16 count).
struct TestBlockLayout {
  size_t counts = 0, charFormats = 0, fonts = 0, paragraphs = 0, paragraphFormats = 0,
         inlineObjects = 0, tables = 0, cellProps = 0, tagged = 0, fontNames = 0, codePage = 0,
         paraNumbering = 0, charStyles = 0, paraStyles = 0, nestedTables = 0, anchored = 0,
         spans = 0, names = 0, objectExt = 0, end = 0;
};

// A block of one paragraph holding `text` in one run and one font, with
// default formats.
TestBlock SimpleBlock(const WideString& text);
Bytes BuildBlock(const TestBlock& block, TestBlockLayout* layout = nullptr);

struct TestStyle {
  uint16_t kind = 1;
  uint16_t hasBuiltin = 0;
  uint16_t baseStyle = 0;
  uint16_t nextStyle = 0;
  int16_t fontHeight = -240;
  WideString face = WTEXT("Arial");
  int32_t color = 0x40000000;
  int32_t background = 0x50000000;
  uint32_t propertyMask = 0;
  uint32_t builtinId = 0;
  WideString name{};
  std::optional<uint32_t> recordSize{};  // a lie in place of 274 + name size
  std::optional<uint16_t> nameSize{};
  bool terminateName = true;
};

struct TestDocumentRecord {
  uint16_t headSize = 48;
  int32_t pageWidth = 0;
  int32_t pageHeight = 0;
  std::array<int16_t, 4> margins = {-1, -1, -1, -1};
  int32_t background = static_cast<int32_t>(0x80000000u);
  uint16_t frameBorderWidth = 0;
  WideString title{};
  WideString location{};
  std::vector<TestStyle> styles{};
  std::vector<WideString> strings{};
  // Lies for the head.
  std::optional<uint16_t> titleSize{};
  std::optional<uint16_t> locationSize{};
  std::optional<uint16_t> styleCount{};
  std::optional<uint16_t> stringCount{};
  std::optional<uint32_t> stringListSize{};
};

// The record's bytes (N of them: head, title, location, styles, strings).
Bytes BuildDocumentRecord(const TestDocumentRecord& record);

struct TestColumnTail {
  uint16_t columns = 1;
  uint16_t separator = 0;
  int32_t spacing = 0;
};

struct TestItem {
  uint16_t kind = 0x8008;
  Bytes data{};
  std::optional<uint32_t> dataSize{};
};

struct TestSection {
  uint32_t fixedSize = 50;
  uint16_t extraContentFlags = 0;  // flag bits without their parts
  std::array<int16_t, 4> distances = {-1, -1, -1,
                                      -1};  // header, first header, footer, first footer
  int32_t pageWidth = 12240;
  int32_t pageHeight = 15840;
  std::array<int16_t, 4> margins = {1800, 1440, 1800, 1440};
  uint32_t layoutFlags = 0x80000200;
  std::array<uint16_t, 4> links{};  // header, first header, footer, first footer
  // Blocks of the slots header, first header, footer, first footer.
  std::array<std::optional<Bytes>, 4> blocks{};
  std::array<std::optional<std::vector<TestItem>>, 4> itemLists{};
  std::optional<TestColumnTail> tail{};
  std::optional<std::vector<uint32_t>> widths{};
  std::optional<std::vector<uint32_t>> spacings{};
  std::optional<uint32_t> recordSize{};  // a lie in place of the true size
};

Bytes BuildSection(const TestSection& section);

struct TestImage {
  uint16_t version = 1510;
  std::vector<Bytes> blocks{};
  std::optional<uint16_t> blockCount{};  // a lie in place of blocks.size()
  std::optional<uint32_t> firstBlockOffset{};
  std::vector<TestItem> items{};  // pre-trailer items
  bool trailer = true;
  std::optional<TestDocumentRecord> record{};  // none: N = 0
  std::optional<uint32_t> recordSize{};        // a lie for N
  std::vector<Bytes> sections{};
  std::optional<uint16_t> sectionCount{};
};

// Where the parts of a written image start.
struct TestImageLayout {
  std::vector<size_t> blocks{};
  size_t items = 0;
  size_t trailer = 0;
  size_t record = 0;
  size_t sectionCount = 0;
  std::vector<size_t> sections{};
};

Bytes BuildImage(const TestImage& image, TestImageLayout* layout = nullptr);

#endif  // ZR_TESTS_SUPPORT_HOST_IMAGE_WRITER_H_
