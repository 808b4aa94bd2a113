// CFImport as a whole: construction and destruction, opening the document
// (host parameters, input, package, directory), the run of the part readers
// and the hand-over of the result to the caller.
#include "import/cf_import.h"

#include <limits>
#include <new>

#include "hostimage/host_versions.h"
#include "import/package/inflate_budget.h"
#include "runtime/compound_file.h"
#include "runtime/filter_error.h"
#include "runtime/memory/filter_heap.h"
#include "runtime/memory/little_endian.h"
#include "runtime/memory/pointer_field.h"
#include "runtime/text/caller_string.h"
#include "runtime/text/wide_string.h"
#include "zrdox/filter_params.h"
#include "zrdox/zrdox.h"

CFImport::CFImport(HGLOBAL input_block, HANDLE file, const void* input_address, void* result_slot,
                   void* params, INT_PTR reserved)
    : m_inputBlock(input_block),
      m_file(file),
      m_inputAddress(input_address),
      m_resultSlot(static_cast<uint8_t*>(result_slot)),
      m_reserved(reserved),
      m_params(static_cast<uint8_t*>(params)) {
  m_fontState.ansiCodePage = GetACP();
  m_styleState.windowColor = GetSysColor(COLOR_WINDOW);
  m_styleState.windowTextColor = GetSysColor(COLOR_WINDOWTEXT);
  // The document record starts with its empty head: no page size, margins
  // unset, no background, total size 48.
  SetDefaultTabInterval(kInitialTabInterval);
  InitCodePages();
  m_xmlState.contexts.resize(kInitialStackDepth);
  m_xmlState.frames.resize(kInitialStackDepth);
  m_xmlState.context = &m_xmlState.contexts[0];
  m_builder->m_tables.m_owner = this;
}

CFImport::~CFImport() {
  ClearDrawingLists();
  m_xmlState.captureHandler.Reset();
  m_xmlState.captureWriter.Reset();
  m_xmlState.captureAttributeList.Reset();
  m_xmlState.captureAttributes.Reset();
  m_xmlState.captureOutput.Clear();
  if (m_inputLocked != nullptr) {
    GlobalUnlock(m_inputBlock);
    m_inputLocked = nullptr;
  }
  // COM is uninitialised by m_com once the members after it are gone; a
  // result block still held is freed by m_builderState.result.
}

void CFImport::Run() {
  OpenDocument();
  ReadDocumentProperties();
  ComputeBaseLocation();
  ReadMainDocument(PartPhase::FirstPass);
  ReadFontTable();
  ReadTheme();
  ReadSettings();
  ReadNumbering();
  ReadStyles();
  ReadMainDocument(PartPhase::SecondPass);
  ReadHeadersFooters();
  BuildResult();
  WriteBackToCaller();
}

void CFImport::OpenDocument() {
  m_builderState.hostVersion = GetU16(m_resultSlot + import_result_slot::kHostVersion);
  if (m_params != nullptr) ReadFilterParams();
  if (m_builderState.hostVersion > kHighestHostVersion)
    m_builderState.hostVersion = kHighestHostVersion;
  if (m_builderState.hostVersion < kLowestHostVersion)
    ThrowCFError(FilterError::UnsupportedVersion);
  m_builderState.featureMask = HostFeatureMaskOf(m_builderState.hostVersion);
  ReadFieldKindList();

  if (m_inputBlock != nullptr) {
    const SIZE_T size = GlobalSize(m_inputBlock);
    if (size == 0) ThrowCFError(FilterError::InvalidFormat);
    void* locked = GlobalLock(m_inputBlock);
    if (locked == nullptr) ThrowCFError(FilterError::InvalidFormat);
    m_inputLocked = static_cast<const uint8_t*>(locked);
    OpenPackage(m_inputLocked, size);
  } else if (m_file != INVALID_HANDLE_VALUE) {
    LoadInputFromFile();
  } else {
    if (m_inputAddress == nullptr) ThrowCFError(FilterError::ReadFailed);
    const SIZE_T size = GetReadableExtent(m_inputAddress);
    if (size == 0) ThrowCFError(FilterError::InvalidFormat);
    OpenPackage(static_cast<const uint8_t*>(m_inputAddress), size);
  }

  // The element-context and handler stacks and the field stack have their
  // 20 entries from the constructor.
  m_fontState.fonts.reserve(kInitialFontCapacity);
  CreateCaptureObjects();
  ReadContentTypes();
  ReadPackageRelationships();
  SelectMainPart();
  GetScreenDpi(&m_storyState.screen);
  m_builder->Reserve();
  AddDefaultFrameBlock();
}

