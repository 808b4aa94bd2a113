// BSTR: a UTF-16 string preceded by a 4-byte count of its bytes and followed
// by two zero bytes. The BSTR points at the text, past the count.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "com.h"
#include "kernel/allocation_control.h"

namespace {

constexpr size_t kPrefixBytes = sizeof(uint32_t);
constexpr size_t kTerminatorBytes = sizeof(WCHAR);

// Allocates a BSTR of `byte_length` bytes, all zero, with its prefix set; null
// when the length does not fit the prefix or the allocation fails.
BSTR AllocateBytes(size_t byte_length) {
  if (byte_length > UINT32_MAX) return nullptr;
  if (!zr::platform::ConsumeAllocation(kPrefixBytes + byte_length + kTerminatorBytes))
    return nullptr;
  // Rounded up to whole units, so that an odd byte length still ends in a
  // complete terminating unit.
  const size_t total = kPrefixBytes + ((byte_length + 1) & ~size_t{1}) + kTerminatorBytes;
  auto* block = static_cast<BYTE*>(std::calloc(1, total));
  if (block == nullptr) return nullptr;
  const auto prefix = static_cast<uint32_t>(byte_length);
  std::memcpy(block, &prefix, kPrefixBytes);
  return reinterpret_cast<BSTR>(block + kPrefixBytes);
}

BYTE* BlockOf(BSTR text) { return reinterpret_cast<BYTE*>(text) - kPrefixBytes; }

}  // namespace

// A copy of the NUL-terminated `text`; null for null text or on failure.
ZR_PLATFORM_API BSTR SysAllocString(const WCHAR* text) {
  if (text == nullptr) return nullptr;
  size_t length = 0;
  while (text[length] != 0) ++length;
  if (length > UINT32_MAX / sizeof(WCHAR)) return nullptr;
  return SysAllocStringLen(text, static_cast<UINT>(length));
}

// `length` units copied from `text` (which may hold NULs), or zero-filled when
// `text` is null; null on failure.
ZR_PLATFORM_API BSTR SysAllocStringLen(const WCHAR* text, UINT length) {
  const size_t bytes = size_t{length} * sizeof(WCHAR);
  BSTR result = AllocateBytes(bytes);
  if (result != nullptr && text != nullptr) std::memcpy(result, text, bytes);
  return result;
}

// `length` bytes copied from `bytes`, or zero-filled when `bytes` is null;
// null on failure.
ZR_PLATFORM_API BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length) {
  BSTR result = AllocateBytes(length);
  if (result != nullptr && bytes != nullptr) std::memcpy(result, bytes, length);
  return result;
}

// Frees a BSTR of this platform; null is accepted.
ZR_PLATFORM_API void SysFreeString(BSTR text) {
  if (text != nullptr) std::free(BlockOf(text));
}

// The byte count of the prefix; 0 for null.
ZR_PLATFORM_API UINT SysStringByteLen(BSTR text) {
  if (text == nullptr) return 0;
  uint32_t prefix = 0;
  std::memcpy(&prefix, BlockOf(text), kPrefixBytes);
  return prefix;
}

// The length in whole UTF-16 units; 0 for null.
ZR_PLATFORM_API UINT SysStringLen(BSTR text) { return SysStringByteLen(text) / sizeof(WCHAR); }
