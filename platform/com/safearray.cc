// SAFEARRAY of bytes: one-dimensional VT_UI1 arrays, the only kind the
// converter passes. The descriptor and its data share one allocation; the
// data starts at the first 16-byte boundary past the descriptor.
#include <cstdlib>
#include <cstring>

#include "com.h"
#include "kernel/allocation_control.h"

namespace {

constexpr size_t kDataOffset = (sizeof(SAFEARRAY) + 15) & ~size_t{15};
// The highest lock count, as on the system.
constexpr ULONG kMaxLocks = 65535;

// A zero-filled array of `count` bytes from `lower_bound`; null on failure.
SAFEARRAY* AllocateArray(LONG lower_bound, ULONG count) {
  if (!zr::platform::ConsumeAllocation(kDataOffset + size_t{count})) return nullptr;
  // Sizes in size_t: a count near 4 Gi must not wrap.
  const size_t total = kDataOffset + size_t{count};
  auto* block = static_cast<BYTE*>(std::calloc(1, total));
  if (block == nullptr) return nullptr;
  auto* array = reinterpret_cast<SAFEARRAY*>(block);
  array->cDims = 1;
  array->fFeatures = 0;
  array->cbElements = 1;
  array->cLocks = 0;
  array->pvData = block + kDataOffset;
  array->rgsabound[0].cElements = count;
  array->rgsabound[0].lLbound = lower_bound;
  return array;
}

}  // namespace

// A new array of `dims` (only 1) bounds of type VT_UI1; null for any other
// shape or type, or on failure.
ZR_PLATFORM_API SAFEARRAY* SafeArrayCreate(VARTYPE type, UINT dims, SAFEARRAYBOUND* bounds) {
  if (type != VT_UI1 || dims != 1 || bounds == nullptr) return nullptr;
  return AllocateArray(bounds[0].lLbound, bounds[0].cElements);
}

ZR_PLATFORM_API SAFEARRAY* SafeArrayCreateVector(VARTYPE type, LONG lower_bound, ULONG count) {
  if (type != VT_UI1) return nullptr;
  return AllocateArray(lower_bound, count);
}

// Raises the lock count and stores the data's address in `data`.
ZR_PLATFORM_API HRESULT SafeArrayAccessData(SAFEARRAY* array, void** data) {
  if (array == nullptr || data == nullptr) return E_INVALIDARG;
  if (array->cLocks >= kMaxLocks) return E_UNEXPECTED;
  ++array->cLocks;
  *data = array->pvData;
  return S_OK;
}

// Lowers the lock count; E_UNEXPECTED when the array is not locked.
ZR_PLATFORM_API HRESULT SafeArrayUnaccessData(SAFEARRAY* array) {
  if (array == nullptr) return E_INVALIDARG;
  if (array->cLocks == 0) return E_UNEXPECTED;
  --array->cLocks;
  return S_OK;
}

// Frees an array made here; null is accepted. A locked array is kept.
ZR_PLATFORM_API HRESULT SafeArrayDestroy(SAFEARRAY* array) {
  if (array == nullptr) return S_OK;
  if (array->cLocks != 0) return DISP_E_ARRAYISLOCKED;
  std::free(array);
  return S_OK;
}

ZR_PLATFORM_API UINT SafeArrayGetDim(SAFEARRAY* array) {
  return array == nullptr ? 0 : array->cDims;
}

ZR_PLATFORM_API HRESULT SafeArrayGetLBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim != 1 || array->cDims != 1) return DISP_E_BADINDEX;
  *bound = array->rgsabound[0].lLbound;
  return S_OK;
}

// lower + count - 1, computed in 64 bits and stored as a LONG (an upper bound
// past the LONG range wraps, as on the system).
ZR_PLATFORM_API HRESULT SafeArrayGetUBound(SAFEARRAY* array, UINT dim, LONG* bound) {
  if (array == nullptr || bound == nullptr) return E_INVALIDARG;
  if (dim != 1 || array->cDims != 1) return DISP_E_BADINDEX;
  const LONGLONG upper =
      LONGLONG{array->rgsabound[0].lLbound} + LONGLONG{array->rgsabound[0].cElements} - 1;
  *bound = static_cast<LONG>(upper);
  return S_OK;
}

// A new unlocked array with the same bounds and bytes; a null source gives a
// null copy. E_INVALIDARG for a shape other than a vector of bytes,
// E_OUTOFMEMORY on failure (the copy is then null).
ZR_PLATFORM_API HRESULT SafeArrayCopy(SAFEARRAY* array, SAFEARRAY** copy) {
  if (copy == nullptr) return E_INVALIDARG;
  *copy = nullptr;
  if (array == nullptr) return S_OK;
  const ULONG count = array->rgsabound[0].cElements;
  if (array->cDims != 1 || array->cbElements != 1 || (array->pvData == nullptr && count != 0))
    return E_INVALIDARG;
  SAFEARRAY* result = AllocateArray(array->rgsabound[0].lLbound, count);
  if (result == nullptr) return E_OUTOFMEMORY;
  if (count != 0) std::memcpy(result->pvData, array->pvData, count);
  *copy = result;
  return S_OK;
}