void CFImport::ReadFilterParams() {
  // Readable and writable: the write check refuses all the read check does.
  if (IsBadWriteBlock(m_params, filter_params::kSize)) {
    m_params = nullptr;
    return;
  }
  m_builderState.hostVersion = GetU16(m_params + filter_params::kHostVersion);
  auto* window = static_cast<HWND>(GetPointerField(m_params, filter_params::kHostWindow));
  if (window != nullptr && IsWindow(window)) m_hostWindow = window;
  // The location strings are the host's: each is read only as far as its
  // memory can be read, and one that runs into unreadable memory is taken
  // as absent.
  const auto copy_location = [this](size_t offset, WideString* target) {
    const auto* text = static_cast<const WCHAR*>(GetPointerField(m_params, offset));
    if (text == nullptr) return;
    const int32_t length = SafeWideStringLength(text);
    if (length > 0) target->assign(text, static_cast<size_t>(length));
  };
  copy_location(filter_params::kFirstLocation, &m_firstLocation);
  copy_location(filter_params::kDocumentLocation, &m_documentLocation);
  copy_location(filter_params::kThirdLocation, &m_thirdLocation);
  m_hostFlags = GetU32(m_params + filter_params::kFlags);
}

void CFImport::LoadInputFromFile() {
  // Position and size in 64 bits, so that files of 4 GiB and more are
  // judged by their true size.
  LONG position_high = 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD position_low = SetFilePointer(m_file, 0, &position_high, FILE_CURRENT);
  if (position_low == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) {
    ThrowCFError(FilterError::ReadFailed);
  }
  DWORD size_high = 0;
  SetLastError(ERROR_SUCCESS);
  const DWORD size_low = GetFileSize(m_file, &size_high);
  if (size_low == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) {
    ThrowCFError(FilterError::ReadFailed);
  }
  const uint64_t position =
      (static_cast<uint64_t>(static_cast<uint32_t>(position_high)) << 32) | position_low;
  const uint64_t size = (static_cast<uint64_t>(size_high) << 32) | size_low;
  // Nothing to read: at or past the end of the file.
  if (position >= size) ThrowCFError(FilterError::InvalidFormat);
  const uint64_t count = size - position;
  // The package format has 32-bit sizes: more cannot be a usable package.
  if (count > std::numeric_limits<uint32_t>::max()) ThrowCFError(FilterError::InvalidFormat);

  uint8_t* bytes = m_inputBuffer.Resize(static_cast<uint32_t>(count), 0u);
  DWORD read = 0;
  if (!ReadFile(m_file, bytes, static_cast<DWORD>(count), &read, nullptr) || read != count) {
    ThrowCFError(FilterError::ReadFailed);
  }
  OpenPackage(bytes, static_cast<size_t>(count));
}

void CFImport::OpenPackage(const uint8_t* bytes, size_t size) {
  if (IsCompoundFile(bytes, size)) ThrowCFError(FilterError::InvalidFormat);
  if (!m_packageState.package.Open({bytes, size})) ThrowCFError(FilterError::InvalidFormat);
  CheckDeclaredInflatedSize(m_packageState.package);
}

void CFImport::WriteBackToCaller() {
  if (m_builderState.result.handle() == nullptr) ThrowCFError(FilterError::Internal);
  if (m_params != nullptr) {
    // The new title block is made first, so that running out of memory
    // leaves the caller's block as it was.
    const bool exchange_title = (m_hostFlags & FilterFlagTitle) != 0;
    HGLOBAL new_title = nullptr;
    if (exchange_title) {
      const WideString& title = m_builderState.documentRecord.title();
      if (!title.empty()) {
        new_title = WideStringToGlobal(title.c_str(), title.size());
        if (new_title == nullptr) throw std::bad_alloc();
      }
    }
    PutI32(m_params + filter_params::kPageWidth, m_builderState.documentRecord.pageWidth);
    PutI32(m_params + filter_params::kPageHeight, m_builderState.documentRecord.pageHeight);
    PutI16(m_params + filter_params::kMarginLeft, m_builderState.documentRecord.marginLeft);
    PutI16(m_params + filter_params::kMarginTop, m_builderState.documentRecord.marginTop);
    PutI16(m_params + filter_params::kMarginRight, m_builderState.documentRecord.marginRight);
    PutI16(m_params + filter_params::kMarginBottom, m_builderState.documentRecord.marginBottom);
    PutI32(m_params + filter_params::kBackground, m_builderState.documentRecord.background);
    PutI32(m_params + filter_params::kCleared, 0);
    if (exchange_title) {
      auto* old_title = static_cast<HGLOBAL>(GetPointerField(m_params, filter_params::kTitleBlock));
      // A discarded block (or a handle the system does not know) is not
      // freed; either way the field takes the new block.
      if (old_title != nullptr &&
          (GlobalFlags(old_title) & (GMEM_DISCARDED | GMEM_INVALID_HANDLE)) == 0) {
        GlobalFree(old_title);
      }
      PutPointerField(m_params, filter_params::kTitleBlock, new_title);
    }
  }
  PutPointerField(m_resultSlot, import_result_slot::kResultHandle, m_builderState.result.handle());
  m_builderState.result.set_flags(m_builderState.result.flags() | GlobalBlock::Borrowed);
  m_builderState.result.Release();
}
