// SAXErrorHandlerImpl: an ISAXErrorHandler whose every operation does
// nothing and answers S_OK. Its IUnknown does no reference counting.
#ifndef ZR_IMPORT_XML_SAX_ERROR_HANDLER_IMPL_H_
#define ZR_IMPORT_XML_SAX_ERROR_HANDLER_IMPL_H_

#include "com.h"
#include "msxml.h"

class SAXErrorHandlerImpl : public ISAXErrorHandler {
 public:
  SAXErrorHandlerImpl() = default;
  virtual ~SAXErrorHandlerImpl() = default;
  SAXErrorHandlerImpl(const SAXErrorHandlerImpl&) = delete;
  SAXErrorHandlerImpl& operator=(const SAXErrorHandlerImpl&) = delete;

  // IUnknown: IID_IUnknown and IID_ISAXErrorHandler give this object; any
  // other identity E_NOINTERFACE and a null pointer.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // ISAXErrorHandler:
  HRESULT error(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;
  HRESULT fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;
  HRESULT ignorableWarning(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;
};

#endif  // ZR_IMPORT_XML_SAX_ERROR_HANDLER_IMPL_H_
