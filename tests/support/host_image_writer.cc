/*
 * Serialises plain test descriptions into host image bytes, with fields packed little-endian and
 * no alignment padding. Blocks, sections and the document record are each built as separate byte
 * strings, and BuildImage joins them behind a 14-byte head. Sizes and offsets that are known only
 * at the end are first written as zero and patched afterwards. Where a description holds an
 * override, that value replaces the computed one in its field while the data itself is written
 * unchanged, so a lie does not move the parts behind it.
 */
#include "support/host_image_writer.h"

#include "runtime/text/wide_string.h"

// Keeps only the low 16 bits, so a larger value is cut without notice: 0x12345 is written as 45
// 23.
void ByteWriter::U16(uint32_t v) {
  U8(v & 0xFF);
  U8((v >> 8) & 0xFF);
}

void ByteWriter::U32(uint32_t v) {
  U16(v & 0xFFFF);
  U16(v >> 16);
}

void ByteWriter::Wide(const WideString& s, bool terminate) {
  for (WCHAR c : s) U16(c);
  if (terminate) U16(0);
}

// Text longer than the field is cut and then has no terminating zero. "Arial" in 32 units gives 5
// units of text and 27 zeros.
void ByteWriter::WideFixed(const WideString& s, size_t units) {
  for (size_t i = 0; i < units; ++i) U16(i < s.size() ? s[i] : 0);
}

void ByteWriter::NarrowFixed(const std::string& s, size_t width) {
  for (size_t i = 0; i < width; ++i) U8(i < s.size() ? static_cast<uint8_t>(s[i]) : 0);
}

