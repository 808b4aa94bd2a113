// Binds the library's entry to the shared-library loader: the constructor and
// destructor of libzrdox.so play process attach and detach.
#include "runtime/library_entry.h"

namespace {

// Its address identifies this module, as the image base does on Windows.
char g_module_anchor;

__attribute__((constructor)) void OnLoad() {
  DllMain(reinterpret_cast<HINSTANCE>(&g_module_anchor), DLL_PROCESS_ATTACH, nullptr);
}

__attribute__((destructor)) void OnUnload() {
  DllMain(reinterpret_cast<HINSTANCE>(&g_module_anchor), DLL_PROCESS_DETACH, nullptr);
}

}  // namespace
