/*
 * Drops the reader's error reports: the three callbacks ignore locator, message and code, so an
 * object that must know of a fatal error needs its own fatalError, as CFImport has.
 */
#include "import/xml/sax_error_handler_impl.h"

HRESULT SAXErrorHandlerImpl::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISAXErrorHandler) {
    *object = static_cast<ISAXErrorHandler*>(this);
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SAXErrorHandlerImpl::error(ISAXLocator*, const WCHAR*, HRESULT) { return S_OK; }
HRESULT SAXErrorHandlerImpl::fatalError(ISAXLocator*, const WCHAR*, HRESULT) { return S_OK; }
HRESULT SAXErrorHandlerImpl::ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) { return S_OK; }
