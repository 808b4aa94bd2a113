// The SAX reader object: handlers, features and properties, and the
// decoding of the parse input; the parse itself is SaxParseSession's.
#include <atomic>
#include <climits>
#include <new>
#include <string>

#include "kernel/allocation_control.h"
#include "msxml.h"
#include "msxml/counted_buffer.h"
#include "msxml/msxml_classes.h"
#include "msxml/sax_locator.h"
#include "msxml/sax_name_cache.h"
#include "msxml/sax_parse_session.h"
#include "msxml/sax_reader_attributes.h"
#include "msxml/utf_text.h"
#include "msxml/variant_bool.h"

namespace zr::platform::msxml {

namespace {

// The names the feature and property methods know; another name gives E_INVALIDARG. SameName
// compares them unit by unit, so case counts.
const WCHAR kNamespacesFeature[] = WTEXT("http://xml.org/sax/features/namespaces");
const WCHAR kNamespacePrefixesFeature[] = WTEXT("http://xml.org/sax/features/namespace-prefixes");
const WCHAR kGeneralEntitiesFeature[] =
    WTEXT("http://xml.org/sax/features/external-general-entities");
const WCHAR kParameterEntitiesFeature[] =
    WTEXT("http://xml.org/sax/features/external-parameter-entities");
const WCHAR kProhibitDtdFeature[] = WTEXT("prohibit-dtd");
const WCHAR kMaxElementDepthProperty[] = WTEXT("max-element-depth");
const WCHAR kMaxXmlSizeProperty[] = WTEXT("max-xml-size");

// Walks both texts in step and stops at the first difference, so a name that is merely the start
// of the other fails where its NUL meets a unit. Both texts must end in a NUL.
bool SameName(const WCHAR* a, const WCHAR* b) {
  for (;; ++a, ++b) {
    if (*a != *b) return false;
    if (*a == 0) return true;
  }
}

// A non-negative VT_I4 or VT_I2 property value.
bool ReadCount(const VARIANT& value, long* count) {
  long number = 0;
  if (value.vt == VT_I4)
    number = value.lVal;
  else if (value.vt == VT_I2)
    number = value.iVal;
  else
    return false;
  // The check comes before `count` is written, so a refused value leaves the caller's variable as
  // it was.
  if (number < 0) return false;
  *count = number;
  return true;
}

// Holds a reference for the length of a scope.
template <typename T>
class ScopedReference {
 public:
  // Null is accepted and counts nothing, which lets parse() hold a handler that was never put.
  explicit ScopedReference(T* object) : object_(object) {
    if (object_ != nullptr) object_->AddRef();
  }
  ~ScopedReference() {
    if (object_ != nullptr) object_->Release();
  }
  ScopedReference(const ScopedReference&) = delete;
  ScopedReference& operator=(const ScopedReference&) = delete;
  T* get() const { return object_; }

 private:
  T* object_;
};

// Keeps the handlers, options and growing buffers from one parse to the next and lends them to a
// SaxParseSession for each parse. The reference count is atomic, while parsing_ is a plain flag
// that turns away parse, putFeature and putProperty when a handler calls them in the middle of a
// parse.
class SaxXmlReader final : public ISAXXMLReader {
 public:
  SaxXmlReader() = default;
  SaxXmlReader(const SaxXmlReader&) = delete;
  SaxXmlReader& operator=(const SaxXmlReader&) = delete;

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override;

  // ISAXXMLReader:
  HRESULT getFeature(const WCHAR* name, VARIANT_BOOL* value) override;
  HRESULT putFeature(const WCHAR* name, VARIANT_BOOL value) override;
  HRESULT getProperty(const WCHAR* name, VARIANT* value) override;
  HRESULT putProperty(const WCHAR* name, VARIANT value) override;
  HRESULT getContentHandler(ISAXContentHandler** handler) override;
  HRESULT putContentHandler(ISAXContentHandler* handler) override;
  HRESULT getErrorHandler(ISAXErrorHandler** handler) override;
  HRESULT putErrorHandler(ISAXErrorHandler* handler) override;
  HRESULT parse(VARIANT input) override;

 private:
  // Private, so that the object can end only through Release.
  ~SaxXmlReader();

  HRESULT ParseBytes(SaxParseSession* session, SAFEARRAY* array);
  HRESULT ParseText(SaxParseSession* session, BSTR text);
  // True when an input of `units` units of `unit_bytes` passes max-xml-size.
  bool WithinSizeLimit(size_t units) const;

