// What zrhost needs of the operating system beyond the services of
// platform/include: loading the converter beside the program, file handles
// for paths and standard output, and input memory that ends where readable
// memory ends. One implementation per system (host_system_posix.cc,
// host_system_windows.cc).
#ifndef ZR_HOST_HOST_SYSTEM_H_
#define ZR_HOST_HOST_SYSTEM_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "user.h"
#include "win32.h"

// Sets up the process: a closed output pipe makes a write fail instead of
// ending the process.
void PrepareProcess();

// The converter library beside this program ("libzrdox.so", "zrdox.dll").
class ConverterLibrary {
 public:
  ConverterLibrary();
  ~ConverterLibrary();
  ConverterLibrary(const ConverterLibrary&) = delete;
  ConverterLibrary& operator=(const ConverterLibrary&) = delete;

  bool Loaded() const { return m_library != nullptr; }
  // The library's path and, when loading failed, the system's reason.
  const std::string& Path() const { return m_path; }
  const std::string& Error() const { return m_error; }
  // The exported entry `name`; null when the library has none.
  void* Entry(const char* name) const;

 private:
  void* m_library = nullptr;
  std::string m_path;
  std::string m_error;
};

// A file handle for reading the file `path`; INVALID_HANDLE_VALUE when it
// cannot be opened. The caller closes it with CloseHandle.
HANDLE OpenInputFile(const char* path);
// A file handle for writing: standard output for "-" (a handle of its own),
// else the file created or emptied. INVALID_HANDLE_VALUE on failure. The
// caller closes it with CloseHandle.
HANDLE OpenOutputFile(const char* path);

// The host's window: message-only, its messages answered by
// AnswerHostWindowMessage (host/frame_measure.h), others as the system
// does. Null when it cannot be made; destroyed with DestroyHostWindow.
HWND CreateHostWindow();
void DestroyHostWindow(HWND window);

// A copy of some bytes that ends exactly where its readable memory ends (a
// no-access page follows), as a host hands over a mapped file.
class MemoryInput {
 public:
  explicit MemoryInput(const std::vector<uint8_t>& bytes);
  ~MemoryInput();
  MemoryInput(const MemoryInput&) = delete;
  MemoryInput& operator=(const MemoryInput&) = delete;
  // Null when the memory could not be had.
  const uint8_t* data() const { return m_data; }

 private:
  uint8_t* m_base = nullptr;
  uint8_t* m_data = nullptr;
  size_t m_length = 0;
};

#endif  // ZR_HOST_HOST_SYSTEM_H_
