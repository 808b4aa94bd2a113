// ComPtr: holds one reference to a COM interface and releases it when it
// goes. Copying is deleted; moving hands the reference over.
#ifndef ZR_RUNTIME_COM_COM_PTR_H_
#define ZR_RUNTIME_COM_COM_PTR_H_

#include "com.h"

template <typename Interface>
class ComPtr {
 public:
  ComPtr() = default;
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : pointer_(other.pointer_) { other.pointer_ = nullptr; }
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      pointer_ = other.pointer_;
      other.pointer_ = nullptr;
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
  // Releases what is held and hands out the slot for a call that stores a
  // new reference (CoCreateInstance, QueryInterface).
  void** ReceiveVoid() {
    Reset();
    return reinterpret_cast<void**>(&pointer_);
  }

 private:
  Interface* pointer_ = nullptr;
};

#endif  // ZR_RUNTIME_COM_COM_PTR_H_
