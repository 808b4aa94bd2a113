// CFImport: everything one import holds, from the caller's arguments to the
// document under construction, and the driver that reads the parts of a
// package in their fixed order.
//
// The object is the SAX content handler (first base) and error handler
// (second base) of every parse: the reader's events are dispatched to member
// handlers through the element-handler stack. Its member functions are
// declared below in one block per concern folder, each headed by the file
// that defines them; its data lives in one state struct per folder
// (XmlState, PackageState, ... BuilderState). Only construction, Run and
// the SAX interface are public; tests reach the state structs through a
// probe.
#ifndef ZR_IMPORT_CF_IMPORT_H_
#define ZR_IMPORT_CF_IMPORT_H_

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "com.h"
#include "import/builder/builder_state.h"
#include "import/builder/host_image_builder.h"
#include "import/builder/import_builder_owner.h"
#include "import/fields/field_state.h"
#include "import/fonts/font_state.h"
#include "import/formatting/formatting_state.h"
#include "import/graphics/drawing_state.h"
#include "import/numbering/numbering_state.h"
#include "import/package/package_state.h"
#include "import/sections/section_state.h"
#include "import/story/story_state.h"
#include "import/styles/style_state.h"
#include "import/tables/table_import_state.h"
#include "import/xml/sax_content_handler_impl.h"
#include "import/xml/sax_error_handler_impl.h"
#include "import/xml/xml_state.h"
#include "msxml.h"
#include "runtime/com/com_apartment.h"
#include "runtime/memory/shared_buffer.h"
#include "runtime/text/wide_string.h"
#include "win32.h"

class CFImport : public SAXContentHandlerImpl, public SAXErrorHandlerImpl {
  // The table tree reads and sets the import's current properties, styles
  // and text width as its tables, rows and cells start and end.
  friend class TableBuilder;
  friend class TableState;

 public:
  static constexpr int32_t kInitialTabInterval = 720;
  static constexpr size_t kInitialFontCapacity = 10;

  // Stores the arguments of ZR_Import: the input block (null for none), the
  // file handle (INVALID_HANDLE_VALUE for none), the input address, the
  // ImportResultSlot and FilterParams addresses (the caller has checked the
  // slot) and the reserved argument, which is kept and never read. Brings
  // every member to its initial state and initialises COM for the thread.
  // Throws std::bad_alloc; COM is released again when it throws.
  CFImport(HGLOBAL input_block, HANDLE file, const void* input_address, void* result_slot,
           void* params, INT_PTR reserved);
  // Releases everything the object holds; the caller's input block is
  // unlocked, never freed.
  ~CFImport() override;
  CFImport(const CFImport&) = delete;
  CFImport& operator=(const CFImport&) = delete;

  // ---- The import as a whole (cf_import.cc) -----------------------------------------------------
  // Performs the whole import. On success the result block belongs to the
  // caller and its handle stands in the ImportResultSlot; failures are
  // thrown (CFError, std::bad_alloc, ComError) and leave the caller's
  // records unchanged.
  void Run();

