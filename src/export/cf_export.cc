/*
 * Drives the conversion of a host image into a package, from checked input to delivered output.
 * The constructors only prepare state; Run then opens the image, lets the readers and part writers
 * work on the shared state structs, and stores the result. A text frame goes another way:
 * InitNested takes the frame's content as its image, and the story is written into the parent's
 * tree, with no package of its own. Failures travel as exceptions, and the destructor releases
 * whatever was still held.
 */
#include "export/cf_export.h"

#include <cstring>

#include "export/package/part_uri.h"
#include "hostimage/host_trailer_records.h"
#include "hostimage/host_versions.h"
#include "runtime/com/com_services.h"
#include "runtime/filter_error.h"
#include "runtime/memory/filter_heap.h"
#include "runtime/memory/little_endian.h"
#include "runtime/tables/country_table.h"
#include "runtime/text/wide_string.h"
#include "zrdox/filter_params.h"

namespace {

constexpr WCHAR kDocumentPartName[] = WTEXT("/word/document.xml");
// Bytes of the output cell (a handle) and of the size cell.
constexpr SIZE_T kOutputCellSize = 8;
constexpr SIZE_T kSizeCellSize = 4;

// The relationship each XML part writer's content type gets, and whether it
// comes from the package (true) or from "/word/document.xml".
struct PartRelationship {
  ContentTypeId contentType;
  RelationshipTypeId relationshipType;
  bool fromPackage;
};

// clang-format off
constexpr PartRelationship kPartRelationships[] = {
    {kContentTypeExtendedProperties, kRelationshipExtendedProperties, true},
    {kContentTypeFontTable,          kRelationshipFontTable,          false},
    {kContentTypeFooter,             kRelationshipFooter,             false},
    {kContentTypeHeader,             kRelationshipHeader,             false},
    {kContentTypeNumbering,          kRelationshipNumbering,          false},
    {kContentTypeStyles,             kRelationshipStyles,             false},
    {kContentTypeCoreProperties,     kRelationshipCoreProperties,     true},
};
// clang-format on

// The header of the image of `size` bytes at `data`, a host version this
// converter reads whose blocks begin inside the image; ends the export with
// UnsupportedVersion for a newer host, else with InvalidFormat when it is
// not. REQUIRES: `size` >= HostImageHeader::kSize.
HostImageHeader CheckedImageHeader(const uint8_t* data, SIZE_T size) {
  const HostImageHeader header = HostImageHeader::Read(data);
  if (header.version > kHighestHostVersion) ThrowCFError(FilterError::UnsupportedVersion);
  // The first block may start right behind the header, but not at `size`, where no byte of it
  // would be inside the image.
  if (header.version < kLowestHostVersion || header.blockCount == 0 ||
      header.firstBlockOffset < HostImageHeader::kSize || header.firstBlockOffset >= size) {
    ThrowCFError(FilterError::InvalidFormat);
  }
  return header;
}

}  // namespace

CFExport::CFExport(HGLOBAL input, HANDLE output_file, HGLOBAL* output_cell, const void* params,
                   int32_t* size_cell) {
  m_image.input = input;
  m_image.params = static_cast<const uint8_t*>(params);
  m_package.outputFile = output_file;
  m_package.outputCell = output_cell;
  m_package.sizeCell = size_cell;
  // The name pool and its counter are reached through pointers, so that a nested export can use
  // those of its parent with the same code.
  m_image.objectNames = &m_image.ownObjectNames;
  m_image.objectNameNumber = &m_image.ownObjectNameNumber;
  SetDefaults();
}

CFExport::CFExport(std::span<const uint8_t> image, const uint8_t* params, CFExport* parent)
    : m_parent(parent) {
  m_image.data = image.data();
  m_image.size = image.size();
  m_image.params = params;
  // The parent's pointer is copied, not the address of its own pool, so a frame inside a frame
  // still reaches the pool of the outermost export.
  m_image.objectNames = parent != nullptr ? parent->m_image.objectNames : &m_image.ownObjectNames;
  m_image.objectNameNumber =
      parent != nullptr ? parent->m_image.objectNameNumber : &m_image.ownObjectNameNumber;
  // This clears the header, so it has to run before the header is read below. An image that is
  // null or shorter than a header keeps the cleared one.
  SetDefaults();
  if (parent != nullptr) m_story.mode = StoryMode::kFrameOfBody;
  if (image.data() != nullptr && image.size() >= HostImageHeader::kSize) {
    m_image.header = HostImageHeader::Read(image.data());
    m_image.hostVersion = m_image.header.version;
  }
  RestartStory();
}

// The image stays empty until InitNested takes the content of `frame`.
CFExport::CFExport(CFExport* parent, ExportFrame* frame)
    : CFExport(std::span<const uint8_t>(), nullptr, parent) {
  m_objects.frame = frame;
}

