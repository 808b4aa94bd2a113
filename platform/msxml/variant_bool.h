// VARIANT_BOOL to bool and back, and a flag property's getter, for the
// MSXML stand-ins.
#ifndef ZR_PLATFORM_MSXML_VARIANT_BOOL_H_
#define ZR_PLATFORM_MSXML_VARIANT_BOOL_H_

#include "com.h"

namespace zr::platform::msxml {

inline bool IsTrue(VARIANT_BOOL value) { return value != VARIANT_FALSE; }

inline VARIANT_BOOL AsVariantBool(bool value) { return value ? VARIANT_TRUE : VARIANT_FALSE; }

// Stores `flag` into `*value`; E_POINTER without a cell.
inline HRESULT ReturnFlag(bool flag, VARIANT_BOOL* value) {
  if (value == nullptr) return E_POINTER;
  *value = AsVariantBool(flag);
  return S_OK;
}

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_VARIANT_BOOL_H_