  // ---- ISAXContentHandler (xml/sax_dispatch.cc) -------------------------------------------------
  HRESULT startDocument() override;
  HRESULT endDocument() override;
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                       int local_name_length, const WCHAR* qname, int qname_length,
                       ISAXAttributes* attributes) override;
  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                     int local_name_length, const WCHAR* qname, int qname_length) override;
  HRESULT characters(const WCHAR* chars, int length) override;

  // ---- ISAXErrorHandler (xml/sax_dispatch.cc) ---------------------------------------------------
  HRESULT fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;

 protected:
  // ---- The import as a whole (cf_import.cc) -----------------------------------------------------
  // Takes the host parameters and the input, opens the package, creates the
  // XML objects and reads the package directory. Throws CFError 10 for a
  // host version below 1400, 1 and 4 for unusable or missing input.
  void OpenDocument();
  // Reads the file input from its current position to its end into the
  // input buffer and opens the package over it.
  void LoadInputFromFile();
  // The last steps of Run: page size, margins, background and (with
  // FilterFlagTitle) the title into FilterParams when it is in use, then the
  // result block's handle into the ImportResultSlot; the block then belongs
  // to the caller. REQUIRES: the result block has been built.
  void WriteBackToCaller();
  // Takes the host version, window, locations and flags from FilterParams,
  // or drops the block when it is not readable and writable.
  void ReadFilterParams();
  // Rejects a compound file and opens the package over the bytes; throws
  // CFError 1.
  void OpenPackage(const uint8_t* bytes, size_t size);

  // ==== xml/ ====
  // ---- Attributes (xml/attribute_cursor.cc) -----------------------------------------------------
  // The next ordinary attribute of the current element into the cursor:
  // namespace declarations, markup-compatibility attributes, attributes of
  // unlisted namespaces and attributes without a local name are passed over.
  // False when none is left.
  bool NextAttribute();
  // NextAttribute until one with `id` comes (true) or none is left (false).
  bool FindAttribute(AttributeId id);
  // The val attribute as a saturating decimal into the cursor's integer
  // value; false, the value unchanged, without val.
  bool ReadValInt();
  // False for a val of "0", "false" or "off"; true for any other val and
  // without one.
  bool ReadValOnOff();
  // The element id of the current element's parent; with `immediate` false,
  // markup-compatibility wrappers are passed over. -1 at the root.
  ElementId GetParentElementId(bool immediate) const;

  // ---- Markup compatibility (xml/markup_compatibility.cc) ---------------------------------------
  // Every element of the markup-compatibility namespace comes here instead
  // of to the current start handler: the first Fallback of a top-level
  // AlternateContent is read with the surrounding handler, the rest skipped.
  void HandleMarkupCompatibility();
  // End handler of mc:AlternateContent: leaves one level of nesting; after
  // the outermost, the next AlternateContent may take a Fallback again.
  void OnAlternateContentEnd();

  // ---- Part parsing (xml/part_parser.cc) --------------------------------------------------------
  // Chooses the MSXML version (the first of 6.0, 4.0, 3.0 whose attributes
  // object can be created) and creates the capture objects of it.
  void CreateCaptureObjects();
  // Parses `source` (a VT_ARRAY | VT_UI1 of encoded bytes, or a VT_BSTR)
  // with the reader of the chosen version, this object receiving the
  // events. Throws CFError 9 without a version or when the reader cannot be
  // created or fails, 2 for XML that is not well-formed, 3 when memory runs
  // out; the dispatch's own stop is no error. The part phase is None after.
  void ParseXml(const VARIANT& source);
  // Extracts `part` and parses it. Throws CFError 4 when it cannot be
  // extracted, and what ParseXml throws.
  void ParsePart(Part& part);
  // Throws CFError 9 unless the part phase is None.
  void RequireNoPartPhase() const;
  // The calling convention of the part readers: requires the part phase
  // None; when the package has `part_name`, sets `phase`, installs `root` as
  // the start handler at the document level and parses the part. False when
  // the part is absent.
  bool ReadPart(WideStringView part_name, PartPhase phase, ElementHandler root);
  // Sets `phase` and installs `root` as the start handler at the document
  // level, for the parse that follows.
  void InstallRootHandler(PartPhase phase, ElementHandler root);
  // Parses captured content (a VT_BSTR) as a story pass with `root` as the
  // root handler.
  void ParseCapturedContent(const VARIANT& content, PartPhase phase, ElementHandler root);

  // ---- SAX dispatch and element-handler stack (xml/sax_dispatch.cc) -----------------------------
  // Each acts on the frame of the element being started.
  // The children are read by `child_start`; `end` runs when the element ends.
  void PushHandlers(ElementHandler child_start, ElementHandler end);
  // PushHandlers with RestoreStartHandler as the end handler.
  void PushStartHandler(ElementHandler child_start);
  // The children are skipped; `end` still runs when the element ends.
  void SetEndHandler(ElementHandler end);
  // The children go to the handler that received the element itself.
  void AcceptChildrenWithCurrentHandler();
  // The standard end handler: reinstalls the saved start handler.
  void RestoreStartHandler();
  // For a wrapper element (w:customXml, w:sdt): its children are read by
  // `wrapper_child`, which hands them on to `content`, the forward handler
  // of the frame; the previous forward handler returns when it ends.
  void PushWrapperHandlers(ElementHandler wrapper_child, ElementHandler content);
  // The end handler of a wrapper: reinstalls the saved forward and start
  // handlers.
  void EndWrapper();
  // The key of the element being started or ended.
  ElementKey CurrentElementKey() const {
    return MakeElementKey(m_xmlState.context->namespaceId, m_xmlState.context->elementId);
  }
  // Brings the dispatch to its state before a parse: no element open, no
  // skip, no capture, no AlternateContent, no text collection.
  void ResetDispatchState();
  // Grows both stacks to depth + kStackGrowth entries.
  void GrowStacks();

  // ---- Subtree capture (xml/subtree_capture.cc) -------------------------------------------------
  // Starts writing the element being started, with its subtree, as XML text.
  void BeginCapture(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                    int local_name_length, const WCHAR* qname, int qname_length);
  // Fills the attributes object with the namespace declarations in scope.
  HRESULT WriteCaptureStartElement();
  // The namespace declarations in scope at the current element, nearer ones
  // replacing farther ones of the same qualified name.
  void CollectNamespaceDeclarations(std::map<WideString, WideString>* out) const;
  // Ends the running capture and stores its text with the current drawing
  // object (in the main and header or footer stories only).
  void EndCapture();
  // Moves the captured text (`text`, a VT_BSTR) into the captured-content
  // VARIANT of the current drawing object and marks the object as holding
  // captured content. False when there is no such object: the text is then
  // dropped. The drawing-object list provides this.
  virtual bool StoreCapturedContent(VARIANT* text);

  // ---- Text collection (xml/text_collection.cc) -------------------------------------------------
  // Text handler: appends the units to the text target, when one is set.
  void AppendCollectedText(const WCHAR* chars, int count);
  // End handler pairing with it: no text target, no text handler.
  void EndTextCollection();
  // The current element's character data, its children's included, goes
  // into `target` (emptied first); its child elements are skipped.
  void CollectTextInto(WideString* target);
  // CollectTextInto with `end` as the end handler, which must call
  // EndTextCollection before it acts on the text.
  void CaptureElementText(WideString* target, ElementHandler end);

  // ==== package/ ====
  // ---- Document properties (package/document_properties.cc) -------------------------------------
  // Reads the core properties part, then the extended properties part.
  void ReadDocumentProperties();
  // Their handlers, On<root>Start, On<root>Child and On<element>End:
  // dc:title becomes the document record's title and HyperlinkBase is kept,
  // both cut to what the record holds; Application gives the writer version.
  void OnCorePropertiesStart();
  void OnCorePropertiesChild();
  void OnTitleEnd();
  void OnPropertiesStart();
  void OnPropertiesChild();
  void OnApplicationEnd();
  void OnHyperlinkBaseEnd();

  // ---- Package directory (package/package_directory.cc) -----------------------------------------
  // Reads "[Content_Types].xml" into the defaults and overrides. CFError 1
  // when the package has none, 9 while another part is read.
  void ReadContentTypes();
  // Reads "_rels/.rels"; without it, "_rels/.<ext>" for the extension of
  // the relationships type's Default, which, when that part exists, is the
  // suffix of every relationship part. CFError 9 while another part is read.
  void ReadPackageRelationships();
  // The main part: the override of a document, template or macro-enabled
  // template, else the target (as stored) of the internal officeDocument
  // package relationship. CFError 1 when there is neither.
  void SelectMainPart();
  // Reads the relationships of `part_name`, replacing the previous part's,
  // and makes its folder the base of ResolveTargetPath. CFError 9 while
  // another part is read.
  void ReadPartRelationships(WideStringView part_name);
  // The first override of content type `type`; null when there is none.
  const ContentTypeEntry* FindPartByContentType(ContentTypeId type) const;
  // The override named exactly `part_name`; null when there is none.
  const ContentTypeEntry* FindOverrideByPartName(WideStringView part_name) const;
  // The default for the extension of the last segment of `part_name`; null
  // without an extension or a matching default.
  const ContentTypeEntry* FindDefaultByExtension(WideStringView part_name) const;
  // The override's content type, else the extension default's (the x-bmp
  // types as bmp); -1 when neither names `part_name`.
  ContentTypeId GetPartContentType(WideStringView part_name) const;
  // The relationship `id` of the part whose relationships were read last;
  // null when there is none.
  const RelationshipEntry* FindRelationshipById(WideStringView id) const;
  // A relative `target` made absolute against the current part's folder,
  // dot segments removed; empty and absolute targets are left alone.
  void ResolveTargetPath(WideString& target) const;
  // Handlers of Types, whose Default and Override children with a name and
  // a known content type become entries, and of Relationships, whose
  // children with an id and a known type go to the package's or the part's
  // list as the part phase says.
  void OnTypesStart();
  void OnTypesChild();
  void OnRelationshipsStart();
  void OnRelationshipsChild();

  // ---- Settings (package/settings_reader.cc) ----------------------------------------------------
  // Reads the settings part when there is one; CFError 9 while another part
  // is read.
  void ReadSettings();
  // w:settings and its children: w:defaultTabStop sets the default tab
  // interval; w:compat's w:noTabHangInd, when on, clears the hanging-indent
  // tab.
  void OnSettingsStart();
  void OnSettingsChild();
  void OnCompatChild();

  // ==== fonts/ ====
  // ---- Code pages and font choice (fonts/font_choice.cc) ----------------------------------------
  // Records the code-page bits of the code pages the system has, and the
  // bit of the system code page. Called once at construction.
  void InitCodePages();
  // Fills the code page and bit of `choice` for its (non-ANSI) character
  // set, through the character-set cache.
  void ChooseCodePageForCharset(FontChoice& choice);
  // Chooses the font slot, font and character set for `character` from the
  // current run fonts and makes the choice current. A change of font or
  // character set ends the pending character run.
  void SelectFontForChar(WCHAR character);
  // SelectFontForChar over the leading characters of `chars` (`count` of
  // them) that keep the current font, code page and character set: returns
  // how many those are (0 when the first needs a new choice) and leaves the
  // slot class of the last of them current. No run closes.
  size_t SelectFontForPlainChars(const WCHAR* chars, size_t count);
  // Clears the current choice so that the next character counts as a change.
  void ClearFontChoice() { m_fontState.fontChoice = FontChoice::Cleared(); }

  // ---- Font normalisation (fonts/font_normalisation.cc) -----------------------------------------
  // Repairs the character set (255 -> 0, 78 -> 128) and weight (outside
  // 0..900 -> 0), applies the special-face rules and turns one
  // character-set suffix of the face into the character set.
  static void NormalizeFontEntry(FontTableEntry& entry);

  // ---- Font registry (fonts/font_registry.cc) ---------------------------------------------------
  // The 0-based index of the first entry whose face equals `name` cut to 31
  // units; otherwise a new entry of that face, normalised and checked
  // against the graphics service, is appended. The current record is kept.
  int32_t FindOrAddFont(WideStringView name);
  // The 0-based index of the first entry whose face and character set equal
  // the current record's (an entry without pitch and family takes the
  // record's); otherwise the record is normalised, checked and appended.
  int32_t FindOrAddCurrentFont();
  // For symbol characters: among the entries of the normalised face, the
  // first whose character set is symbol or the normalised one, else the
  // last of character set 0, else the first; without any, a new entry. The
  // answer is 1-based. The current record is kept.
  int32_t FindOrAddFontPreferCharset(const WCHAR* face, size_t count);
  // The registry entry `index` (0-based); CFError 9 when there is none.
  const FontTableEntry& FontAt(int32_t index) const;
  // Normalises and checks `entry` when needed, appends it and returns its
  // index.
  int32_t AppendFont(FontTableEntry entry);

  // ---- Font table (fonts/font_table_reader.cc) --------------------------------------------------
  // Reads the font table part into the registry when the package has one,
  // then registers the default "Times New Roman" entry and gives it to the
  // document's default run fonts. CFError 9 while another part is read.
  void ReadFontTable();
  // w:fonts (the first root only) and its w:font children: each w:font with
  // a name becomes an entry of its own at its end (never merged), with its
  // w:charset, w:family, w:pitch and w:sig; it is normalised, and checked
  // against the graphics service when it has no signature.
  void OnFontsStart();
  void OnFontStart();
  void OnFontChild();
  void OnFontEnd();

  // ---- Symbols and run-property ends (fonts/symbol_chars.cc) ------------------------------------
  // End of a run's w:rPr: a change of the run's fonts closes the previous
  // character run before the run's text arrives.
  void OnRunPropertiesEnd();
  // Appends `character` as a run of its own in the font `font` (1-based
  // registry index, 0 for the run's own fonts) and the size `size` (half
  // points, 0 for the run's own); private-use symbol codes U+F020..U+F0FF
  // and codes below U+0100 in a symbol font become their Windows-1252
  // characters. The run's properties are restored afterwards.
  void InsertSymbolChar(WCHAR character, int32_t font, int32_t size);
  // w:sym: the character w:char (four hexadecimal digits) in the face w:font.
  void OnSymStart();

  // ==== styles/ ====
  // ---- Style sheet (styles/style_sheet.cc) ------------------------------------------------------
  // Numbers the styles handed to the host (1, 2, ... in list order; every
  // other style the default paragraph style's number D), builds one
  // HostStyleFormat with its name per handed style and gives them, with
  // the sheet's string list, to the document record. Adds a default
  // paragraph style when the document has none. CFError 2 when more than
  // 65535 styles are handed. REQUIRES: the styles are compiled and
  // styleSheetActive is set.
  void WriteHostStyleSheet();
  // Appends a paragraph style with reset properties, styleId "Normal" and
  // the first of "Normal", "Normal1", "Normal2", ... that no style is
  // named, handed to the host, and makes it the default paragraph style.
  void AddDefaultParagraphStyle();
  // The HostStyleFormat record of handed style `style` (274 bytes and its
  // name cut to 32766 units), appended to `records`; list
  // text ids go to `strings` from host version 1500.
  void AppendHostStyleFormat(StyleRecord& style, uint16_t default_number, StringPool& strings,
                             std::vector<uint8_t>& records);

  // ---- Styles part (styles/styles_part.cc) ------------------------------------------------------
  // Reads the styles part into the document defaults and the style list,
  // resolves and compiles the styles and writes the host style sheet; then
  // the document defaults become the current properties. Without styles the
  // blocks lose their style sections. A part that cannot be extracted is
  // skipped. CFError 9 while another part is read, 2 for XML that is not
  // well-formed.
  void ReadStyles();
  // w:styles and its children: w:docDefaults and w:style are read, the rest
  // skipped. At its end, forward bases are resolved and every style merged
  // and compiled.
  void OnStylesStart();
  void OnStylesChild();
  void OnStylesEnd();
  // w:docDefaults: w:pPrDefault/w:pPr and w:rPrDefault/w:rPr read with the
  // direct property handlers into the document defaults (theme fonts
  // resolved into fonts).
  void OnDocDefaultsChild();
  void OnPPrDefaultChild();
  void OnRPrDefaultChild();
  void OnPPrDefaultEnd();
  void OnRPrDefaultEnd();
  // w:style: a new StyleRecord from its attributes and children; at its end
  // the default styles and the built-in id are settled.
  void OnStyleStart();
  void OnStyleChild();
  void OnStyleEnd();
  // Ends of a style's captured w:pPr, w:rPr, w:tblPr, w:trPr and w:tcPr:
  // the captured stream becomes the style's list of that kind.
  void OnStylePPrEnd();
  void OnStyleRPrEnd();
  void OnStyleTblPrEnd();
  void OnStyleTrPrEnd();
  void OnStyleTcPrEnd();
  // Children of a w:tblStylePr of a known condition, and the ends of their
  // captured lists: the conditional list of that kind and condition, its
  // bit in the masks when not empty.
  void OnTblStylePrChild();
  void OnTblStylePPrEnd();
  void OnTblStyleRPrEnd();
  void OnTblStyleTblPrEnd();
  void OnTblStyleTrPrEnd();
  void OnTblStyleTcPrEnd();
  // Stores the captured stream as the conditional list `kind` of the
  // current condition.
  void EndConditionalList(StylePropertyKind kind);
  // w:basedOn `value` of style `style_index`: ignored when it is the
  // style's own styleId; otherwise basedOn := value and the base is looked
  // up among the styles read so far and kept when the type rule accepts it,
  // basedOn erased when refused; when not found, basedOn stays for the end
  // of the part. Returns the base index, 0 for none.
  uint32_t ResolveBasedOn(uint32_t style_index, WideStringView value);
  // Merges the base chain of style `style_index` into its pPr and rPr lists
  // and defined masks, each base once, without recursion; the base that
  // would close a cycle is dropped. False when a cycle was cut. Throws
  // CFError 3 when the styles' inherited tokens pass kMaxInheritedStyleTokens.
  bool ResolveStyleChain(uint32_t style_index);
  // The 1-based index of the first style with exactly this styleId or name;
  // 0 when none.
  uint32_t FindStyleByStyleId(WideStringView style_id) const;
  uint32_t FindStyleByName(WideStringView name) const;
  // For a paragraph or table style `style_index`: its compiled paragraph
  // and run properties become the current ones (true). False, nothing
  // changed, for any other style or index.
  bool LoadStyleProperties(uint32_t style_index);
  // The style `style_index` (1-based); CFError 9 when there is none.
  StyleRecord& StyleAt(uint32_t style_index);
  const StyleRecord& StyleAt(uint32_t style_index) const;

  // ---- Theme (styles/theme_reader.cc) -----------------------------------------------------------
  // Resolves the theme's major and minor fonts into the eight theme font
  // slots; without a theme part every slot holds the default font. CFError
  // 9 while another part is read.
  void ReadTheme();
  // Handlers from a:theme down to the major and minor fonts' a:latin, a:cs
  // and a:ea, each one theme font slot ("Times New Roman" without a
  // typeface); the colour scheme is walked and nothing of it kept.
  void OnThemeStart();
  void OnThemeChild();
  void OnThemeElementsChild();
  void OnFontSchemeChild();
  void OnThemeFontChild();
  void OnClrSchemeChild();
  void OnClrSchemeColorChild();

  // ==== formatting/ ====
  // ---- Default tab stops (formatting/default_tab_stops.cc) --------------------------------------
  // Stores the default tab interval and lays out the 14 default tab slots:
  // slot k is {1, (k + 1) x interval} while that lies between 1 and 0x7FFE,
  // the rest {1, 0x7FFF}. A negative interval counts as a very large one.
  void SetDefaultTabInterval(int32_t interval);

  // ---- Property handlers (formatting/property_handlers.cc) --------------------------------------
  // Children of w:pPr (of a paragraph or of w:pPrDefault), applied to the
  // current paragraph properties; unless the child is w:pStyle, the
  // paragraph style's streams are applied first (once). w:rPr inside it
  // gives the paragraph mark's run properties.
  void OnPPrChild();
  // Children of a paragraph's second w:pPr: only its w:sectPr is read.
  void OnLatePPrChild();
  // w:sectPr in w:pPr: in the main story, a section boundary unless the
  // current section is the last.
  void OnPPrSectPr();
  // w:pStyle: an unlisted style only applies the paragraph style's streams;
  // a listed one becomes the paragraph's and its run's style, its properties
  // replayed (in a table) or loaded (elsewhere).
  void OnPStyle();
  // End of w:rPr in w:pPr: the current run properties become the paragraph
  // mark's; the saved ones return.
  void OnPPrRPrEnd();
  // At the paragraph's end: the paragraph mark's run properties (from w:pPr's
  // w:rPr when it had one, else the saved ones) become the current ones.
  void UseParagraphMarkProperties();
  // Children of w:rPr (of a run, of w:pPr or of w:rPrDefault), set on the
  // current run properties; direct on/off values set, never toggle.
  void OnRPrChild();
  // w:rFonts: faces and theme fonts in attribute order (a face clears its
  // slot's theme font).
  void ReadRFonts();
  // Children of w:numPr: w:ilvl and w:numId with a val.
  void OnNumPrChild();
  // Children of w:tabs: each w:tab is set, replaced or cleared in the
  // paragraph's tab list.
  void OnTabsChild();
  // Side children of w:pPr's w:pBdr and of the table border elements into
  // the scratch border set; at the end of w:pBdr every scratch side that was
  // given replaces the paragraph's.
  void OnPBdrChild();
  void OnPBdrEnd();
  // The attributes of w:shd present on the element into `shading`.
  void ReadShd(Shading& shading);
  // A border side: none, size 0, space 0, then its attributes.
  void ReadBorder(BorderSpec& border);
  // w:framePr into the paragraph properties.
  void ReadFramePr();
  // w:background: its colour attributes into the document background; a
  // child (a fill) means no plain colour; at its end the background colour
  // handed to the host (none for "auto").
  void OnBackgroundStart();
  void OnBackgroundChild();
  void OnBackgroundEnd();
  // Sets or clears one flag of the current paragraph or run properties.
  void SetParagraphFlag(ParagraphFlags flag, bool on);
  void SetRunFlag(RunFlags flag, bool on);

  // ---- Property token capture (formatting/property_tokens.cc) ----------------------------------
  // Empties the capture buffer and reads the current element's children with
  // `child_start` (one of the OnCaptured*Child handlers), `end` running at
  // its end to take the buffer.
  void BeginPropertyCapture(ElementHandler child_start, ElementHandler end);
  // Append one integer, or a key and its value, to the capture buffer.
  void AppendPropertyToken(int32_t token);
  void AppendPropertyPair(int32_t property, int32_t value);
  // Children of a captured w:pPr, w:rPr, w:tblPr, w:trPr and w:tcPr: each
  // listed child becomes tokens; the rest leave nothing. While a style is
  // read, run properties also mark what the style defines.
  void OnCapturedPPrChild();
  void OnCapturedRPrChild();
  void OnCapturedTblPrChild();
  void OnCapturedTrPrChild();
  void OnCapturedTcPrChild();
  // A shading group from the current element's attributes; false, the
  // buffer as before, when no attribute was recognised.
  bool CaptureShd();
  // A width group (w:type, w:w) under `property`.
  void CaptureWidth(int32_t property);
  // Appends `property` and reads the children as border or margin sides;
  // the group is closed at the element's end.
  void CaptureBorderGroup(int32_t property);
  void CaptureMarginGroup(int32_t property);
  void OnCapturedBorderSide();
  void OnCapturedMarginSide();
  void OnCapturedGroupEnd();
  // Children of a captured w:numPr (w:ilvl, w:numId) and w:tabs (w:tab).
  void OnCapturedNumPrChild();
  void OnCapturedTabsChild();
  // The font group of a captured w:rFonts.
  void CaptureRFonts();
  // Whether the current element is of the WordprocessingML namespace.
  bool CurrentElementIsWord() const;
  // `property` with the on/off value of w:val.
  void AppendOnOffProperty(int32_t property);
  // `property` with the position of w:val in `names`, when w:val is present.
  void AppendValIndexProperty(int32_t property, std::span<const WCHAR* const> names);
  // `property` with the saturating int of w:val, when present (and, for the
  // second, above 0).
  void AppendValIntProperty(int32_t property);
  void AppendPositiveValIntProperty(int32_t property);
  // While a style is read, ORs the bits (DefinedRunProperty) into its run
  // and complex-script defined masks; otherwise nothing.
  void MarkStyleDefined(uint32_t run_bits, uint32_t complex_bits);

  // ---- Host formats (formatting/host_formats.cc) ------------------------------------------------
  // The current paragraph properties as the first 62 bytes of the host
  // paragraph format (alignment and flags, indents, spacing, line spacing,
  // borders, 14 tab slots); the list bytes are left as they are.
  void BuildHostParagraphFormat();
  // Emits the current run properties and font choice as the host font
  // record and character format; without `force` only when text came since
  // the last emit, with it also at the current position when a tagged
  // record is current or the builder is still empty. While the style sheet
  // is processed the records are only built. CFError 9 for a font or style
  // index outside its list.
  void EmitCharFormat(bool force);
  // One colour for `shading`: `default_color` for no pattern, the pattern
  // colour for solid, the fill blended with the pattern colour for the
  // percentage patterns, else the fill (`default_color` when automatic).
  uint32_t ShadingToColour(const Shading& shading, uint32_t default_color) const;
  // The host style number of the character style `style` (1-based), or,
  // for none or the default paragraph font, of the paragraph's style; 0
  // when there is none. CFError 9 for an index outside the style list.
  uint16_t CharacterHostStyle(uint32_t style) const;

  // ---- Paragraph properties (formatting/paragraph_properties.cc) --------------------------------
  // A new paragraph: the current records from the default paragraph style
  // or the document defaults (inside tables from the table's style), the
  // mark's font chosen, not yet formatted.
  void BeginParagraph();
  // Replays the paragraph style's streams onto the current records when a
  // table is open, at most once per paragraph (StyleListsApplied). CFError
  // 9 for a style index outside the style list.
  void ApplyParagraphStyleLists();
  // Completes the paragraph's properties, once per paragraph: the mark's
  // font, the run shading from the paragraph's, the saved run properties,
  // the list numbering and the host paragraph format.
  void FinishParagraphFormat();
  // The current paragraph and run properties := `paragraph`, `run`.
  void SetCurrentProperties(const ParagraphProperties& paragraph, const RunProperties& run);
  // Loads the open table's cell-start properties when it has a table style;
  // false (nothing changed) otherwise.
  bool LoadTableStyleDefaults();
  // The current paragraph style, else the document's default paragraph
  // style; 0 for none.
  uint32_t GetParagraphStyleIndex() const;
  // Closes the paragraph in the builder with the current host paragraph
  // format and the paragraph style's host style number (0 for none).
  // CFError 9 for a style index outside the style list.
  void AddParagraphToBuilder();

  // ---- Run properties (formatting/run_properties.cc) --------------------------------------------
  // A new run starts from the paragraph's saved run properties.
  void BeginRun();
  // Whether the current run is hidden (w:vanish), and whether it is in
  // capitals (w:caps).
  bool RunIsHidden() const;
  bool RunHasCaps() const;

  // ==== numbering/ ====
  // ---- Numbering definitions (numbering/numbering_reader.cc) ------------------------------------
  // Reads the numbering part into the abstract lists and instances when the
  // package has one; a part that cannot be extracted leaves the document
  // without numbering. CFError 9 while another part is read.
  void ReadNumbering();
  // w:numbering and its children w:abstractNum and w:num; the rest skipped.
  void OnNumberingRoot();
  void OnNumberingChild();
  // w:abstractNum: a new definition with nine placeholder levels in its
  // sorted place (a duplicate abstractNumId ignores the element); its
  // children w:lvl, w:multiLevelType and w:tmpl (exactly 8 hexadecimal
  // digits).
  void OnAbstractNumStart();
  void OnAbstractNumChild();
  void OnAbstractNumEnd();
  // w:num: a new instance (numId 1 without the attribute; 0 and duplicates
  // ignore the element); its children w:abstractNumId and w:lvlOverride,
  // whose w:lvl and w:startOverride fill the override.
  void OnNumStart();
  void OnNumChild();
  void OnNumEnd();
  void OnLvlOverrideChild();
  void OnLvlOverrideEnd();
  // w:lvl: fills the definition's level at its ilvl (outside 0 to 8, or a
  // level already filled, ignores the element), or, in a w:lvlOverride,
  // appends an override level with the override's ilvl.
  void OnLvlStart();
  void OnLvlChild();
  void OnLvlPPrEnd();
  void OnLvlRPrEnd();
  void OnLvlEnd();
  // The label geometry of `level` from its level text: the own placeholder,
  // the units and texts (interned into the document name pool) around it,
  // flags 0x100 and 0x200; placeholders of deeper levels before it are
  // removed and a text without placeholders makes a bullet.
  void PrepareLevelGeometry(NumberingLevel& level);
  // End of w:numbering: prepares every definition (one without levels
  // borrows those of the first with the same tmpl that has levels) and
  // points every instance at its definition (null when none).
  void OnNumberingEnd();
  // The separator of each level whose text shows the level above's number
  // before its own; marks `list` hierarchical when one does.
  void PrepareLevelTexts(AbstractNum& list);

  // ---- List numbering (numbering/list_numbering.cc) ---------------------------------------------
  // The list numbering of the current paragraph (or, while the style sheet
  // is processed, paragraph style) from its numId and ilvl: counts, applies
  // the level's properties, builds the label and hands the 20 list bytes to
  // the paragraph format (or the label as text). CFError 9 for a text id
  // outside the name pool.
  void ApplyListNumbering();
  // The instance with `num_id`; null when there is none.
  NumInstance* FindNumInstance(int32_t num_id);
  // The counting of ApplyListNumbering for `instance` at `ilvl`; `labelled`
  // when the paragraph has its label already. True when the level is
  // numbered (neither bullet nor none).
  bool NumberParagraph(NumInstance& instance, int32_t ilvl, bool labelled);
  // Walks the level text of `level`: the number through SetListNumberKind,
  // a bullet through SetBulletChar, or for format none (outside the style
  // sheet) the text before the first placeholder into the paragraph.
  // `*deepest` becomes at least `ilvl` when a number was given.
  void WriteListLabel(NumInstance& instance, const NumberingLevel& level, int32_t ilvl,
                      NumberFormat format, int32_t* deepest);
  // The prefix that separates the label of `parent` from the number of
  // `level` in a hierarchical label.
  void DeriveListSeparator(const NumberingLevel& level, const NumberingLevel& parent);
  // Restart or continue for a numbered paragraph of list `identity` at
  // `ilvl`, from the sequences of earlier paragraphs.
  void ContinueOrRestartSequence(int32_t ilvl, int64_t identity);
  // Saves the run properties, font choice and text length, and clears the
  // list bytes to no numbering.
  void SaveStateForListLabel();
  // A label character: it starts a run of its own, its font chosen.
  // Returns the character.
  WCHAR BeginListLabelChar(WCHAR character);
  // The list kind and number for `value` in `format`; false, nothing
  // changed, for bullet and none. A number outside 1 to 65535 (3999 for
  // the roman kinds) becomes 1.
  bool SetListNumberKind(int32_t value, NumberFormat format);
  // Restores what the save kept and cuts the text back; without host
  // numbering appends the level's tab or space (not in the style sheet),
  // else copies the list bytes into the paragraph format and marks the
  // block as numbered.
  void RestoreStateAfterListLabel();
  // A bullet label: the Symbol font's code for `character` (in the label's
  // font), 0xB7 by default, and its size when it differs from the text's.
  void SetBulletChar(WCHAR character);
  // Clears the usage state of every level, override and list, and the
  // cursor.
  void ResetNumberingState();

  // ==== story/ ====
  // ---- Body story handlers (story/body_story_handlers.cc) ---------------------------------------
  // The width available to text in the current story and section.
  void ComputeTextWidth();
  // A child of w:body (w:sectPr skipped) or of a header, footer or text-box
  // story: w:altChunk is consumed, the rest is block content.
  void OnBodyChild();
  void OnStoryContent();
  // Block-level content of a body, a story, a cell or a wrapper.
  void OnBlockContent();
  // w:p and its children: the paragraph takes the number the first pass
  // gave it; a w:pPr formats it once (a later one is read only for its
  // section break); other children are paragraph content.
  void OnPStart();
  void OnPChild();
  // The paragraph's properties are completed once, before its first
  // content or at its end when it has none.
  void EnsureParagraphFormatted();
  // Children of w:fldSimple, w:hyperlink and the run-level wrappers.
  void OnParagraphContent();
  // Children of w:smartTag: w:smartTagPr is skipped, the rest is paragraph
  // content.
  void OnSmartTagChild();
  // w:r, and the wrappers w:customXml, w:sdt and w:smartTag; anything else
  // goes to HandleRunLevelElement.
  void OnRunLevelContent();
  // w:r and its children: w:t, w:tab, w:cr, w:br, the hyphens and w:sym
  // become text; w:rPr ends in OnRunPropertiesEnd; the rest is skipped.
  void OnRStart();
  void OnRChild();
  // False while the run's text is not to be written.
  bool CanAppendText();
  // Appends the run's characters to the builder text (0, 1 and 10
  // dropped) and emits the pending character format.
  void AppendText(const WCHAR* chars, int count);
  // Writes the paragraph mark (10, or 0 when `last`) and closes the
  // paragraph in the builder.
  void EndParagraph(bool last);
  // End of w:p: ends the paragraph (one of hidden or suppressed text that
  // added nothing is dropped); at a section boundary of the main story in
  // the second pass, moves on to the next section.
  void OnPEnd();
  // Closes the current section at the builder's text length and, unless
  // `at_story_end`, moves to the next one when there is one. Returns the
  // new 1-based section number when it advanced, else 0.
  int32_t NextSection(bool at_story_end);
  // End of a story: abandons open fields, closes the story with its end mark
  // unless its last paragraph did, and in the main story ends the last
  // section.
  void OnStoryEnd();
  // Resets the per-story formatting state before a header or footer story.
  void ResetStoryState();

  // ---- First pass: paragraphs and table outlines (story/first_pass.cc) --------------------------
  // The innermost open table's outline; CFError 9 when there is none.
  TableOutline& CurrentOutline();
  // Drops the outlines an earlier story left untaken; called when a story's
  // first pass starts.
  void BeginFirstPassStory();
  // The first pass's counterparts of the body story handlers (OnFirstPass...):
  // paragraphs take their numbers, a w:sectPr of the main story (in the body
  // or a w:pPr) opens a section, and text in the runs of the paragraph that
  // ends a section marks that section. Tracked changes are read as the
  // second pass reads them (HandleTrackedChange).
  void OnFirstPassBodyChild();
  void OnFirstPassStoryChild();
  void OnFirstPassBlockContent();
  void OnFirstPassPStart();
  void OnFirstPassPChild();
  void OnFirstPassPPrChild();
  void OnFirstPassRunChild();
  void OnFirstPassRunText(const WCHAR* chars, int count);
  void OnFirstPassTEnd();
  void OnFirstPassPEnd();
  // Ends a story's first pass: notes the last paragraph number; in the main
  // story fixes the section count (a default section when there is none)
  // and gives the document record the first section's page values.
  void OnFirstPassStoryEnd();
  // Its table handlers: BeginFirstPassTable opens an outline inside the
  // current one; rows are counted, runs of rows of one cell count merged,
  // and each cell notes its last paragraph number.
  void BeginFirstPassTable();
  void OnFirstPassTblStart();
  void OnFirstPassTblChild();
  void OnFirstPassTableContent();
  void OnFirstPassTrStart();
  void OnFirstPassTrChild();
  void OnFirstPassRowContent();
  void OnFirstPassTcStart();
  void OnFirstPassTcChild();
  void OnFirstPassCellEnd();
  void OnFirstPassRowEnd();
  // CFError 2 when no table is open, 9 when the enclosing table of a nested
  // one is not in the list.
  void OnFirstPassTableEnd();

  // ---- Pass-through and run-level handling (story/pass_through_handlers.cc) ---------------------
  // The start handler of a w:customXml's children: w:customXmlPr is skipped,
  // any other element goes to the wrapper's forward handler as if the
  // wrapper were not there.
  void OnCustomXmlChild();
  // The start handler of a w:sdt's children: only w:sdtContent is read, its
  // children by the wrapper's forward handler; w:sdtPr, w:sdtEndPr and
  // everything else are skipped.
  void OnSdtChild();
  // Tracked changes, read as the final document has them: the children of
  // w:ins and w:moveTo go to the current start handler as if the element
  // were not there; w:del and w:moveFrom are skipped with their subtree.
  // Returns true (Consumed set) for these four, false for anything else.
  bool HandleTrackedChange();
  // For block, paragraph, table and row children their handler does not
  // take: tracked changes go to HandleTrackedChange; permissions and
  // proofing marks are consumed (Consumed set, subtree skipped); anything
  // else is passed on (PassedOn) to HandleRangeMarkup.
  void HandleRunLevelElement();

  // ---- Story passes (story/story_passes.cc) -----------------------------------------------------
  // One pass (FirstPass or SecondPass) over the main document. CFError 9
  // while another part is read or without the main part, 1 without a
  // w:document root or a w:body.
  void ReadMainDocument(PartPhase pass);
  // Reads the header and footer parts of every section, linking a slot to
  // an earlier section that uses the same part.
  void ReadHeadersFooters();
  // Links slot `slot` of section `index` to the block of the section
  // `earlier`, which names the same part: a link, the inherit bit or both.
  // False when that section gives none.
  bool LinkHeaderFooter(size_t index, int32_t slot, size_t earlier);
  // Both passes over the part of slot `slot` of section `index`.
  void ReadHeaderFooterPart(size_t index, int32_t slot);
  // Ends the story held by the builder: closes its open and final
  // paragraphs and writes it as blocks into the list of its story mode.
  void FinishStory();
  // After a block was written: unless `keep`, clears the paragraph-numbering
  // block flag and storyEnded and empties the builder.
  void ResetBuilderForNextBlock(bool keep);

  // ---- Story roots (story/story_roots.cc) -------------------------------------------------------
  // The root of the main document part: w:document, else CFError 1.
  void OnDocumentRoot();
  void OnDocumentChild();
  // The root of a header or footer part: taken only in a header or footer story when it
  // matches the header/footer slot (w:hdr for slots 1 and 4, w:ftr for 3
  // and 5); any other root yields an empty story without error.
  void OnHdrFtrRoot();
  // The root of a text box's captured content: w:txbxContent, else CFError 2.
  void OnTxbxContentRoot();
  // The handlers of a header, footer or text-box story for the part phase.
  void InstallStoryHandlers();

  // ==== sections/ ====
  // ---- Section properties (sections/section_properties.cc) --------------------------------------
  // More sections than this ends the import with CFError 2: section numbers
  // and links are 16-bit in the host image.
  static constexpr size_t kMaxSections = 65535;
  // The section under the cursor; CFError 9 when there is none.
  SectionRecord& CurrentSection();
  // w:sectPr in the first pass: opens a section (AddSection) that its
  // children fill, normalised at its end.
  void OnFirstPassSectPrStart();
  void OnFirstPassSectPrEnd();
  // Appends a section with the defaults and the previous section's header
  // and footer references, makes it current and sets sectionBoundary.
  void AddSection();
  // A child of w:sectPr, into the current section: each child has its
  // handler below.
  void OnSectPrChild();
  // w:pgSz: w:w and w:h when positive, and w:orient.
  void OnPgSz(SectionRecord& section);
  // w:pgMar: the four margins and the header and footer distances.
  void OnPgMar(SectionRecord& section);
  // Equal columns, else the widths and spaces of the w:col children.
  void OnCols(SectionRecord& section);
  // The part of a w:headerReference (`header`) or w:footerReference, when
  // its relationship is an internal one of the right type, into its slot.
  void OnHeaderFooterReference(SectionRecord& section, bool header);
  // w:pgNumType: the number format and, with w:start, the first page number.
  void OnPgNumType(SectionRecord& section);
  // w:titlePg: the title-page flag, as its w:val says.
  void OnTitlePg(SectionRecord& section);
  // w:type: how the section starts.
  void OnSectionType(SectionRecord& section);
  // A w:col of unequal columns: its w:w (when not 0) and w:space become the
  // next column, up to the most columns a section holds.
  void OnColsChild();

  // ==== fields/ ====
  // ---- Fields (fields/fields.cc) ----------------------------------------------------------------
  // Whether the text being read is kept out of the builder: inside a
  // field's instruction part and inside a suppressed result.
  bool FieldSuppressesText() const;
  // For w:t: false while FieldSuppressesText; inside a result that asks for
  // it, the record's run first takes the result's format.
  bool FieldAllowsText();
  // At a story's end: the open fields are abandoned, with the current host
  // field and the records waiting to be carried.
  void AbandonOpenFields();
  // Whether a host field is current; its number, state and kind go into
  // `run` when it is given.
  bool CopyCurrentTag(CharFormatRun* run) const;
  // w:fldChar (begin, separate, end; other types do nothing) and
  // w:instrText, whose text is the instruction inside an instruction part
  // and ordinary run text elsewhere.
  void OnFldCharStart();
  void OnInstrTextStart();
  void AppendInstrText(const WCHAR* chars, int count);
  // w:fldSimple: its w:instr is parsed at once; its children but w:fldData
  // are paragraph content (skipped when the result is suppressed); its end
  // closes the field and the complex fields left open inside it.
  void OnFldSimpleStart();
  void OnFldSimpleChild();
  void OnFldSimpleEnd();
  // Opens a field of `kind` at the builder's text length; false when its
  // result is suppressed (it is nested in a suppressed result).
  bool PushField(FieldPart kind);
  // Closes the innermost field: a converted field with an empty result gets
  // a run carrying its record; the current host field is cleared.
  void PopField();
  // Parses the innermost field's instruction and acts on it: a FieldCode
  // record, a page-number record, a symbol, a link record or nothing.
  void ParseFieldInstruction();
  // The format code of a PAGE field's arguments: the first "\*" switch's
  // word when it names a page-number format, else the code of
  // `section_format` (a position in kNumberFormatNames).
  static int32_t ParsePageFormatSwitch(WideString arguments, int32_t section_format);
  // The host page-number format of a format code.
  static int32_t PageFieldFormatFromCode(int32_t code);
  // Writes a PageNumber record on an empty run, in a header or footer story
  // and while no host field is open.
  void EmitPageField(int32_t code);
  // Inserts the character of a SYMBOL field, with its \f font and \s size,
  // while the field's result is still empty.
  void InsertSymbolField(WideStringView arguments);
  // The run carrying the current field's record takes the format of the
  // result's first text.
  void ReapplyFieldResultFormat();

  // ---- Host field data (fields/field_data.cc) ---------------------------------------------------
  // Fills the field enable table from the host's list (FilterParams), or
  // with the default set when the list pointer is null; only with host
  // field support.
  void ReadFieldKindList();
  // Host field support is on and the host takes field `id` as a FieldCode
  // record.
  bool IsHostFieldEnabled(int32_t id) const;
  // Builds the FieldCode record of field `id` from its arguments and adds
  // it under the current host field's number. REQUIRES: that number is
  // set.
  void ConvertFieldToHostData(int32_t id, WideStringView arguments);
  // A HYPERLINK instruction as a LinkTarget or LinkBookmark record, made the
  // current host field; false (nothing added) when none is made.
  bool ConvertHyperlinkField(WideStringView arguments);
  // Removes the records numbered `number` and takes it off the runs; the
  // number is given again when it was the last one given in this block.
  void DropFieldRecord(int32_t number);
  // Before a block is written: the records of the current host field into
  // the carry buffers.
  void SaveOpenFieldRecords();
  // At the next character run: when the carried field is still current,
  // its records are appended to the builder's; the carry mark is cleared.
  void RestoreOpenFieldRecords();
  // The canonical spelling of a "\*" switch word, or `word` as it is.
  static void NormalizeFormatSwitch(WideString& word);

  // ---- Bookmarks and range markup (fields/bookmarks.cc) -----------------------------------------
  // For elements HandleRunLevelElement passes on (and table content):
  // w:bookmarkStart and w:bookmarkEnd go to their handlers; they and the
  // range markers of comments, custom XML and moves are consumed. Any
  // other element is left as it is.
  void HandleRangeMarkup();
  // w:bookmarkStart: a bookmark with an id and a name not yet used is
  // listed; unless a host field is open or the name is hidden, it gets a
  // Bookmark record on an empty run of its own.
  void OnBookmarkStart();
  // w:bookmarkEnd: the bookmark with its w:id is closed.
  void OnBookmarkEnd();
  // At a story's end: the bookmarks still open are closed and their
  // records removed.
  void CloseOpenBookmarks();

  // ---- Form fields (fields/form_fields.cc) ------------------------------------------------------
  // The children of a w:fldChar begin: w:ffData resets the form-field data
  // and is read into it; anything else is skipped.
  void OnFldCharChild();
  // The children of w:ffData, w:checkBox, w:ddList and w:textInput.
  void OnFfDataChild();
  void OnCheckBoxChild();
  void OnDdListChild();
  void OnTextInputChild();
  // The val attribute into `target`; false, the target unchanged, without
  // val.
  bool ReadFormFieldVal(WideString* target);
  // w:helpText or w:statusText: with a known w:type (absent: text) and a
  // non-empty val, `text` takes the value and `literal_flag` tells whether
  // it is text (set) or an AutoText name (cleared).
  void ReadFormFieldNote(WideString* text, uint32_t literal_flag);
  // Appends the form-field fragment of field `id` (FORMTEXT, FORMCHECKBOX
  // or FORMDROPDOWN) to the field data; a bookmark of the field's name is
  // removed first.
  void WriteFormFieldFragment(int32_t id);

  // ---- Hyperlinks (fields/hyperlinks.cc) --------------------------------------------------------
  // w:hyperlink: a field on the stack whose link record (or FieldCode
  // record) the runs of its text carry; its children are paragraph content
  // (skipped inside a suppressed result).
  void OnHyperlinkStart();
  // Reads the attributes of the w:hyperlink of `field` and makes its
  // record, when it has a usable target.
  void MakeHyperlinkRecord(FieldRecord& field);
  // Closes the hyperlink and the complex fields left open inside it.
  void OnHyperlinkEnd();

  // ---- Link targets (fields/link_targets.cc) ----------------------------------------------------
  // Takes the base location from the host's document location, else the
  // HyperlinkBase property, else the folder of the host's third location,
  // and stores it in the document record (as a local path for drive and UNC
  // paths and file: URLs on them). Also parses the host's first location.
  // REQUIRES: the document properties have been read.
  void ComputeBaseLocation();
  // Resolves a link target in place (LinkTargetOptions in `options`):
  // relative references are merged with the base location, absolute ones
  // re-rooted into the first location when there is one (unless their last
  // segment could leave it), file: URLs on drives and UNC paths become
  // local paths. Returns the length, 0 (the text emptied) when the target
  // cannot be used.
  size_t ResolveLinkTarget(WideString& text, uint32_t options);

  // ==== tables/ ====
  // ---- Table elements (tables/table_handlers.cc) ------------------------------------------------
  // Whether the story's builder has an open table, and whether the current
  // paragraph is the last the first pass saw in the current cell.
  bool InsideTable() const;
  bool IsLastParagraphOfCell() const;
  // The table whose elements are being read; CFError 9 when none is open.
  TableState& CurrentTable();
  // w:tbl (from block content): the table builder begins a table at the
  // current text position; its children go to OnTblChild.
  void OnTblStart();
  // Children of w:tbl: w:tblGrid, w:tblPr, the rest as table-level content.
  void OnTblChild();
  // Children of w:tblGrid: a w:gridCol with w:w (a negative width read as
  // 0) appends a grid column.
  void OnTblGridChild();
  // Table-level content (children of w:tbl and of row-level w:customXml and
  // w:sdt): the wrappers are transparent, w:tr begins a row, the rest goes
  // to HandleRunLevelElement.
  void OnTblContentChild();
  // w:tr: the current table begins a row; its children go to OnTrChild.
  void OnTrStart();
  // Children of w:tr: w:tblPrEx, w:trPr, the rest as row-level content.
  void OnTrChild();
  // Row-level content (children of w:tr and of cell-level w:customXml and
  // w:sdt): the wrappers are transparent, w:tc begins a cell, the rest goes
  // to HandleRunLevelElement.
  void OnTrContentChild();
  // w:tc: the current table begins a cell; its children go to OnTcChild.
  void OnTcStart();
  // Children of w:tc: w:tcPr, w:altChunk (dropped), the rest block content.
  void OnTcChild();
  // The ends of w:tbl, w:tr and w:tc at the current text position. A cell
  // whose nested table is followed only by one unit (the mark of its empty
  // paragraph) loses that unit, so that it ends with the nested table.
  void OnTblEnd();
  void OnTrEnd();
  void OnTcEnd();
  // Removes the unit at `position` that follows a nested table.
  void DropNestedTableEndMark(int32_t position);

  // ---- Table properties (tables/table_property_handlers.cc) -------------------------------------
  // The attributes w:type and w:w into `width`: {dxa, 0} first; a type not
  // listed gives {dxa, 0}; w:w saturating.
  void ReadWidth(WidthSpec& width);
  // A margin side or indent: its width when dxa, else 0.
  int32_t ReadMarginSide();
  // The normalised `width` becomes the table's, resolved against its text
  // width.
  void SetTableWidth(const WidthSpec& width);
  // The look bits of the current w:tblLook: the first four characters of
  // w:val as hexadecimal (0 when they are not), each on/off attribute
  // (w:firstRow ... w:noVBand) setting or clearing its own bit over them.
  // False when the element has neither form.
  bool ReadTableLook(uint32_t* look);
  // w:tblLook into the table's look, and (w:tblPrEx) into the row's.
  void SetTableLook(uint32_t look);
  void SetRowTableLook(uint32_t look);
  // w:tblLayout w:type: fixed or not, for the table and (w:tblPrEx) the row.
  void SetTableLayout();
  void SetRowTableLayout();
  bool TableLayoutIsFixed() const;
  // w:jc of w:trPr and w:tblPrEx: the row's jc (-1 not listed).
  void SetRowTableJc();
  // w:hMerge and w:vMerge w:val into the cell's merge flags; w:vAlign w:val
  // into its vAlign (-1 not listed).
  void SetCellHMerge();
  void SetCellVMerge();
  void SetCellVAlign();
  // A border (margin) element: the scratch sides start unset (at `start`);
  // the sides go to OnPBdrChild (OnMarginSideChild) and `end` copies them.
  void BeginTableBorders(ElementHandler end);
  void BeginTableMargins(const MarginSet& start, ElementHandler end);
  // Children of w:tblPr, w:tblPrEx, w:trPr and w:tcPr of the current table.
  void OnTblPrChild();
  void OnTblPrExChild();
  void OnTrPrChild();
  void OnTcPrChild();
  // w:left, w:top, w:right, w:bottom of a margin element into the scratch
  // margins.
  void OnMarginSideChild();
  // The given scratch border sides into the table's, the row's or the
  // cell's own borders.
  void OnTblBordersEnd();
  void OnRowTblBordersEnd();
  void OnTcBordersEnd();
  // The scratch margins into the table's, the row's or the cell's margins.
  void OnTblCellMarEnd();
  void OnRowTblCellMarEnd();
  void OnTcMarEnd();

  // ---- Table style formats (tables/table_style_formats.cc) --------------------------------------
  // The current paragraph and run properties from the table style's
  // compiled ones, then its wholeTable paragraph and (toggled) run streams.
  void ApplyTableStyleDefaults(const StyleRecord& style);
  // The current table style's conditional paragraph and (toggled) run
  // streams for the cell mask.
  void ApplyTableStyleConditionalProps();

  // ==== graphics/ ====
  // ---- Drawing objects (graphics/drawing_objects.cc) --------------------------------------------
  // Appends a new object (a group when `group`) and makes it current: a
  // member of the current object when there is one, else top level. Its
  // story, section and anchor text position are the current ones.
  void OpenDrawingObject(bool group);
  // Skip flag on the current object when its name carries the ignore
  // marker. CFError 9 for a name id beyond the document's name pool.
  void MarkIgnoredShape();
  // The current object's end-of-attributes bookkeeping: ignore marker,
  // inline detection, wrap distances without wrapping, fill colour.
  void FinishShapeAttributes();
  // Appends the current object's ObjectAnchor to the builder's anchors.
  void RecordObjectAnchor();
  // The number of the current object's parent; 0 at top level.
  int32_t ParentObjectNumber();
  // Makes object `number` (0: none) current.
  void EnterDrawingObject(int32_t number);

  // ---- Picture location (graphics/picture_location.cc) ------------------------------------------
  // The current attribute as an image relationship of TargetMode
  // `accepted_mode` (kTargetModeOther: either), applied to the current
  // picture: its part name and content type, or its link path. Returns the
  // TargetMode applied, kTargetModeOther when none was.
  int32_t ApplyPictureRelationship(int32_t accepted_mode);
  // The current picture's link path: the missing marker sets kMissing,
  // any other path clears it and is resolved as a link target.
  void SetPictureLinkPath();
  // Children of a blip fill: a:blip's r:embed (internal) and r:link
  // (external).
  void OnBlipFillChild();
  // The current attribute as a VML picture reference; true when it located
  // a picture (an image part, or a link path).
  bool ResolveVmlPictureRel();
  // Checks the current picture's part in the package: embedded (size set,
  // link path emptied), else linked, else missing. A metafile part's bytes
  // decide its type and give its placeable header.
  void CheckPicturePart();

  // ---- OLE references (graphics/ole_references.cc) ----------------------------------------------
  // o:OLEObject: an embedded, content-aspect object whose embedding part is
  // in the package becomes an OleReference, linked to the picture of the
  // first drawing object that shows it. Nothing under
  // FilterFlagNoOleObjects.
  void OnOleObjectStart();
  // The 1-based index of the first reference whose shape is `object`'s
  // name; 0 when the object has no name or no reference matches.
  int32_t FindOleReference(const DrawingObject& object) const;
  // The writer of picture and embedded-object records of this import.
  PictureObjectWriter MakePictureObjectWriter();

  // ---- DrawingML handlers (graphics/drawingml_handlers.cc) --------------------------------------
  // w:drawing: a wp:inline becomes an inline picture, a wp:anchor (not in a
  // text box's story) an anchored object with its picture and anchor.
  void OnDrawingStart();
  void OnDrawingChild();
  // The children both wp:anchor and wp:inline take: a:graphic,
  // wp:cNvGraphicFramePr, wp:docPr and wp:effectExtent. False for others.
  bool HandleCommonDrawingChild();
  void OnAnchorChild();
  void OnAnchorEnd();
  void OnInlineChild();
  void OnInlineEnd();
  // The wrap distances of a wrap element: left and right with `sides`, top
  // and bottom with `top_bottom`.
  void ReadWrapDistances(DrawingObject& object, bool sides, bool top_bottom);
  void OnGraphicChild();
  void OnGraphicDataChild();
  void OnPicChild();
  void OnNvPicPrChild();
  void OnCNvPicPrChild();
  void OnCNvGraphicFramePrChild();
  // wp:docPr and pic:cNvPr: hidden, and the name of a wp:docPr.
  void ReadDocPr();
  void OnDocPrChild();
  void ReadExtent();
  void ReadEffectExtent();
  void OnWrapSquareChild();
  void OnWrapTopAndBottomChild();
  void OnPositionHChild();
  void OnPositionVChild();
  void OnPositionHAlignEnd();
  void OnPositionHOffsetEnd();
  void OnPositionVAlignEnd();
  void OnPositionVOffsetEnd();
  // The graphic-frame locks of the drawing into `picture`'s flags.
  void TakeDrawingLocks(PictureRecord& picture) const;
  // Zeroes the per-drawing geometry: extents, name id and drawing flags.
  void ClearDrawingGeometry();
  // The end of every drawing: picture reset, hyperlink emptied, geometry
  // zeroed.
  void EndDrawing();

  // ---- VML attributes (graphics/vml_attributes.cc) ----------------------------------------------
  // A VML length of the current attribute in twips, with the vertical or
  // horizontal screen resolution and `default_unit` (ParseMeasure).
  int32_t VmlLength(const WCHAR* text, bool vertical, int32_t default_unit) const;
  // The readers of the current attribute, each applied to the current
  // object; true when the attribute is theirs.
  bool ParseVmlCommonAttribute();
  bool ParseVmlShapeAttribute();
  bool ParseFillAttribute();
  // coordsize (`size`) or coordorigin: up to two integers.
  void ParseCoordPair(bool size);
  // The style attribute: "name: value" pairs separated by ";".
  void ParseShapeStyle();
  void ApplyStyleProperty(DrawingObject& object, int32_t property, const WideString& value);
  // The inset attribute of v:textbox: up to four lengths.
  void ParseTextboxInset();

  // ---- VML handlers (graphics/vml_handlers.cc) --------------------------------------------------
  // w:pict (main and header or footer stories only) and w:object (every
  // story): their children, and at their end the inline conversion.
  void OnPictStart();
  void OnObjectStart();
  void BeginPictContent();
  void OnPictChild();
  void OnPictEnd();
  void OnGroupChild();
  // The attributes of a shape, rectangle, shape type or image; the type
  // reference only with `accept_type`.
  void ReadShapeAttributes(bool accept_type);
  // Ignore marker, then the box from the style's width and height (kept in
  // right and bottom until now); a box without both gets kSkip. True when
  // the object is skipped.
  bool CloseShapeBox(DrawingObject& object);
  void OnShapeStart(VmlShapeKind kind);
  void OnShapeEnd();
  void OnShapeChild();
  void OnGroupStart();
  void OnGroupEnd();
  void OnShapetypeStart();
  void OnShapetypeEnd();
  // The type attribute: merges the first template of that name.
  void ApplyShapeTypeRef();
  // A top-level text box (`top_level`) or the text box of the current shape.
  void OnTextboxStart(bool top_level);
  void OnTextboxChild();
  // v:fill of `object`: its colour, whether it fills, and a picture r:id.
  void OnFillStart(DrawingObject& object);
  // Appends the current picture to the anchored pictures as the picture of
  // `object`; the current picture is reset.
  void AttachCurrentPicture(DrawingObject& object);
  void OnImagedataStart();
  void OnImageStart();

  // ---- Anchor placement (graphics/anchor_placement.cc) ------------------------------------------
  // Appends the default text-frame block (a default frame record and the
  // empty host text block, no anchors); called once as the document opens,
  // so that it is entry 1 of the list.
  void AddDefaultFrameBlock();
  // The drawing object `number` (1-based); CFError 9 when there is none.
  DrawingObject& DrawingObjectAt(int32_t number);
  // Places the anchored objects of `block` into its bytes and empties its
  // anchor list.
  void PlaceAnchoredObjects(StreamBlock& block);
  // The absolute positions of the objects the block's anchors name; skip
  // and stacked flags on the anchors.
  void ComputeAnchorPositions(StreamBlock& block);
  // A framed text frame's box grows by half its border on every side.
  void WidenFramedBox(DrawingObject& object);
  // Moves object `number` (a group with its members) down by `delta`.
  void ShiftObject(int32_t number, int64_t delta);
  // The absolute positions of the members of group `group_number`, their
  // bounds grown into `bounds` (left, top, right, bottom) and the first
  // member with content or a picture into `*first` (0 none).
  void PositionGroupChildren(int32_t group_number, int32_t* first, std::array<int64_t, 4>& bounds);
  void ShiftGroupChildren(int32_t group_number, int64_t delta);
  // Outputs the members of group `group_number`; returns how many.
  int32_t OutputObjectGroup(int32_t group_number, StreamBlock& block);
  // The id in the block's name list of document name `name_id` (0 none),
  // added to the list when new.
  uint16_t InternBlockName(StreamBlock& block, int32_t name_id);
  // Appends the anchored record of a picture or text frame; false when
  // nothing was output.
  bool OutputPictureObject(DrawingObject& object, StreamBlock& block);
  bool OutputTextFrameObject(DrawingObject& object, StreamBlock& block);
  // The anchored head of `object` as placed, with its box and data size.
  HostAnchoredObjectHead AnchoredHead(const DrawingObject& object, int32_t width, int32_t height,
                                      uint16_t name_id, uint32_t data_size) const;

  // ---- Text-frame sizing (graphics/text_frame_sizing.cc) ----------------------------------------
  // Grows `object` so that its interior holds its content, as the host
  // window measures the content block `content` (null: no measure).
  void GrowTextFrameToHostMinimum(DrawingObject& object, HGLOBAL content);
  // The host window's measure of `content` in twips; false when there is
  // no window or block, or the host does not handle the message.
  bool AskHostForFrameExtent(HGLOBAL content, int64_t* width, int64_t* height);

  // ---- Text-box stories (graphics/text_box_stories.cc) ------------------------------------------
  // Reads as stories of their own, in story mode `story_mode` (a text frame's), the
  // captured text boxes that the anchors of blocks[first, end) name, in the
  // order of the blocks and their anchors; a group's members are read in
  // list order. Each text box's content is cleared once read.
  void ReadTextBoxStories(StoryMode story_mode, const std::vector<StreamBlock>& blocks,
                          size_t first, size_t end);
  // The text boxes of one anchor: the object `number`, or the members of
  // the group it names.
  void ReadTextBoxesOfAnchor(int32_t number);
  // Both passes over the captured content of the current object, finished
  // into the text-frame block list.
  void ReadTextBoxStory();
  // The current drawing object; null when there is none.
  DrawingObject* CurrentDrawingObject();
  // Empties the OLE references, then the drawing-object list, the
  // builder's pictures and anchors and the text-frame blocks; these stay
  // as they are while the list is empty.
  void ClearDrawingLists();

  // ==== builder/ ====
  // ---- Result assembly (builder/result_assembly.cc) ---------------------------------------------
  // Assembles the result image into the result block.
  void BuildResult();
  // Completes the section records for the host; returns their byte total.
  uint64_t MeasureSections();
  // Writes the section records at `destination`; returns the address after
  // them. REQUIRES: MeasureSections has run and its total is writable.
  uint8_t* WriteSections(uint8_t* destination);
  // Empties the builder's paragraph, format, run and font lists.
  void ClearBuilderScratch();

  // Data. The call's arguments and the caller's parameters (cf_import.cc):
  HGLOBAL m_inputBlock;
  HANDLE m_file;
  const void* m_inputAddress;
  uint8_t* m_resultSlot;
  INT_PTR m_reserved;
  // Null when absent or unusable (not readable and writable for 514 bytes).
  uint8_t* m_params;
  // COM for the calling thread, released with the object (also when the
  // constructor throws after it).
  ComApartment m_com;
  uint32_t m_hostFlags = 0;
  WideString m_firstLocation;
  WideString m_documentLocation;
  WideString m_thirdLocation;
  // The host window from FilterParams, kept when it names a window.
  HWND m_hostWindow = nullptr;
  // Where the input block is locked (null while it is not).
  const uint8_t* m_inputLocked = nullptr;
  // The bytes read from a file input.
  SharedBuffer m_inputBuffer;

  // The state of each concern, one struct per folder, in folder order.
  XmlState m_xmlState;
  PackageState m_packageState;
  FontState m_fontState;
  StyleState m_styleState;
  FormattingState m_formattingState;
  NumberingState m_numberingState;
  StoryState m_storyState;
  SectionState m_sectionState;
  FieldState m_fieldState;
  TableImportState m_tableState;
  DrawingState m_drawingState;
  BuilderState m_builderState;

  // The document builder, reading the builder, section and story state
  // through its owner: declared after them.
  ImportBuilderOwner m_builderOwner{
      &m_builderState.blockFlags,
      &m_builderState.featureMask,
      &m_sectionState.sectionSpans,
      &m_storyState.storyMode,
      &m_builderState.documentNames,
      &m_packageState,
      {&m_drawingState.oleReferences, &m_drawingState.oleObjectCount, &m_storyState.screen}};
  HostImageBuilder m_builderStorage{&m_builderOwner};
  HostImageBuilder* m_builder = &m_builderStorage;
};

#endif  // ZR_IMPORT_CF_IMPORT_H_
