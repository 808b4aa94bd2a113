// ScopedBstr: a BSTR freed (SysFreeString) when it goes.
#ifndef ZR_RUNTIME_COM_SCOPED_BSTR_H_
#define ZR_RUNTIME_COM_SCOPED_BSTR_H_

#include <cstdint>
#include <new>
#include <string_view>

#include "com.h"

class ScopedBstr {
 public:
  ScopedBstr() = default;
  // A copy of `text`; throws std::bad_alloc when it cannot be allocated.
  explicit ScopedBstr(std::u16string_view text) {
    if (text.size() > UINT32_MAX) throw std::bad_alloc();
    text_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (text_ == nullptr) throw std::bad_alloc();
  }
  ~ScopedBstr() { SysFreeString(text_); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;

  BSTR get() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

#endif  // ZR_RUNTIME_COM_SCOPED_BSTR_H_
