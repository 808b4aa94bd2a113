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

// The same alias as the ZIP fixture's; the writer does not depend on it.
using Bytes = std::vector<uint8_t>;

// Overwrite a little-endian field of written bytes.
void PokeLe16(Bytes& bytes, size_t offset, uint16_t value);
void PokeLe32(Bytes& bytes, size_t offset, uint32_t value);

// Appends little-endian fields.
class ByteWriter {
 public:
  void U8(uint32_t v) { bytes_.push_back(static_cast<uint8_t>(v)); }
  void U16(uint32_t v);
  void U32(uint32_t v);
  void I16(int32_t v) { U16(static_cast<uint32_t>(v) & 0xFFFF); }
  void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
  void Zeros(size_t n) { bytes_.insert(bytes_.end(), n, 0); }
  void Append(const Bytes& b) { bytes_.insert(bytes_.end(), b.begin(), b.end()); }
  // UTF-16 units, then a 0 unit when `terminate`.
  void Wide(const std::u16string& s, bool terminate = true);
  // Fixed-width fields: the text's units or bytes, zero-filled to `width`.
  void WideFixed(const std::u16string& s, size_t units);
  void NarrowFixed(const std::string& s, size_t width);
  size_t size() const { return bytes_.size(); }
  Bytes& bytes() { return bytes_; }

 private:
  Bytes bytes_{};
};

struct TestRun {
  uint16_t font = 1;
  uint16_t first = 1;
  uint16_t length = 1;
  int16_t baseline = 0;
  int32_t color = 0x40000000;
  uint16_t tag_id = 0;
  uint8_t tag_state = 0;
  uint8_t tag_kind = 0;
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
  uint8_t pitch_and_family = 0x12;
  std::string ansi_face{};
  std::u16string face = u"Arial";  // its FontNames entry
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
  uint16_t prefix_char = 0;
  uint16_t suffix_char = 0;
  uint8_t bullet_char = 0;
  uint16_t bullet_size = 0;
  uint16_t prefix_text_id = 0;
  uint16_t suffix_text_id = 0;
};

struct TestTab {
  uint8_t kind = 1;
  uint16_t position = 0x7fff;
};

struct TestParaFormat {
  uint16_t flags = 0;
  uint16_t left_indent = 0;
  uint16_t right_indent = 0;
  int16_t first_line_indent = 0;
  uint16_t space_before = 0;
  uint16_t space_after = 0;
  uint16_t line_spacing = 100;
  uint16_t border_flags = 0;
  uint16_t border_width = 0;
  uint16_t border_distance = 0;
  std::vector<TestTab> tabs;  // the remaining slots are written {1, 0x7fff}
  TestListBytes list{};       // its ParaNumbering entry
};

struct TestInlineObject {
  uint16_t type = 0x8000;
  uint16_t flags = 0;
  uint16_t scale_x = 100;
  uint16_t scale_y = 100;
  uint16_t width = 0;
  uint16_t height = 0;
  Bytes data{};
  std::optional<uint32_t> data_size{};  // a lie in place of data.size()
  uint16_t name_id = 0;                 // its ObjectExt entry
};

struct TestCell {
  uint16_t first = 0;
  uint16_t last = 0;
  int32_t left_edge = 0;
  int32_t width = 0;
  uint16_t props = 1;
};

struct TestTable {
  uint16_t rows = 1;
  uint16_t cells = 0;                    // per row
  std::vector<TestCell> cell_records{};  // written as given (rows x cells unless lying)
};

struct TestCellProps {
  std::array<int16_t, 4> border_widths{};
  std::array<int16_t, 4> margins{};
  int32_t shading = 0x50000000;
  uint8_t vertical_alignment = 0;
  uint8_t row_flags = 0;
  int16_t row_height = 0;
};

struct TestTagged {
  uint16_t id = 1;
  uint8_t kind = 1;
  uint32_t value = 0;
  Bytes data{};
  std::optional<uint32_t> data_size{};
};

struct TestAnchored {
  uint16_t type = 0x8000;
  uint16_t anchoring = 2;
  uint16_t position = 1;
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;
  int32_t height = 0;
  uint16_t scale_x = 100;
  uint16_t scale_y = 100;
  uint16_t flags = 0;
  std::array<uint16_t, 4> wrap{};
  uint16_t name_id = 0;
  Bytes data{};
  std::optional<uint32_t> data_size{};
};

struct TestSpan {
  uint16_t section = 1;
  uint16_t first = 1;
  uint16_t last = 1;
};

// Lies for the counts block; nothing set means the true value.
struct TestCountLies {
  std::optional<uint32_t> byte_count{};
  std::optional<uint16_t> char_formats{};
  std::optional<uint16_t> fonts{};
  std::optional<uint16_t> paragraphs{};
  std::optional<uint16_t> paragraph_formats{};
  std::optional<uint16_t> inline_objects{};
  std::optional<uint16_t> tables{};
  std::optional<uint16_t> cell_props{};
  std::optional<uint16_t> tagged{};
};

