/*
 * Holds the attributes of one start tag and serves them by index through ISAXAttributes. The parse
 * session clears the list, adds namespace declarations and then attributes, and passes it to
 * startElement. Attribute values lie back to back in one buffer that entries refer to by offset,
 * while a declaration's value stays in its SaxName.
 */
#include "msxml/sax_reader_attributes.h"

#include <climits>

#include "msxml/utf_text.h"

namespace zr::platform::msxml {

bool SaxReaderAttributes::AddDeclaration(const SaxName* declaration) {
  // The offset is unused for a declaration; getValue takes the text from the name.
  const Entry entry{declaration, 0, declaration->value_length, true};
  return entries_.Append(&entry, 1);
}

bool SaxReaderAttributes::Add(const SaxName* name, const unsigned char* value, size_t value_bytes,
                              size_t* value_units) {
  // Lengths are reported as int, and a value never has more units than bytes.
  if (value_bytes > static_cast<size_t>(INT_MAX)) return false;
  if (entries_.size() >= static_cast<size_t>(INT_MAX) || !values_.ReserveMore(value_bytes))
    return false;
  // An offset survives the buffer moving as it grows, which a pointer would not. After "ab" and
  // "c" the offsets are 0 and 2 and the size is 3.
  const size_t offset = values_.size();
  const size_t units = Utf8ToUtf16(value, value_bytes, values_.data() + offset);
  values_.set_size(offset + units);
  *value_units = units;
  const Entry entry{name, offset, static_cast<int>(units), false};
  return entries_.Append(&entry, 1);
}

HRESULT SaxReaderAttributes::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISAXAttributes) {
    *object = static_cast<ISAXAttributes*>(this);
    // The caller receives its own reference and has to release it.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SaxReaderAttributes::getLength(int* length) {
  if (length == nullptr) return E_POINTER;
  *length = static_cast<int>(entries_.size());
  return S_OK;
}

HRESULT SaxReaderAttributes::getName(int index, const WCHAR** uri, int* uri_length,
                                     const WCHAR** local_name, int* local_name_length,
                                     const WCHAR** qname, int* qname_length) {
  // Outputs are written only after every check has passed.
  if (uri == nullptr || uri_length == nullptr || local_name == nullptr ||
      local_name_length == nullptr || qname == nullptr || qname_length == nullptr)
    return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  const SaxName* name = entries_.data()[index].name;
  *uri = name->uri;
  *uri_length = name->uri_length;
  *local_name = name->local_name;
  *local_name_length = name->local_name_length;
  *qname = name->qname;
  *qname_length = name->qname_length;
  return S_OK;
}

HRESULT SaxReaderAttributes::getType(int index, const WCHAR** type, int* type_length) {
  if (type == nullptr || type_length == nullptr) return E_POINTER;
  // The type is the same for every attribute, whatever a DTD declares.
  if (!Valid(index)) return E_INVALIDARG;
  *type = kCdataType;
  *type_length = kCdataTypeLength;
  return S_OK;
}

HRESULT SaxReaderAttributes::getValue(int index, const WCHAR** value, int* value_length) {
  if (value == nullptr || value_length == nullptr) return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  const Entry& entry = entries_.data()[index];
  // With no value storage yet, a literal keeps the returned pointer non-null.
  if (entry.declaration)
    *value = entry.name->value;
  else
    *value = values_.data() != nullptr ? values_.data() + entry.value_offset : WTEXT("");
  *value_length = entry.value_length;
  return S_OK;
}

}  // namespace zr::platform::msxml
