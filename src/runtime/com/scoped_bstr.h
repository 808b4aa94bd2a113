// ScopedBstr: a BSTR freed (SysFreeString) when it goes.
#ifndef ZR_RUNTIME_COM_SCOPED_BSTR_H_
#define ZR_RUNTIME_COM_SCOPED_BSTR_H_

#include <cstdint>
#include <new>
#include <string_view>

#include "com.h"

#include "runtime/text/wide_string.h"

class ScopedBstr {
 public:
  ScopedBstr() = default;
  // A copy of `text`; throws std::bad_alloc when it cannot be allocated.
  explicit ScopedBstr(WideStringView text) {
    if (text.size() > UINT32_MAX) throw std::bad_alloc();
    m_text = SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
    if (m_text == nullptr) throw std::bad_alloc();
  }
  ~ScopedBstr() { SysFreeString(m_text); }
  ScopedBstr(const ScopedBstr&) = delete;
  ScopedBstr& operator=(const ScopedBstr&) = delete;

  BSTR get() const { return m_text; }

 private:
  BSTR m_text = nullptr;
};

#endif  // ZR_RUNTIME_COM_SCOPED_BSTR_H_