// at() throws std::out_of_range for an offset behind the end, so a wrong offset in a test does not
// write outside the vector.
void PokeLe16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PokeLe32(Bytes& bytes, size_t offset, uint32_t value) {
  PokeLe16(bytes, offset, static_cast<uint16_t>(value));
  PokeLe16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

namespace {

// A 12-byte head, then 18 bytes per cell record. The number of records comes from the list and not
// from rows times cells, so the two can disagree.
void PutTable(ByteWriter& w, const TestTable& t) {
  w.U16(t.rows);
  w.U16(t.cells);
  w.Zeros(8);
  for (const TestCell& c : t.cellRecords) {
    w.U16(c.first);
    w.U16(c.last);
    w.I32(c.leftEdge);
    w.I32(c.width);
    w.U16(c.props);
    w.U32(0);
  }
}

// Packs to 20 bytes. The odd-sized suffix and bullet fields leave the words behind them unaligned.
void PutListBytes(ByteWriter& w, const TestListBytes& l) {
  w.U16(l.kind);
  w.U16(l.level);
  w.U8(l.suffix);
  w.U16(l.flags);
  w.U16(l.number);
  w.U16(l.prefixChar);
  w.U16(l.suffixChar);
  w.U8(l.bulletChar);
  w.U16(l.bulletSize);
  w.U16(l.prefixTextId);
  w.U16(l.suffixTextId);
}

// Has a fixed size of 62 bytes: ten words and 14 tab slots of 3 bytes. Tabs past the 14th are
// dropped.
void PutParaFormat(ByteWriter& w, const TestParaFormat& f) {
  w.U16(f.flags);
  w.U16(f.leftIndent);
  w.U16(f.rightIndent);
  w.I16(f.firstLineIndent);
  w.U16(f.spaceBefore);
  w.U16(f.spaceAfter);
  w.U16(f.lineSpacing);
  w.U16(f.borderFlags);
  w.U16(f.borderWidth);
  w.U16(f.borderDistance);
  for (size_t i = 0; i < 14; ++i) {
    const TestTab tab = i < f.tabs.size() ? f.tabs[i] : TestTab{};
    w.U8(tab.kind);
    w.U16(tab.position);
  }
}

// Writes 18 bytes, used by both the block's font records and the style records, so a change here
// moves the fields of both.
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

// Positions are 1-based and the terminator counts as a character. For "Hi" the run has length 3
// and the paragraph spans 1 to 3.
TestBlock SimpleBlock(const WideString& text) {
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

// Writes the text, the counts, the fixed tables and then the optional sections in the order of
// their flag bits. The layout gets an offset for an absent section too, namely the place where it
// would have started.
Bytes BuildBlock(const TestBlock& b, TestBlockLayout* layout) {
  TestBlockLayout l;
  ByteWriter w;
  const bool narrow = b.narrowText.has_value();
  const size_t n = narrow ? b.narrowText->size() : b.text.size();
  // The length word leaves out the terminator, although one is written behind the text in both the
  // 8-bit and the 16-bit form.
  w.U16(b.textLength.value_or(static_cast<uint16_t>(n)));
  w.U16(b.unitKind.value_or(narrow ? 1 : 2));
  if (narrow) {
    for (char c : *b.narrowText) w.U8(static_cast<uint8_t>(c));
    w.U8(0);
  } else {
    w.Wide(b.text);
  }

  uint16_t flags = b.extraFlags;
  if (b.fontNames) flags |= 0x1;
  if (b.codePage) flags |= 0x2;
  if (b.paraNumbering) flags |= 0x4;
  if (b.charStyles) flags |= 0x8;
  if (b.paraStyles) flags |= 0x10;
  if (b.nestedTables) flags |= 0x20;
  if (b.anchored) flags |= 0x40;
  if (b.spans) flags |= 0x80;
  if (b.names) flags |= 0x100;
  if (b.objectExt) flags |= 0x200;

  // Remembers the position of the byte count, which can only be filled in once the whole block has
  // been written.
  l.counts = w.size();
  const TestCountLies& lie = b.lies;
  w.U32(0);  // byte count, set below
  w.U16(lie.charFormats.value_or(static_cast<uint16_t>(b.runs.size())));
  w.U16(lie.fonts.value_or(static_cast<uint16_t>(b.fonts.size())));
  w.U16(lie.paragraphs.value_or(static_cast<uint16_t>(b.paragraphs.size())));
  w.U16(lie.paragraphFormats.value_or(static_cast<uint16_t>(b.formats.size())));
  w.U16(lie.inlineObjects.value_or(static_cast<uint16_t>(b.inlineObjects.size())));
  w.U16(lie.tables.value_or(static_cast<uint16_t>(b.tables.size())));
  w.U16(lie.cellProps.value_or(static_cast<uint16_t>(b.cellProps.size())));
  w.U16(lie.tagged.value_or(static_cast<uint16_t>(b.tagged.size())));
  w.U16(flags);

  l.charFormats = w.size();
  for (const TestRun& r : b.runs) {
    w.U16(r.font);
    w.U16(r.first);
    w.U16(r.length);
    w.I16(r.baseline);
    w.I32(r.color);
    w.U16(r.tagId);
    w.U8(r.tagState);
    w.U8(r.tagKind);
    w.I32(r.background);
  }
  l.fonts = w.size();
  for (const TestFont& f : b.fonts) {
    PutFontAttributes(w, f.height, f.weight, f.italic, f.underline, f.strikeout, f.charset,
                      f.quality, f.pitchAndFamily);
    w.NarrowFixed(f.ansiFace, 32);
  }
  l.paragraphs = w.size();
  for (const TestParagraph& p : b.paragraphs) {
    w.U16(p.format);
    w.U16(p.first);
    w.U16(p.last);
  }
  l.paragraphFormats = w.size();
  for (const TestParaFormat& f : b.formats) PutParaFormat(w, f);
  l.inlineObjects = w.size();
  // Each object is a 20-byte head followed by its data, so the start of the next one depends on
  // the data size.
  for (const TestInlineObject& o : b.inlineObjects) {
    w.U16(o.type);
    w.U16(0);
    w.U16(o.flags);
    w.U16(o.scaleX);
    w.U16(o.scaleY);
    w.U16(o.width);
    w.U16(o.height);
    w.U16(0);
    w.U32(o.dataSize.value_or(static_cast<uint32_t>(o.data.size())));
    w.Append(o.data);
  }
  l.tables = w.size();
  for (const TestTable& t : b.tables) PutTable(w, t);
  l.cellProps = w.size();
  for (const TestCellProps& c : b.cellProps) {
    for (int16_t v : c.borderWidths) w.I16(v);
    for (int16_t v : c.margins) w.I16(v);
    w.I32(c.shading);
    w.U8(c.verticalAlignment);
    w.U8(c.rowFlags);
    w.I16(c.rowHeight);
    w.U32(0);
  }
  l.tagged = w.size();
  for (const TestTagged& t : b.tagged) {
    w.U16(t.id);
    w.U8(t.kind);
    w.Zeros(3);
    w.U32(t.value);
    w.U32(t.dataSize.value_or(static_cast<uint32_t>(t.data.size())));
    w.Append(t.data);
  }

  // The lie goes to whichever counted section is written first: nested tables, anchored objects,
  // spans or names. With a lie of 9 and two anchored objects and two spans, the anchored count
  // reads 9 and the span count 2.
  bool count_lie_used = false;
  auto count = [&](size_t true_count) {
    if (b.sectionCountLie && !count_lie_used) {
      count_lie_used = true;
      w.U16(*b.sectionCountLie);
    } else {
      w.U16(static_cast<uint32_t>(true_count));
    }
  };
  // One 80-byte entry per font, in font order. It carries no count because the font count already
  // gives it.
  l.fontNames = w.size();
  if (b.fontNames) {
    for (const TestFont& f : b.fonts) {
      w.Zeros(16);
      w.WideFixed(f.face, 32);
    }
  }
  l.codePage = w.size();
  if (b.codePage) {
    w.Zeros(16);
    w.I32(*b.codePage);
  }
  // One 32-byte entry per paragraph format, not per paragraph.
  l.paraNumbering = w.size();
  if (b.paraNumbering) {
    for (const TestParaFormat& f : b.formats) {
      PutListBytes(w, f.list);
      w.Zeros(12);
    }
  }
  l.charStyles = w.size();
  if (b.charStyles) {
    for (const TestRun& r : b.runs) {
      w.U16(r.style);
      w.Zeros(16);
    }
  }
  l.paraStyles = w.size();
  if (b.paraStyles) {
    for (const TestParagraph& p : b.paragraphs) {
      w.U16(p.style);
      w.Zeros(16);
    }
  }
  l.nestedTables = w.size();
  if (b.nestedTables) {
    count(b.nestedTables->size());
    for (const TestTable& t : *b.nestedTables) PutTable(w, t);
  }
  l.anchored = w.size();
  if (b.anchored) {
    count(b.anchored->size());
    // The fixed part is 60 bytes, with the data size as its last field and the data directly
    // behind it.
    for (const TestAnchored& a : *b.anchored) {
      w.U32(0);
      w.U16(a.type);
      w.U16(a.anchoring);
      w.U16(a.position);
      w.I32(a.x);
      w.I32(a.y);
      w.I32(a.width);
      w.I32(a.height);
      w.U16(a.scaleX);
      w.U16(a.scaleY);
      w.U16(a.flags);
      for (uint16_t d : a.wrap) w.U16(d);
      w.U32(0);
      w.U16(a.nameId);
      w.Zeros(10);
      w.U32(a.dataSize.value_or(static_cast<uint32_t>(a.data.size())));
      w.Append(a.data);
    }
  }
  l.spans = w.size();
  if (b.spans) {
    count(b.spans->size());
    // Each span takes 22 bytes, the step BlockText uses when it reads them back.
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
    for (const WideString& name : *b.names) w.Wide(name);
  }
  l.objectExt = w.size();
  if (b.objectExt) {
    // Entries of 42 bytes run parallel to the inline objects, so this section has no count either.
    for (const TestInlineObject& o : b.inlineObjects) {
      w.Zeros(8);
      w.U16(o.nameId);
      w.Zeros(32);
    }
  }
  w.Append(b.trailing);
  l.end = w.size();

  Bytes bytes = std::move(w.bytes());
  // Counts the bytes behind the field itself, leaving out the text and the 4 bytes of the count.
  // SimpleBlock("Hi") gives 250 bytes with the count at offset 10, so the value is 250 - 10 - 4 =
  // 236.
  const uint32_t byte_count =
      lie.byteCount.value_or(static_cast<uint32_t>(bytes.size() - l.counts - 4));
  PokeLe32(bytes, l.counts, byte_count);
  if (layout != nullptr) *layout = l;
  return bytes;
}

// Styles and strings go into buffers of their own first, because the head in front of them has to
// state the string list's size in bytes.
Bytes BuildDocumentRecord(const TestDocumentRecord& r) {
  ByteWriter styles;
  for (const TestStyle& s : r.styles) {
    const uint16_t name_size = s.nameSize.value_or(static_cast<uint16_t>(s.name.size() * 2 + 2));
    // 274 is the length of all fields before the name. For "Body" the name takes 10 bytes with its
    // terminator, which makes 284.
    styles.U32(s.recordSize.value_or(274 + static_cast<uint32_t>(s.name.size() * 2 + 2)));
    styles.U16(s.kind);
    styles.U16(s.hasBuiltin);
    styles.U16(s.baseStyle);
    PutFontAttributes(styles, s.fontHeight, 400, 0, 0, 0, 0, 0, 0);
    styles.Zeros(32);  // ANSI face
    styles.Zeros(16);
    styles.WideFixed(s.face, 32);
    styles.I16(0);  // baseline
    styles.I32(s.color);
    styles.I32(s.background);
    PutParaFormat(styles, TestParaFormat{});
    PutListBytes(styles, TestListBytes{});
    styles.Zeros(12);
    styles.U16(s.nextStyle);
    styles.U16(name_size);
    styles.U32(s.propertyMask);
    styles.U32(0);
    styles.U32(s.builtinId);
    styles.Zeros(14);
    // Without the terminator the sizes above still include it, so the record ends two bytes
    // earlier than it declares.
    styles.Wide(s.name, s.terminateName);
  }
  ByteWriter strings;
  for (const WideString& s : r.strings) strings.Wide(s);

  // An empty text has size 0 rather than the 2 bytes of a lone terminator, matching the writes
  // below that skip empty texts.
  const auto text_size = [](const WideString& s) {
    return s.empty() ? 0u : static_cast<uint32_t>(s.size() * 2 + 2);
  };
  ByteWriter w;
  w.U16(r.headSize);
  w.U16(0);
  w.I32(r.pageWidth);
  w.I32(r.pageHeight);
  for (int16_t m : r.margins) w.I16(m);
  w.I32(r.background);
  w.U32(0);
  w.U16(r.titleSize.value_or(static_cast<uint16_t>(text_size(r.title))));
  w.U16(r.locationSize.value_or(static_cast<uint16_t>(text_size(r.location))));
  w.U16(r.styleCount.value_or(static_cast<uint16_t>(r.styles.size())));
  w.U16(r.frameBorderWidth);
  w.U16(r.stringCount.value_or(static_cast<uint16_t>(r.strings.size())));
  w.U32(r.stringListSize.value_or(static_cast<uint32_t>(strings.size())));
  w.Zeros(6);
  // The fields above fill 48 bytes. A larger head size is padded with zeros, while a smaller one
  // changes only the stated value.
  if (r.headSize > 48) w.Zeros(r.headSize - 48u);
  if (!r.title.empty()) w.Wide(r.title);
  if (!r.location.empty()) w.Wide(r.location);
  w.Append(styles.bytes());
  w.Append(strings.bytes());
  return std::move(w.bytes());
}

Bytes BuildSection(const TestSection& s) {
  uint16_t content = s.extraContentFlags;
  // Slot i sets bit i for its block and bit 8 + i for its item list, so a footer (slot 2) with
  // both gives 0x404. The column tail has no bit here.
  for (uint32_t i = 0; i < 4; ++i) {
    if (s.blocks[i]) content |= static_cast<uint16_t>(1u << i);
    if (s.itemLists[i]) content |= static_cast<uint16_t>(0x100u << i);
  }
  if (s.widths) content |= 0x1000;
  if (s.spacings) content |= 0x2000;

  ByteWriter fixed;
  fixed.U32(0);  // record size, set below
  fixed.U32(s.fixedSize);
  fixed.U16(content);
  fixed.U32(0);
  for (int16_t d : s.distances) fixed.I16(d);
  fixed.I32(s.pageWidth);
  fixed.I32(s.pageHeight);
  for (int16_t m : s.margins) fixed.I16(m);
  fixed.U32(s.layoutFlags);
  for (uint16_t link : s.links) fixed.U16(link);
  Bytes bytes = std::move(fixed.bytes());
  // The fields above take 50 bytes. A fixed size of 60 adds ten zeros, and one of 20 cuts the
  // fields off there.
  bytes.resize(s.fixedSize, 0);

  ByteWriter w;
  w.Append(bytes);
  for (const std::optional<Bytes>& block : s.blocks) {
    if (block) w.Append(*block);
  }
  // The item lists follow after all the blocks, not each behind its own slot's block. An empty
  // list still writes a count of 0, while an unset one writes nothing.
  for (const std::optional<std::vector<TestItem>>& list : s.itemLists) {
    if (!list) continue;
    w.U16(static_cast<uint32_t>(list->size()));
    for (const TestItem& item : *list) {
      w.Zeros(4);
      w.U16(item.kind);
      w.Zeros(16);
      w.U32(item.dataSize.value_or(static_cast<uint32_t>(item.data.size())));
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
  // Widths and spacings are bare u32 values without a count, so nothing in this part tells how
  // many there are.
  if (s.widths) {
    for (uint32_t v : *s.widths) w.U32(v);
  }
  if (s.spacings) {
    for (uint32_t v : *s.spacings) w.U32(v);
  }
  Bytes record = std::move(w.bytes());
  // A fixed size below 4 with no further parts leaves no room for the size field, and patching it
  // would throw.
  if (record.size() >= 4) {
    PokeLe32(record, 0, s.recordSize.value_or(static_cast<uint32_t>(record.size())));
  }
  return record;
}

Bytes BuildImage(const TestImage& image, TestImageLayout* layout) {
  TestImageLayout l;
  ByteWriter w;
  w.U16(image.version);
  w.U16(image.blockCount.value_or(static_cast<uint16_t>(image.blocks.size())));
  // The head is 14 bytes long, so the first block normally starts right behind it.
  w.U32(image.firstBlockOffset.value_or(14));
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
    w.U32(item.dataSize.value_or(static_cast<uint32_t>(item.data.size())));
    w.Zeros(10);
    w.Append(item.data);
  }
  // Without a trailer nothing follows the items, and the layout's trailer, record and section
  // count offsets stay 0.
  if (image.trailer) {
    l.trailer = w.size();
    w.U32(0);
    // An absent record gives N = 0 with no bytes, and the section count then follows directly.
    const Bytes record = image.record ? BuildDocumentRecord(*image.record) : Bytes{};
    w.U32(image.recordSize.value_or(static_cast<uint32_t>(record.size())));
    l.record = w.size();
    w.Append(record);
    l.sectionCount = w.size();
    w.U16(image.sectionCount.value_or(static_cast<uint16_t>(image.sections.size())));
    for (const Bytes& section : image.sections) {
      l.sections.push_back(w.size());
      w.Append(section);
    }
  }
  Bytes bytes = std::move(w.bytes());
  // Offset 10 is the head's last field, behind the item count. It stays 0 without items, although
  // the layout still notes where they would start.
  PokeLe32(bytes, 10, image.items.empty() ? 0 : static_cast<uint32_t>(l.items));
  if (layout != nullptr) *layout = l;
  return bytes;
}
