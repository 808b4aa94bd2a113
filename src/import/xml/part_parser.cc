// Parsing of XML through the MSXML SAX reader: the choice of the MSXML
// version, the parse of one source with this object as its handler, and the
// calling convention of the part readers.
#include "import/xml/part_parser.h"

#include <new>

#include "com_classes.h"
#include "import/cf_import.h"
#include "import/package/inflate_budget.h"
#include "runtime/com/msxml_version.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"
#include "zip/zip_result.h"

namespace {

constexpr DWORD kObjectContext = CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER;
constexpr DWORD kReaderContext = CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER;

// Running out of memory ends the import with 3 wherever it happens.
void ThrowIfOutOfMemory(HRESULT result) {
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
}

// The bytes of `part` in a new VT_UI1 array owned by the caller, charged to
// the conversion's `*inflated` bytes first. Throws CFError 3 past the budget,
// CFError 4 when the part cannot be extracted, std::bad_alloc.
SAFEARRAY* ExtractPartBytes(Part& part, uint64_t* inflated) {
  ChargeInflatedBytes(part, inflated);
  SAFEARRAY* bytes = nullptr;
  const ZipResult extracted = part.Extract(&bytes);
  if (extracted == ZipResult::OutOfMemory) throw std::bad_alloc();
  if (extracted != ZipResult::Ok || bytes == nullptr) ThrowCFError(FilterError::ReadFailed);
  return bytes;
}

// A parse source over `bytes`, which stay the caller's: it is not cleared.
VARIANT BorrowedBytes(SAFEARRAY* bytes) {
  VARIANT source;
  VariantInit(&source);
  source.vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
  source.parray = bytes;
  return source;
}

}  // namespace

// Gives `reader` the import's element-depth limit.
HRESULT LimitElementDepth(ISAXXMLReader& reader) {
  VARIANT depth{};
  depth.vt = VT_I4;
  depth.lVal = kMaxElementDepth;
  return reader.putProperty(WTEXT("max-element-depth"), depth);
}

int32_t ResultOfFailedParse(HRESULT result, uint32_t parse_flags) {
  if ((parse_flags & Aborted) != 0) return static_cast<int32_t>(FilterError::InvalidContent);
  if ((parse_flags & DispatchStopped) != 0) return 0;
  if (result == E_OUTOFMEMORY) return static_cast<int32_t>(FilterError::OutOfMemory);
  return static_cast<int32_t>(FilterError::Internal);
}

void CFImport::CreateCaptureObjects() {
  for (const MsxmlVersion candidate : kMsxmlVersionsTried) {
    const HRESULT created =
        CoCreateInstance(*MsxmlClassesOf(candidate).attributesClass, nullptr, kObjectContext,
                         IID_IMXAttributes, m_xmlState.captureAttributes.ReceiveVoid());
    ThrowIfOutOfMemory(created);
    if (SUCCEEDED(created) && m_xmlState.captureAttributes) {
      m_xmlState.msxmlVersion = candidate;
      break;
    }
  }
  if (m_xmlState.msxmlVersion == MsxmlVersion::None) return;
  const MsxmlClasses& version = MsxmlClassesOf(m_xmlState.msxmlVersion);
  HRESULT result = m_xmlState.captureAttributes->QueryInterface(
      IID_ISAXAttributes, m_xmlState.captureAttributeList.ReceiveVoid());
  if (SUCCEEDED(result)) {
    result = CoCreateInstance(*version.writerClass, nullptr, kObjectContext, IID_IMXWriter,
                              m_xmlState.captureWriter.ReceiveVoid());
  }
  if (SUCCEEDED(result)) {
    result = m_xmlState.captureWriter->QueryInterface(IID_ISAXContentHandler,
                                                      m_xmlState.captureHandler.ReceiveVoid());
  }
  ThrowIfOutOfMemory(result);
  if (SUCCEEDED(result) && m_xmlState.captureAttributeList && m_xmlState.captureWriter &&
      m_xmlState.captureHandler) {
    m_xmlState.captureAvailable = true;
  }
}

