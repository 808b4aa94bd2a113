#include "msxml/dom_name_cache.h"

#include <cstring>
#include <new>

#include "msxml/dom_tree.h"

namespace zr::platform::msxml {

HRESULT DomNameCache::Find(BSTR name, DomArena& arena, const Name** entry) {
  *entry = nullptr;
  const size_t length = SysStringLen(name);
  if (length == 0) return E_INVALIDARG;
  // One slot per name, chosen by its length and three of its units.
  const size_t hash = length * 31 + name[0] * 7 + name[length / 2] * 3 + name[length - 1];
  Name& slot = slots_[hash % slots_.size()];
  if (slot.wide.size() == length &&
      std::memcmp(slot.wide.data(), name, length * sizeof(WCHAR)) == 0) {
    *entry = &slot;
    return S_OK;
  }
  // The slot is emptied first, so that a failure leaves it matching nothing.
  slot.wide.clear();
  const HRESULT converted = BstrToUtf8(name, &slot.text);
  if (FAILED(converted)) return converted;
  if (xmlValidateQName(reinterpret_cast<const xmlChar*>(slot.text.c_str()), 0) != 0)
    return E_INVALIDARG;
  slot.stored = arena.CopyText(slot.text);
  if (slot.stored == nullptr) return E_OUTOFMEMORY;
  slot.colon = slot.text.find(':');
  try {
    slot.wide.assign(name, length);
  } catch (const std::bad_alloc&) {
    slot.wide.clear();
    return E_OUTOFMEMORY;
  }
  *entry = &slot;
  return S_OK;
}

}  // namespace zr::platform::msxml
