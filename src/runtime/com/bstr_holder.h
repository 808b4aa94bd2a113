// BstrHolder: a BSTR copy of a text for one DOM call, freed when it goes.
#ifndef ZR_RUNTIME_COM_BSTR_HOLDER_H_
#define ZR_RUNTIME_COM_BSTR_HOLDER_H_

#include <cstdint>
#include <new>
#include <string_view>

#include "com.h"

class BstrHolder {
 public:
  // A copy of `text`; throws std::bad_alloc when it cannot be allocated.
  explicit BstrHolder(std::u16string_view text) {
    if (text.size() > UINT32_MAX) throw std::bad_alloc();
    text_ = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (text_ == nullptr) throw std::bad_alloc();
  }
  ~BstrHolder() { SysFreeString(text_); }
  BstrHolder(const BstrHolder&) = delete;
  BstrHolder& operator=(const BstrHolder&) = delete;

  BSTR get() const { return text_; }

 private:
  BSTR text_ = nullptr;
};

#endif  // ZR_RUNTIME_COM_BSTR_HOLDER_H_
