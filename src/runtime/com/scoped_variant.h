// ScopedVariant: a VARIANT that is cleared (VariantClear) when it goes, so
// that the BSTR or array it holds is freed on every road out of a scope.
#ifndef ZR_RUNTIME_COM_SCOPED_VARIANT_H_
#define ZR_RUNTIME_COM_SCOPED_VARIANT_H_

#include "com.h"

class ScopedVariant {
 public:
  ScopedVariant() { VariantInit(&value_); }
  ~ScopedVariant() { VariantClear(&value_); }
  ScopedVariant(const ScopedVariant&) = delete;
  ScopedVariant& operator=(const ScopedVariant&) = delete;

  VARIANT* get() { return &value_; }
  const VARIANT& value() const { return value_; }
  void Clear() { VariantClear(&value_); }

 private:
  VARIANT value_;
};

#endif  // ZR_RUNTIME_COM_SCOPED_VARIANT_H_
