// CFExport: the export object of one conversion of a host image into a
// package. It holds the entry's arguments, the locked input image, the
// package being built and the state the part writers share, and runs the
// part writers in one fixed order.
//
// Its readers walk the image: page defaults, title, location, document
// record, style records, string list, sections and their header and footer
// blocks, the main story block by block, default tabs, object names and the
// host's OLE object records. Every count, size and offset they take from the
// image is checked against the bytes the image has.
//
// Its data lives in one state struct per concern folder, each declared in a
// header of that folder; its member functions are declared below in one
// block per folder, each block headed by the file that defines them.
#ifndef ZR_EXPORT_CF_EXPORT_H_
#define ZR_EXPORT_CF_EXPORT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "export/fields/field_state.h"
#include "export/fonts/font_entry.h"
#include "export/fonts/font_state.h"
#include "export/formatting/formatting_state.h"
#include "export/graphics/export_objects.h"
#include "export/image/image_state.h"
#include "export/numbering/list_table.h"
#include "export/package/opc_package.h"
#include "export/package/package_state.h"
#include "export/sections/section_state.h"
#include "export/story/section_span_cursor.h"
#include "export/story/story_state.h"
#include "export/styles/style_state.h"
#include "export/tables/table_state.h"
#include "export/xml/xml_state.h"
#include "export/xml/xml_writer_node.h"
#include "runtime/com/com_apartment.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class CFExport {
 public:
  // The interval, in twips, of the default tab stops an export starts with.
  static constexpr uint32_t kDefaultTabInterval = 1134;

  // ---- The export as a whole (cf_export.cc) ---------------------------------

  // The export of one ZR_Export call: `input` is the caller's movable block
  // holding the image; the package goes to `output_file` at its current
  // position, or (with INVALID_HANDLE_VALUE) into a new movable block whose
  // handle is stored in `*output_cell`; `params` is an optional FilterParams
  // block; `*size_cell` receives the package's size. Nothing is checked or
  // touched before Run. Both constructors initialise COM for the thread
  // (m_com) for the object's lifetime.
  CFExport(HGLOBAL input, HANDLE output_file, HGLOBAL* output_cell, const void* params,
           int32_t* size_cell);
  // A reader over the bytes of `image`, which the caller keeps alive, with
  // the parameter block `params` (514 readable bytes, or null). A text
  // frame's export passes the export it is nested in, whose object-name
  // pool, marker number, font list and style list it shares.
  CFExport(std::span<const uint8_t> image, const uint8_t* params, CFExport* parent = nullptr);
  // The export of the content of `frame`, nested in `parent` (both kept
  // alive by the caller), which RunNested writes into its parent's tree.
  CFExport(CFExport* parent, ExportFrame* frame);
  // Frees the object records, unlocks the input, frees an output block not
  // handed over, destroys the package, and then (m_com) uninitialises COM
  // when this object initialised it.
  ~CFExport();
  CFExport(const CFExport&) = delete;
  CFExport& operator=(const CFExport&) = delete;

  // The whole export: opens the input, reads the image, writes every part,
  // saves the package and hands it over (file or block) with its size.
  // Throws CFError (or std::bad_alloc, ComError) on failure; then nothing is
  // handed over and the size cell is left alone.
  void Run();
  // A nested export's whole run: InitNested, then the frame's story under
  // `node` (its w:txbxContent); `list` is the story list the frame is in.
  void RunNested(XmlWriterNode* node, ExportStoryList list);

 protected:
  // Checks and locks the input, checks the output cells, reads the
  // parameter block's language and the screen resolution, creates the
  // package with "/word/document.xml" and its relationship, and adds the
  // list text "." and the three default fonts. Throws CFError 1 for an
  // input that is missing, too small, unlockable or whose header is bad,
  // 10 for a host version above 1510, 5 for an output or size cell that
  // cannot be written, 9 when the package cannot be made.
  void OpenInput();
  // Resets the story state, the page record, the default tabs and the
  // number stream's format.
  void SetDefaults();
  // Takes the frame's content as the image, with the checks of OpenInput,
  // the page settings of its document record, the story mode of `list`,
  // and the language, resolution, style count and symbol font of the
  // parent. Throws CFError 9 without a parent or frame, 1 for content
  // without a usable header, 10 for a host version above 1510.
  void InitNested(ExportStoryList list);
  // A new XML part `name` of `content_type` with its relationship from the
  // package or from "/word/document.xml", as the content type decides.
  // Returns the part's root node, or null (adding nothing) for a content
  // type without a relationship of its own or when there is no package or
  // document part. `*relationship`, when given, receives the relationship.
  XmlWriterNode* AddPart(WideStringView name, ContentTypeId content_type,
                         OpcRelationship** relationship = nullptr);
  // Empties the number stream and gives it the default format and `fill`.
  void ResetNumberStream(WCHAR fill);
  // Saves the package and hands it to the caller (file or block) with its
  // size. Throws CFError 5 when it cannot be stored or written, 3 when its
  // memory cannot be had.
  void SaveOutput();
  // The font list this export adds to (its parent's when nested).
  std::vector<FontEntry>& FontList();
  // The style list paragraphs take their styles from (its parent's when
  // nested).
  const std::vector<StyleEntry>& StyleList() const;

  // ==== package/ ==============================================================

  // ---- Document properties (package/document_properties_writer.cc) ----------

  // "/docProps/core.xml": cp:coreProperties holding one dc:title (also an
  // empty one) with the title.
  void WriteCoreProperties();
  // "/docProps/app.xml": Properties holding one Application with the
  // library's identifier (string resource 101, at most 31 characters;
  // "ZR_DOX" when it cannot be loaded).
  void WriteAppProperties();

  // ==== image/ ================================================================

  // ---- Readers (image/cf_export_readers.cc) ---------------------------------

  // Page settings, title and location from the parameter block, then (host
  // version 700 and above) the trailer: document record, style records,
  // string list and sections, and the defaults of what is still unset.
  // Throws CFError 9 for a section count of 0 or an image that lies about
  // the sizes of its trailer, style records or string list; CFError 1 for a
  // malformed main-story block.
  void ReadDocumentHeader();
  // The steps of ReadDocumentHeader, in order. ClearDocumentHeader forgets
  // what an earlier read set; ReadParameterBlock takes the page settings,
  // flags, title and (host version 700 and above) location from the
  // parameter block; ReadTrailer reads the trailer after the main story:
  // the document record, the section count and the sections;
  // SettlePageDefaults fills what is still unset; ResolveBasePath parses
  // the location and derives the base path from it.
  void ClearDocumentHeader();
  void ReadParameterBlock();
  void ReadTrailer();
  void SettlePageDefaults();
  void ResolveBasePath();
  // The document record of `n` bytes at `record`: its head sizes, style
  // records (version 900 and above), string list (1500 and above), the page
  // settings and texts the parameter block left unset. A head that does not
  // hold its own texts is ignored. REQUIRES: n >= HostDocumentHead::kSize
  // bytes readable at `record`.
  void ReadDocumentRecord(const uint8_t* record, uint32_t n);
  // Header and footer distances of every section: from the first-page
  // block's distance when only that one is there, else the defaults.
  void SettleHeaderFooterDistances();
  // Builds the resolved sections, one entry per section break of the main
  // story, with the header and footer blocks each break shows. Throws
  // CFError 2 for a span that names no section or a block without spans
  // after spans.
  void ResolveSectionBreaks();
  // Makes the next block of the current story the current block, keeping
  // the block after it as the look-ahead while one follows. False when no
  // block is left.
  bool AdvanceStoryBlock(uint32_t parse_flags);
  // True when the next block's first run belongs to the tagged record whose
  // text is being written.
  bool FieldContinuesInNextBlock();
  // Starts the walk over the main story again at its first block.
  void RestartStory();
  // Starts a walk over `count` blocks from `first`, each within `limit`.
  void StartStory(const uint8_t* first, const uint8_t* limit, uint32_t count);
  // Default tab stops every `interval` twips (the built-in table for 1134).
  void InitDefaultTabs(int32_t interval);
  // Reads the document record's count of style records from `first`, each
  // within `limit`; returns the address behind the last. Throws CFError 9
  // for a record smaller than its name or passing the limit.
  const uint8_t* ReadStyleFormats(const uint8_t* first, const uint8_t* limit);
  // Reads the document record's count of strings, of its string-list size
  // in bytes, from `list`, within `limit`. Throws CFError 9 when they take
  // more bytes.
  void ReadStringList(const uint8_t* list, const uint8_t* limit);
  // Takes the title from the parameter block's title block (with flag 0x80,
  // a movable block of at least 3 bytes); any failure leaves it empty.
  void ReadHostText(const uint8_t* params);
  // A name id that is new in the object-name pool: the name itself when it is
  // not empty, unmarked and unused, else the name behind a fresh id prefix.
  uint32_t AssignUniqueObjectName(WideStringView name);
  // The name with `id`, and true; empty and false for an id not in the pool.
  bool GetObjectName(uint32_t id, WideString& name) const;
  // The storage size inside an OLE object record `data` in either of its
  // layouts (HostOleStorageSize) of the host's class, or 0.
  uint32_t FindObjItemStorage(const uint8_t* data, uint32_t size);
  // The block of `slot` that section `section` shows, with its limit.
  void ResolveSlot(uint32_t section, uint32_t slot, const uint8_t*& block, const uint8_t*& limit);
  // Appends the resolved section of a break into `section` (1-based).
  void AddResolvedSection(uint32_t section);
  // Empty headers and footers, title pages and repeated blocks.
  void FinishResolvedSections(bool drop_repeats);

  // ==== story/ ================================================================

  // ---- Story writer (story/story_writer.cc) ---------------------------------

  // Writes, under `story`, the story whose blocks the current walk
  // (StartStory, RestartStory) holds, all that remain of them: paragraphs,
  // runs with their properties, breaks, list numbering, fields and
  // bookmarks, tables (nested ones included), the objects at their anchors
  // and, in the main body, section properties.
  // Throws CFError 2 for a paragraph, run or span that does not fit its
  // block, 9 for a section break beyond the resolved sections.
  void WriteStory(XmlWriterNode* story);
  // Makes paragraph record `record` of the current block current: its
  // style, paragraph format and numbering; `position` is where its text
  // starts. Throws CFError 2 for a format that does not exist or a last
  // position before `position` or past the text.
  HostParaRecord SelectParagraph(uint32_t record, uint32_t position);
  // Writes paragraph record `record` of the current block under
  // `container` (`story`, or the table cell the table writer opens and
  // leaves in it), with its text from `at` on, and the section properties
  // of a break that `spans` says ends in it. `pending` is the text still to
  // be written as a run. A paragraph in which a table starts is cut there:
  // true when it was, and `at` stands at the table's start, from which the
  // caller writes it again with `after_split` (no list label).
  bool WriteParagraph(XmlWriterNode* story, XmlWriterNode*& container, uint32_t record,
                      const SectionSpanCursor& spans, StoryPosition& at, WideString& pending,
                      bool after_split);
  // Writes under `paragraph` the runs and breaks of the current block's
  // text from `at` up to the paragraph mark at `last` (for a `cut`
  // paragraph, the table's first unit), selecting each character run as
  // its text begins and closing the table cells that end on the way.
  void WriteParagraphText(XmlWriterNode* paragraph, XmlWriterNode*& container, uint32_t last,
                          bool cut, StoryPosition& at, WideString& pending);
  // Adds under `parent` a w:r with a w:t (xml:space "preserve") holding
  // `pending`, and empties it. False, writing nothing, when `parent` is
  // null; true without a run when `pending` is empty. `*run`, when given,
  // receives the run or null.
  bool WriteTextRun(XmlWriterNode* parent, WideString& pending, XmlWriterNode** run = nullptr);
  // A new empty w:r under `parent` with the current run properties.
  XmlWriterNode* OpenFieldRun(XmlWriterNode* parent);
  // Makes character run `run` (0-based) of the current block current.
  void SelectCharFormat(uint32_t run);
  // Registers the list numbering of the current paragraph, whose text
  // starts at `at`, with the label font of the run in effect there. Throws
  // CFError 2 for a run whose font is not in the block.
  void RegisterParagraphList(const StoryPosition& at);

  // ==== sections/ =============================================================

  // ---- Document, headers and footers (sections/section_writer.cc) -----------

  // With a null node: "/word/document.xml" with w:document, the background
  // and w:body holding the main story. With a node: the main story under it.
  void WriteDocument(XmlWriterNode* node);
  // One header or footer part per resolved section and filled slot, their
  // relationship ids kept in the resolved sections.
  void WriteHeadersFooters();
  // Adds under `node` the w:sectPr of resolved section `n` (1-based). False,
  // writing nothing, for a null node or n above the resolved sections.
  bool WriteSectPr(XmlWriterNode* node, uint32_t n);
  // The page-number start of every resolved section, from the first
  // PageNumber record of its headers and footers.
  void CollectPageNumberStarts();

  // ==== fonts/ ================================================================

  // ---- Fonts (fonts/font_table_writer.cc) -----------------------------------

  // The 1-based index of the font list entry whose face equals the entry's
  // (ASCII letters compared without case), reconciling its character set,
  // or of the entry appended; 0 for an empty face. A nested export uses its
  // parent's list.
  int32_t FindOrAddFont(const FontEntry& entry);
  // FindOrAddFont for an entry of `face`, `pitch_and_family` and `charset`.
  int32_t AddFontByName(WideStringView face, uint8_t pitch_and_family, uint8_t charset);
  // The entry of a host font record: the UTF-16 face of `names` (a
  // HostFontNameExt) when given, else the record's 8-bit face in the ANSI
  // code page. REQUIRES: 50 readable bytes at `record`, 80 at `names`.
  static FontEntry HostFontEntry(const uint8_t* record, const uint8_t* names);
  // FindOrAddFont for the HostFontEntry of `record` and `names`.
  int32_t AddHostFont(const uint8_t* record, const uint8_t* names);
  // Appends the list index of each font record of the current block to the
  // host font map.
  void MapHostFonts();
  // "/word/fontTable.xml": one w:font per entry of the list.
  void WriteFontTable();

  // ==== styles/ ===============================================================

  // ---- Styles (styles/style_writer.cc) --------------------------------------

  // Fills each style's record fields, font and normalised paragraph format
  // from its record. Throws CFError 9 for an entry without a record.
  void PrepareStyles();
  // "/word/styles.xml": the document defaults and one w:style per style
  // record, written where it differs from its base; registers the styles'
  // fonts and lists. Nothing without styles or a package. Throws CFError 9
  // for a style of a kind other than paragraph or character.
  void WriteStyles();

  // ==== formatting/ ===========================================================

  // ---- Colours (formatting/color_text.cc) -----------------------------------

  // The attribute text of a colour stored as 0x00BBGGRR: six upper-case
  // hexadecimal digits, red, green, blue ("FF0000" for 0x0000FF); "auto" for
  // any value of 0x01000000 and above (the host's automatic, none and unset
  // markers).
  static void ColorText(int32_t color, WideString& text);

  // ---- Run properties (formatting/run_properties_writer.cc) -----------------

  // Adds under `parent` (a w:r, or the w:pPr of a paragraph mark) the w:rPr
  // of the current run's font (WriteRPr without style or base), removed
  // when it stays empty.
  void WriteRunProperties(XmlWriterNode* parent);
  // The face of a font: the UTF-16 face of `names` when given and not
  // empty, else the record's 8-bit face, each byte one unit, up to its
  // first zero byte.
  static WideString FontName(const HostFontRecord& font, const HostFontNameExt* names);
  // Adds under `node` a w:shd "clear" filled with the colour text of `color`.
  static void WriteShd(XmlWriterNode* node, int32_t color);
  // Adds under `node` a w:rPr holding only w:sz of |height| / 10.
  static void WriteParagraphMarkSize(XmlWriterNode* node, int16_t height);
  // Writes into `rpr` the run properties of `font` and `names` (may be
  // null): for `style` (a style being written, null for a run) and
  // compared with `base` (null: the current paragraph style); only what
  // differs from a paragraph-style base is written. A character style
  // writes only the properties its mask names. False, writing nothing, for
  // a null `rpr`.
  bool WriteRPr(XmlWriterNode* rpr, const HostFontRecord& font, const HostFontNameExt* names,
                const StyleEntry* style, const StyleEntry* base);
  // WriteRPr into `rpr` or, when it is null, into a w:rPr added under
  // `parent` with the first property written (none when nothing differs).
  void WriteRunPropertiesInto(XmlWriterNode* parent, XmlWriterNode* rpr, const HostFontRecord& font,
                              const HostFontNameExt* names, const StyleEntry* style,
                              const StyleEntry* base);

  // ---- Paragraph properties (formatting/paragraph_properties_writer.cc) ----

  // Writes into `ppr` the paragraph properties of the current paragraph
  // format and numbering, compared with `base` (null: the current
  // paragraph style); children in the schema's order. False, writing
  // nothing, for a null `ppr`.
  bool WritePPr(XmlWriterNode* ppr, const StyleEntry* base);
  // The width a right tab at the text edge stands at: inside an open table
  // cell the cell's width less its margins, elsewhere the page width less
  // its margins; 0 when negative.
  int32_t TextWidth() const;

  // ==== numbering/ ============================================================

  // ---- List table (numbering/list_table.cc) ---------------------------------

  // The list table this export registers into (its parent's when nested).
  ExportListTable& ListTable();
  // The pool of list-level texts ("." is 1) this export interns into (its
  // parent's when nested).
  StringPool& ListTextPool();
  // Registers the numbering of m_lists.source with the paragraph format
  // m_formatting.paraFormat and sets the numId and ilvl of
  // m_formatting.paraNumbering (0 and 0 when it has none).
  void RegisterListLevel();
  // Clears both counters, for a new story.
  void ResetListCounters();

  // ---- Numbering (numbering/numbering_writer.cc) ----------------------------

  // "/word/numbering.xml": one w:abstractNum per list and one w:num per
  // entry. Nothing without a package or a list.
  void WriteNumbering();
  // Adds under `parent` the w:lvl of `level` of `list`, its w:lvlText taken
  // from `texts` (built for the list, the level's own fragment included).
  void WriteLvl(XmlWriterNode* parent, const ListLevel& level, const LevelTexts& texts,
                const ExportList& list);

  // ==== tables/ ===============================================================

  // ---- Table layout (tables/table_layout_builder.cc) ------------------------

  // Lists the `count` table records at `first` (`size` bytes, as the block
  // parser measured them) into `records`. Throws CFError 2 for a record
  // passing `size`, 9 for a record without cells.
  static void CollectTableRecords(const uint8_t* first, uint32_t count, uint32_t size,
                                  std::vector<TableRecordInfo>& records);
  // Builds into `out` (emptied first) the layouts of the current block's
  // table records that lie within [first, last]: top-level ones from the
  // main records (a null `parent`), cut at the section breaks of `spans`
  // that fall inside them, whose ends are moved to the row ends; with a
  // parent (the layout whose cell covers [first, last]), those nested in
  // it. Calls itself for every cell. Throws CFError 2 for a cell whose
  // property index is outside 1..count or a nesting deeper than
  // kMaxTableNesting.
  void BuildTableLayout(uint32_t first, uint32_t last, std::vector<HostSectionSpan>* spans,
                        TableLayoutList& out, TableLayout* parent);
  // Appends to `out` the layouts of `record`: one, or one per piece when
  // `split` names section breaks inside it.
  void BuildRecordLayouts(const TableRecordInfo& record, TableSplit& split, TableLayoutList& out,
                          TableLayout* parent);
  // Moves the break of `split` to `row_end`, the end of the row holding it,
  // and takes the next break from the following spans.
  static void MoveSectionBreak(TableSplit& split, uint32_t row_end);
  // Fills the layout's bounds and its cells' spans and gaps. False only
  // without a layout or host record.
  static bool BuildTableGrid(TableLayout* layout);
  // Fills the layout's table borders and margins from its cells. Throws
  // CFError 9 for a layout without rows or cells.
  static void SetTableMargins(TableLayout* layout);
  // Destroys every layout of the list and empties it.
  static void FreeTableLayouts(TableLayoutList& layouts);

  // ---- Table writer (tables/table_writer.cc) --------------------------------

  // Builds the current block's table layouts (cut at the breaks of
  // `spans`, null outside the main body) and sets the walk at the first.
  void StartBlockTables(std::vector<HostSectionSpan>* spans);
  // The first position of the layout the walk waits for or writes; 0 none.
  uint32_t NextTableStart() const;
  // Opens, under `node`, the w:tbl, w:tr and w:tc elements (nested tables
  // included) that begin at `position`, the first of the paragraph about
  // to be written, and makes `node` the innermost. Nothing for a null node
  // or no pending layout. Throws CFError 2 for a cell that opens outside
  // its row or table.
  void WriteTable(XmlWriterNode*& node, uint32_t position);
  // Closes the cells, rows and tables that end at `position`, the last of
  // the paragraph just written, climbing out of nested levels; `node`
  // becomes the element that holds what follows. Throws CFError 2 for a
  // cell or table that ends without having begun, 9 for a walk that loses
  // its list.
  void AdvanceTableCell(XmlWriterNode*& node, uint32_t position);
  // Adds the w:gridCol elements of the current layout under `grid`.
  bool WriteTblGrid(XmlWriterNode* grid);
  // The largest row height among the cells of `row`; 0 without cells.
  static int16_t MaxRowHeight(const std::vector<TableCellLayout>& row);
  // The w:tbl of the current layout with its w:tblPr and w:tblGrid.
  void OpenTableElement(XmlWriterNode*& node);
  // The current cell's w:tc (and, for a row's first cell, its w:tr).
  void OpenTableCell(XmlWriterNode*& node);

  // ==== graphics/ =============================================================

  // ---- Objects (graphics/object_collector.cc) -------------------------------

  // Collects every object of the image, once, before any story is written:
  // the page-level frame, then the objects of the headers and footers (in
  // section and slot order) into list kHeadersFooters, then those of the
  // main body into list kBody; creates the media parts and fixes every
  // relationship id and object name. Throws CFError 1 or 2 for a block that
  // does not parse, 9 for a frame whose content does not locate or an OLE
  // object whose parts cannot be made.
  void CollectObjects();
  // Appends to `list` one record for each inline (`anchored` false) or
  // anchored object of the parsed block `view`, in block order, with
  // `section` and `slot`; `in_frame` for the blocks of a frame's content,
  // whose anchored objects are not collected and whose frames are records
  // that write nothing. Objects whose data do not hold what their type
  // needs become such records too.
  void CollectStoryObjects(const HostImageView& view, ExportObjectList& list, int32_t section,
                           int32_t slot, bool anchored, bool in_frame);
  // Fills the picture record from its data `data`: the media part or the
  // external link and its relationship id. False, adding nothing, for a
  // picture the export does not write (an unknown type, sizes that do not
  // fit the data).
  bool CollectPicture(ExportPicture& picture, std::span<const uint8_t> data);
  // Collects the inline objects of the content of `frame`, whose data are
  // `data`, into its child list and locates its document record. Throws
  // CFError 9 when the content does not locate.
  void CollectFrame(ExportFrame& frame, std::span<const uint8_t> data);
  // Writes the next record of the inline or anchored list `list` (in a
  // nested export, its frame's) under `node` and advances its cursor. False
  // when the list is exhausted. Throws CFError 9 when the record's writer
  // fails.
  bool WriteNextObject(XmlWriterNode* node, ExportStoryList list, bool anchored);
  // The next anchored record of `list` (its frame's, nested), or null.
  const ExportObject* PeekAnchoredObject(ExportStoryList list) const;
  // The story writer's calls for the current block (m_image.block): its
  // start chooses the story list and counts the block's objects; at a
  // paragraph whose first position is `first`, the anchored records of the
  // story (m_objects.storySection and storySlot) anchored there; at an
  // anchor character, the next inline record, written or (`skip`) passed
  // over; at the block's end, the records of the block not written are
  // passed over, so that the next block starts at its own records.
  void StartBlockObjects();
  void WriteAnchoredObjects(XmlWriterNode* paragraph, uint32_t first);
  void WriteInlineObject(XmlWriterNode* paragraph, bool skip);
  void EndBlockObjects();
  // Skips the next inline record of `list` without writing it.
  void AdvanceObjectCursor(ExportStoryList list);
  // Destroys every record of the four lists.
  void FreeObjects();
  // The counters this export draws from (its parent's when nested): the
  // z-order of pictures and embedded objects (from 1000000), of text frames
  // (from 1), the number of the last media picture and of the last embedded
  // object.
  int32_t& PictureZIndex();
  int32_t& FrameZIndex();
  uint32_t& ImageCounter();
  uint32_t& OleCounter();

  // ---- Pictures (graphics/picture_writer.cc) --------------------------------

  // Writes `picture` as a w:r holding a w:drawing (wp:inline or wp:anchor)
  // under `node`, adding its image relationship to the part of the node's
  // tree once. False for a null node or picture, a node of no part, or a
  // relationship that cannot be added.
  bool WritePicture(XmlWriterNode* node, const ExportPicture* picture);

  // ---- Text frames (graphics/text_frames.cc) --------------------------------

  // Finds the page-level frame among the image's pre-trailer items and
  // sets m_objects.pageFrame's content and geometry.
  void FindPageFrame();
  // Writes `object` (a frame, the page-level frame or an OLE placeholder)
  // as a VML text box with `border_width` and `fill_color` under `node`;
  // returns its v:textbox node, or null.
  XmlWriterNode* WriteTextFrame(XmlWriterNode* node, const ExportObject* object,
                                uint16_t border_width, int32_t fill_color);
  // Sets the inset of `textbox` from the internal margins of the frame's
  // record and writes the content of `frame` into a w:txbxContent under it
  // through a nested export; `list` is the story list the frame is in.
  void WriteTextboxContent(XmlWriterNode* textbox, ExportFrame* frame, ExportStoryList list);
  // The page-level frame under `paragraph` (the first of the main body):
  // its text box with the document's background as fill, and its content.
  void WritePageFrame(XmlWriterNode* paragraph);
  // Places the page-level frame of the pre-trailer item at `item`, whose
  // data `content` (`content_size` bytes) hold the frame's content image:
  // on the first section's page, inside its margins, less its border.
  void PlacePageFrame(const uint8_t* item, const uint8_t* content, uint32_t content_size);
  // The VML style text of `object` into `out`: size, and for an anchored
  // object position, z-index, alignment and wrap distances; an inline text
  // frame (`text_frame`) is placed by character and line. Takes a z-index
  // from the frame counter (`text_frame`) or the picture counter.
  void BuildVmlStyle(WideString& out, const ExportObject& object, int64_t width, int64_t height,
                     int64_t left, int64_t top, bool text_frame);
  // "right" or "center" for those alignment bits alone, else "left".
  static const WCHAR* HorizontalAlignText(uint16_t bits);
  // The w10:wrap of `object` under `shape`: its wrap kind when anchored,
  // "none" when inline.
  static void WriteVmlWrap(XmlWriterNode* shape, const ExportObject& object);

  // ---- Embedded objects (graphics/ole_object_writer.cc) ---------------------

  // Creates the preview and embedding parts and ids of `object` from the
  // `storage_size` bytes of storage in its data `data`, and appends it to
  // `list`. False when it cannot.
  bool AddOleParts(std::span<const uint8_t> data, uint32_t storage_size,
                   std::unique_ptr<ExportOleObject> object, ExportObjectList& list, bool anchored);
  // Writes `object` under `node` (the placeholder box without an embedding).
  // False for a null node or object, a node of no part, or a relationship
  // that cannot be added.
  bool WriteOleObject(XmlWriterNode* node, const ExportOleObject* object);
  // Writes the picture-frame shape type (v:shapetype "_x0000_t75") under
  // `node` and records the part of its tree as defining it. False for a
  // null node.
  bool WriteShapetype75(XmlWriterNode* node);
  // Writes `object` as a light grey box without a border holding `text` in
  // 8-point type.
  void WriteOlePlaceholder(XmlWriterNode* node, const ExportObject* object, WideStringView text);
  // The parts whose tree defines the picture-frame shape type (its
  // parent's when nested).
  std::vector<const OpcPart*>& ShapetypeParts();

  // ==== fields/ ===============================================================

  // ---- Fields and bookmarks (fields/field_writer.cc) ------------------------

  // The bookmark counter this export draws ids from (its parent's when
  // nested).
  int32_t& BookmarkCounter();
  // Forgets the tag of the story written last: no record current, no field
  // or bookmark open.
  void ResetFieldsForStory();
  // Takes the addresses of the current block's tagged records, in order.
  // Throws CFError 2 for a record that does not fit the block's records.
  void CollectFieldRecords();
  // At a run boundary: when the current run's tag differs from the current
  // record, ends that record's field or bookmark under `node` and starts
  // the new one's.
  void SwitchFieldTag(XmlWriterNode* node);
  // True when the current record's text goes on past the paragraph whose
  // mark ends before `at`: in the next paragraph of the block, or in the
  // next block.
  bool FieldTagContinues(const StoryPosition& at);
  // At the end of a paragraph: ends the current record's field or bookmark
  // under `node` unless its text continues (FieldTagContinues), so that a
  // field or bookmark spanning paragraphs is written once.
  void EndFieldAtParagraphEnd(XmlWriterNode* node, const StoryPosition& at);
  // Writes under `node` the start of the first record with the current id
  // and kind; nothing for other kinds or no such record.
  void WriteFieldStart(XmlWriterNode* node);
  // Ends the current record: w:bookmarkEnd for a bookmark whose start was
  // written, the end mark of an open field; clears both field flags.
  void WriteFieldEnd(XmlWriterNode* node);
  // A run with a w:fldChar of `type`: begin opens the field, end requires
  // and closes it (null without an open field). The w:fldChar, or null for
  // a null node.
  XmlWriterNode* WriteFldChar(XmlWriterNode* node, FldCharType type);
  // The separate mark, only while a field is open.
  void WriteFldCharSeparate(XmlWriterNode* node);
  // A run with w:instrText " " + `instruction` + " "; false, writing
  // nothing, for an empty instruction or a null node.
  bool WriteInstrText(XmlWriterNode* node, WideStringView instruction);
  // WriteInstrText; throws CFError 9 when it writes nothing.
  void WriteInstruction(XmlWriterNode* node, WideStringView instruction);
  // The writers of one record kind each: bookmark, hyperlink (LinkTarget,
  // LinkBookmark), PageNumber, Field (a stored instruction) and FieldCode.
  // Data that is not what its kind needs writes nothing.
  void WriteBookmarkStart(XmlWriterNode* node, const ExportFieldRecord& record);
  void WriteHyperlinkField(XmlWriterNode* node, const ExportFieldRecord& record);
  void WritePageField(XmlWriterNode* node, const ExportFieldRecord& record);
  void WriteGenericField(XmlWriterNode* node, const ExportFieldRecord& record);
  void WriteNamedField(XmlWriterNode* node, const ExportFieldRecord& record);
  // The begin mark with w:ffData of the form field whose FieldCode data is
  // `units`, its instruction and, for a text input, the separate mark;
  // check boxes and lists skip their result text. False when the data is
  // empty or the instruction could not be written.
  bool WriteFormField(XmlWriterNode* node, std::span<const WCHAR> units);

  // ---- Form fields (fields/form_field_writer.cc) ----------------------------

  // Adds under `fld_char` the w:ffData of the form field m_fields.fieldId
  // read from the FieldCode data `units` (the field-name item first). False,
  // writing nothing, for a null node or fewer than two units. Throws
  // CFError 9 for a field id that is no form field.
  bool WriteFfData(XmlWriterNode* fld_char, std::span<const WCHAR> units);

  // The state, one struct per concern folder.

  // COM for the thread, initialised first and uninitialised last.
  ComApartment m_com;
  // The export this one is nested in (a text frame's), or null.
  CFExport* m_parent = nullptr;
  ExportXmlState m_xml;
  ExportPackageState m_package;
  ExportImageState m_image;
  ExportStoryState m_story;
  ExportSectionState m_sections;
  ExportFontState m_fonts;
  ExportStyleState m_styles;
  ExportFormattingState m_formatting;
  ExportListState m_lists;
  ExportFieldState m_fields;
  ExportTableState m_tables;
  ExportObjectState m_objects;
};

#endif  // ZR_EXPORT_CF_EXPORT_H_
