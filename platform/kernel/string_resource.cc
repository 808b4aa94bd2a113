// String resources: each module's table, registered under its handle. The
// tables are not copied; their modules keep them alive while registered.
#include <cstdlib>
#include <mutex>

#include "win32.h"

namespace {

struct ModuleStrings {
  HINSTANCE module;
  const ZR_STRING_RESOURCE* table;
  UINT count;
};

constinit std::mutex g_mutex;
constinit ModuleStrings* g_modules = nullptr;
constinit size_t g_module_count = 0;
constinit size_t g_module_capacity = 0;

// REQUIRES: g_mutex.
ModuleStrings* FindModule(HINSTANCE module) {
  for (size_t i = 0; i < g_module_count; ++i) {
    if (g_modules[i].module == module) return &g_modules[i];
  }
  return nullptr;
}

// The text of string `id` of `module`, or null (also for an empty string:
// a string table cannot tell an empty string from a missing one).
LPCWSTR FindString(HINSTANCE module, UINT id) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const ModuleStrings* strings = FindModule(module);
  if (strings == nullptr) return nullptr;
  for (UINT i = 0; i < strings->count; ++i) {
    const ZR_STRING_RESOURCE& entry = strings->table[i];
    if (entry.id == id) return entry.text != nullptr && entry.text[0] != 0 ? entry.text : nullptr;
  }
  return nullptr;
}

size_t LengthOf(LPCWSTR text) {
  size_t length = 0;
  while (text[length] != 0) ++length;
  return length;
}

}  // namespace

// Registering a module again replaces its table; a null table (or a count of
// 0) leaves the module without strings.
ZR_PLATFORM_API void ZrRegisterStringResources(HINSTANCE module, const ZR_STRING_RESOURCE* table,
                                               UINT count) {
  if (table == nullptr) count = 0;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ModuleStrings* strings = FindModule(module)) {
    strings->table = table;
    strings->count = count;
    return;
  }
  if (g_module_count == g_module_capacity) {
    const size_t capacity = g_module_capacity == 0 ? 4 : g_module_capacity * 2;
    void* grown = std::realloc(g_modules, capacity * sizeof(ModuleStrings));
    if (grown == nullptr) return;
    g_modules = static_cast<ModuleStrings*>(grown);
    g_module_capacity = capacity;
  }
  g_modules[g_module_count++] = ModuleStrings{module, table, count};
}

ZR_PLATFORM_API void ZrUnregisterStringResources(HINSTANCE module) {
  std::lock_guard<std::mutex> lock(g_mutex);
  if (ModuleStrings* strings = FindModule(module)) {
    *strings = g_modules[--g_module_count];
  }
}

ZR_PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size) {
  if (buffer == nullptr || size < 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  LPCWSTR text = FindString(module, id);
  if (text == nullptr) {
    if (size > 0) buffer[0] = 0;
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  size_t length = LengthOf(text);
  if (length > static_cast<size_t>(INT32_MAX)) length = INT32_MAX;
  if (size == 0) {  // the caller wants the read-only text itself
    *reinterpret_cast<LPCWSTR*>(buffer) = text;
    return static_cast<int>(length);
  }
  const auto limit = static_cast<size_t>(size) - 1;
  const size_t copied = length < limit ? length : limit;
  for (size_t i = 0; i < copied; ++i) buffer[i] = text[i];
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

// Converts through the ANSI code page; unmappable characters become '?'.
ZR_PLATFORM_API int LoadStringA(HINSTANCE module, UINT id, LPSTR buffer, int size) {
  if (buffer == nullptr || size <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  LPCWSTR text = FindString(module, id);
  if (text == nullptr) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return 0;
  }
  // The ANSI page gives at most one byte per unit, so size - 1 units fit;
  // a surrogate pair is not split.
  size_t units = LengthOf(text);
  const auto limit = static_cast<size_t>(size) - 1;
  if (units > limit) {
    units = limit;
    if (units > 0 && text[units - 1] >= 0xD800 && text[units - 1] <= 0xDBFF) --units;
  }
  if (units == 0) return 0;
  const int written = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(units), buffer,
                                          static_cast<int>(units), nullptr, nullptr);
  buffer[written] = 0;
  return written;
}
