// CFImport: everything one import holds, from the caller's arguments to the
// document under construction, and the driver that reads the parts of a
// package in their fixed order.
//
// The object is the SAX content handler (first base) and error handler
// (second base) of every parse: the reader's events are dispatched to member
// handlers through the element-handler stack. Its member functions are
// defined in the file of the concern they belong to (sax_dispatch.cc,
// attribute_cursor.cc, part_parser.cc, package_directory.cc and so on).
#ifndef ZR_IMPORT_CF_IMPORT_H_
#define ZR_IMPORT_CF_IMPORT_H_

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "attribute_cursor.h"
#include "com.h"
#include "com_apartment.h"
#include "com_ptr.h"
#include "global_block.h"
#include "host_block_records.h"
#include "host_document_record.h"
#include "import_flags.h"
#include "msxml.h"
#include "name_tables.h"
#include "package_directory.h"
#include "sax_content_handler_impl.h"
#include "sax_dispatch.h"
#include "sax_error_handler_impl.h"
#include "scoped_variant.h"
#include "screen_com_services.h"
#include "shared_buffer.h"
#include "user.h"
#include "win32.h"
#include "zip_package.h"

// Bits of CFImport's compatibility flags.
enum CompatFlags : uint32_t {
  // A paragraph with a positive left indent gets an implicit tab stop there.
  HangingIndentTab = 0x1,
  // A table cell's left margin is at least half its left border's width.
  HalfBorderCellMargin = 0x2,
};

class CFImport : public SAXContentHandlerImpl, public SAXErrorHandlerImpl {
 public:
  // The lowest and highest host versions imported; a newer one is imported
  // as kHighestHostVersion.
  static constexpr int32_t kLowestHostVersion = 1400;
  static constexpr int32_t kHighestHostVersion = 1510;
  static constexpr int32_t kInitialTabInterval = 720;
  static constexpr size_t kDefaultTabCount = HostParagraphFormat::kTabCount;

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

  // ---- The import as a whole (cf_import.cc) --------------------------------
  // Performs the whole import. On success the result block belongs to the
  // caller and its handle stands in the ImportResultSlot; failures are
  // thrown (CFError, std::bad_alloc, ComError) and leave the caller's
  // records unchanged.
  void Run();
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

