// Helpers of the MSXML stand-in tests: text conversion, owning VARIANTs and
// interface pointers, object creation through the class registry, and a
// content and error handler that records the events it receives.
#ifndef ZR_TESTS_PLATFORM_MSXML_TEST_SUPPORT_H_
#define ZR_TESTS_PLATFORM_MSXML_TEST_SUPPORT_H_

#include <functional>
#include <string>
#include <utility>

#include "com.h"
#include "com_classes.h"
#include "msxml.h"

#include "runtime/text/wide_string.h"

namespace msxml_test {

// UTF-8 of UTF-16 text; a lone surrogate shows as "\u{XXXX}".
std::string Utf8(const WCHAR* text, int length);
std::string Utf8(const WideString& text);
WideString Utf16(const std::string& utf8);

// An owned interface pointer.
template <typename T>
class Ref {
 public:
  Ref() = default;
  explicit Ref(T* pointer) : m_pointer(pointer) {}
  Ref(const Ref&) = delete;
  Ref& operator=(const Ref&) = delete;
  Ref(Ref&& other) noexcept : m_pointer(std::exchange(other.m_pointer, nullptr)) {}
  Ref& operator=(Ref&& other) noexcept {
    if (this != &other) {
      Reset();
      m_pointer = std::exchange(other.m_pointer, nullptr);
    }
    return *this;
  }
  ~Ref() { Reset(); }
  void Reset() {
    if (m_pointer != nullptr) m_pointer->Release();
    m_pointer = nullptr;
  }
  T* get() const { return m_pointer; }
  T* operator->() const { return m_pointer; }
  // For out-parameters: releases what is held first.
  T** Out() {
    Reset();
    return &m_pointer;
  }
  void** OutVoid() { return reinterpret_cast<void**>(Out()); }

 private:
  T* m_pointer = nullptr;
};

// A VARIANT cleared on destruction.
class Variant {
 public:
  Variant() { VariantInit(&m_value); }
  Variant(const Variant&) = delete;
  Variant& operator=(const Variant&) = delete;
  ~Variant() { VariantClear(&m_value); }
  VARIANT& get() { return m_value; }
  VARIANT* Out() {
    VariantClear(&m_value);
    return &m_value;
  }

 private:
  VARIANT m_value;
};

// VT_ARRAY | VT_UI1 holding the bytes.
void SetBytes(Variant* variant, const std::string& bytes);
// VT_BSTR holding the text.
void SetText(Variant* variant, const WideString& text);
// VT_I4.
VARIANT IntVariant(LONG value);

// An object of the class registered under `prog_id`, created as the
// converter does (class id from the program id, CoCreateInstance for
// IUnknown, OleRun, QueryInterface). Null when any step fails.
template <typename T>
Ref<T> CreateByProgId(const WCHAR* prog_id, REFIID iid) {
  CLSID clsid;
  if (FAILED(CLSIDFromProgID(prog_id, &clsid))) return Ref<T>();
  Ref<IUnknown> unknown;
  if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                              IID_IUnknown, unknown.OutVoid())))
    return Ref<T>();
  if (FAILED(OleRun(unknown.get()))) return Ref<T>();
  Ref<T> result;
  if (FAILED(unknown->QueryInterface(iid, result.OutVoid()))) return Ref<T>();
  return result;
}

template <typename T>
Ref<T> CreateByClsid(REFCLSID clsid, REFIID iid) {
  Ref<T> result;
  if (FAILED(CoCreateInstance(clsid, nullptr, 7, iid, result.OutVoid()))) return Ref<T>();
  return result;
}

// Records every event as one line of text:
//   startDocument / endDocument
//   start {uri}local qname [attributes as qname{uri}local="value" ...]
//   end {uri}local qname
//   chars "text"          (consecutive pieces joined)
//   pi target "data"
//   fatal 0xCODE / error 0xCODE / warning
// A test can make an event fail or throw through `onStart`.
class RecordingHandler final : public ISAXContentHandler, public ISAXErrorHandler {
 public:
  RecordingHandler() = default;

  // Called on each startElement with the local name; its result is
  // returned (it may throw).
  std::function<HRESULT(const std::string& local_name)> onStart;
  // Called on each characters event; its result is returned (it may throw).
  std::function<HRESULT(const std::string& text)> onCharacters;

  std::string log() {
    FlushText();
    return m_log;
  }
  int fatal_count() const { return m_fatalCount; }
  HRESULT last_fatal_code() const { return m_lastFatalCode; }
  const std::string& last_fatal_message() const { return m_lastFatalMessage; }

  // IUnknown (the handler lives on the test's stack):
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return 2; }
  ULONG Release() override { return 1; }

  // ISAXContentHandler:
  HRESULT putDocumentLocator(ISAXLocator* locator) override;
  HRESULT startDocument() override;
  HRESULT endDocument() override;
  HRESULT startPrefixMapping(const WCHAR*, int, const WCHAR*, int) override { return S_OK; }
  HRESULT endPrefixMapping(const WCHAR*, int) override { return S_OK; }
  HRESULT startElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                       int local_name_length, const WCHAR* qname, int qname_length,
                       ISAXAttributes* attributes) override;
  HRESULT endElement(const WCHAR* uri, int uri_length, const WCHAR* local_name,
                     int local_name_length, const WCHAR* qname, int qname_length) override;
  HRESULT characters(const WCHAR* chars, int length) override;
  HRESULT ignorableWhitespace(const WCHAR* chars, int length) override;
  HRESULT processingInstruction(const WCHAR* target, int target_length, const WCHAR* data,
                                int data_length) override;
  HRESULT skippedEntity(const WCHAR*, int) override { return S_OK; }

  // ISAXErrorHandler:
  HRESULT error(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;
  HRESULT fatalError(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;
  HRESULT ignorableWarning(ISAXLocator* locator, const WCHAR* message, HRESULT code) override;

 private:
  void FlushText();
  void Line(const std::string& line);

  std::string m_log;
  std::string m_text;
  bool m_inText = false;
  int m_fatalCount = 0;
  HRESULT m_lastFatalCode = S_OK;
  std::string m_lastFatalMessage;
};

// A reader of `prog_id` with `handler` registered for content and errors.
Ref<ISAXXMLReader> NewReader(RecordingHandler* handler,
                             const WCHAR* prog_id = WTEXT("Msxml2.SAXXMLReader.6.0"));

// Parses `bytes` (as a byte array) and returns parse's result.
HRESULT ParseBytes(ISAXXMLReader* reader, const std::string& bytes);

}  // namespace msxml_test

#endif  // ZR_TESTS_PLATFORM_MSXML_TEST_SUPPORT_H_