CFExport::~CFExport() {
  FreeObjects();
  // OpenInput sets the data pointer only once the lock has succeeded, so a failed lock is not
  // undone here. A reader or nested export has data but no input handle, and its bytes belong to
  // someone else.
  if (m_image.data != nullptr && m_image.input != nullptr) GlobalUnlock(m_image.input);
  // Still set after output to a file, or when the export failed before the handover; SaveOutput
  // clears it once the caller owns the block.
  if (m_package.outputBlock != nullptr) {
    if (m_package.outputData != nullptr) GlobalUnlock(m_package.outputBlock);
    GlobalFree(m_package.outputBlock);
  }
  // The trees hold DOM documents: they go while COM is still initialised
  // (m_com goes last).
  m_package.documentRoot = nullptr;
  m_package.opc.reset();
}

void CFExport::SetDefaults() {
  m_xml.numberStream.Reset(0);
  m_image.header = HostImageHeader{};
  m_sections.ResetForStory();
  InitDefaultTabs(kDefaultTabInterval);
  m_image.pageRecord = ExportPageSettings{};
  m_story.ResetForStory();
  m_formatting.ResetForStory();
  m_image.dpi = ScreenResolution{0, 0};
}

void CFExport::OpenInput() {
  if (m_image.input == nullptr) ThrowCFError(FilterError::InvalidFormat);
  const SIZE_T size = GlobalSize(m_image.input);
  // A block holding just the header is refused as well, since no story block could follow it.
  if (size <= HostImageHeader::kSize) ThrowCFError(FilterError::InvalidFormat);
  const auto* image = static_cast<const uint8_t*>(GlobalLock(m_image.input));
  if (image == nullptr) ThrowCFError(FilterError::InvalidFormat);
  // From here on the destructor unlocks the input, so the checks below can throw without cleaning
  // up.
  m_image.data = image;
  m_image.size = size;

  m_image.header = CheckedImageHeader(m_image.data, m_image.size);
  m_image.hostVersion = m_image.header.version;
  RestartStory();

  // Both cells are written only at the very end: they are checked now,
  // before anything is built.
  if (m_package.outputFile == INVALID_HANDLE_VALUE &&
      (m_package.outputCell == nullptr || IsBadWriteBlock(m_package.outputCell, kOutputCellSize))) {
    ThrowCFError(FilterError::WriteFailed);
  }
  if (m_package.sizeCell == nullptr || IsBadWriteBlock(m_package.sizeCell, kSizeCellSize)) {
    ThrowCFError(FilterError::WriteFailed);
  }

  // An unreadable parameter block counts as an absent one and does not fail the export.
  if (m_image.params != nullptr && IsBadReadBlock(m_image.params, filter_params::kSize))
    m_image.params = nullptr;
  if (m_image.params != nullptr) {
    const uint16_t country = GetU16(m_image.params + filter_params::kCountryCode);
    // Country 0 leaves the language as it was.
    if (country != 0) m_image.lcid = CountryCodeToLcid(country);
  }
  GetScreenDpi(&m_image.dpi);

  m_package.opc = OpcPackage::Create();
  if (m_package.opc == nullptr) ThrowCFError(FilterError::Internal);
  const PartUri document_name(kDocumentPartName, PartUri::kPartName);
  m_package.documentPart = m_package.opc->AddPart(document_name, kContentTypeDocumentMain);
  if (m_package.documentPart == nullptr) ThrowCFError(FilterError::Internal);
  if (m_package.opc->AddRelationship(document_name, OpcRelationship::kInternal,
                                     kRelationshipOfficeDocument) == nullptr) {
    ThrowCFError(FilterError::Internal);
  }

  // Interned first, which gives it the id 1 that the list code expects for ".".
  m_formatting.listTextPool.InternChars(WTEXT("."), 1);
  // Font indexes are 1-based, so in a list still empty these three become 1, 2 and 3, and
  // symbolFontIndex is 3.
  AddFontByName(WTEXT("Arial"), 0x22, 0);
  AddFontByName(WTEXT("Times New Roman"), 0x12, 0);
  m_fonts.symbolFontIndex = AddFontByName(WTEXT("Symbol"), 0x12, 2);
}

// The order carries data from step to step. Page-number starts need the resolved sections, and
// CollectObjects fixes relationship ids and names before any story uses them. Headers and footers
// come before the document, whose section properties refer to their ids. Numbering and fonts come
// last, because styles and stories register lists and fonts while they are written.
void CFExport::Run() {
  OpenInput();
  ReadDocumentHeader();
  ResolveSectionBreaks();
  CollectPageNumberStarts();
  WriteCoreProperties();
  WriteAppProperties();
  WriteStyles();
  CollectObjects();
  WriteHeadersFooters();
  WriteDocument(nullptr);
  WriteNumbering();
  WriteFontTable();
  SaveOutput();
}