// One story block. Optional sections are written when their member says so;
// `extra_flags` adds flag bits without their sections.
struct TestBlock {
  std::u16string text{};
  std::optional<std::string> narrow_text{};  // 8-bit text in place of `text`
  std::optional<uint16_t> unit_kind{};       // a kind in place of 2 (or 1 for 8-bit)
  std::optional<uint16_t> text_length{};     // a lie for the length word's n
  std::vector<TestRun> runs{};
  std::vector<TestFont> fonts{};
  std::vector<TestParagraph> paragraphs{};
  std::vector<TestParaFormat> formats{};
  std::vector<TestInlineObject> inline_objects{};
  std::vector<TestTable> tables{};
  std::vector<TestCellProps> cell_props{};
  std::vector<TestTagged> tagged{};
  bool font_names = true;
  std::optional<int32_t> code_page{};
  bool para_numbering = false;
  bool char_styles = false;
  bool para_styles = false;
  std::optional<std::vector<TestTable>> nested_tables{};
  std::optional<std::vector<TestAnchored>> anchored{};
  std::optional<std::vector<TestSpan>> spans{};
  std::optional<std::vector<std::u16string>> names{};
  bool object_ext = false;
  uint16_t extra_flags = 0;
  TestCountLies lies{};
  std::optional<uint16_t> section_count_lie{};  // replaces the first counted section's count
  Bytes trailing{};  // bytes behind the last section, counted in the byte count
};

// Where the parts of a written block start (offsets from the block start;
// the counted sections at their u16 count).
struct TestBlockLayout {
  size_t counts = 0, char_formats = 0, fonts = 0, paragraphs = 0, paragraph_formats = 0,
         inline_objects = 0, tables = 0, cell_props = 0, tagged = 0, font_names = 0, code_page = 0,
         para_numbering = 0, char_styles = 0, para_styles = 0, nested_tables = 0, anchored = 0,
         spans = 0, names = 0, object_ext = 0, end = 0;
};

// A block of one paragraph holding `text` in one run and one font, with
// default formats.
TestBlock SimpleBlock(const std::u16string& text);
Bytes BuildBlock(const TestBlock& block, TestBlockLayout* layout = nullptr);

struct TestStyle {
  uint16_t kind = 1;
  uint16_t has_builtin = 0;
  uint16_t base_style = 0;
  uint16_t next_style = 0;
  int16_t font_height = -240;
  std::u16string face = u"Arial";
  int32_t color = 0x40000000;
  int32_t background = 0x50000000;
  uint32_t property_mask = 0;
  uint32_t builtin_id = 0;
  std::u16string name{};
  std::optional<uint32_t> record_size{};  // a lie in place of 274 + name size
  std::optional<uint16_t> name_size{};
  bool terminate_name = true;
};

struct TestDocumentRecord {
  uint16_t head_size = 48;
  int32_t page_width = 0;
  int32_t page_height = 0;
  std::array<int16_t, 4> margins = {-1, -1, -1, -1};
  int32_t background = static_cast<int32_t>(0x80000000u);
  uint16_t frame_border_width = 0;
  std::u16string title{};
  std::u16string location{};
  std::vector<TestStyle> styles{};
  std::vector<std::u16string> strings{};
  // Lies for the head.
  std::optional<uint16_t> title_size{};
  std::optional<uint16_t> location_size{};
  std::optional<uint16_t> style_count{};
  std::optional<uint16_t> string_count{};
  std::optional<uint32_t> string_list_size{};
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
  std::optional<uint32_t> data_size{};
};

struct TestSection {
  uint32_t fixed_size = 50;
  uint16_t extra_content_flags = 0;  // flag bits without their parts
  std::array<int16_t, 4> distances = {-1, -1, -1,
                                      -1};  // header, first header, footer, first footer
  int32_t page_width = 12240;
  int32_t page_height = 15840;
  std::array<int16_t, 4> margins = {1800, 1440, 1800, 1440};
  uint32_t layout_flags = 0x80000200;
  std::array<uint16_t, 4> links{};  // header, first header, footer, first footer
  // Blocks of the slots header, first header, footer, first footer.
  std::array<std::optional<Bytes>, 4> blocks{};
  std::array<std::optional<std::vector<TestItem>>, 4> item_lists{};
  std::optional<TestColumnTail> tail{};
  std::optional<std::vector<uint32_t>> widths{};
  std::optional<std::vector<uint32_t>> spacings{};
  std::optional<uint32_t> record_size{};  // a lie in place of the true size
};

Bytes BuildSection(const TestSection& section);

struct TestImage {
  uint16_t version = 1510;
  std::vector<Bytes> blocks{};
  std::optional<uint16_t> block_count{};  // a lie in place of blocks.size()
  std::optional<uint32_t> first_block_offset{};
  std::vector<TestItem> items{};  // pre-trailer items
  bool trailer = true;
  std::optional<TestDocumentRecord> record{};  // none: N = 0
  std::optional<uint32_t> record_size{};       // a lie for N
  std::vector<Bytes> sections{};
  std::optional<uint16_t> section_count{};
};

// Where the parts of a written image start.
struct TestImageLayout {
  std::vector<size_t> blocks{};
  size_t items = 0;
  size_t trailer = 0;
  size_t record = 0;
  size_t section_count = 0;
  std::vector<size_t> sections{};
};

Bytes BuildImage(const TestImage& image, TestImageLayout* layout = nullptr);

#endif  // ZR_TESTS_SUPPORT_HOST_IMAGE_WRITER_H_
