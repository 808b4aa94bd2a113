// The SAX dispatch: the reader's events turned into calls of element
// handlers through the element-handler stack, with skipping of subtrees that
// no handler takes, and the handler-stack operations the handlers use.
#include "import/cf_import.h"

HRESULT CFImport::startDocument() {
  m_xmlState.depth = 0;
  m_xmlState.skipDepth = 0;
  return S_OK;
}

HRESULT CFImport::endDocument() {
  if (m_xmlState.capturing) EndCapture();
  // With the phase back at None the next part reader passes RequireNoPartPhase. With the start
  // handler gone, a further element would stop the parse instead of reaching an old handler.
  m_xmlState.partPhase = PartPhase::None;
  m_xmlState.startHandler = nullptr;
  return S_OK;
}

// A reader may report the failure a handler of ours returned to stop it as a
// fatal error too; that echo of a deliberate stop is no error in the XML.
HRESULT CFImport::fatalError(ISAXLocator*, const WCHAR*, HRESULT) {
  if ((m_xmlState.parseFlags & DispatchStopped) == 0) m_xmlState.parseFlags |= Aborted;
  return S_OK;
}

// Resizing may move both arrays, so startElement takes its context pointer after this call. Depth
// 20 in stacks of 20 entries gives 30.
void CFImport::GrowStacks() {
  const size_t length = static_cast<size_t>(m_xmlState.depth) + kStackGrowth;
  m_xmlState.contexts.resize(length);
  m_xmlState.frames.resize(length);
}

// Refuses an element for its depth, copies it to the capture writer, skips it or gives it to a
// handler. The depth is counted before that choice because endElement pops for skipped and
// captured elements too.
HRESULT CFImport::startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                               int local_name_length, const WCHAR* qname, int qname_length,
                               ISAXAttributes* attributes) {
  ++m_xmlState.elementCounter;
  ++m_xmlState.depth;
  if (m_xmlState.depth > kMaxElementDepth) {
    m_xmlState.parseFlags |= Aborted;
    return E_FAIL;
  }
  if (static_cast<size_t>(m_xmlState.depth) >= m_xmlState.contexts.size()) GrowStacks();
  m_xmlState.context = &m_xmlState.contexts[static_cast<size_t>(m_xmlState.depth)];

  if (m_xmlState.capturing) {
    return m_xmlState.captureHandler->startElement(uri, uri_length, local_name, local_name_length,
                                                   qname, qname_length, attributes);
  }

  // A set skipDepth means that an open element takes no children: with skipDepth 3, elements at
  // depths 4 and 5 return here and their context entries stay unfilled.
  if (m_xmlState.skipDepth != 0) {
    if (m_xmlState.depth > m_xmlState.skipDepth) return S_OK;
    m_xmlState.skipDepth = 0;
  }
  // The element's own children are skipped unless its handler pushes.
  m_xmlState.skipDepth = m_xmlState.depth;

  if (m_xmlState.startHandler == nullptr) {
    // DispatchStopped makes ResultOfFailedParse return 0, so ParseXml treats this E_FAIL as an
    // early end and not as an error.
    m_xmlState.parseFlags |= DispatchStopped;
    return E_FAIL;
  }
  m_xmlState.parseFlags &= ~static_cast<uint32_t>(Consumed | PassedOn);

  ElementContext& context = *m_xmlState.context;
  context.elementId = FindElementId(local_name, static_cast<size_t>(local_name_length));
  // With -2 an element without a namespace URI still reaches a handler, while the -1 for an
  // unlisted URI ends its handling below.
  context.namespaceId = -2;
  context.namespaceUri.clear();
  context.declarations.clear();
  if (uri_length > 0) {
    context.namespaceId = m_xmlState.namespaceIds.Find(uri, static_cast<size_t>(uri_length));
    if (context.namespaceId == -1) context.namespaceUri.assign(uri, uri_length);
  }
  // An element of an unlisted namespace is ignored with its subtree.
  if (context.namespaceId == -1) return S_OK;

  m_xmlState.attributes.Begin(context, attributes, &m_xmlState.namespaceIds);
  if (context.namespaceId == kNsMarkupCompatibility) {
    HandleMarkupCompatibility();
  } else {
    (this->*m_xmlState.startHandler)();
  }

  // Handlers return nothing, so they ask for a stop or a capture through these flags.
  if ((m_xmlState.parseFlags & (Aborted | CaptureRequested)) == 0) return S_OK;
  m_xmlState.parseFlags &= ~static_cast<uint32_t>(CaptureRequested);
  if ((m_xmlState.parseFlags & Aborted) != 0) {
    // ResultOfFailedParse looks at Aborted first, so the result is still 2 with DispatchStopped
    // set.
    m_xmlState.parseFlags |= DispatchStopped;
    return E_FAIL;
  }
  BeginCapture(uri, uri_length, local_name, local_name_length, qname, qname_length);
  return S_OK;
}

