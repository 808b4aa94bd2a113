// Subtree capture: an element and everything inside it written as XML text
// through the MSXML writer, with the namespace declarations in scope on its
// root, so that the text can be parsed again on its own later (the content
// of text boxes).
#include <new>

#include "import/cf_import.h"
#include "runtime/text/wide_string.h"

namespace {

void ThrowIfOutOfMemory(HRESULT result) {
  if (result == E_OUTOFMEMORY) throw std::bad_alloc();
}

}  // namespace

void CFImport::BeginCapture(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                            int local_name_length, const WCHAR* qname, int qname_length) {
  if (!m_xmlState.captureAvailable || m_xmlState.capturing) {
    return;
  }
  const auto abandon = [this]() {
    m_xmlState.captureDepth = 0;
    m_xmlState.capturing = false;
    m_xmlState.captureOutput.Clear();
  };
  HRESULT result = S_OK;
  try {
    result = WriteCaptureStartElement();
    if (SUCCEEDED(result)) {
      m_xmlState.captureOutput.Clear();
      BSTR empty = SysAllocString(WTEXT(""));
      if (empty == nullptr) throw std::bad_alloc();
      m_xmlState.captureOutput.get()->vt = VT_BSTR;
      m_xmlState.captureOutput.get()->bstrVal = empty;
      result = m_xmlState.captureWriter->put_output(m_xmlState.captureOutput.value());
    }
    if (SUCCEEDED(result)) result = m_xmlState.captureHandler->startDocument();
    if (SUCCEEDED(result)) {
      result = m_xmlState.captureHandler->startElement(uri, uri_length, local_name,
                                                       local_name_length, qname, qname_length,
                                                       m_xmlState.captureAttributeList.get());
    }
    ThrowIfOutOfMemory(result);
  } catch (...) {
    abandon();
    throw;
  }
  if (FAILED(result)) {
    // The element then simply has no children read.
    abandon();
    return;
  }
  m_xmlState.captureDepth = m_xmlState.depth;
  m_xmlState.capturing = true;
}

HRESULT CFImport::WriteCaptureStartElement() {
  HRESULT result = m_xmlState.captureAttributes->clear();
  if (FAILED(result)) return result;
  // The element's ordinary attributes are not passed on.
  while (NextAttribute()) {
  }
  std::map<WideString, WideString> declarations;
  CollectNamespaceDeclarations(&declarations);
  for (const auto& [name, uri] : declarations) {
    BSTR qualified = SysAllocStringLen(name.data(), static_cast<UINT>(name.size()));
    BSTR value = SysAllocStringLen(uri.data(), static_cast<UINT>(uri.size()));
    if (qualified == nullptr || value == nullptr) {
      SysFreeString(qualified);
      SysFreeString(value);
      throw std::bad_alloc();
    }
    // Null BSTRs are empty texts: no namespace URI, no local name, no type.
    result =
        m_xmlState.captureAttributes->addAttribute(nullptr, nullptr, qualified, nullptr, value);
    SysFreeString(qualified);
    SysFreeString(value);
    if (FAILED(result)) return result;
  }
  return S_OK;
}

void CFImport::CollectNamespaceDeclarations(std::map<WideString, WideString>* out) const {
  out->clear();
  for (int32_t depth = 1;
       depth <= m_xmlState.depth && static_cast<size_t>(depth) < m_xmlState.contexts.size();
       ++depth) {
    for (const auto& [name, uri] : m_xmlState.contexts[static_cast<size_t>(depth)].declarations) {
      (*out)[name] = uri;
    }
  }
}

void CFImport::EndCapture() {
  ScopedVariant text;
  HRESULT result = m_xmlState.captureHandler->endDocument();
  if (SUCCEEDED(result)) result = m_xmlState.captureWriter->flush();
  // The writer's text is taken before its output is dropped.
  if (SUCCEEDED(result)) result = m_xmlState.captureWriter->get_output(text.get());
  VARIANT none;
  VariantInit(&none);
  m_xmlState.captureWriter->put_output(none);
  m_xmlState.captureOutput.Clear();
  m_xmlState.captureDepth = 0;
  m_xmlState.capturing = false;
  m_xmlState.parseFlags &= ~static_cast<uint32_t>(CaptureRequested);
  ThrowIfOutOfMemory(result);
  if (FAILED(result) || text.value().vt != VT_BSTR) return;
  // A text box read as a story of its own (a text frame's story mode) keeps nothing of
  // a text box inside it.
  if (m_drawingState.drawingObjectNumber != 0 &&
      (m_storyState.storyMode == StoryMode::kMain ||
       m_storyState.storyMode == StoryMode::kHeaderFooter)) {
    StoreCapturedContent(text.get());
  }
}

bool CFImport::StoreCapturedContent(VARIANT* text) {
  DrawingObject* object = CurrentDrawingObject();
  if (object == nullptr) return false;
  VariantClear(&object->capturedContent);
  // The text moves into the object; `text` is left empty.
  object->capturedContent = *text;
  VariantInit(text);
  object->flags |= DrawingObject::kCapturedContent;
  return true;
}