void CFExport::SaveOutput() {
  // A package that cannot be stored is a failed write (Write throws), never
  // a success without output.
  m_package.opc->Write();
  const uint32_t size = m_package.opc->SaveZip(&m_package.outputBlock);
  // The size cell is a signed 32-bit value, so a package above 2147483647 bytes cannot be
  // reported. A size of 0 means that no package was stored.
  if (size == 0 || size > static_cast<uint32_t>(INT32_MAX)) ThrowCFError(FilterError::OutOfMemory);
  m_package.outputSize = static_cast<int32_t>(size);

  if (m_package.outputFile == INVALID_HANDLE_VALUE) {
    std::memcpy(m_package.outputCell, &m_package.outputBlock, sizeof m_package.outputBlock);
    // The caller owns the block now; clearing the member keeps the destructor from freeing it.
    m_package.outputBlock = nullptr;
  } else {
    // For a file the block stays with this object, and the destructor unlocks and frees it, also
    // when the write throws.
    m_package.outputData = GlobalLock(m_package.outputBlock);
    if (m_package.outputData == nullptr) ThrowCFError(FilterError::OutOfMemory);
    // The file ends where the package does. A file that cannot be cut (a
    // pipe) is written all the same.
    SetEndOfFile(m_package.outputFile);
    // The cut was made at the current position, and the write extends the file from there: at
    // position 100 of a 900-byte file, a package of 300 bytes leaves 400 bytes.
    WriteFileOrThrow(m_package.outputFile, m_package.outputData, size,
                     static_cast<int32_t>(FilterError::WriteFailed));
  }
  // Written last, so a failed save leaves the size cell untouched.
  std::memcpy(m_package.sizeCell, &m_package.outputSize, sizeof m_package.outputSize);
}

XmlWriterNode* CFExport::AddPart(WideStringView name, ContentTypeId content_type,
                                 OpcRelationship** relationship) {
  // Cleared first, so that each early return leaves the caller a null relationship.
  if (relationship != nullptr) *relationship = nullptr;
  const PartRelationship* entry = nullptr;
  for (const PartRelationship& candidate : kPartRelationships) {
    if (candidate.contentType == content_type) entry = &candidate;
  }
  if (m_package.opc == nullptr || entry == nullptr || m_package.documentPart == nullptr)
    return nullptr;
  OpcPart* part = m_package.opc->AddPart(PartUri(name, PartUri::kPartName), content_type);
  if (part == nullptr) return nullptr;
  OpcRelationship* added =
      entry->fromPackage ? m_package.opc->AddRelationship(part->name(), OpcRelationship::kInternal,
                                                          entry->relationshipType)
                         : m_package.documentPart->AddRelationship(
                               part->name(), OpcRelationship::kInternal, entry->relationshipType);
  if (relationship != nullptr) *relationship = added;
  // The caller gets a root to fill only when both the part and its relationship exist.
  return added != nullptr ? part->GetRoot() : nullptr;
}

std::vector<FontEntry>& CFExport::FontList() {
  // The call climbs to the outermost export, so font indexes taken at any nesting depth refer to
  // one list.
  return m_parent != nullptr ? m_parent->FontList() : m_fonts.list;
}

const std::vector<StyleEntry>& CFExport::StyleList() const {
  return m_parent != nullptr ? m_parent->StyleList() : m_styles.list;
}

void CFExport::ResetNumberStream(WCHAR fill) { m_xml.numberStream.Reset(fill); }

void CFExport::InitNested(ExportStoryList list) {
  if (m_parent == nullptr || m_objects.frame == nullptr) ThrowCFError(FilterError::Internal);
  const ExportFrame& frame = *m_objects.frame;
  // This makes the header readable. Content of exactly kSize bytes passes here but fails in
  // CheckedImageHeader, because no offset is both at least kSize and below the size.
  if (frame.content.size() < HostImageHeader::kSize) ThrowCFError(FilterError::InvalidFormat);
  m_image.data = frame.content.data();
  m_image.size = frame.content.size();
  m_image.header = CheckedImageHeader(m_image.data, m_image.size);
  m_image.hostVersion = m_image.header.version;
  // Replaces the body mode that the constructor assumed.
  m_story.mode = list == ExportStoryList::kHeadersFooters ? StoryMode::kFrameOfHeaderFooter
                                                          : StoryMode::kFrameOfBody;
  // The frame's record gives the page its text is laid out on.
  m_image.documentRecord = frame.documentRecord;
  m_image.documentRecordSize = frame.documentRecordSize;
  // Without a record the page settings remain those of SetDefaults.
  if (frame.documentRecord != nullptr) {
    const HostDocumentHead head = HostDocumentHead::Read(frame.documentRecord);
    m_image.documentHeadSize = head.headSize;
    m_image.pageRecord =
        ExportPageSettings{head.pageWidth,   head.pageHeight,   head.marginLeft, head.marginTop,
                           head.marginRight, head.marginBottom, head.background};
  }
  const CFExport& parent = *m_parent;
  // These are copies taken at this moment, so the parent must have its own values before a nested
  // run starts. The font and style lists are not copied but looked up through the parent.
  m_image.lcid = parent.m_image.lcid;
  m_image.dpi = parent.m_image.dpi;
  m_styles.count = parent.m_styles.count;
  m_fonts.symbolFontIndex = parent.m_fonts.symbolFontIndex;
  // The walk set up by the constructor belonged to the empty image, so it starts again on the
  // frame's content.
  RestartStory();
}

void CFExport::RunNested(XmlWriterNode* node, ExportStoryList list) {
  InitNested(list);
  WriteDocument(node);
}
