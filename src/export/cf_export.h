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
#ifndef ZR_EXPORT_CF_EXPORT_H_
#define ZR_EXPORT_CF_EXPORT_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "export/fonts/font_entry.h"
#include "export/package/opc_package.h"
#include "export/sections/resolved_section.h"
#include "export/styles/style_entry.h"
#include "export/xml/number_stream.h"
#include "export/xml/xml_writer_node.h"
#include "hostimage/host_block_records.h"
#include "hostimage/host_image_header.h"
#include "hostimage/host_image_view.h"
#include "hostimage/host_section_entries.h"
#include "hostimage/host_sections.h"
#include "hostimage/story_mode.h"
#include "hostimage/string_pool.h"
#include "runtime/com/com_apartment.h"
#include "runtime/screen_com_services.h"
#include "runtime/uri.h"
#include "win32.h"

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

// The paragraph the story writer is writing: its format index, first and
// last position and paragraph style number.
struct ExportParagraph {
  uint16_t format = 0;
  uint16_t first = 0;
  uint16_t last = 0;
  uint16_t style = 0;
};

// The list-numbering fields of the paragraph being written (its
// ParaNumbering entry) and the numbering ids the list table gives it.
struct ExportParaNumbering {
  HostListBytes list;
  int32_t num_id = 0;
  int32_t level = 0;
};

// The font of the run being written: its font record and, when the block
// has FontNames, the UTF-16 face of that record.
struct ExportRunFont {
  HostFontRecord record;
  HostFontNameExt names;
  bool has_names = false;
};

class CFExport {
 public:
  // Bits of m_flags.
  enum Flags : uint32_t {
    kOleRecordDecided = 0x2,
    kOleRecordRecognised = 0x4,
    kFieldResultSkipped = 0x20,
    kFieldOpen = 0x40,
    kLookAheadValid = 0x80,
  };
  static constexpr uint32_t kDefaultTabInterval = 1134;
  // Bytes of the parameter block the export reads.
  static constexpr uint32_t kParamsSize = 514;

  // The export of one ZR_Export call: `input` is the caller's movable block
  // holding the image; the package goes to `output_file` at its current
  // position, or (with INVALID_HANDLE_VALUE) into a new movable block whose
  // handle is stored in `*output_cell`; `params` is an optional FilterParams
  // block; `*size_cell` receives the package's size. Nothing is checked or
  // touched before Run. Both constructors initialise COM for the thread
  // (m_com) for the object's lifetime.
  CFExport(HGLOBAL input, HANDLE output_file, HGLOBAL* output_cell, const void* params,
           int32_t* size_cell);
  // A reader over the image [image, image + image_size), which the caller
  // keeps alive, with the parameter block `params` (514 readable bytes, or
  // null). A text frame's export passes the export it is nested in, whose
  // object-name pool, marker number, font list and style list it shares.
  CFExport(const uint8_t* image, size_t image_size, const uint8_t* params,
           CFExport* parent = nullptr);
  // Unlocks the input, frees an output block not handed over, destroys the
  // package, and then (m_com) uninitialises COM when this object
  // initialised it.
  ~CFExport();
  CFExport(const CFExport&) = delete;
  CFExport& operator=(const CFExport&) = delete;

  // ---- Run -----------------------------------------------------------------

  // The whole export: opens the input, reads the image, writes every part,
  // saves the package and hands it over (file or block) with its size.
  // Throws CFError (or std::bad_alloc, ComError) on failure; then nothing is
  // handed over and the size cell is left alone.
  void Run();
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
  // A new XML part `name` of `content_type` with its relationship from the
  // package or from "/word/document.xml", as the content type decides.
  // Returns the part's root node, or null (adding nothing) for a content
  // type without a relationship of its own or when there is no package or
  // document part. `*relationship`, when given, receives the relationship.
  XmlWriterNode* AddPart(std::u16string_view name, ContentTypeId content_type,
                         OpcRelationship** relationship = nullptr);
  // Empties m_numberStream and gives it the default format and `fill`.
  void ResetNumberStream(WCHAR fill);

