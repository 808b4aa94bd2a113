#include "support/host_image_writer.h"

void ByteWriter::U16(uint32_t v) {
  U8(v & 0xFF);
  U8((v >> 8) & 0xFF);
}

void ByteWriter::U32(uint32_t v) {
  U16(v & 0xFFFF);
  U16(v >> 16);
}

void ByteWriter::Wide(const std::u16string& s, bool terminate) {
  for (char16_t c : s) U16(c);
  if (terminate) U16(0);
}

void ByteWriter::WideFixed(const std::u16string& s, size_t units) {
  for (size_t i = 0; i < units; ++i) U16(i < s.size() ? s[i] : 0);
}

void ByteWriter::NarrowFixed(const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

void PokeLe16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PokeLe32(Bytes& bytes, size_t offset, uint32_t value) {
  PokeLe16(bytes, offset, static_cast<uint16_t>(value));
  PokeLe16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

namespace {

void PutTable(ByteWriter& w, const TestTable& t) {
  w.U16(t.rows);
  w.U16(t.cells);
  w.Zeros(8);
  for (const TestCell& c : t.cell_records) {
    w.U16(c.first);
    w.U16(c.last);
    w.I32(c.left_edge);
    w.I32(c.width);
    w.U16(c.props);
    w.U32(0);
  }
}

void PutListBytes(ByteWriter& w, const TestListBytes& l) {
  w.U16(l.kind);
  w.U16(l.level);
  w.U8(l.suffix);
  w.U16(l.flags);
  w.U16(l.number);
  w.U16(l.prefix_char);
  w.U16(l.suffix_char);
  w.U8(l.bullet_char);
  w.U16(l.bullet_size);
  w.U16(l.prefix_text_id);
  w.U16(l.suffix_text_id);
}

void PutParaFormat(ByteWriter& w, const TestParaFormat& f) {
  w.U16(f.flags);
  w.U16(f.left_indent);
  w.U16(f.right_indent);
  w.I16(f.first_line_indent);
  w.U16(f.space_before);
  w.U16(f.space_after);
  w.U16(f.line_spacing);
  w.U16(f.border_flags);
  w.U16(f.border_width);
  w.U16(f.border_distance);
  for (size_t i = 0; i < 14; ++i) {
    const TestTab tab = i < f.tabs.size() ? f.tabs[i] : TestTab{};
    w.U8(tab.kind);
    w.U16(tab.position);
  }
}

void PutFontAttributes(ByteWriter& w, int16_t height, int16_t weight, uint8_t italic,
                       uint8_t underline, uint8_t strikeout, uint8_t charset, uint8_t quality,
                       uint8_t pitch) {
  w.I16(height);
  w.Zeros(6);  // width, escapement, orientation
  w.I16(weight);
  w.U8(italic);
  w.U8(underline);
  w.U8(strikeout);
  w.U8(charset);
  w.Zeros(2);  // output and clip precision
  w.U8(quality);
  w.U8(pitch);
}

}  // namespace

TestBlock SimpleBlock(const std::u16string& text) {
  TestBlock b;
  b.text = text;
  const auto n = static_cast<uint16_t>(text.size());
  b.runs.push_back(TestRun{.length = static_cast<uint16_t>(n + 1)});
  b.fonts.push_back(TestFont{});
  b.paragraphs.push_back(TestParagraph{.last = static_cast<uint16_t>(n + 1)});
  TestParaFormat format;
  for (uint16_t i = 1; i <= 14; ++i)
    format.tabs.push_back(TestTab{1, static_cast<uint16_t>(1134 * i)});
  b.formats.push_back(format);
  return b;
}

Bytes BuildBlock(const TestBlock& b, TestBlockLayout* layout) {
  TestBlockLayout l;
  ByteWriter w;
  const bool narrow = b.narrow_text.has_value();
  const size_t n = narrow ? b.narrow_text->size() : b.text.size();
  w.U16(b.text_length.value_or(static_cast<uint16_t>(n)));
  w.U16(b.unit_kind.value_or(narrow ? 1 : 2));
  if (narrow) {
    for (char c : *b.narrow_text) w.U8(static_cast<uint8_t>(c));
    w.U8(0);
  } else {
    w.Wide(b.text);
  }

  uint16_t flags = b.extra_flags;
  if (b.font_names) flags |= 0x1;
  if (b.code_page) flags |= 0x2;
  if (b.para_numbering) flags |= 0x4;
  if (b.char_styles) flags |= 0x8;
  if (b.para_styles) flags |= 0x10;
  if (b.nested_tables) flags |= 0x20;
  if (b.anchored) flags |= 0x40;
  if (b.spans) flags |= 0x80;
  if (b.names) flags |= 0x100;
  if (b.object_ext) flags |= 0x200;

  l.counts = w.size();
  const TestCountLies& lie = b.lies;
  w.U32(0);  // byte count, set below
  w.U16(lie.char_formats.value_or(static_cast<uint16_t>(b.runs.size())));
  w.U16(lie.fonts.value_or(static_cast<uint16_t>(b.fonts.size())));
  w.U16(lie.paragraphs.value_or(static_cast<uint16_t>(b.paragraphs.size())));
  w.U16(lie.paragraph_formats.value_or(static_cast<uint16_t>(b.formats.size())));
  w.U16(lie.inline_objects.value_or(static_cast<uint16_t>(b.inline_objects.size())));
  w.U16(lie.tables.value_or(static_cast<uint16_t>(b.tables.size())));
  w.U16(lie.cell_props.value_or(static_cast<uint16_t>(b.cell_props.size())));
  w.U16(lie.tagged.value_or(static_cast<uint16_t>(b.tagged.size())));
  w.U16(flags);

  l.char_formats = w.size();
  for (const TestRun& r : b.runs) {
    w.U16(r.font);
    w.U16(r.first);
    w.U16(r.length);
    w.I16(r.baseline);
    w.I32(r.color);
    w.U16(r.tag_id);
    w.U8(r.tag_state);
    w.U8(r.tag_kind);
    w.I32(r.background);
  }
  l.fonts = w.size();
  for (const TestFont& f : b.fonts) {
    PutFontAttributes(w, f.height, f.weight, f.italic, f.underline, f.strikeout, f.charset,
                      f.quality, f.pitch_and_family);
    w.NarrowFixed(f.ansi_face, 32);
  }
  l.paragraphs = w.size();
  for (const TestParagraph& p : b.paragraphs) {
    w.U16(p.format);
    w.U16(p.first);
    w.U16(p.last);
  }
  l.paragraph_formats = w.size();
  for (const TestParaFormat& f : b.formats) PutParaFormat(w, f);
  l.inline_objects = w.size();
  for (const TestInlineObject& o : b.inline_objects) {
    w.U16(o.type);
    w.U16(0);
    w.U16(o.flags);
    w.U16(o.scale_x);
    w.U16(o.scale_y);
    w.U16(o.width);
    w.U16(o.height);
    w.U16(0);
    w.U32(o.data_size.value_or(static_cast<uint32_t>(o.data.size())));
    w.Append(o.data);
  }
  l.tables = w.size();
  for (const TestTable& t : b.tables) PutTable(w, t);
  l.cell_props = w.size();
  for (const TestCellProps& c : b.cell_props) {
    for (int16_t v : c.border_widths) w.I16(v);
    for (int16_t v : c.margins) w.I16(v);
    w.I32(c.shading);
    w.U8(c.vertical_alignment);
    w.U8(c.row_flags);
    w.I16(c.row_height);
    w.U32(0);
  }
  l.tagged = w.size();
  for (const TestTagged& t : b.tagged) {
    w.U16(t.id);
    w.U8(t.kind);
    w.Zeros(3);
    w.U32(t.value);
    w.U32(t.data_size.value_or(static_cast<uint32_t>(t.data.size())));
    w.Append(t.data);
  }

  bool count_lie_used = false;
  auto count = [&](size_t true_count) {
    if (b.section_count_lie && !count_lie_used) {
      count_lie_used = true;
      w.U16(*b.section_count_lie);
    } else {
      w.U16(static_cast<uint32_t>(true_count));
    }
  };
  l.font_names = w.size();
  if (b.font_names) {
    for (const TestFont& f : b.fonts) {
      w.Zeros(16);
      w.WideFixed(f.face, 32);
    }
  }
  l.code_page = w.size();
  if (b.code_page) {
    w.Zeros(16);
    w.I32(*b.code_page);
  }
  l.para_numbering = w.size();
  if (b.para_numbering) {
    for (const TestParaFormat& f : b.formats) {
      PutListBytes(w, f.list);
      w.Zeros(12);
    }
  }
  l.char_styles = w.size();
  if (b.char_styles) {
    for (const TestRun& r : b.runs) {
      w.U16(r.style);
      w.Zeros(16);
    }
  }
  l.para_styles = w.size();
  if (b.para_styles) {
    for (const TestParagraph& p : b.paragraphs) {
      w.U16(p.style);
      w.Zeros(16);
    }
  }
  l.nested_tables = w.size();
  if (b.nested_tables) {
    count(b.nested_tables->size());
    for (const TestTable& t : *b.nested_tables) PutTable(w, t);
  }
  l.anchored = w.size();
  if (b.anchored) {
    count(b.anchored->size());
    for (const TestAnchored& a : *b.anchored) {
      w.U32(0);
      w.U16(a.type);
      w.U16(a.anchoring);
      w.U16(a.position);
      w.I32(a.x);
      w.I32(a.y);
      w.I32(a.width);
      w.I32(a.height);
      w.U16(a.scale_x);
      w.U16(a.scale_y);
      w.U16(a.flags);
      for (uint16_t d : a.wrap) w.U16(d);
      w.U32(0);
      w.U16(a.name_id);
      w.Zeros(10);
      w.U32(a.data_size.value_or(static_cast<uint32_t>(a.data.size())));
      w.Append(a.data);
    }
  }
  l.spans = w.size();
  if (b.spans) {
    count(b.spans->size());
    for (const TestSpan& s : *b.spans) {
      w.U16(s.section);
      w.U16(s.first);
      w.U16(s.last);
      w.Zeros(16);
    }
  }
  l.names = w.size();
  if (b.names) {
    count(b.names->size());
    for (const std::u16string& name : *b.names) w.Wide(name);
  }
  l.object_ext = w.size();
  if (b.object_ext) {
    for (const TestInlineObject& o : b.inline_objects) {
      w.Zeros(8);
      w.U16(o.name_id);
      w.Zeros(32);
    }
  }
  w.Append(b.trailing);
  l.end = w.size();

  Bytes bytes = std::move(w.bytes());
  const uint32_t byte_count =
      lie.byte_count.value_or(static_cast<uint32_t>(bytes.size() - l.counts - 4));
  PokeLe32(bytes, l.counts, byte_count);
  if (layout != nullptr) *layout = l;
  return bytes;
}

Bytes BuildDocumentRecord(const TestDocumentRecord& r) {
  ByteWriter styles;
  for (const TestStyle& s : r.styles) {
    const uint16_t name_size = s.name_size.value_or(static_cast<uint16_t>(s.name.size() * 2 + 2));
    styles.U32(s.record_size.value_or(274 + static_cast<uint32_t>(s.name.size() * 2 + 2)));
    styles.U16(s.kind);
    styles.U16(s.has_builtin);
    styles.U16(s.base_style);
    PutFontAttributes(styles, s.font_height, 400, 0, 0, 0, 0, 0, 0);
    styles.Zeros(32);  // ANSI face
    styles.Zeros(16);
    styles.WideFixed(s.face, 32);
    styles.I16(0);  // baseline
    styles.I32(s.color);
    styles.I32(s.background);
    PutParaFormat(styles, TestParaFormat{});
    PutListBytes(styles, TestListBytes{});
    styles.Zeros(12);
    styles.U16(s.next_style);
    styles.U16(name_size);
    styles.U32(s.property_mask);
    styles.U32(0);
    styles.U32(s.builtin_id);
    styles.Zeros(14);
    styles.Wide(s.name, s.terminate_name);
  }
  ByteWriter strings;
  for (const std::u16string& s : r.strings) strings.Wide(s);

  const auto text_size = [](const std::u16string& s) {
    return s.empty() ? 0u : static_cast<uint32_t>(s.size() * 2 + 2);
  };
  ByteWriter w;
  w.U16(r.head_size);
  w.U16(0);
  w.I32(r.page_width);
  w.I32(r.page_height);
  for (int16_t m : r.margins) w.I16(m);
  w.I32(r.background);
  w.U32(0);
  w.U16(r.title_size.value_or(static_cast<uint16_t>(text_size(r.title))));
  w.U16(r.location_size.value_or(static_cast<uint16_t>(text_size(r.location))));
  w.U16(r.style_count.value_or(static_cast<uint16_t>(r.styles.size())));
  w.U16(r.frame_border_width);
  w.U16(r.string_count.value_or(static_cast<uint16_t>(r.strings.size())));
  w.U32(r.string_list_size.value_or(static_cast<uint32_t>(strings.size())));
  w.Zeros(6);
  if (r.head_size > 48) w.Zeros(r.head_size - 48u);
  if (!r.title.empty()) w.Wide(r.title);
  if (!r.location.empty()) w.Wide(r.location);
  w.Append(styles.bytes());
  w.Append(strings.bytes());
  return std::move(w.bytes());
}

Bytes BuildSection(const TestSection& s) {
  uint16_t content = s.extra_content_flags;
  for (uint32_t i = 0; i < 4; ++i) {
    if (s.blocks[i]) content |= static_cast<uint16_t>(1u << i);
    if (s.item_lists[i]) content |= static_cast<uint16_t>(0x100u << i);
  }
  if (s.widths) content |= 0x1000;
  if (s.spacings) content |= 0x2000;

  ByteWriter fixed;
  fixed.U32(0);  // record size, set below
  fixed.U32(s.fixed_size);
  fixed.U16(content);
  fixed.U32(0);
  for (int16_t d : s.distances) fixed.I16(d);
  fixed.I32(s.page_width);
  fixed.I32(s.page_height);
  for (int16_t m : s.margins) fixed.I16(m);
  fixed.U32(s.layout_flags);
  for (uint16_t link : s.links) fixed.U16(link);
  Bytes bytes = std::move(fixed.bytes());
  bytes.resize(s.fixed_size, 0);

  ByteWriter w;
  w.Append(bytes);
  for (const std::optional<Bytes>& block : s.blocks) {
    if (block) w.Append(*block);
  }
  for (const std::optional<std::vector<TestItem>>& list : s.item_lists) {
    if (!list) continue;
    w.U16(static_cast<uint32_t>(list->size()));
    for (const TestItem& item : *list) {
      w.Zeros(4);
      w.U16(item.kind);
      w.Zeros(16);
      w.U32(item.data_size.value_or(static_cast<uint32_t>(item.data.size())));
      w.Zeros(10);
      w.Append(item.data);
    }
  }
  if (s.tail) {
    w.U16(s.tail->columns);
    w.U16(s.tail->separator);
    w.U32(0);
    w.I32(s.tail->spacing);
    w.Zeros(16);
  }
  if (s.widths) {
    for (uint32_t v : *s.widths) w.U32(v);
  }
  if (s.spacings) {
    for (uint32_t v : *s.spacings) w.U32(v);
  }
  Bytes record = std::move(w.bytes());
  if (record.size() >= 4) {
    PokeLe32(record, 0, s.record_size.value_or(static_cast<uint32_t>(record.size())));
  }
  return record;
}

Bytes BuildImage(const TestImage& image, TestImageLayout* layout) {
  TestImageLayout l;
  ByteWriter w;
  w.U16(image.version);
  w.U16(image.block_count.value_or(static_cast<uint16_t>(image.blocks.size())));
  w.U32(image.first_block_offset.value_or(14));
  w.U16(static_cast<uint32_t>(image.items.size()));
  w.U32(0);  // item offset, set below
  for (const Bytes& block : image.blocks) {
    l.blocks.push_back(w.size());
    w.Append(block);
  }
  l.items = w.size();
  for (const TestItem& item : image.items) {
    w.Zeros(4);
    w.U16(item.kind);
    w.Zeros(16);
    w.U32(item.data_size.value_or(static_cast<uint32_t>(item.data.size())));
    w.Zeros(10);
    w.Append(item.data);
  }
  if (image.trailer) {
    l.trailer = w.size();
    w.U32(0);
    const Bytes record = image.record ? BuildDocumentRecord(*image.record) : Bytes{};
    w.U32(image.record_size.value_or(static_cast<uint32_t>(record.size())));
    l.record = w.size();
    w.Append(record);
    l.section_count = w.size();
    w.U16(image.section_count.value_or(static_cast<uint16_t>(image.sections.size())));
    for (const Bytes& section : image.sections) {
      l.sections.push_back(w.size());
      w.Append(section);
    }
  }
  Bytes bytes = std::move(w.bytes());
  PokeLe32(bytes, 10, image.items.empty() ? 0 : static_cast<uint32_t>(l.items));
  if (layout != nullptr) *layout = l;
  return bytes;
}
