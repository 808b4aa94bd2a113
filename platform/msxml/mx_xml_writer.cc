// The XML writer: a content handler that writes the events it receives as
// XML text into a UTF-16 string.
#include <atomic>
#include <new>
#include <string>

#include "kernel/allocation_control.h"
#include "msxml.h"
#include "msxml/counted_buffer.h"
#include "msxml/msxml_classes.h"
#include "msxml/utf_text.h"
#include "msxml/variant_bool.h"

namespace zr::platform::msxml {

namespace {

// A text property: a non-empty BSTR in, a copy out.
HRESULT PutTextProperty(std::u16string& property, BSTR value) {
  // SysStringLen gives 0 for a null BSTR as well as for an empty one, so both are refused and a
  // stored property is never empty.
  if (SysStringLen(value) == 0) return E_INVALIDARG;
  try {
    property.assign(value, SysStringLen(value));
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT GetTextProperty(const std::u16string& property, BSTR* value) {
  if (value == nullptr) return E_POINTER;
  *value = CopyToBstr(property.data(), property.size());
  return *value != nullptr ? S_OK : E_OUTOFMEMORY;
}

// Appends text to output_ as events arrive and keeps no stack of open elements, so the caller must
// send events in document order with matching names. One thing is held back, the end of a start
// tag: for an empty element "a", startElement writes "<a" and endElement then adds "/>".
class MxXmlWriter final : public IMXWriter, public ISAXContentHandler {
 public:
  MxXmlWriter() = default;
  MxXmlWriter(const MxXmlWriter&) = delete;
  MxXmlWriter& operator=(const MxXmlWriter&) = delete;

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override;

  // IMXWriter:
  HRESULT put_output(VARIANT destination) override;
  HRESULT get_output(VARIANT* destination) override;
  HRESULT put_encoding(BSTR encoding) override;
  HRESULT get_encoding(BSTR* encoding) override;
  HRESULT put_byteOrderMark(VARIANT_BOOL write_mark) override;
  HRESULT get_byteOrderMark(VARIANT_BOOL* write_mark) override;
  HRESULT put_standalone(VARIANT_BOOL value) override;
  HRESULT get_standalone(VARIANT_BOOL* value) override;
  HRESULT put_omitXMLDeclaration(VARIANT_BOOL value) override;
  HRESULT get_omitXMLDeclaration(VARIANT_BOOL* value) override;
  HRESULT put_version(BSTR version) override;
  HRESULT get_version(BSTR* version) override;
  HRESULT put_disableOutputEscaping(VARIANT_BOOL value) override;
  HRESULT get_disableOutputEscaping(VARIANT_BOOL* value) override;
  HRESULT flush() override;

  // ISAXContentHandler:
  HRESULT putDocumentLocator(ISAXLocator*) override { return S_OK; }
  HRESULT startDocument() override;
  HRESULT endDocument() override;
  // Writes nothing: a namespace declaration reaches the output only if the reader also lists it
  // among the attributes given to startElement.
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

 private:
  ~MxXmlWriter() = default;

  bool Put(const WCHAR* text, size_t length) { return output_.Append(text, length); }
  bool Put(const std::u16string& text) { return Put(text.data(), text.size()); }
  bool PutAscii(const char* text);
  // Writes `length` units, escaping markup; in an attribute value also the
  // quote and the whitespace that reading would normalise.
  bool PutEscaped(const WCHAR* text, size_t length, bool attribute);
  // Ends a start tag that waits for content with ">".
  bool CloseStartTag();
  // Null is accepted only with length 0. Negative lengths must be refused because callers cast the
  // int to size_t, where -1 would become a huge count.
  static bool ValidText(const WCHAR* text, int length) {
    return length >= 0 && (text != nullptr || length == 0);
  }

  std::atomic<ULONG> references_{1};
  CountedBuffer<WCHAR> output_;
  // True from the end of startElement until an event finishes the tag or put_output drops it.
  // While it is true output_ ends inside a start tag, so content must go through CloseStartTag
  // first.
  bool start_tag_open_ = false;
  // Written into the declaration as a label; the output stays UTF-16 whatever it says.
  std::u16string encoding_ = u"UTF-16";
  std::u16string version_ = u"1.0";
  bool byte_order_mark_ = true;
  bool standalone_ = false;
  bool omit_declaration_ = false;
  bool disable_escaping_ = false;
};

// Both bases bring their own IUnknown, so that interface is always answered with the IMXWriter
// pointer: COM callers compare it to tell whether two interfaces belong to one object.
HRESULT MxXmlWriter::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IMXWriter) {
    *object = static_cast<IMXWriter*>(this);
  } else if (iid == IID_ISAXContentHandler) {
    *object = static_cast<ISAXContentHandler*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG MxXmlWriter::Release() {
  // The acquire-release order makes writes done under other references visible to the thread that
  // deletes.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

bool MxXmlWriter::PutAscii(const char* text) {
  while (*text != 0) {
    const WCHAR unit = static_cast<unsigned char>(*text++);
    if (!Put(&unit, 1)) return false;
  }
  return true;
}

// Copies unescaped runs in one piece and breaks them only where a replacement is needed. For "a<b"
// the loop stops at i = 1, writes "a" and the escape, sets plain to 2, and the last line writes
// "b". A false result can leave part of the text written.
bool MxXmlWriter::PutEscaped(const WCHAR* text, size_t length, bool attribute) {
  size_t plain = 0;  // start of the run not yet written
  for (size_t i = 0; i < length; ++i) {
    const char* escape = nullptr;
    switch (text[i]) {
      case u'&':
        escape = "&amp;";
        break;
      case u'<':
        escape = "&lt;";
        break;
      // Escaped so that "]]>" cannot appear in element text, where XML forbids it.
      case u'>':
        escape = "&gt;";
        break;
      // Escaped in element text too: a parser turns a literal carriage return into a line feed,
      // while a character reference survives.
      case u'\r':
        escape = "&#xD;";
        break;
      case u'"':
        if (attribute) escape = "&quot;";
        break;
      case u'\n':
        if (attribute) escape = "&#xA;";
        break;
      case u'\t':
        if (attribute) escape = "&#x9;";
        break;
      default:
        break;
    }
    if (escape == nullptr) continue;
    if (!Put(text + plain, i - plain) || !PutAscii(escape)) return false;
    plain = i + 1;
  }
  return Put(text + plain, length - plain);
}

// Must run before content is appended. With no tag waiting it succeeds without writing; otherwise
// the flag is cleared first, so the ">" is attempted once.
bool MxXmlWriter::CloseStartTag() {
  if (!start_tag_open_) return true;
  start_tag_open_ = false;
  return PutAscii(">");
}

// Checks only the kind of destination and ignores its value. Both accepted kinds discard the text
// so far and a waiting start tag, while the properties keep their values for the next document.
HRESULT MxXmlWriter::put_output(VARIANT destination) {
  if (destination.vt != VT_EMPTY && destination.vt != VT_BSTR) return E_INVALIDARG;
  output_.clear();
  start_tag_open_ = false;
  return S_OK;
}

HRESULT MxXmlWriter::get_output(VARIANT* destination) {
  if (destination == nullptr) return E_POINTER;
  // data() can be null while the buffer is empty, so an empty string stands in for it.
  BSTR text = CopyToBstr(output_.data() != nullptr ? output_.data() : WTEXT(""), output_.size());
  if (text == nullptr) return E_OUTOFMEMORY;
  // VariantInit overwrites without freeing, so the caller must not pass a variant that still owns
  // something.
  VariantInit(destination);
  destination->vt = VT_BSTR;
  destination->bstrVal = text;
  return S_OK;
}

HRESULT MxXmlWriter::put_encoding(BSTR encoding) { return PutTextProperty(encoding_, encoding); }

HRESULT MxXmlWriter::get_encoding(BSTR* encoding) { return GetTextProperty(encoding_, encoding); }

HRESULT MxXmlWriter::put_byteOrderMark(VARIANT_BOOL write_mark) {
  byte_order_mark_ = IsTrue(write_mark);
  return S_OK;
}

HRESULT MxXmlWriter::get_byteOrderMark(VARIANT_BOOL* write_mark) {
  return ReturnFlag(byte_order_mark_, write_mark);
}

HRESULT MxXmlWriter::put_standalone(VARIANT_BOOL value) {
  standalone_ = IsTrue(value);
  return S_OK;
}

HRESULT MxXmlWriter::get_standalone(VARIANT_BOOL* value) { return ReturnFlag(standalone_, value); }

HRESULT MxXmlWriter::put_omitXMLDeclaration(VARIANT_BOOL value) {
  omit_declaration_ = IsTrue(value);
  return S_OK;
}

HRESULT MxXmlWriter::get_omitXMLDeclaration(VARIANT_BOOL* value) {
  return ReturnFlag(omit_declaration_, value);
}

HRESULT MxXmlWriter::put_version(BSTR version) { return PutTextProperty(version_, version); }

HRESULT MxXmlWriter::get_version(BSTR* version) { return GetTextProperty(version_, version); }

HRESULT MxXmlWriter::put_disableOutputEscaping(VARIANT_BOOL value) {
  disable_escaping_ = IsTrue(value);
  return S_OK;
}

HRESULT MxXmlWriter::get_disableOutputEscaping(VARIANT_BOOL* value) {
  return ReturnFlag(disable_escaping_, value);
}

// Has nothing to do, since events append straight to output_.
HRESULT MxXmlWriter::flush() { return S_OK; }

// The properties are read here, so they must be set before this event to show in the declaration.
// With the defaults it names version 1.0, encoding UTF-16 and standalone "no", then ends the line.
HRESULT MxXmlWriter::startDocument() {
  if (omit_declaration_) return S_OK;
  const bool written =
      PutAscii("<?xml version=\"") && Put(version_) && PutAscii("\" encoding=\"") &&
      Put(encoding_) &&
      PutAscii(standalone_ ? "\" standalone=\"yes\"?>\r\n" : "\" standalone=\"no\"?>\r\n");
  return written ? S_OK : E_OUTOFMEMORY;
}

HRESULT MxXmlWriter::endDocument() { return CloseStartTag() ? S_OK : E_OUTOFMEMORY; }

HRESULT MxXmlWriter::startElement(const WCHAR* /*uri*/, int /*uri_length*/, const WCHAR* local_name,
                                  int local_name_length, const WCHAR* qname, int qname_length,
                                  ISAXAttributes* attributes) {
  if (!ValidText(local_name, local_name_length) || !ValidText(qname, qname_length))
    return E_INVALIDARG;
  if (qname_length == 0) {
    qname = local_name;
    qname_length = local_name_length;
  }
  if (qname_length == 0) return E_INVALIDARG;
  // A parent's start tag is still waiting when its first child starts, so it is closed before this
  // one opens.
  if (!CloseStartTag() || !PutAscii("<") || !Put(qname, static_cast<size_t>(qname_length)))
    return E_OUTOFMEMORY;
  int count = 0;
  if (attributes != nullptr) {
    const HRESULT length_result = attributes->getLength(&count);
    if (FAILED(length_result)) return length_result;
  }
  for (int i = 0; i < count; ++i) {
    const WCHAR* uri = nullptr;
    const WCHAR* local = nullptr;
    const WCHAR* name = nullptr;
    const WCHAR* value = nullptr;
    int uri_length = 0;
    int local_length = 0;
    int name_length = 0;
    int value_length = 0;
    HRESULT result =
        attributes->getName(i, &uri, &uri_length, &local, &local_length, &name, &name_length);
    if (FAILED(result)) return result;
    result = attributes->getValue(i, &value, &value_length);
    if (FAILED(result)) return result;
    if (name_length == 0) {
      name = local;
      name_length = local_length;
    }
    // Checked after the fallback to the local name, so an attribute is refused only when both of
    // its names are empty or a pointer and its length disagree.
    if (!ValidText(name, name_length) || name_length == 0 || !ValidText(value, value_length))
      return E_INVALIDARG;
    // Values are escaped whatever disable_escaping_ says, since a raw quote would end the value
    // early.
    if (!PutAscii(" ") || !Put(name, static_cast<size_t>(name_length)) || !PutAscii("=\"") ||
        !PutEscaped(value, static_cast<size_t>(value_length), true) || !PutAscii("\""))
      return E_OUTOFMEMORY;
  }
  // Set last, once the attributes are in place, because from here on CloseStartTag may add the
  // ">".
  start_tag_open_ = true;
  return S_OK;
}

HRESULT MxXmlWriter::endElement(const WCHAR* /*uri*/, int /*uri_length*/, const WCHAR* local_name,
                                int local_name_length, const WCHAR* qname, int qname_length) {
  if (!ValidText(local_name, local_name_length) || !ValidText(qname, qname_length))
    return E_INVALIDARG;
  if (qname_length == 0) {
    qname = local_name;
    qname_length = local_name_length;
  }
  if (qname_length == 0) return E_INVALIDARG;
  // No content came since the start tag, so it becomes an empty element and the name goes unused.
  if (start_tag_open_) {
    start_tag_open_ = false;
    return PutAscii("/>") ? S_OK : E_OUTOFMEMORY;
  }
  const bool written =
      PutAscii("</") && Put(qname, static_cast<size_t>(qname_length)) && PutAscii(">");
  return written ? S_OK : E_OUTOFMEMORY;
}

// Even a call with length 0 closes the waiting start tag, so the element then ends with a separate
// end tag instead of "/>".
HRESULT MxXmlWriter::characters(const WCHAR* chars, int length) {
  if (!ValidText(chars, length)) return E_INVALIDARG;
  if (!CloseStartTag()) return E_OUTOFMEMORY;
  const bool written = disable_escaping_ ? Put(chars, static_cast<size_t>(length))
                                         : PutEscaped(chars, static_cast<size_t>(length), false);
  return written ? S_OK : E_OUTOFMEMORY;
}

// Written as it comes, without escaping, whatever disable_escaping_ says.
HRESULT MxXmlWriter::ignorableWhitespace(const WCHAR* chars, int length) {
  if (!ValidText(chars, length)) return E_INVALIDARG;
  return CloseStartTag() && Put(chars, static_cast<size_t>(length)) ? S_OK : E_OUTOFMEMORY;
}

HRESULT MxXmlWriter::processingInstruction(const WCHAR* target, int target_length,
                                           const WCHAR* data, int data_length) {
  if (!ValidText(target, target_length) || target_length == 0 || !ValidText(data, data_length))
    return E_INVALIDARG;
  bool written =
      CloseStartTag() && PutAscii("<?") && Put(target, static_cast<size_t>(target_length));
  // The separating space is written only when there is data: a target "t" alone gives "<?t?>".
  if (written && data_length > 0)
    written = PutAscii(" ") && Put(data, static_cast<size_t>(data_length));
  written = written && PutAscii("?>");
  return written ? S_OK : E_OUTOFMEMORY;
}

}  // namespace

HRESULT CreateMxXmlWriter(int /*version*/, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  auto* writer = new (std::nothrow) MxXmlWriter;
  if (writer == nullptr) return E_OUTOFMEMORY;
  // The new writer starts with one reference. A successful QueryInterface makes it two, and
  // Release leaves the caller's one; after a failed one *object is null and Release destroys the
  // writer.
  const HRESULT result = writer->QueryInterface(iid, object);
  writer->Release();
  return result;
}

}  // namespace zr::platform::msxml
