// The SAX attributes object: an attribute list that its owner fills, to be
// handed to a content handler (the XML writer, for instance).
#include <atomic>
#include <new>
#include <string>
#include <vector>

#include "kernel/allocation_control.h"
#include "msxml.h"
#include "msxml/msxml_classes.h"
#include "msxml/sax_attributes_base.h"

namespace zr::platform::msxml {

namespace {

// Copies by the BSTR's stored length, so embedded NULs are kept and a null BSTR becomes an empty
// string.
std::u16string TextOf(BSTR text) { return std::u16string(text, SysStringLen(text)); }

// One object behind two interfaces: the owner edits through IMXAttributes and a handler reads the
// same entries through ISAXAttributes. Only the reference count is atomic; the entries have no
// lock, so editing must not overlap with other use on another thread.
class MxAttributes final : public IMXAttributes, public SaxAttributesBase {
 public:
  MxAttributes() = default;
  MxAttributes(const MxAttributes&) = delete;
  MxAttributes& operator=(const MxAttributes&) = delete;

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override;
  // Relaxed order is enough, because whoever adds a reference already holds one that keeps the
  // object alive.
  ULONG AddRef() override { return references_.fetch_add(1, std::memory_order_relaxed) + 1; }
  ULONG Release() override;

  // IMXAttributes:
  HRESULT addAttribute(BSTR uri, BSTR local_name, BSTR qname, BSTR type, BSTR value) override;
  HRESULT clear() override;
  HRESULT removeAttribute(int index) override;
  HRESULT setValue(int index, BSTR value) override;

  // ISAXAttributes:
  HRESULT getLength(int* length) override;
  HRESULT getName(int index, const WCHAR** uri, int* uri_length, const WCHAR** local_name,
                  int* local_name_length, const WCHAR** qname, int* qname_length) override;
  HRESULT getType(int index, const WCHAR** type, int* type_length) override;
  HRESULT getValue(int index, const WCHAR** value, int* value_length) override;

 private:
  struct Entry {
    std::u16string uri;
    std::u16string local_name;
    std::u16string qname;
    std::u16string type;
    std::u16string value;
  };

  // Private, so that the object can end only through Release.
  ~MxAttributes() = default;
  // With three entries, 0 to 2 are valid, while -1 and 3 are not.
  bool Valid(int index) const { return index >= 0 && static_cast<size_t>(index) < entries_.size(); }

  // Starts at 1 for the creator, which CreateMxAttributes gives up again.
  std::atomic<ULONG> references_{1};
  std::vector<Entry> entries_;
};

HRESULT MxAttributes::QueryInterface(REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  // IUnknown is answered with the same base pointer each time, since COM callers compare IUnknown
  // pointers to tell whether two interfaces belong to one object.
  if (iid == IID_IUnknown || iid == IID_IMXAttributes) {
    *object = static_cast<IMXAttributes*>(this);
  } else if (iid == IID_ISAXAttributes) {
    *object = static_cast<ISAXAttributes*>(this);
  } else {
    *object = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG MxAttributes::Release() {
  // The release half publishes this thread's writes and the acquire half lets the last holder see
  // those of the others before it deletes the object.
  const ULONG left = references_.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0) delete this;
  return left;
}

HRESULT MxAttributes::addAttribute(BSTR uri, BSTR local_name, BSTR qname, BSTR type, BSTR value) {
  // Keeps the count within the int that getLength reports and that indexes are given in.
  if (entries_.size() >= static_cast<size_t>(INT32_MAX)) return E_OUTOFMEMORY;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  try {
    // The five copies are complete before the list changes, so running out of memory leaves it as
    // it was. Names are not compared: adding the same one twice gives two entries.
    entries_.push_back(
        Entry{TextOf(uri), TextOf(local_name), TextOf(qname), TextOf(type), TextOf(value)});
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT MxAttributes::clear() {
  entries_.clear();
  return S_OK;
}

HRESULT MxAttributes::removeAttribute(int index) {
  if (!Valid(index)) return E_INVALIDARG;
  // Later entries move down by one: after index 1 of three is removed, the former index 2 is found
  // at 1.
  entries_.erase(entries_.begin() + index);
  return S_OK;
}

HRESULT MxAttributes::setValue(int index, BSTR value) {
  if (!Valid(index)) return E_INVALIDARG;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  try {
    // The new text is built first and then moved in, so the old value survives a failed
    // allocation.
    entries_[static_cast<size_t>(index)].value = TextOf(value);
  } catch (const std::bad_alloc&) {
    return E_OUTOFMEMORY;
  }
  return S_OK;
}

HRESULT MxAttributes::getLength(int* length) {
  if (length == nullptr) return E_POINTER;
  *length = static_cast<int>(entries_.size());
  return S_OK;
}

// The pointers lead into the entry's own strings and are not to be freed by the caller. They hold
// only until the list is next changed: even addAttribute can move the entries to new storage.
// Lengths count UTF-16 units without the closing NUL.
HRESULT MxAttributes::getName(int index, const WCHAR** uri, int* uri_length,
                              const WCHAR** local_name, int* local_name_length, const WCHAR** qname,
                              int* qname_length) {
  // All six pointers are checked before the first is written, so an error leaves the caller's
  // variables untouched.
  if (uri == nullptr || uri_length == nullptr || local_name == nullptr ||
      local_name_length == nullptr || qname == nullptr || qname_length == nullptr)
    return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  *uri = entry.uri.c_str();
  *uri_length = static_cast<int>(entry.uri.size());
  *local_name = entry.local_name.c_str();
  *local_name_length = static_cast<int>(entry.local_name.size());
  *qname = entry.qname.c_str();
  *qname_length = static_cast<int>(entry.qname.size());
  return S_OK;
}

HRESULT MxAttributes::getType(int index, const WCHAR** type, int* type_length) {
  if (type == nullptr || type_length == nullptr) return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  *type = entry.type.c_str();
  *type_length = static_cast<int>(entry.type.size());
  return S_OK;
}

HRESULT MxAttributes::getValue(int index, const WCHAR** value, int* value_length) {
  if (value == nullptr || value_length == nullptr) return E_POINTER;
  if (!Valid(index)) return E_INVALIDARG;
  const Entry& entry = entries_[static_cast<size_t>(index)];
  *value = entry.value.c_str();
  *value_length = static_cast<int>(entry.value.size());
  return S_OK;
}

}  // namespace

HRESULT CreateMxAttributes(int /*version*/, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  if (!ConsumeAllocation()) return E_OUTOFMEMORY;
  auto* attributes = new (std::nothrow) MxAttributes;
  if (attributes == nullptr) return E_OUTOFMEMORY;
  // On success the count goes from 1 to 2 and Release brings it back to 1, the caller's. For an
  // unknown `iid` it stays at 1, and Release deletes the object.
  const HRESULT result = attributes->QueryInterface(iid, object);
  attributes->Release();
  return result;
}

}  // namespace zr::platform::msxml
