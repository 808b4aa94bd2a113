/*
 * Gives a SAX consumer its neutral behaviour: QueryInterface hands out the content handler
 * identity, and each event answers S_OK so that the reader goes on, since a failure code would end
 * the parse.
 */
#include "import/xml/sax_content_handler_impl.h"

HRESULT SAXContentHandlerImpl::QueryInterface(REFIID iid, void** object) {
  // Tested first because both outcomes below write through object.
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISAXContentHandler) {
    *object = static_cast<ISAXContentHandler*>(this);
    // No AddRef goes with the pointer given out: the count is a constant 1, so there is nothing to
    // keep in balance.
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SAXContentHandlerImpl::putDocumentLocator(ISAXLocator*) { return S_OK; }
HRESULT SAXContentHandlerImpl::startDocument() { return S_OK; }
HRESULT SAXContentHandlerImpl::endDocument() { return S_OK; }
HRESULT SAXContentHandlerImpl::startPrefixMapping(const WCHAR*, int, const WCHAR*, int) {
  return S_OK;
}
HRESULT SAXContentHandlerImpl::endPrefixMapping(const WCHAR*, int) { return S_OK; }
HRESULT SAXContentHandlerImpl::startElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int,
                                            ISAXAttributes*) {
  return S_OK;
}
HRESULT SAXContentHandlerImpl::endElement(const WCHAR*, int, const WCHAR*, int, const WCHAR*, int) {
  return S_OK;
}
HRESULT SAXContentHandlerImpl::characters(const WCHAR*, int) { return S_OK; }
HRESULT SAXContentHandlerImpl::ignorableWhitespace(const WCHAR*, int) { return S_OK; }
HRESULT SAXContentHandlerImpl::processingInstruction(const WCHAR*, int, const WCHAR*, int) {
  return S_OK;
}
HRESULT SAXContentHandlerImpl::skippedEntity(const WCHAR*, int) { return S_OK; }
