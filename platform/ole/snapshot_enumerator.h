// SnapshotEnumerator: what the enumerators of the OLE services share. Each
// hands out a list copied when it is made: reference counting,
// QueryInterface for IUnknown and its own interface, Skip and Reset live
// here; the enumerator itself (`Derived`, final, with this base a friend)
// implements Next and Clone over `items_` from `next_` on.
#ifndef ZR_PLATFORM_OLE_SNAPSHOT_ENUMERATOR_H_
#define ZR_PLATFORM_OLE_SNAPSHOT_ENUMERATOR_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <utility>
#include <vector>

#include "com.h"

namespace zr::platform {

template <typename Derived, typename Interface, const IID& kInterfaceId, typename Item>
class SnapshotEnumerator : public Interface {
 public:
  explicit SnapshotEnumerator(std::vector<Item> items) : items_(std::move(items)) {}
  SnapshotEnumerator(const SnapshotEnumerator&) = delete;
  SnapshotEnumerator& operator=(const SnapshotEnumerator&) = delete;

  // IUnknown:
  HRESULT QueryInterface(REFIID iid, void** object) override {
    if (object == nullptr) return E_POINTER;
    if (iid != IID_IUnknown && iid != kInterfaceId) {
      *object = nullptr;
      return E_NOINTERFACE;
    }
    *object = static_cast<Interface*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    const ULONG remaining = --references_;
    if (remaining == 0) delete static_cast<Derived*>(this);
    return remaining;
  }

  // The enumerator's interface:
  HRESULT Skip(ULONG count) override {
    const size_t left = items_.size() - next_;
    next_ += std::min<size_t>(count, left);
    return count <= left ? S_OK : S_FALSE;
  }
  HRESULT Reset() override {
    next_ = 0;
    return S_OK;
  }

 protected:
  ~SnapshotEnumerator() = default;

  std::vector<Item> items_;
  size_t next_ = 0;  // the next item handed out

 private:
  std::atomic<ULONG> references_{1};
};

}  // namespace zr::platform

#endif  // ZR_PLATFORM_OLE_SNAPSHOT_ENUMERATOR_H_