void CFImport::ParseXml(const VARIANT& source) {
  m_xmlState.elementCounter = 0;
  m_storyState.paragraphNumber = 0;
  m_xmlState.parseFlags = 0;
  ResetDispatchState();
  if (m_xmlState.msxmlVersion == MsxmlVersion::None) ThrowCFError(FilterError::Internal);
  const MsxmlClasses& version = MsxmlClassesOf(m_xmlState.msxmlVersion);

  CLSID reader_class{};
  HRESULT result = CLSIDFromProgID(version.readerProgId, &reader_class);
  ComPtr<ISAXXMLReader> reader;
  if (SUCCEEDED(result)) {
    ComPtr<IUnknown> object;
    result =
        CoCreateInstance(reader_class, nullptr, kReaderContext, IID_IUnknown, object.ReceiveVoid());
    if (SUCCEEDED(result)) result = OleRun(object.get());
    if (SUCCEEDED(result)) result = object->QueryInterface(IID_ISAXXMLReader, reader.ReceiveVoid());
  }
  // The dispatch refuses a deeper element itself, so a reader that lacks the
  // property (some implementations answer E_NOTIMPL) parses without it.
  if (SUCCEEDED(result)) ThrowIfOutOfMemory(LimitElementDepth(*reader.get()));
  if (SUCCEEDED(result)) result = reader->putContentHandler(static_cast<ISAXContentHandler*>(this));
  if (SUCCEEDED(result)) result = reader->putErrorHandler(static_cast<ISAXErrorHandler*>(this));
  if (SUCCEEDED(result)) result = reader->parse(source);
  if (FAILED(result)) {
    const int32_t code = ResultOfFailedParse(result, m_xmlState.parseFlags);
    if (code != 0) ThrowCFError(code);
  }
  m_xmlState.partPhase = PartPhase::None;
}

void CFImport::ParsePart(Part& part) {
  ScopedVariant source;
  source.get()->vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
  source.get()->parray = ExtractPartBytes(part, &m_packageState.inflatedBytes);
  ParseXml(source.value());
}

void CFImport::RequireNoPartPhase() const {
  if (m_xmlState.partPhase != PartPhase::None) ThrowCFError(FilterError::Internal);
}

void CFImport::InstallRootHandler(PartPhase phase, ElementHandler root) {
  m_xmlState.partPhase = phase;
  // The document-level frame keeps the start handler current before, with
  // no end handler: it is never popped.
  HandlerFrame& frame = m_xmlState.frames.at(0);
  frame.savedStartHandler = m_xmlState.startHandler;
  frame.endHandler = nullptr;
  m_xmlState.startHandler = root;
  m_xmlState.skipDepth = 0;
}

void CFImport::ParseCapturedContent(const VARIANT& content, PartPhase phase, ElementHandler root) {
  RequireNoPartPhase();
  if (content.vt != VT_BSTR) ThrowCFError(FilterError::Internal);
  InstallRootHandler(phase, root);
  ParseXml(content);
}

bool CFImport::ReadPart(WideStringView part_name, PartPhase phase, ElementHandler root) {
  RequireNoPartPhase();
  Part part;
  if (!m_packageState.package.GetPart(part_name, &part)) return false;
  InstallRootHandler(phase, root);
  // A story part is read in two passes: the first keeps the bytes it
  // extracted and the second parses them again, so the part is inflated
  // once. Any other read extracts its part for itself.
  if (phase == PartPhase::FirstPass) {
    m_xmlState.keptStoryPart.Keep(part_name, ExtractPartBytes(part, &m_packageState.inflatedBytes));
    ParseXml(BorrowedBytes(m_xmlState.keptStoryPart.array()));
  } else if (phase == PartPhase::SecondPass && m_xmlState.keptStoryPart.Holds(part_name)) {
    ParseXml(BorrowedBytes(m_xmlState.keptStoryPart.array()));
    m_xmlState.keptStoryPart.Release();
  } else {
    ParsePart(part);
  }
  return true;
}