  // Starts at 1 for the creator, which CreateSaxXmlReader gives up once QueryInterface has counted
  // the caller's own reference.
  std::atomic<ULONG> references_{1};
  // Both handlers are null or hold one counted reference each, released when replaced or when the
  // reader goes.
  ISAXContentHandler* content_ = nullptr;
  ISAXErrorHandler* errors_ = nullptr;
  SaxParseOptions options_;
  long max_xml_size_ = 0;  // in units of 1024; 0 for none
  bool parsing_ = false;
  SaxLocator locator_{this};
  // The list forwards AddRef and Release to this reader, so a handler that holds on to the list
  // keeps the whole reader alive.
  SaxReaderAttributes attributes_{this};
  SaxNameCache names_;
  CountedBuffer<WCHAR> text_;
};

SaxXmlReader::~SaxXmlReader() {
  if (content_ != nullptr) content_->Release();
  if (errors_ != nullptr) errors_->Release();
}

HRESULT SaxXmlReader::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISAXXMLReader) {
    *object = static_cast<ISAXXMLReader*>(this);
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

ULONG SaxXmlReader::Release() {
  // The order acq_rel makes what other threads wrote before their own Release visible to the
  // thread that deletes. The count is kept in a local because no member may be read after the
  // delete.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT SaxXmlReader::getFeature(const WCHAR* name, VARIANT_BOOL* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  if (SameName(name, kNamespacesFeature)) {
    *value = VARIANT_TRUE;
  } else if (SameName(name, kNamespacePrefixesFeature)) {
    *value = AsVariantBool(options_.namespace_prefixes);
  } else if (SameName(name, kProhibitDtdFeature)) {
    *value = AsVariantBool(options_.prohibit_dtd);
  } else if (SameName(name, kGeneralEntitiesFeature) || SameName(name, kParameterEntitiesFeature)) {
    *value = VARIANT_FALSE;
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

HRESULT SaxXmlReader::putFeature(const WCHAR* name, VARIANT_BOOL value) {
  if (name == nullptr) return E_POINTER;
  if (parsing_) return E_UNEXPECTED;
  const bool on = IsTrue(value);
  // Features with one supported state accept a put of that state and answer E_NOTIMPL to the
  // other: namespaces stay on and external entities stay off, which is also what getFeature
  // reports.
  if (SameName(name, kNamespacesFeature)) return on ? S_OK : E_NOTIMPL;
  if (SameName(name, kGeneralEntitiesFeature) || SameName(name, kParameterEntitiesFeature))
    return on ? E_NOTIMPL : S_OK;
  if (SameName(name, kNamespacePrefixesFeature)) {
    options_.namespace_prefixes = on;
    return S_OK;
  }
  if (SameName(name, kProhibitDtdFeature)) {
    options_.prohibit_dtd = on;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SaxXmlReader::getProperty(const WCHAR* name, VARIANT* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  if (SameName(name, kMaxElementDepthProperty)) {
    VariantInit(value);
    value->vt = VT_I4;
    value->lVal = options_.max_element_depth;
    return S_OK;
  }
  if (SameName(name, kMaxXmlSizeProperty)) {
    VariantInit(value);
    value->vt = VT_I4;
    value->lVal = static_cast<LONG>(max_xml_size_);
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SaxXmlReader::putProperty(const WCHAR* name, VARIANT value) {
  if (name == nullptr) return E_POINTER;
  if (parsing_) return E_UNEXPECTED;
  long count = 0;
  if (SameName(name, kMaxElementDepthProperty)) {
    // The range check belongs before the cast to int, as `long` may be wider than int.
    if (!ReadCount(value, &count) || count > INT_MAX) return E_INVALIDARG;
    options_.max_element_depth = static_cast<int>(count);
    return S_OK;
  }
  if (SameName(name, kMaxXmlSizeProperty)) {
    if (!ReadCount(value, &count)) return E_INVALIDARG;
    max_xml_size_ = count;
    return S_OK;
  }
  return E_INVALIDARG;
}

HRESULT SaxXmlReader::getContentHandler(ISAXContentHandler** handler) {
  if (handler == nullptr) return E_POINTER;
  *handler = content_;
  if (content_ != nullptr) content_->AddRef();
  return S_OK;
}

HRESULT SaxXmlReader::putContentHandler(ISAXContentHandler* handler) {
  // The new handler is counted before the old one is released. Putting the same handler again
  // would otherwise drop its last reference before it is stored.
  if (handler != nullptr) handler->AddRef();
  if (content_ != nullptr) content_->Release();
  content_ = handler;
  return S_OK;
}

HRESULT SaxXmlReader::getErrorHandler(ISAXErrorHandler** handler) {
  if (handler == nullptr) return E_POINTER;
  *handler = errors_;
  if (errors_ != nullptr) errors_->AddRef();
  return S_OK;
}

HRESULT SaxXmlReader::putErrorHandler(ISAXErrorHandler* handler) {
  if (handler != nullptr) handler->AddRef();
  if (errors_ != nullptr) errors_->Release();
  errors_ = handler;
  return S_OK;
}

bool SaxXmlReader::WithinSizeLimit(size_t units) const {
  // Dividing the input instead of multiplying the limit avoids overflow. With a limit of 2, 2048
  // units pass (quotient 2, remainder 0) and 2049 do not (quotient 2, remainder 1).
  if (max_xml_size_ == 0) return true;
  return units / 1024 < static_cast<size_t>(max_xml_size_) ||
         (units / 1024 == static_cast<size_t>(max_xml_size_) && units % 1024 == 0);
}

HRESULT SaxXmlReader::parse(VARIANT input) {
  // A handler that calls parse again would share the name cache, the attribute list and the text
  // buffer with the running parse, so the nested call is refused.
  if (parsing_) return E_UNEXPECTED;
  if (input.vt != VT_BSTR && input.vt != (VT_ARRAY | VT_UI1)) return E_INVALIDARG;

  // The reader and its handlers stay alive for the parse even when a
  // handler lets go of them on the way.
  ScopedReference<SaxXmlReader> self(this);
  // The session works with these two pointers, so a handler put during the parse takes effect with
  // the next one.
  ScopedReference<ISAXContentHandler> content(content_);
  ScopedReference<ISAXErrorHandler> errors(errors_);
  // Resets parsing_ on every way out, an exception included. It is declared after `self`, so it is
  // destroyed first and the reader still exists when the flag is written.
  struct ParsingFlag {
    bool& flag;
    explicit ParsingFlag(bool& f) : flag(f) { flag = true; }
    ~ParsingFlag() { flag = false; }
  } parsing(parsing_);

  SaxParseTools tools;
  tools.content = content.get();
  tools.errors = errors.get();
  tools.locator = &locator_;
  tools.attributes = &attributes_;
  tools.names = &names_;
  tools.text = &text_;
  SaxParseSession session(tools, options_);
  const HRESULT result =
      input.vt == VT_BSTR ? ParseText(&session, input.bstrVal) : ParseBytes(&session, input.parray);
  attributes_.Clear();
  return result;
}

HRESULT SaxXmlReader::ParseBytes(SaxParseSession* session, SAFEARRAY* array) {
  // One dimension of one-byte elements is required, since the element count of the first bound is
  // used as the size in bytes below.
  if (array == nullptr || SafeArrayGetDim(array) != 1 || array->cbElements != 1)
    return E_INVALIDARG;
  void* data = nullptr;
  const HRESULT accessed = SafeArrayAccessData(array, &data);
  if (FAILED(accessed)) return accessed;
  // Ends the array access on each return below, including the refusal for size; the session reads
  // the array's memory in place, so access has to last until Run returns.
  struct Unaccess {
    SAFEARRAY* array;
    ~Unaccess() { SafeArrayUnaccessData(array); }
  } unaccess{array};
  const size_t size = array->rgsabound[0].cElements;
  if (!WithinSizeLimit(size))
    return session->Refuse(XML_E_NOT_WELL_FORMED, "The document is larger than allowed.");
  return session->Run(static_cast<const unsigned char*>(data), size, false);
}

HRESULT SaxXmlReader::ParseText(SaxParseSession* session, BSTR text) {
  // SysStringLen gives 0 for a null BSTR, and the length test below then keeps `start` from being
  // read.
  size_t length = SysStringLen(text);
  const WCHAR* start = text;
  // A leading byte order mark is dropped before the size check, so it does not count towards the
  // limit.
  if (length > 0 && start[0] == 0xFEFF) {
    ++start;
    --length;
  }
  // The limit counts UTF-16 units here and bytes in ParseBytes: a limit of 1 lets through 1024
  // units of text, whatever their length in UTF-8.
  if (!WithinSizeLimit(length))
    return session->Refuse(XML_E_NOT_WELL_FORMED, "The document is larger than allowed.");
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  std::string bytes;
  try {
    // A first guess of one and a half bytes per unit. Text that needs more, up to three bytes per
    // unit, makes the string grow, which may throw just as the reserve may.
    bytes.reserve(length + length / 2);
    // Strict conversion, so a lone surrogate ends the parse with an error instead of reaching the
    // handlers as U+FFFD.
    if (!AppendUtf8(start, length, &bytes, true))
      return session->Refuse(XML_E_NOT_WELL_FORMED, "The text holds a lone surrogate.");
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return session->Run(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), true);
}

}  // namespace

// The three versions' readers behave alike.
HRESULT CreateSaxXmlReader(int /*version*/, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  auto* reader = new (std::nothrow) SaxXmlReader();
  if (reader == nullptr) return E_OUTOFMEMORY;
  // On success the caller's reference is added here and the Release below leaves a count of 1. On
  // failure that Release takes the count to 0 and deletes the reader.
  const HRESULT result = reader->QueryInterface(iid, object);
  reader->Release();
  return result;
}

}  // namespace zr::platform::msxml
