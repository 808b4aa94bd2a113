/*
 * Derives the convenience half of an attribute list from a few primitives that a concrete list
 * supplies. The single-name getters ask getName for the whole set of names and drop what the
 * caller did not want. Lookups by name first turn the name into an index with a linear search,
 * then hand that index to getType or getValue, so a failed search reaches the caller unchanged.
 * Nothing is cached between calls, so each lookup searches again.
 */
#include "msxml/sax_attributes_base.h"

namespace zr::platform::msxml {

// The extern declaration in the header gives this const array external linkage. Its text must stay
// as long as kCdataTypeLength says, 5 units.
const WCHAR kCdataType[] = WTEXT("CDATA");

namespace {

// Compares code units exactly, so case matters. With both lengths 0 neither pointer is read, so
// null and an empty string count as equal.
bool SameText(const WCHAR* a, int a_length, const WCHAR* b, int b_length) {
  if (a_length != b_length) return false;
  for (int i = 0; i < a_length; ++i)
    if (a[i] != b[i]) return false;
  return true;
}

}  // namespace

// getName takes outputs for the whole set of names, so the unwanted ones go to locals. The index
// is passed on unchecked, and getName's result is the answer.
HRESULT SaxAttributesBase::getURI(int index, const WCHAR** uri, int* uri_length) {
  if (uri == nullptr || uri_length == nullptr) return E_POINTER;
  const WCHAR* local = nullptr;
  const WCHAR* qname = nullptr;
  int local_length = 0;
  int qname_length = 0;
  return getName(index, uri, uri_length, &local, &local_length, &qname, &qname_length);
}

HRESULT SaxAttributesBase::getLocalName(int index, const WCHAR** local_name,
                                        int* local_name_length) {
  if (local_name == nullptr || local_name_length == nullptr) return E_POINTER;
  const WCHAR* uri = nullptr;
  const WCHAR* qname = nullptr;
  int uri_length = 0;
  int qname_length = 0;
  return getName(index, &uri, &uri_length, local_name, local_name_length, &qname, &qname_length);
}

HRESULT SaxAttributesBase::getQName(int index, const WCHAR** qname, int* qname_length) {
  if (qname == nullptr || qname_length == nullptr) return E_POINTER;
  const WCHAR* uri = nullptr;
  const WCHAR* local = nullptr;
  int uri_length = 0;
  int local_length = 0;
  return getName(index, &uri, &uri_length, &local, &local_length, qname, qname_length);
}

// Finds the first attribute whose namespace and local name both match. *index is set to -1 before
// the search, so it is usable only on S_OK. A name that is not in the list gives E_INVALIDARG, the
// same code as a malformed argument.
HRESULT SaxAttributesBase::getIndexFromName(const WCHAR* uri, int uri_length,
                                            const WCHAR* local_name, int local_name_length,
                                            int* index) {
  if (index == nullptr) return E_POINTER;
  *index = -1;
  if (uri_length < 0 || local_name_length < 0 || (uri == nullptr && uri_length != 0) ||
      (local_name == nullptr && local_name_length != 0))
    return E_INVALIDARG;
  int length = 0;
  if (FAILED(getLength(&length))) return E_FAIL;
  for (int i = 0; i < length; ++i) {
    const WCHAR* item_uri = nullptr;
    const WCHAR* item_local = nullptr;
    const WCHAR* item_qname = nullptr;
    int item_uri_length = 0;
    int item_local_length = 0;
    int item_qname_length = 0;
    // An attribute whose names cannot be read is passed over, and the search goes on.
    if (FAILED(getName(i, &item_uri, &item_uri_length, &item_local, &item_local_length, &item_qname,
                       &item_qname_length)))
      continue;
    if (SameText(item_uri, item_uri_length, uri, uri_length) &&
        SameText(item_local, item_local_length, local_name, local_name_length)) {
      *index = i;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// Works like getIndexFromName but compares the qualified name, prefix included: "a:x" does not
// find "b:x" even when both prefixes stand for one namespace.
HRESULT SaxAttributesBase::getIndexFromQName(const WCHAR* qname, int qname_length, int* index) {
  if (index == nullptr) return E_POINTER;
  *index = -1;
  if (qname_length < 0 || (qname == nullptr && qname_length != 0)) return E_INVALIDARG;
  int length = 0;
  if (FAILED(getLength(&length))) return E_FAIL;
  for (int i = 0; i < length; ++i) {
    const WCHAR* item_qname = nullptr;
    int item_qname_length = 0;
    if (FAILED(getQName(i, &item_qname, &item_qname_length))) continue;
    if (SameText(item_qname, item_qname_length, qname, qname_length)) {
      *index = i;
      return S_OK;
    }
  }
  return E_INVALIDARG;
}

// When the lookup fails, its own error is returned and the outputs are left untouched; getType is
// called only with an index that was found.
HRESULT SaxAttributesBase::getTypeFromName(const WCHAR* uri, int uri_length,
                                           const WCHAR* local_name, int local_name_length,
                                           const WCHAR** type, int* type_length) {
  if (type == nullptr || type_length == nullptr) return E_POINTER;
  int index = -1;
  const HRESULT found = getIndexFromName(uri, uri_length, local_name, local_name_length, &index);
  if (FAILED(found)) return found;
  return getType(index, type, type_length);
}

HRESULT SaxAttributesBase::getTypeFromQName(const WCHAR* qname, int qname_length,
                                            const WCHAR** type, int* type_length) {
  if (type == nullptr || type_length == nullptr) return E_POINTER;
  int index = -1;
  const HRESULT found = getIndexFromQName(qname, qname_length, &index);
  if (FAILED(found)) return found;
  return getType(index, type, type_length);
}

HRESULT SaxAttributesBase::getValueFromName(const WCHAR* uri, int uri_length,
                                            const WCHAR* local_name, int local_name_length,
                                            const WCHAR** value, int* value_length) {
  // Tested before the search, so a null output is reported as E_POINTER even for a name that is
  // not in the list.
  if (value == nullptr || value_length == nullptr) return E_POINTER;
  int index = -1;
  const HRESULT found = getIndexFromName(uri, uri_length, local_name, local_name_length, &index);
  if (FAILED(found)) return found;
  return getValue(index, value, value_length);
}

HRESULT SaxAttributesBase::getValueFromQName(const WCHAR* qname, int qname_length,
                                             const WCHAR** value, int* value_length) {
  if (value == nullptr || value_length == nullptr) return E_POINTER;
  int index = -1;
  const HRESULT found = getIndexFromQName(qname, qname_length, &index);
  if (FAILED(found)) return found;
  return getValue(index, value, value_length);
}

}  // namespace zr::platform::msxml