  // ---- Readers -------------------------------------------------------------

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
  // Makes the next block of the current story current in m_block, keeping the
  // block after it in m_nextBlock while one follows. False when no block is
  // left.
  bool AdvanceStoryBlock(uint32_t parse_flags);
  // True when the next block's first run belongs to m_fieldRecordId.
  bool FieldContinuesInNextBlock();
  // Starts the walk over the main story again at its first block.
  void RestartStory();
  // Starts a walk over `count` blocks from `first`, each within `limit`.
  void StartStory(const uint8_t* first, const uint8_t* limit, uint32_t count);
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

  // ---- Document properties -------------------------------------------------

  // "/docProps/core.xml": cp:coreProperties holding one dc:title (also an
  // empty one) with m_title.
  void WriteCoreProperties();
  // "/docProps/app.xml": Properties holding one Application with the
  // library's identifier (string resource 101, at most 31 characters;
  // "ZR_DOX" when it cannot be loaded).
  void WriteAppProperties();

  // The attribute text of a colour stored as 0x00BBGGRR: six upper-case
  // hexadecimal digits, red, green, blue ("FF0000" for 0x0000FF); "auto" for
  // any value of 0x01000000 and above (the host's automatic, none and unset
  // markers).
  static void ColorText(int32_t color, std::u16string& text);

  // ---- Fonts ---------------------------------------------------------------

  // The 1-based index of the font list entry whose face equals the entry's
  // (ASCII letters compared without case), reconciling its character set,
  // or of the entry appended; 0 for an empty face. A nested export uses its
  // parent's list.
  int32_t FindOrAddFont(const FontEntry& entry);
  int32_t AddFontByName(std::u16string_view face, uint8_t pitch_and_family, uint8_t charset);
  // The entry of a host font record: the UTF-16 face of `names` (a
  // HostFontNameExt) when given, else the record's 8-bit face in the ANSI
  // code page. REQUIRES: 50 readable bytes at `record`, 80 at `names`.
  static FontEntry HostFontEntry(const uint8_t* record, const uint8_t* names);
  int32_t AddHostFont(const uint8_t* record, const uint8_t* names);
  // Appends the list index of each font record of m_block to m_hostFontMap.
  void MapHostFonts();
  // "/word/fontTable.xml": one w:font per entry of the list.
  void WriteFontTable();

  // ---- Stories and sections ------------------------------------------------

  // Writes, under `story`, the story whose blocks the current walk
  // (StartStory, RestartStory) holds, m_remainingBlocks of them. `list` is 0
  // for the main body, 1 for headers and footers; `section` and `slot` name
  // the sub-document written (0 and -1 for the main body). Throws CFError 2
  // for a paragraph, run or span that does not fit its block, 9 for a
  // section break beyond the resolved sections.
  void WriteStory(XmlWriterNode* story, int32_t list, int32_t section, int32_t slot);
  // Adds under `parent` a w:r with a w:t (xml:space "preserve") holding
  // `pending`, and empties it. False, writing nothing, when `parent` is
  // null; true without a run when `pending` is empty. `*run`, when given,
  // receives the run or null.
  bool WriteTextRun(XmlWriterNode* parent, std::u16string& pending, XmlWriterNode** run = nullptr);
  // A new empty w:r under `parent` with the current run properties.
  XmlWriterNode* OpenFieldRun(XmlWriterNode* parent);
  // Makes character run `run` (0-based) of m_block current.
  void SelectCharFormat(uint32_t run);

  // With a null node: "/word/document.xml" with w:document, the background
  // and w:body holding the main story. With a node: the main story under it.
  void WriteDocument(XmlWriterNode* node, int32_t list);
  // One header or footer part per resolved section and filled slot, their
  // relationship ids kept in the resolved sections.
  void WriteHeadersFooters();
  // Adds under `node` the w:sectPr of resolved section `n` (1-based). False,
  // writing nothing, for a null node or n above the resolved sections.
  bool WriteSectPr(XmlWriterNode* node, uint32_t n);
  // The page-number start of every resolved section, from the first
  // PageNumber record of its headers and footers.
  void CollectPageNumberStarts();

