// HostImageBuilder: the import's document builder. It collects one story
// (the main text, one header or footer, or one text frame's content) in the
// shape of a story block while the element handlers run: the UTF-16 text,
// the paragraphs and their deduplicated formats, the character runs and
// their deduplicated fonts, the inline pictures and object anchors, the
// table rows, cells and cell formats, and the tagged records of fields,
// bookmarks and links. Every collection is held in the block's own order
// and numbering, so writing the block is a matter of copying.
//
// Positions are 1-based indexes into the text in UTF-16 units. The element
// handlers append text (and the object anchor character 1) to m_text and
// pictures, anchors, cells and cell formats to their vectors directly; every
// other change goes through the operations below, which keep paragraphs and
// runs contiguous and formats and fonts unique.
//
// The operations are defined in the files of their concern:
// host_image_builder.cc (collection), tagged_records.cc, block_writer.cc and
// story_splitting.cc and range_edits.cc.
#ifndef ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_H_
#define ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "hostimage/host_block_plan.h"
#include "import/builder/builder_records.h"
#include "import/builder/host_image_builder_owner.h"
#include "import/builder/record_buffer.h"
#include "import/builder/stream_block.h"
#include "import/builder/tagged_records.h"
#include "import/graphics/object_anchor.h"
#include "import/graphics/picture_record.h"
#include "import/tables/cell_props_key.h"
#include "import/tables/table_builder.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class HostImageBuilder {
 public:
  // All collections empty. `owner` is kept (it must outlive the builder);
  // only writing blocks needs it.
  explicit HostImageBuilder(HostImageBuilderOwner* owner);
  HostImageBuilder(const HostImageBuilder&) = delete;
  HostImageBuilder& operator=(const HostImageBuilder&) = delete;

  // ---- Collecting a story (host_image_builder.cc) ---------------------------
  // Reserves room for an ordinary story; called once when the document is
  // opened.
  void Reserve();
  // Empties the builder for the next story. Capacities stay, and so does
  // m_nestedTableEnd.
  void Reset();
  // The text length in units (the terminating 0 included once appended).
  int32_t TextLength() const { return static_cast<int32_t>(m_text.size()); }
  void AppendChar(WCHAR unit) { m_text.push_back(unit); }
  void AppendChars(const WCHAR* units, size_t count) { m_text.append(units, count); }
  // Removes min(count, length - offset) units at the 0-based `offset`.
  // CFError 9 for an offset beyond the length.
  void EraseText(uint32_t offset, uint32_t count);
  // Closes the paragraph that ends at the current text length: the record's
  // first and last positions and its format index (find-or-append of
  // `format`) are set, and the record, with the style the caller put in it,
  // is appended.
  void ClosePara(ParagraphRecord& record, const ParagraphFormatRecord& format);
  // Appends the terminating 0 and closes the final paragraph with the last
  // paragraph's style and a copy of its format without borders and list
  // numbering. False (the 0 appended, no paragraph) when there is none.
  bool CloseLastPara();
  // Closes the run that ends at the current text length: extends the last
  // run when `run` has its attributes, else sets run's start and length and
  // appends it (length 0 when no text came since the last run).
  void AddCharFormat(CharFormatRun& run);
  // The 1-based index of a font byte-equal to `font`, appended when new.
  uint16_t FindOrAddFont(const FontRecord& font);
  // Joins the last two runs when they carry the same non-zero tag, dropping
  // the earlier run's font when nothing uses it any more.
  void MergeFieldRuns();
  // Remove format or font `index` (1-based) when no paragraph or run uses it,
  // moving the later indexes down.
  void DropParagraphFormat(uint16_t index);
  void DropFont(uint16_t index);
  // Of each sequence of adjacent zero-length runs one remains, preferring a
  // tagged one, and with it the bookmark runs right behind a remaining
  // bookmark run; fonts and tagged records that only removed runs used go.
  void DropEmptyCharFormats();
  // Remove every format (font) that no paragraph (run) refers to and number
  // the others 1, 2, ... in their stored order.
  void PruneParagraphFormats();
  void PruneFonts();
  // Appends a row record whose first cell is the next cell record; returns
  // its 1-based row number, or 0 (nothing appended) for a row without cells.
  // The caller appends the row's cell records.
  int AddTableRow(TableRowRecord& row);

  // ---- Tagged records (tagged_records.cc) ----------------------------------
  // Appends a record to the buffer its kind selects, unless that buffer
  // already holds the id.
  void AddTaggedRecord(const TaggedRecordSpec& description);
  // CopyTaggedRecordsById from each builder buffer to its destination.
  void CopyTaggedRecords(uint16_t id, RecordBuffer& kind_zero_destination,
                         RecordBuffer& other_destination);
  // Appends the records of the two carried buffers to the builder's buffers
  // (a record whose id the buffer already holds is passed over).
  void AppendTaggedRecords(const RecordBuffer& kind_zero, const RecordBuffer& other);
  // Takes the tag off every run carrying `id` (merging a run with equal
  // neighbours) and removes the records with that id from both buffers;
  // nothing when no run carries it. 0 does nothing.
  void RemoveTaggedRecord(uint16_t id);
  // Removes the first bookmark whose name equals `name` up to ASCII case,
  // through RemoveTaggedRecord; returns its id, or 0.
  uint16_t RemoveBookmark(WideStringView name);
  // Renumbers the tagged records a, a + 1, ... in the order the runs first
  // carry them (runs and records through one old-to-new map, so that every
  // run keeps its record); records no run carries come last, numbered after
  // them. Both buffers end up in that order. Returns the id after the last
  // one given. CFError 9 when the ids would pass 65535.
  uint32_t RenumberTaggedRecords(uint32_t a);

  // ---- Range deletion and move (range_edits.cc) ------------------------------
  // Removes positions a..b from the text, the paragraphs (the range must
  // start a paragraph and hold only whole ones), the runs (cut at the range,
  // equal neighbours rejoined; fonts and tagged records only removed runs
  // used go with them), the pictures and the object anchors, and tells the
  // table tree (m_tables.OnTextRangeDeleted). CFError 9 for a
  // range that is not 1 <= a <= b <= text length or does not lie on
  // paragraph boundaries.
  void DeleteRange(uint32_t a, uint32_t b);
  // DeleteRange for each of `ranges` (sorted, none touching the next), as if
  // from the last to the first, in one pass over the text, paragraphs, runs,
  // pictures and anchors; the table tree, whose cells inside the ranges must
  // already be gone, moves its positions (m_tables.OnTextRangesDeleted).
  // CFError 9, before anything changes, for a range as for DeleteRange or
  // ranges out of order.
  void DeleteRanges(const std::vector<TextRange>& ranges);
  // Moves positions a..b back so that they begin at c (c <= a), with their
  // paragraphs, runs, pictures and anchors; the tagged records are put into
  // their new order of use. A run that c falls into is split, and the parts
  // of runs the range cuts lose their tag where they leave their record.
  // CFError 9 for a range as for DeleteRange, a c after a, a paragraph ending
  // at b that does not start at a or after it, a c that is not a paragraph
  // start of the remaining text while whole paragraphs move, or runs that end
  // before b.
  void MoveRange(uint32_t a, uint32_t b, uint32_t c);

  // ---- Writing (block_writer.cc) --------------------------------------------
  // Serialises the builder as one block appended to `blocks`, consumes the
  // section spans that reach into it, then resets the builder. `last_block`
  // is true for the only or final block of a story. CFError 9 for a builder
  // whose text does not end with its terminating 0, a count or position that
  // a block cannot hold, an index that names no record, pictures measured
  // without their object records, or a numbering or picture name id outside
  // the document name pool.
  void WriteBlock(std::vector<StreamBlock>& blocks, bool last_block);
  // What MeasureBlock finds for WriteBlock.
  struct BlockMeasure;
  // Measures the block WriteBlock writes: its counts and flags, its own name
  // pool (numbering and picture name ids are re-interned into it), the
  // section spans it takes, and the bytes of each section of kHostBlockPlan.
  // Throws as WriteBlock.
  void MeasureBlock(BlockMeasure& measure, bool last_block);
  // Writes the present section `section` as measured at `out`; returns the
  // address behind it. Throws as WriteBlock.
  uint8_t* WriteSection(HostBlockSection section, const BlockMeasure& measure, uint8_t* out) const;

  // ---- Story splitting (story_splitting.cc) -----------------------------------
  // Writes the whole story as one or more blocks through WriteBlock, cutting
  // a story of more than 30000 units at row ends, before tables and at
  // paragraph ends; the builder is left empty. CFError 9 for a table row
  // that reaches more than a block can hold past the previous cut, or for
  // table records that do not fit the text.
  void WriteChunks(std::vector<StreamBlock>& blocks);
  // Cuts the story to at most n positions before its terminating 0, keeping
  // only whole paragraphs and whole table rows, then renumbers the tagged
  // records from 1. REQUIRES: the final paragraph is closed.
  void Truncate(uint32_t n);

  // ---- The story -------------------------------------------------------------
  HostImageBuilderOwner* m_owner;
  WideString m_text;
  std::vector<ParagraphRecord> m_paragraphs;
  std::vector<ParagraphFormatRecord> m_paragraphFormats;
  std::vector<CharFormatRun> m_charFormats;
  // Changed only by FindOrAddFont, or by operations that change its size or
  // its buffer (erasing, clearing, replacing): the index below relies on it.
  std::vector<FontRecord> m_fonts;
  std::vector<PictureRecord> m_pictures;  // one per anchor character 1, in text order
  std::vector<ObjectAnchor> m_anchors;
  std::vector<TableRowRecord> m_tableRows;
  std::vector<TableCellRecord> m_tableCells;  // the cells of all rows, row after row
  std::vector<CellPropsKey> m_cellProps;
  // The table tree of the story; its builder is this one, its owner the
  // import that sets it.
  TableBuilder m_tables;
  RecordBuffer m_kindZeroRecords;  // tagged records of kind 0
  RecordBuffer m_taggedRecords;    // tagged records of every other kind
  // Where the most recently finished nested table ended; kept by Reset.
  int32_t m_nestedTableEnd = 0;
  // Last position of the last closed paragraph, 0 when none.
  int32_t m_lastParaEnd = 0;
  // Text length at which the run producer last emitted a run.
  int32_t m_lastRunEnd = 0;

 private:
  // The 1-based index of each font of m_fonts, for FindOrAddFont; it holds
  // while m_fonts has the size and buffer noted beside it.
  std::unordered_map<FontRecord, uint16_t, FontRecordHash> m_fontIndex;
  size_t m_indexedFontCount = 0;
  const FontRecord* m_indexedFonts = nullptr;

  // After `removed` runs were taken out: their fonts are dropped when no
  // run uses them any more, and the tagged records of their tags when no
  // remaining run carries them.
  void ReleaseRemovedRuns(const std::vector<CharFormatRun>& removed);
  // DeleteRange without telling the table tree.
  void DeleteTextRange(uint32_t a, uint32_t b);
  // The run step of MoveRange (at least two runs).
  void MoveRuns(int32_t a, int32_t b, int32_t c);
};

#endif  // ZR_IMPORT_BUILDER_HOST_IMAGE_BUILDER_H_
