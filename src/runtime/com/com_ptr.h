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
  explicit ComPtr(Interface* pointer) : m_pointer(pointer) {}
  ~ComPtr() { Reset(); }
  ComPtr(const ComPtr&) = delete;
  ComPtr& operator=(const ComPtr&) = delete;
  ComPtr(ComPtr&& other) noexcept : m_pointer(other.Detach()) {}
  ComPtr& operator=(ComPtr&& other) noexcept {
    if (this != &other) {
      Reset();
      m_pointer = other.Detach();
    }
    return *this;
  }

  Interface* get() const { return m_pointer; }
  Interface* operator->() const { return m_pointer; }
  explicit operator bool() const { return m_pointer != nullptr; }

  // Releases the reference held, if any.
  void Reset() {
    if (m_pointer != nullptr) {
      Interface* held = m_pointer;
      m_pointer = nullptr;
      held->Release();
    }
  }
  // Hands the reference to the caller.
  Interface* Detach() {
    Interface* held = m_pointer;
    m_pointer = nullptr;
    return held;
  }
  // Releases what is held and hands out the slot for a call that stores a
  // new reference (CoCreateInstance, QueryInterface, a creating DOM call).
  Interface** Receive() {
    Reset();
    return &m_pointer;
  }
  void** ReceiveVoid() { return reinterpret_cast<void**>(Receive()); }

 private:
  Interface* m_pointer = nullptr;
};

#endif  // ZR_RUNTIME_COM_COM_PTR_H_
