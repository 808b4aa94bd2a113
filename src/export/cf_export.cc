#include "export/cf_export.h"

#include <cstring>

#include "export/package/part_uri.h"
#include "runtime/filter_error.h"
#include "runtime/filter_heap.h"
#include "runtime/little_endian.h"
#include "runtime/text_helpers.h"

namespace {

constexpr WCHAR kDocumentPartName[] = u"/word/document.xml";
// The parameter block's telephone country code.
constexpr uint32_t kParamCountryCode = 254;
// Bytes of the output cell (a handle) and of the size cell.
constexpr SIZE_T kOutputCellSize = 8;
constexpr SIZE_T kSizeCellSize = 4;

// The relationship each XML part writer's content type gets, and whether it
// comes from the package (true) or from "/word/document.xml".
struct PartRelationship {
  ContentTypeId content_type;
  RelationshipTypeId relationship_type;
  bool from_package;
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

}  // namespace

CFExport::CFExport(HGLOBAL input, HANDLE output_file, HGLOBAL* output_cell, const void* params,
                   int32_t* size_cell)
    : m_inputImage(input),
      m_outputFile(output_file),
      m_outputCell(output_cell),
      m_sizeCell(size_cell),
      m_params(static_cast<const uint8_t*>(params)) {
  m_objectNames = &m_ownObjectNames;
  m_objectNameNumber = &m_ownObjectNameNumber;
  SetDefaults();
}

CFExport::CFExport(const uint8_t* image, size_t image_size, const uint8_t* params, CFExport* parent)
    : m_parent(parent), m_image(image), m_imageSize(image_size), m_params(params) {
  m_objectNames = parent != nullptr ? parent->m_objectNames : &m_ownObjectNames;
  m_objectNameNumber = parent != nullptr ? parent->m_objectNameNumber : &m_ownObjectNameNumber;
  SetDefaults();
  if (parent != nullptr) m_storyMode = StoryMode::kFrameOfBody;
  if (image != nullptr && image_size >= HostImageHeader::kSize) {
    m_header = HostImageHeader::Read(image);
    m_hostVersion = m_header.version;
  }
  RestartStory();
}

CFExport::~CFExport() {
  if (m_image != nullptr && m_inputImage != nullptr) GlobalUnlock(m_inputImage);
  if (m_outputBlock != nullptr) {
    if (m_outputData != nullptr) GlobalUnlock(m_outputBlock);
    GlobalFree(m_outputBlock);
  }
  // The trees hold DOM documents: they go while COM is still initialised
  // (m_com goes last).
  m_documentRoot = nullptr;
  m_package.reset();
}

void CFExport::SetDefaults() {
  m_numberStream.Reset(0);
  m_header = HostImageHeader{};
  m_currentSection = HostSectionView{};
  InitDefaultTabs(kDefaultTabInterval);
  m_pageRecord = ExportPageSettings{};
  m_paragraph = ExportParagraph{};
  m_charFormat = HostCharFormat{};
  m_paraFormat = HostParagraphFormat{};
  m_paraNumbering = ExportParaNumbering{};
  m_runFont = ExportRunFont{};
  m_dpi = ScreenResolution{0, 0};
}

void CFExport::OpenInput() {
  if (m_inputImage == nullptr) ThrowCFError(FilterError::InvalidFormat);
  const SIZE_T size = GlobalSize(m_inputImage);
  if (size <= HostImageHeader::kSize) ThrowCFError(FilterError::InvalidFormat);
  const auto* image = static_cast<const uint8_t*>(GlobalLock(m_inputImage));
  if (image == nullptr) ThrowCFError(FilterError::InvalidFormat);
  m_image = image;
  m_imageSize = size;

  m_header = HostImageHeader::Read(m_image);
  m_hostVersion = m_header.version;
  if (m_hostVersion > kHostVersionMaximum) ThrowCFError(FilterError::UnsupportedVersion);
  if (m_hostVersion < kHostVersionMinimum || m_header.block_count == 0 ||
      m_header.first_block_offset < HostImageHeader::kSize ||
      m_header.first_block_offset >= m_imageSize) {
    ThrowCFError(FilterError::InvalidFormat);
  }
  RestartStory();

  // Both cells are written only at the very end: they are checked now,
  // before anything is built.
  if (m_outputFile == INVALID_HANDLE_VALUE &&
      (m_outputCell == nullptr || IsBadWriteBlock(m_outputCell, kOutputCellSize))) {
    ThrowCFError(FilterError::WriteFailed);
  }
  if (m_sizeCell == nullptr || IsBadWriteBlock(m_sizeCell, kSizeCellSize)) {
    ThrowCFError(FilterError::WriteFailed);
  }

  if (m_params != nullptr && IsBadReadBlock(m_params, kParamsSize)) m_params = nullptr;
  if (m_params != nullptr) {
    const uint16_t country = GetU16(m_params + kParamCountryCode);
    if (country != 0) m_lcid = CountryCodeToLcid(country);
  }
  GetScreenDpi(&m_dpi);

  m_package = OpcPackage::Create();
  if (m_package == nullptr) ThrowCFError(FilterError::Internal);
  const PartUri document_name(kDocumentPartName, PartUri::kPartName);
  m_documentPart = m_package->AddPart(document_name, kContentTypeDocumentMain);
  if (m_documentPart == nullptr) ThrowCFError(FilterError::Internal);
  if (m_package->AddRelationship(document_name, OpcRelationship::kInternal,
                                 kRelationshipOfficeDocument) == nullptr) {
    ThrowCFError(FilterError::Internal);
  }

  m_listTextPool.InternChars(u".", 1);
  AddFontByName(u"Arial", 0x22, 0);
  AddFontByName(u"Times New Roman", 0x12, 0);
  m_symbolFontIndex = AddFontByName(u"Symbol", 0x12, 2);
}

void CFExport::Run() {
  OpenInput();
  ReadDocumentHeader();
  ResolveSectionBreaks();
  CollectPageNumberStarts();
  WriteCoreProperties();
  WriteAppProperties();
  // The styles part and the object collection come here, once their
  // writers exist.
  WriteHeadersFooters();
  WriteDocument(nullptr, 0);
  // The numbering part comes here.
  WriteFontTable();
  SaveOutput();
}

void CFExport::SaveOutput() {
  // A package that cannot be stored is a failed write (Write throws), never
  // a success without output.
  m_package->Write();
  const uint32_t size = m_package->SaveZip(&m_outputBlock);
  if (size == 0 || size > static_cast<uint32_t>(INT32_MAX)) ThrowCFError(FilterError::OutOfMemory);
  m_outputSize = static_cast<int32_t>(size);

  if (m_outputFile == INVALID_HANDLE_VALUE) {
    std::memcpy(m_outputCell, &m_outputBlock, sizeof m_outputBlock);
    m_outputBlock = nullptr;
  } else {
    m_outputData = GlobalLock(m_outputBlock);
    if (m_outputData == nullptr) ThrowCFError(FilterError::OutOfMemory);
    // The file ends where the package does. A file that cannot be cut (a
    // pipe) is written all the same.
    SetEndOfFile(m_outputFile);
    WriteFileOrThrow(m_outputFile, m_outputData, size,
                     static_cast<int32_t>(FilterError::WriteFailed));
  }
  std::memcpy(m_sizeCell, &m_outputSize, sizeof m_outputSize);
}

XmlWriterNode* CFExport::AddPart(std::u16string_view name, ContentTypeId content_type,
                                 OpcRelationship** relationship) {
  if (relationship != nullptr) *relationship = nullptr;
  const PartRelationship* entry = nullptr;
  for (const PartRelationship& candidate : kPartRelationships) {
    if (candidate.content_type == content_type) entry = &candidate;
  }
  if (m_package == nullptr || entry == nullptr || m_documentPart == nullptr) return nullptr;
  OpcPart* part = m_package->AddPart(PartUri(name, PartUri::kPartName), content_type);
  if (part == nullptr) return nullptr;
  OpcRelationship* added =
      entry->from_package ? m_package->AddRelationship(part->name(), OpcRelationship::kInternal,
                                                       entry->relationship_type)
                          : m_documentPart->AddRelationship(
                                part->name(), OpcRelationship::kInternal, entry->relationship_type);
  if (relationship != nullptr) *relationship = added;
  return added != nullptr ? part->GetRoot() : nullptr;
}

void CFExport::ResetNumberStream(WCHAR fill) { m_numberStream.Reset(fill); }