// Undoes one startElement. The end handler runs before the pop, so that RestoreStartHandler and
// EndWrapper, which index frames by depth, find the frame of the ending element.
HRESULT CFImport::endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                             int local_name_length, const WCHAR* qname, int qname_length) {
  HRESULT result = S_OK;
  const auto pop = [this]() {
    --m_xmlState.depth;
    m_xmlState.context =
        &m_xmlState.contexts[static_cast<size_t>(m_xmlState.depth < 0 ? 0 : m_xmlState.depth)];
  };

  if (m_xmlState.capturing) {
    result = m_xmlState.captureHandler->endElement(uri, uri_length, local_name, local_name_length,
                                                   qname, qname_length);
    if (m_xmlState.depth > m_xmlState.captureDepth) {
      pop();
      return result;
    }
    // The captured element itself ends; its own end handler runs below.
    EndCapture();
  }

  // Elements below skipDepth ran no start handler and have no end to run. At skipDepth itself the
  // skip is over, but the element may still have an end handler from SetEndHandler.
  if (m_xmlState.skipDepth != 0 && m_xmlState.depth >= m_xmlState.skipDepth) {
    if (m_xmlState.depth > m_xmlState.skipDepth) {
      pop();
      return result;
    }
    m_xmlState.skipDepth = 0;
  }

  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  m_xmlState.runningEndHandler = frame.endHandler;
  if (m_xmlState.runningEndHandler == nullptr) {
    pop();
    return result;
  }
  frame.endHandler = nullptr;
  const ElementHandler ended = m_xmlState.runningEndHandler;
  (this->*ended)();
  // PushHandlers and SetEndHandler leave the restoring to this step. After EndWrapper the saved
  // handler is already null and nothing happens here.
  if (ended != &CFImport::RestoreStartHandler) {
    HandlerFrame& after = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
    if (after.savedStartHandler != nullptr) {
      m_xmlState.startHandler = after.savedStartHandler;
      after.savedStartHandler = nullptr;
      after.endHandler = nullptr;
    }
  }
  pop();
  return result;
}

// skipDepth is not tested, so text inside skipped children reaches textHandler too.
HRESULT CFImport::characters(const WCHAR* chars, int length) {
  if (m_xmlState.capturing) return m_xmlState.captureHandler->characters(chars, length);
  if (m_xmlState.textHandler != nullptr && length > 0)
    (this->*m_xmlState.textHandler)(chars, length);
  return S_OK;
}

void CFImport::ResetDispatchState() { m_xmlState.Reset(); }

// For use in a start handler, while depth is still that of its element. Zeroing skipDepth is what
// lets the children through, as startElement had set it to skip them.
void CFImport::PushHandlers(ElementHandler child_start, ElementHandler end) {
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  frame.savedStartHandler = m_xmlState.startHandler;
  frame.endHandler = end;
  m_xmlState.skipDepth = 0;
  m_xmlState.startHandler = child_start;
}

void CFImport::PushStartHandler(ElementHandler child_start) {
  PushHandlers(child_start, &CFImport::RestoreStartHandler);
}

// skipDepth stays set, so the children are still skipped and the null start handler is not
// reached.
void CFImport::SetEndHandler(ElementHandler end) {
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  frame.savedStartHandler = m_xmlState.startHandler;
  frame.endHandler = end;
  m_xmlState.startHandler = nullptr;
}

void CFImport::AcceptChildrenWithCurrentHandler() {
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  frame.savedStartHandler = m_xmlState.startHandler;
  frame.endHandler = &CFImport::RestoreStartHandler;
  m_xmlState.skipDepth = 0;
}

// Wrappers can nest because each frame saves the forward handler it replaces, and EndWrapper puts
// it back.
void CFImport::PushWrapperHandlers(ElementHandler wrapper_child, ElementHandler content) {
  PushHandlers(wrapper_child, &CFImport::EndWrapper);
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  frame.savedForwardHandler = m_xmlState.forwardHandler;
  m_xmlState.forwardHandler = content;
}

void CFImport::EndWrapper() {
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  m_xmlState.forwardHandler = frame.savedForwardHandler;
  frame.savedForwardHandler = nullptr;
  RestoreStartHandler();
}

void CFImport::RestoreStartHandler() {
  HandlerFrame& frame = m_xmlState.frames[static_cast<size_t>(m_xmlState.depth)];
  // Null means that nothing was saved or that it is already restored; assigning it would stop the
  // parse at the next handled element.
  if (frame.savedStartHandler == nullptr) return;
  m_xmlState.startHandler = frame.savedStartHandler;
  frame.savedStartHandler = nullptr;
  frame.endHandler = nullptr;
}