  // ---- State ---------------------------------------------------------------

  // COM for the thread, initialised first and uninitialised last.
  ComApartment m_com;
  // The entry's arguments.
  HGLOBAL m_inputImage = nullptr;
  HANDLE m_outputFile = INVALID_HANDLE_VALUE;
  HGLOBAL* m_outputCell = nullptr;
  int32_t* m_sizeCell = nullptr;
  CFExport* m_parent = nullptr;
  uint32_t m_flags = 0;
  // The saved package until it is handed over, and its size.
  HGLOBAL m_outputBlock = nullptr;
  void* m_outputData = nullptr;
  int32_t m_outputSize = 0;
  NumberStream m_numberStream;
  std::unique_ptr<OpcPackage> m_package;
  OpcPart* m_documentPart = nullptr;
  uint16_t m_lcid = 1024;

  // The input image and its header.
  const uint8_t* m_image = nullptr;
  size_t m_imageSize = 0;
  HostImageHeader m_header;
  uint16_t m_hostVersion = 0;
  StoryMode m_storyMode = StoryMode::kMain;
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
  // The story being walked: the current block, the look-ahead, the blocks
  // still to be read, where the walk goes on without a look-ahead and the
  // end of the bytes its blocks may use.
  HostImageView m_block;
  HostImageView m_nextBlock;
  uint32_t m_remainingBlocks = 0;
  const uint8_t* m_storyNext = nullptr;
  const uint8_t* m_storyLimit = nullptr;
  std::array<HostTabStop, HostParagraphFormat::kTabCount> m_defaultTabs{};
  int32_t m_defaultTabInterval = 0;
  // List-level texts; "." is string 1.
  StringPool m_listTextPool;
  // Object names: this export's pool and marker number, or its parent's.
  StringPool* m_objectNames = nullptr;
  uint32_t* m_objectNameNumber = nullptr;
  // Z-order of pictures and embedded objects, and of text frames.
  int32_t m_pictureZIndex = 1000000;
  int32_t m_frameZIndex = 1;
  // The tagged record (field, link, bookmark) whose text is being written
  // and its kind; 0 none.
  uint16_t m_fieldRecordId = 0;
  uint8_t m_fieldTagKind = 0;

  // Story writer state: the paragraph, run, section and style being
  // written, and the paragraph's format and numbering.
  ExportParagraph m_paragraph;
  HostCharFormat m_charFormat;
  HostSectionView m_currentSection;
  const StyleEntry* m_currentStyle = nullptr;
  HostParagraphFormat m_paraFormat;
  ExportParaNumbering m_paraNumbering;
  ExportRunFont m_runFont;
  // The root of "/word/document.xml" while it is written.
  XmlWriterNode* m_documentRoot = nullptr;

  int32_t m_symbolFontIndex = 0;
  ScreenResolution m_dpi;
  // The font list and the list index of each font record of the current
  // block (host font n at position n - 1).
  std::vector<FontEntry> m_fonts;
  std::vector<int32_t> m_hostFontMap;

 private:
  const uint8_t* ImageEnd() const { return m_image + m_imageSize; }
  // The block of `slot` that section `section` shows, with its limit.
  void ResolveSlot(uint32_t section, uint32_t slot, const uint8_t*& block, const uint8_t*& limit);
  void AddResolvedSection(uint32_t section);
  // Empty headers and footers, title pages and repeated blocks.
  void FinishResolvedSections(bool drop_repeats);
  // Saves the package and hands it to the caller.
  void SaveOutput();
  // The font list this export adds to (its parent's when nested).
  std::vector<FontEntry>& FontList() {
    return m_parent != nullptr ? m_parent->FontList() : m_fonts;
  }
  // The style list paragraphs take their styles from.
  const std::vector<StyleEntry>& StyleList() const {
    return m_parent != nullptr ? m_parent->StyleList() : m_styles;
  }

  StringPool m_ownObjectNames;
  uint32_t m_ownObjectNameNumber = 0;
};

#endif  // ZR_EXPORT_CF_EXPORT_H_
