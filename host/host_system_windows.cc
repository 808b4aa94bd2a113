/*
 * Backs the host's system services with Win32 calls: LoadLibraryA for the converter, CreateFileW
 * for paths, VirtualAlloc for guarded input memory and a message-only window. Failures surface as
 * the null or INVALID_HANDLE_VALUE the header promises, except that a failed library load also
 * records its error number. The window procedure tries AnswerHostWindowMessage first and leaves
 * the rest to the system.
 */
#include <cstring>

#include "host/host_system.h"

#include "host/frame_measure.h"

namespace {

// The wide form of a command-line path (the ANSI code page).
std::wstring WidePath(const char* path) {
  // A length of -1 makes the count include the NUL: "ab" gives 3, and the final resize cuts the
  // string back to 2.
  const int size = MultiByteToWideChar(CP_ACP, 0, path, -1, nullptr, 0);
  if (size <= 0) return std::wstring();
  std::wstring wide(static_cast<size_t>(size), L'\0');
  MultiByteToWideChar(CP_ACP, 0, path, -1, wide.data(), size);
  wide.resize(static_cast<size_t>(size - 1));
  return wide;
}

// The class of the host window.
constexpr const wchar_t* kHostWindowClass = L"ZrHostWindow";

LRESULT CALLBACK HostWindowProcedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  const LRESULT result = AnswerHostWindowMessage(message, wparam, lparam, &handled);
  // The system's default must answer creation messages: a 0 for WM_NCCREATE would make
  // CreateWindowExW fail.
  return handled ? result : DefWindowProcW(window, message, wparam, lparam);
}

// The folder of this program.
std::string ProgramFolder() {
  char path[MAX_PATH];
  const DWORD length = GetModuleFileNameA(nullptr, path, sizeof path);
  // A path that does not fit is cut and reported with the full buffer size, so that length counts
  // as failure too.
  if (length == 0 || length >= sizeof path) return ".";
  const std::string folder(path, length);
  const size_t slash = folder.find_last_of("\\/");
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

}  // namespace

// Nothing to set up: a write to a closed pipe fails without a signal.
void PrepareProcess() {}

ConverterLibrary::ConverterLibrary() : m_path(ProgramFolder() + "\\zrdox.dll") {
  m_library = LoadLibraryA(m_path.c_str());
  if (m_library == nullptr) m_error = "error " + std::to_string(GetLastError());
}

ConverterLibrary::~ConverterLibrary() {
  if (m_library != nullptr) FreeLibrary(static_cast<HMODULE>(m_library));
}

void* ConverterLibrary::Entry(const char* name) const {
  return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(m_library), name));
}

HANDLE OpenInputFile(const char* path) {
  return CreateFileW(WidePath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OpenOutputFile(const char* path) {
  if (std::strcmp(path, "-") == 0) {
    HANDLE own = INVALID_HANDLE_VALUE;
    HANDLE process = GetCurrentProcess();
    // The caller closes what it gets, so it receives a duplicate and the process's standard output
    // stays open.
    if (!DuplicateHandle(process, GetStdHandle(STD_OUTPUT_HANDLE), process, &own, 0, FALSE,
                         DUPLICATE_SAME_ACCESS)) {
      return INVALID_HANDLE_VALUE;
    }
    return own;
  }
  // Share mode 0 keeps others from opening the file until this handle is closed.
  return CreateFileW(WidePath(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

MemoryInput::MemoryInput(const std::vector<uint8_t>& bytes) {
  SYSTEM_INFO system;
  GetSystemInfo(&system);
  const size_t page = system.dwPageSize;
  const size_t data_pages = (bytes.size() + page - 1) / page;
  m_length = (data_pages + 1) * page;
  void* block = VirtualAlloc(nullptr, m_length, MEM_COMMIT | MEM_RESERVE, PAGE_READWRITE);
  if (block == nullptr) return;
  m_base = static_cast<uint8_t*>(block);
  // VirtualProtect fails without a place to store the old protection, though the value is not used
  // here.
  DWORD previous = 0;
  VirtualProtect(m_base + data_pages * page, page, PAGE_NOACCESS, &previous);
  m_data = m_base + data_pages * page - bytes.size();
  if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
  // Write access ends only after the copy. Empty input has no data pages, and m_data then points
  // at the no-access page, still non-null.
  if (data_pages > 0) VirtualProtect(m_base, data_pages * page, PAGE_READONLY, &previous);
}

MemoryInput::~MemoryInput() {
  // MEM_RELEASE takes the address VirtualAlloc returned and size 0, hence m_base and not m_data.
  if (m_base != nullptr) VirtualFree(m_base, 0, MEM_RELEASE);
}

HWND CreateHostWindow() {
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = HostWindowProcedure;
  window_class.hInstance = GetModuleHandleW(nullptr);
  window_class.lpszClassName = kHostWindowClass;
  // DestroyHostWindow leaves the class registered, so a second call finds it existing and goes on.
  if (RegisterClassExW(&window_class) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS)
    return nullptr;
  return CreateWindowExW(0, kHostWindowClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                         window_class.hInstance, nullptr);
}

void DestroyHostWindow(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}
