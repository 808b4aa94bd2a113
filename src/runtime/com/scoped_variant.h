// ScopedVariant: a VARIANT that is cleared (VariantClear) when it goes, so
// that the BSTR or array it holds is freed on every road out of a scope.
#ifndef ZR_RUNTIME_COM_SCOPED_VARIANT_H_
#define ZR_RUNTIME_COM_SCOPED_VARIANT_H_

#include "com.h"

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&m_value); }
  ~ScopedVariant() { VariantClear(&m_value); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* get() { return &m_value; }
  const VARIANT& value() const { return m_value; }
  void Clear() { VariantClear(&m_value); }

 private:
  VARIANT m_value;
};

#endif  // ZR_RUNTIME_COM_SCOPED_VARIANT_H_
