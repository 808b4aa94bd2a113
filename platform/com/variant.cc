// VARIANT: initialisation, clearing and copying of the kinds the converter
// uses (BSTR, arrays of bytes, interface references and plain values).
#include "com.h"

namespace {

bool IsInterface(VARTYPE type) { return type == VT_UNKNOWN || type == VT_DISPATCH; }

// An owned array: VT_ARRAY without VT_BYREF (a by-reference value is not
// owned).
bool IsOwnedArray(VARTYPE type) { return (type & (VT_ARRAY | VT_BYREF)) == VT_ARRAY; }

}  // namespace

ZR_PLATFORM_API void VariantInit(VARIANT* value) {
  if (value == nullptr) return;
  value->vt = VT_EMPTY;
  value->wReserved1 = 0;
  value->wReserved2 = 0;
  value->wReserved3 = 0;
  value->llVal = 0;
}

// Frees a BSTR, destroys an array, releases an interface; other kinds own
// nothing. Leaves VT_EMPTY, except that a locked array is kept (and the
// variant left as it was) with DISP_E_ARRAYISLOCKED.
ZR_PLATFORM_API HRESULT VariantClear(VARIANT* value) {
  if (value == nullptr) return E_INVALIDARG;
  const VARTYPE type = value->vt;
  if (type == VT_BSTR) {
    SysFreeString(value->bstrVal);
  } else if (IsOwnedArray(type)) {
    const HRESULT result = SafeArrayDestroy(value->parray);
    if (FAILED(result)) return result;
  } else if (IsInterface(type)) {
    if (value->punkVal != nullptr) value->punkVal->Release();
  }
  value->vt = VT_EMPTY;
  value->llVal = 0;
  return S_OK;
}

// Clears `destination`, then copies `source` into it: a BSTR and an array
// are duplicated, an interface gains a reference. On failure the destination
// is VT_EMPTY (E_OUTOFMEMORY, or the error of clearing or of copying the
// array).
ZR_PLATFORM_API HRESULT VariantCopy(VARIANT* destination, const VARIANT* source) {
  if (destination == nullptr || source == nullptr) return E_INVALIDARG;
  if (destination == source) return S_OK;
  const HRESULT cleared = VariantClear(destination);
  if (FAILED(cleared)) return cleared;

  VARIANT copy = *source;
  const VARTYPE type = source->vt;
  if (type == VT_BSTR) {
    if (source->bstrVal != nullptr) {
      const BSTR text = source->bstrVal;
      copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(text), SysStringByteLen(text));
      if (copy.bstrVal == nullptr) return E_OUTOFMEMORY;
    }
  } else if (IsOwnedArray(type)) {
    const HRESULT result = SafeArrayCopy(source->parray, &copy.parray);
    if (FAILED(result)) return result;
  } else if (IsInterface(type)) {
    if (copy.punkVal != nullptr) copy.punkVal->AddRef();
  }
  *destination = copy;
  return S_OK;
}
