/*
 * Backs the host's system services with POSIX calls: dlopen for the converter, descriptors wrapped
 * into handles, and anonymous mappings that end in a no-access page. Both file openers pass their
 * descriptor through HandleOf, so a failed open and a failed wrap look alike to the caller. The
 * host window's messages go to AnswerHostWindowMessage.
 */
#include "host/host_system.h"

#include "host/frame_measure.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <cstring>

namespace {

// The folder of this program.
std::string ProgramFolder() {
  char path[PATH_MAX];
  // readlink adds no terminator, so one byte is held back for the NUL.
  const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  const std::string folder(path);
  const size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

// The stand-in's windows take only messages sent to them: every one is
// message-only, and an unanswered message gives 0.
LRESULT HostWindowProcedure(HWND, UINT message, WPARAM wparam, LPARAM lparam) {
  bool handled = false;
  return AnswerHostWindowMessage(message, wparam, lparam, &handled);
}

HANDLE HandleOf(int fd) {
  if (fd < 0) return INVALID_HANDLE_VALUE;
  HANDLE file = ZrHandleFromDescriptor(fd);
  // A descriptor that got no handle has no other owner.
  if (file == INVALID_HANDLE_VALUE) close(fd);
  return file;
}

}  // namespace

void PrepareProcess() { std::signal(SIGPIPE, SIG_IGN); }

ConverterLibrary::ConverterLibrary() : m_path(ProgramFolder() + "/libzrdox.so") {
  // RTLD_NOW resolves function references here, so a missing one shows up in Error() and not at a
  // later call.
  m_library = dlopen(m_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (m_library == nullptr) m_error = dlerror();
}

ConverterLibrary::~ConverterLibrary() {
  if (m_library != nullptr) dlclose(m_library);
}

void* ConverterLibrary::Entry(const char* name) const { return dlsym(m_library, name); }

HANDLE OpenInputFile(const char* path) { return HandleOf(open(path, O_RDONLY)); }

HANDLE OpenOutputFile(const char* path) {
  // The duplicate lets the caller's CloseHandle leave the process's own standard output open.
  if (std::strcmp(path, "-") == 0) return HandleOf(dup(STDOUT_FILENO));
  return HandleOf(open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666));
}

MemoryInput::MemoryInput(const std::vector<uint8_t>& bytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  // With 4096-byte pages, 5000 bytes take 2 data pages plus the no-access one: 12288 mapped, data
  // starting at 8192 - 5000 = 3192.
  const size_t data_pages = (bytes.size() + page - 1) / page;
  m_length = (data_pages + 1) * page;
  void* map = mmap(nullptr, m_length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (map == MAP_FAILED) return;
  m_base = static_cast<uint8_t*>(map);
  mprotect(m_base + data_pages * page, page, PROT_NONE);
  m_data = m_base + data_pages * page - bytes.size();
  if (!bytes.empty()) std::memcpy(m_data, bytes.data(), bytes.size());
  mprotect(m_base, data_pages * page, PROT_READ);
}

MemoryInput::~MemoryInput() {
  if (m_base != nullptr) munmap(m_base, m_length);
}

HWND CreateHostWindow() { return ZrCreateWindow(HostWindowProcedure); }

void DestroyHostWindow(HWND window) {
  if (window != nullptr) DestroyWindow(window);
}
