/*
 * Answers position queries from the attached source, or with zero when there is none, and reports
 * public and system ids as null with success.
 */
#include "msxml/sax_locator.h"

namespace zr::platform::msxml {

HRESULT SaxLocator::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_ISAXLocator) {
    *object = static_cast<ISAXLocator*>(this);
    // Goes through the owner's count, so a handler that keeps the locator keeps the reader alive
    // as well.
    AddRef();
    return S_OK;
  }
  *object = nullptr;
  return E_NOINTERFACE;
}

HRESULT SaxLocator::getColumnNumber(int* column) {
  if (column == nullptr) return E_POINTER;
  *column = source_ != nullptr ? source_->Column() : 0;
  return S_OK;
}

HRESULT SaxLocator::getLineNumber(int* line) {
  if (line == nullptr) return E_POINTER;
  *line = source_ != nullptr ? source_->Line() : 0;
  return S_OK;
}

HRESULT SaxLocator::getPublicId(const WCHAR** public_id) {
  if (public_id == nullptr) return E_POINTER;
  *public_id = nullptr;
  return S_OK;
}

HRESULT SaxLocator::getSystemId(const WCHAR** system_id) {
  if (system_id == nullptr) return E_POINTER;
  *system_id = nullptr;
  return S_OK;
}

}  // namespace zr::platform::msxml
