// ComPtr: holds one reference to a COM interface (readers, writers, DOM
// documents, nodes and streams) and releases it when it goes. Copying is
// deleted; moving hands the reference over.
#ifndef ZR_RUNTIME_COM_COM_PTR_H_
#define ZR_RUNTIME_COM_COM_PTR_H_

#include "com.h"

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  // Takes over a reference the caller holds.
  explicit ComPtr(Interface* pointer) : pointer_(pointer) {}
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(other.Detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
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
  // new reference (CoCreateInstance, QueryInterface, a creating DOM call).
  Interface** Receive() {
    Reset();
    return &pointer_;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

 private:
  Interface* pointer_ = nullptr;
};

#endif  // ZR_RUNTIME_COM_COM_PTR_H_
