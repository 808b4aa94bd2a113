// The SAX dispatch: the reader's events turned into calls of element
// handlers through the element-handler stack, with skipping of subtrees that
// no handler takes, and the handler-stack operations the handlers use.
#include "import/cf_import.h"

HRESULT CFImport::startDocument() {
  m_depth = 0;
  m_skipDepth = 0;
  return S_OK;
}

HRESULT CFImport::endDocument() {
  if ((m_importFlags & ImportCapturing) != 0) EndCapture();
  m_partPhase = PartPhase::None;
  m_startHandler = nullptr;
  return S_OK;
}

HRESULT CFImport::fatalError(ISAXLocator*, const WCHAR*, HRESULT) {
  m_parseFlags |= Aborted;
  return S_OK;
}

void CFImport::GrowStacks() {
  const size_t length = static_cast<size_t>(m_depth) + kStackGrowth;
  m_contexts.resize(length);
  m_frames.resize(length);
}

HRESULT CFImport::startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                               int local_name_length, const WCHAR* qname, int qname_length,
                               ISAXAttributes* attributes) {
  ++m_elementCounter;
  ++m_depth;
  if (static_cast<size_t>(m_depth) >= m_contexts.size()) GrowStacks();
  m_context = &m_contexts[static_cast<size_t>(m_depth)];

  if ((m_importFlags & ImportCapturing) != 0) {
    return m_captureHandler->startElement(uri, uri_length, local_name, local_name_length, qname,
                                          qname_length, attributes);
  }

  if (m_skipDepth != 0) {
    if (m_depth > m_skipDepth) return S_OK;
    m_skipDepth = 0;
  }
  // The element's own children are skipped unless its handler pushes.
  m_skipDepth = m_depth;

  if (m_startHandler == nullptr) {
    m_parseFlags |= DispatchStopped;
    return E_FAIL;
  }
  m_parseFlags &= ~static_cast<uint32_t>(Consumed | PassedOn);

  ElementContext& context = *m_context;
  context.element_id = FindElementId(local_name, static_cast<size_t>(local_name_length));
  context.namespace_id = -2;
  context.namespace_uri.clear();
  context.declarations.clear();
  if (uri_length > 0) {
    context.namespace_id = m_namespaceIds.Find(uri, static_cast<size_t>(uri_length));
    if (context.namespace_id == -1) context.namespace_uri.assign(uri, uri_length);
  }
  // An element of an unlisted namespace is ignored with its subtree.
  if (context.namespace_id == -1) return S_OK;

  m_attributes.Begin(context, attributes, &m_namespaceIds);
  if (context.namespace_id == kNsMarkupCompatibility) {
    HandleMarkupCompatibility();
  } else {
    (this->*m_startHandler)();
  }

  if ((m_parseFlags & (Aborted | CaptureRequested)) == 0) return S_OK;
  m_parseFlags &= ~static_cast<uint32_t>(CaptureRequested);
  if ((m_parseFlags & Aborted) != 0) {
    m_parseFlags |= DispatchStopped;
    return E_FAIL;
  }
  BeginCapture(uri, uri_length, local_name, local_name_length, qname, qname_length);
  return S_OK;
}

HRESULT CFImport::endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                             int local_name_length, const WCHAR* qname, int qname_length) {
  HRESULT result = S_OK;
  const auto pop = [this]() {
    --m_depth;
    m_context = &m_contexts[static_cast<size_t>(m_depth < 0 ? 0 : m_depth)];
  };

  if ((m_importFlags & ImportCapturing) != 0) {
    result = m_captureHandler->endElement(uri, uri_length, local_name, local_name_length, qname,
                                          qname_length);
    if (m_depth > m_captureDepth) {
      pop();
      return result;
    }
    // The captured element itself ends; its own end handler runs below.
    EndCapture();
  }

  if (m_skipDepth != 0 && m_depth >= m_skipDepth) {
    if (m_depth > m_skipDepth) {
      pop();
      return result;
    }
    m_skipDepth = 0;
  }

  HandlerFrame& frame = m_frames[static_cast<size_t>(m_depth)];
  m_runningEndHandler = frame.end_handler;
  if (m_runningEndHandler == nullptr) {
    pop();
    return result;
  }
  frame.end_handler = nullptr;
  const ElementHandler ended = m_runningEndHandler;
  (this->*ended)();
  if (ended != &CFImport::RestoreStartHandler) {
    HandlerFrame& after = m_frames[static_cast<size_t>(m_depth)];
    if (after.saved_start_handler != nullptr) {
      m_startHandler = after.saved_start_handler;
      after.saved_start_handler = nullptr;
      after.end_handler = nullptr;
    }
  }
  pop();
  return result;
}

HRESULT CFImport::characters(const WCHAR* chars, int length) {
  if ((m_importFlags & ImportCapturing) != 0) return m_captureHandler->characters(chars, length);
  if (m_textHandler != nullptr && length > 0) (this->*m_textHandler)(chars, length);
  return S_OK;
}

void CFImport::ResetDispatchState() {
  m_depth = 0;
  m_context = &m_contexts[0];
  m_skipDepth = 0;
  // Frames above the document level may keep handlers of a parse that was
  // stopped; the document-level frame belongs to the part reader.
  for (size_t i = 1; i < m_frames.size(); ++i) m_frames[i] = HandlerFrame{};
  m_runningEndHandler = nullptr;
  m_textHandler = nullptr;
  m_textTarget = nullptr;
  m_alternateContentNesting = 0;
  m_importFlags &= ~static_cast<uint32_t>(ImportAlternateBranchTaken | ImportChoiceAttributes);
  if ((m_importFlags & ImportCapturing) != 0) {
    m_importFlags &= ~static_cast<uint32_t>(ImportCapturing);
    m_captureOutput.Clear();
  }
  m_captureDepth = 0;
}

void CFImport::PushHandlers(ElementHandler child_start, ElementHandler end) {
  HandlerFrame& frame = m_frames[static_cast<size_t>(m_depth)];
  frame.saved_start_handler = m_startHandler;
  frame.end_handler = end;
  m_skipDepth = 0;
  m_startHandler = child_start;
}

void CFImport::PushStartHandler(ElementHandler child_start) {
  PushHandlers(child_start, &CFImport::RestoreStartHandler);
}

void CFImport::SetEndHandler(ElementHandler end) {
  HandlerFrame& frame = m_frames[static_cast<size_t>(m_depth)];
  frame.saved_start_handler = m_startHandler;
  frame.end_handler = end;
  m_startHandler = nullptr;
}

void CFImport::AcceptChildrenWithCurrentHandler() {
  HandlerFrame& frame = m_frames[static_cast<size_t>(m_depth)];
  frame.saved_start_handler = m_startHandler;
  frame.end_handler = &CFImport::RestoreStartHandler;
  m_skipDepth = 0;
}

void CFImport::RestoreStartHandler() {
  HandlerFrame& frame = m_frames[static_cast<size_t>(m_depth)];
  if (frame.saved_start_handler == nullptr) return;
  m_startHandler = frame.saved_start_handler;
  frame.saved_start_handler = nullptr;
  frame.end_handler = nullptr;
}