  // ---- ISAXContentHandler (sax_dispatch.cc) --------------------------------
  HRESULT startDocument() override;
  HRESULT endDocument() override;
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                       int local_name_length, const WCHAR* qname, int qname_length,
                       ISAXAttributes* attributes) override;
  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                     int local_name_length, const WCHAR* qname, int qname_length) override;
  HRESULT characters(const WCHAR* chars, int length) override;

  // ---- ISAXErrorHandler (sax_dispatch.cc) ----------------------------------
  HRESULT fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;

  // ---- Element-handler stack (sax_dispatch.cc) -----------------------------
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
  // The key of the element being started or ended.
  ElementKey CurrentElementKey() const {
    return MakeElementKey(m_context->namespace_id, m_context->element_id);
  }

  // ---- Text collection (text_collection.cc) --------------------------------
  // Text handler: appends the units to the text target, when one is set.
  void AppendCollectedText(const WCHAR* chars, int count);
  // End handler pairing with it: no text target, no text handler.
  void EndTextCollection();
  // The current element's character data, its children's included, goes
  // into `target` (emptied first); its child elements are skipped.
  void CollectTextInto(std::u16string* target);
  // CollectTextInto with `end` as the end handler, which must call
  // EndTextCollection before it acts on the text.
  void CaptureElementText(std::u16string* target, ElementHandler end);

  // ---- Pass-through and run-level handling (pass_through_handlers.cc) ------
  // For a child of w:customXml: w:customXmlPr is skipped, any other element
  // is handled by `content` as if the wrapper were not there.
  void PassCustomXmlChild(ElementHandler content);
  // For a child of w:sdt: only w:sdtContent is read, its children by
  // `content`; w:sdtPr, w:sdtEndPr and everything else are skipped.
  void PassSdtChild(ElementHandler content);
  // For block, paragraph, table and row children their handler does not
  // take: tracked changes, permissions and proofing marks are consumed
  // (Consumed set, subtree skipped); anything else is passed on (PassedOn).
  void HandleRunLevelElement();

  // ---- Attributes (attribute_cursor.cc) ------------------------------------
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

  // ---- Markup compatibility (markup_compatibility.cc) ----------------------
  // Every element of the markup-compatibility namespace comes here instead
  // of to the current start handler: the first Fallback of a top-level
  // AlternateContent is read with the surrounding handler, the rest skipped.
  void HandleMarkupCompatibility();
  void OnAlternateContentEnd();

  // ---- Part parsing (part_parser.cc) ---------------------------------------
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
  bool ReadPart(std::u16string_view part_name, PartPhase phase, ElementHandler root);

  // ---- Subtree capture (subtree_capture.cc) --------------------------------
  // Starts writing the element being started, with its subtree, as XML text.
  void BeginCapture(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                    int local_name_length, const WCHAR* qname, int qname_length);
  // Fills the attributes object with the namespace declarations in scope.
  HRESULT WriteCaptureStartElement();
  // The namespace declarations in scope at the current element, nearer ones
  // replacing farther ones of the same qualified name.
  void CollectNamespaceDeclarations(std::map<std::u16string, std::u16string>* out) const;
  // Ends the running capture and stores its text with the current drawing
  // object (story modes 0 and 2 only).
  void EndCapture();
  // Moves the captured text (`text`, a VT_BSTR) into the captured-content
  // VARIANT of the current drawing object and marks the object as holding
  // captured content. False when there is no such object: the text is then
  // dropped. The drawing-object list provides this.
  virtual bool StoreCapturedContent(VARIANT* text);

  // ---- Package directory (package_directory.cc) ----------------------------
  void ReadContentTypes();
  void ReadPackageRelationships();
  void SelectMainPart();
  void ReadPartRelationships(std::u16string_view part_name);
  const ContentTypeEntry* FindPartByContentType(ContentTypeId type) const;
  const ContentTypeEntry* FindOverrideByPartName(std::u16string_view part_name) const;
  const ContentTypeEntry* FindDefaultByExtension(std::u16string_view part_name) const;
  ContentTypeId GetPartContentType(std::u16string_view part_name) const;
  const RelationshipEntry* FindRelationshipById(std::u16string_view id) const;
  void ResolveTargetPath(std::u16string& target) const;
  void OnTypesStart();
  void OnTypesChild();
  void OnRelationshipsStart();
  void OnRelationshipsChild();

  // ---- Document properties (document_properties.cc) ------------------------
  // Reads the core properties part, then the extended properties part.
  void ReadDocumentProperties();
  void OnCorePropertiesStart();
  void OnCorePropertiesChild();
  void OnTitleEnd();
  void OnPropertiesStart();
  void OnPropertiesChild();
  void OnApplicationEnd();
  void OnHyperlinkBaseEnd();

  // ---- Settings (settings_reader.cc) ---------------------------------------
  void ReadSettings();
  void OnSettingsStart();
  void OnSettingsChild();
  void OnCompatChild();

  // ---- Default tab stops (default_tab_stops.cc) ----------------------------
  // Stores the default tab interval and lays out the 14 default tab slots:
  // slot k is {1, (k + 1) x interval} while that lies between 1 and 0x7FFE,
  // the rest {1, 0x7FFF}. A negative interval counts as a very large one.
  void SetDefaultTabInterval(int32_t interval);

 protected:
  // ---- Call arguments ------------------------------------------------------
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

  // ---- Host flags ----------------------------------------------------------
  uint32_t m_hostFlags = 0;

  // ---- Location strings ----------------------------------------------------
  std::u16string m_firstLocation;
  std::u16string m_documentLocation;
  std::u16string m_thirdLocation;

  // ---- Input pointer -------------------------------------------------------
  // Where the input block is locked (null while it is not).
  const uint8_t* m_inputLocked = nullptr;

  // ---- MSXML version -------------------------------------------------------
  // -1 none yet, 0 for 6.0, 1 for 4.0, 2 for 3.0.
  int32_t m_msxmlVersion = -1;

  // ---- Capture -------------------------------------------------------------
  ComPtr<IMXAttributes> m_captureAttributes;
  ComPtr<ISAXAttributes> m_captureAttributeList;
  ComPtr<IMXWriter> m_captureWriter;
  ComPtr<ISAXContentHandler> m_captureHandler;
  ScopedVariant m_captureOutput;

  // ---- Styles, fonts, code pages, theme fonts, background ------------------
  // (The style list, font table, theme font slots and background shading
  // come with the readers of those parts.)
  UINT m_ansiCodePage = 0;
  DWORD m_windowColor = 0;
  DWORD m_windowTextColor = 0;

  // ---- Drawings ------------------------------------------------------------
  // (The drawing-object list, text-frame blocks, pictures, shape-type
  // template and OLE references come with the drawing handlers.)
  // 1-based number of the current drawing object; 0 for none.
  int32_t m_drawingObjectNumber = 0;

  // ---- Properties and numbering --------------------------------------------
  // (Token streams, numbering definitions and run-property scratch come with
  // the property and numbering readers.)

  // ---- Builder -------------------------------------------------------------
  // (The embedded HostImageBuilder comes with the document builder.)

  // ---- Host ----------------------------------------------------------------
  int32_t m_hostVersion = 0;
  uint32_t m_featureMask = 0;
  GlobalBlock m_result;
  // Block flags of the block being built: font names, character styles and
  // paragraph styles.
  uint16_t m_blockFlags = 0x19;
  // The host window from FilterParams, kept when it names a window.
  HWND m_hostWindow = nullptr;

  // ---- Main story ----------------------------------------------------------
  // (The main story's written blocks come with the story passes.)

  // ---- Story context -------------------------------------------------------
  ScreenResolution m_screen;
  int32_t m_textWidth = 0;
  // 0 main document, 2 header or footer, 6 and 7 text boxes.
  int32_t m_storyMode = 0;
  int32_t m_headerFooterSlot = 0;

  // ---- Sections ------------------------------------------------------------
  // (Section records and spans come with the first pass.)

  // ---- Document properties -------------------------------------------------
  std::u16string m_titleText;
  std::u16string m_applicationText;

  // ---- Text collection -----------------------------------------------------
  std::u16string* m_textTarget = nullptr;

  // ---- Document record -----------------------------------------------------
  HostDocumentRecord m_documentRecord;

  // ---- Import flags --------------------------------------------------------
  uint32_t m_importFlags = 0;

  // ---- Fields --------------------------------------------------------------
  // (The field stack, field enable table and form-field data come with the
  // field handlers.)
  std::u16string m_hyperlinkBase;

  // ---- Document versions ---------------------------------------------------
  std::array<int32_t, 4> m_writerVersion{};
  uint32_t m_compatFlags = HangingIndentTab | HalfBorderCellMargin;
  int32_t m_defaultTabInterval = 0;
  std::array<HostTabStop, kDefaultTabCount> m_defaultTabs{};

  // ---- Input buffer --------------------------------------------------------
  // The bytes read from a file input.
  SharedBuffer m_inputBuffer;

  // ---- Package -------------------------------------------------------------
  ZipPackage m_package;

  // ---- Dispatch ------------------------------------------------------------
  PartPhase m_partPhase = PartPhase::None;
  uint32_t m_parseFlags = 0;
  // Indexed by depth; entry 0 is the document level.
  std::vector<ElementContext> m_contexts;
  ElementContext* m_context = nullptr;
  int32_t m_depth = 0;
  int32_t m_skipDepth = 0;
  int32_t m_captureDepth = 0;
  int32_t m_alternateContentNesting = 0;
  // Elements started in the current parse (1 for the root).
  int32_t m_elementCounter = 0;
  // The running paragraph number of the first pass.
  int32_t m_paragraphNumber = 0;

  // ---- Attributes ----------------------------------------------------------
  AttributeCursor m_attributes;

  // ---- Package directory ---------------------------------------------------
  std::vector<ContentTypeEntry> m_overrides;
  std::vector<ContentTypeEntry> m_defaults;
  std::u16string m_mainPartName;
  ContentTypeId m_mainPartContentType = -1;
  std::u16string m_relationshipSuffix = u".rels";
  std::vector<RelationshipEntry> m_packageRelationships;
  std::vector<RelationshipEntry> m_partRelationships;
  std::u16string m_currentPartName;
  std::u16string m_currentPartFolder;

  // ---- Font record ---------------------------------------------------------
  // (The font-table record being read comes with the font-table reader.)

  // ---- Handler stack -------------------------------------------------------
  // Indexed by depth, as long as the context stack.
  std::vector<HandlerFrame> m_frames;
  ElementHandler m_startHandler = nullptr;
  ElementHandler m_runningEndHandler = nullptr;
  TextHandler m_textHandler = nullptr;

  // ---- Property blocks -----------------------------------------------------
  // (Paragraph and run properties come with the property handlers.)

 private:
  // Takes the host version, window, locations and flags from FilterParams,
  // or drops the block when it is not readable and writable.
  void ReadFilterParams();
  // Rejects a compound file and opens the package over the bytes; throws
  // CFError 1.
  void OpenPackage(const uint8_t* bytes, size_t size);
  // Brings the dispatch to its state before a parse: no element open, no
  // skip, no capture, no AlternateContent, no text collection.
  void ResetDispatchState();
  // Grows both stacks to depth + kStackGrowth entries.
  void GrowStacks();
};

#endif  // ZR_IMPORT_CF_IMPORT_H_
