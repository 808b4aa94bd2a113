// ComApartment: COM initialised for the calling thread for as long as the
// object lives, and uninitialised when it goes only when the initialisation
// succeeded.
#ifndef ZR_RUNTIME_COM_COM_APARTMENT_H_
#define ZR_RUNTIME_COM_COM_APARTMENT_H_

#include "runtime/com/com_services.h"

class ComApartment {
 public:
  ComApartment() : m_initialized(ComInitialize()) {}
  ~ComApartment() {
    if (m_initialized) ComUninitialize();
  }
  ComApartment(const ComApartment&) = delete;
  ComApartment& operator=(const ComApartment&) = delete;

  // True when CoInitialize answered S_OK or S_FALSE.
  bool initialized() const { return m_initialized; }

 private:
  bool m_initialized;
};

#endif  // ZR_RUNTIME_COM_COM_APARTMENT_H_
