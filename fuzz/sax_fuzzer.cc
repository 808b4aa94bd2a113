// The SAX reader alone: any bytes parsed as a document from a byte array,
// then (as UTF-16 units) from a BSTR, as the import's capture parses, with a
// handler that reads every name and value of every attribute list as
// the import's handlers do. The reader must never crash, leak or hand out
// text outside what it owns.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "com.h"
#include "com_classes.h"
#include "msxml.h"
#include "ole.h"

namespace {

// Touches every unit of a text the reader hands out, so that a text outside
// the reader's memory is reported by AddressSanitizer.
unsigned Touch(const WCHAR* text, int length) {
  unsigned sum = 0;
  for (int i = 0; i < length; ++i) sum += text[i];
  return sum;
}

// Reads everything it is given; lives on the harness's stack.
class ReadingHandler final : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (iid == IID_IUnknown || iid == IID_ISAXContentHandler) {
      *object = static_cast<ISAXContentHandler*>(this);
      return S_OK;
    }
    if (iid == IID_ISAXErrorHandler) {
      *object = static_cast<ISAXErrorHandler*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  // ISAXContentHandler:
  HRESULT putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT startDocument() override { return S_OK; }
  HRESULT endDocument() override { return S_OK; }
  HRESULT startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                       int local_name_length, const WCHAR* qname, int qname_length,
                       ISAXAttributes* attributes) override {
    m_sum +=
        Touch(uri, uri_length) + Touch(local_name, local_name_length) + Touch(qname, qname_length);
    int count = 0;
    if (FAILED(attributes->getLength(&count))) return S_OK;
    for (int i = 0; i < count; ++i) {
      const WCHAR* a_uri = nullptr;
      const WCHAR* a_local = nullptr;
      const WCHAR* a_qname = nullptr;
      const WCHAR* value = nullptr;
      int a_uri_length = 0, a_local_length = 0, a_qname_length = 0, value_length = 0;
      if (SUCCEEDED(attributes->getName(i, &a_uri, &a_uri_length, &a_local, &a_local_length,
                                        &a_qname, &a_qname_length))) {
        m_sum += Touch(a_uri, a_uri_length) + Touch(a_local, a_local_length) +
                 Touch(a_qname, a_qname_length);
        int index = -1;
        attributes->getIndexFromName(a_uri, a_uri_length, a_local, a_local_length, &index);
        attributes->getIndexFromQName(a_qname, a_qname_length, &index);
      }
      if (SUCCEEDED(attributes->getValue(i, &value, &value_length)))
        m_sum += Touch(value, value_length);
    }
    return S_OK;
  }
  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                     int local_name_length, const WCHAR* qname, int qname_length) override {
    m_sum +=
        Touch(uri, uri_length) + Touch(local_name, local_name_length) + Touch(qname, qname_length);
    return S_OK;
  }
  HRESULT characters(const WCHAR* chars, int length) override {
    m_sum += Touch(chars, length);
    return S_OK;
  }
  HRESULT ignorableWhitespace(const WCHAR* chars, int length) override {
    m_sum += Touch(chars, length);
    return S_OK;
  }
  HRESULT processingInstruction(const WCHAR* target, int target_length, const WCHAR* data,
                                int data_length) override {
    m_sum += Touch(target, target_length) + Touch(data, data_length);
    return S_OK;
  }
  HRESULT skippedEntity(const WCHAR*, int) override { return S_OK; }

  // ISAXErrorHandler:
  HRESULT error(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }
  HRESULT fatalError(ISAXLocator*, const WCHAR*, HRESULT code) override { return code; }
  HRESULT ignorableWarning(ISAXLocator*, const WCHAR*, HRESULT) override { return S_OK; }

  unsigned sum() const { return m_sum; }

 private:
  unsigned m_sum = 0;
};

}  // namespace

namespace {

// Parses `source` with a new reader of version 6.0 and a reading handler.
void Parse(const VARIANT& source) {
  CLSID reader_class{};
  if (FAILED(CLSIDFromProgID(WTEXT("Msxml2.SAXXMLReader.6.0"), &reader_class))) return;
  ISAXXMLReader* reader = nullptr;
  if (FAILED(CoCreateInstance(reader_class, nullptr, CLSCTX_INPROC_SERVER, IID_ISAXXMLReader,
                              reinterpret_cast<void**>(&reader))))
    return;
  ReadingHandler handler;
  reader->putContentHandler(&handler);
  reader->putErrorHandler(&handler);
  reader->parse(source);
  reader->putContentHandler(nullptr);
  reader->putErrorHandler(nullptr);
  reader->Release();
}

}  // namespace

// The readers are COM objects: the harness's thread enters COM once, for
// the whole run.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
  CoInitialize(nullptr);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VARIANT source;
  VariantInit(&source);
  SAFEARRAY* bytes = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(size));
  void* array_data = nullptr;
  if (bytes != nullptr && SUCCEEDED(SafeArrayAccessData(bytes, &array_data))) {
    if (size != 0) std::memcpy(array_data, data, size);
    SafeArrayUnaccessData(bytes);
    source.vt = static_cast<VARTYPE>(VT_ARRAY | VT_UI1);
    source.parray = bytes;
    Parse(source);
  }
  if (bytes != nullptr) SafeArrayDestroy(bytes);

  std::basic_string<WCHAR> units(size / 2, WTEXT('\0'));
  for (size_t i = 0; i < units.size(); ++i)
    units[i] = static_cast<WCHAR>(data[2 * i] | (data[2 * i + 1] << 8));
  BSTR text = SysAllocStringLen(units.data(), static_cast<UINT>(units.size()));
  if (text != nullptr) {
    source.vt = VT_BSTR;
    source.bstrVal = text;
    Parse(source);
    SysFreeString(text);
  }
  return 0;
}
