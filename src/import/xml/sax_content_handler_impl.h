// SAXContentHandlerImpl: an ISAXContentHandler whose every operation does
// nothing and answers S_OK, for objects that override only the events they
// want. Its IUnknown does no reference counting: the object outlives every
// reader it is handed to.
#ifndef ZR_IMPORT_XML_SAX_CONTENT_HANDLER_IMPL_H_
#define ZR_IMPORT_XML_SAX_CONTENT_HANDLER_IMPL_H_

#include "com.h"
#include "msxml.h"

class SAXContentHandlerImpl : public ISAXContentHandler {
 public:
  SAXContentHandlerImpl() = default;
  virtual ~SAXContentHandlerImpl() = default;
  SAXContentHandlerImpl(const SAXContentHandlerImpl&) = delete;
  SAXContentHandlerImpl& operator=(const SAXContentHandlerImpl&) = delete;

  // IUnknown: IID_IUnknown and IID_ISAXContentHandler give this object;
  // any other identity E_NOINTERFACE and a null pointer.
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 1; }
  ULONG Release() override { return 1; }

  // ISAXContentHandler:
  HRESULT putDocumentLocator(ISAXLocator* locator) override;
  HRESULT startDocument() override;
  HRESULT endDocument() override;
  HRESULT startPrefixMapping(const WCHAR* prefix, int prefix_length, const WCHAR* uri,
                             int uri_length) override;
  HRESULT endPrefixMapping(const WCHAR* prefix, int prefix_length) override;
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                       int local_name_length, const WCHAR* qname, int qname_length,
                       ISAXAttributes* attributes) override;
  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                     int local_name_length, const WCHAR* qname, int qname_length) override;
  HRESULT characters(const WCHAR* chars, int length) override;
  HRESULT ignorableWhitespace(const WCHAR* chars, int length) override;
  HRESULT processingInstruction(const WCHAR* target, int target_length, const WCHAR* data,
                                int data_length) override;
  HRESULT skippedEntity(const WCHAR* name, int name_length) override;
};

#endif  // ZR_IMPORT_XML_SAX_CONTENT_HANDLER_IMPL_H_
