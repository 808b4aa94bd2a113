// DomRef: holds one reference to a COM interface (the DOM's documents,
// nodes and streams) and releases it when it goes. Copying is deleted;
// moving hands the reference over.
#ifndef ZR_RUNTIME_COM_DOM_REF_H_
#define ZR_RUNTIME_COM_DOM_REF_H_

#include "com.h"

template <typename Interface>
class DomRef {
 public:
  DomRef() = default;
  // Takes over a reference the caller holds.
  explicit DomRef(Interface* pointer) : pointer_(pointer) {}
  ~DomRef() { Reset(); }
  DomRef(const DomRef&) = delete;
  DomRef& operator=(const DomRef&) = delete;
  DomRef(DomRef&& other) noexcept : pointer_(other.Detach()) {}
  DomRef& operator=(DomRef&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.Detach();
    }
    return *this;
  }

  Interface* get() const { return pointer_; }
  Interface* operator->() const { return pointer_; }
  explicit operator bool() const { return pointer_ != nullptr; }

  // Releases the reference held, if any.
  void Reset() {
    if (pointer_ != nullptr) {
      Interface* held = pointer_;
      pointer_ = nullptr;
      held->Release();
    }
  }
  // Hands the reference to the caller.
  Interface* Detach() {
    Interface* held = pointer_;
    pointer_ = nullptr;
    return held;
  }
  // Releases what is held and hands out the slot for a call that stores a
  // new reference.
  Interface** Receive() {
    Reset();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

 private:
  Interface* pointer_ = nullptr;
};

#endif  // ZR_RUNTIME_COM_DOM_REF_H_
