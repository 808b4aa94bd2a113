// zrhost: the command-line host. It loads libzrdox.so as a host program
// does, calls its exports and reports the converter's result code as its exit
// status (with the code's name on standard error when the call fails).
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <csignal>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "win32.h"

namespace {

using GetFilterInfoFunction = void (*)(void*);
using ExportFunction = int16_t (*)(HGLOBAL, HANDLE, HGLOBAL*, const void*, int32_t*);

// A wrong command line; distinct from every result code of the converter.
constexpr int kUsageError = 64;

const char* ResultName(int code) {
  switch (code) {
    case 0:
      return "None";
    case 1:
      return "InvalidFormat";
    case 2:
      return "InvalidContent";
    case 3:
      return "OutOfMemory";
    case 4:
      return "ReadFailed";
    case 5:
      return "WriteFailed";
    case 9:
      return "Internal";
    case 10:
      return "UnsupportedVersion";
    default:
      return "Unknown";
  }
}

// The folder of this program: libzrdox.so is beside it.
std::string ProgramFolder() {
  char path[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
  if (length <= 0) return ".";
  path[length] = '\0';
  std::string folder(path);
  size_t slash = folder.rfind('/');
  return slash == std::string::npos ? "." : folder.substr(0, slash);
}

int32_t Get32(const uint8_t* at) {
  return static_cast<int32_t>(static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
                              static_cast<uint32_t>(at[2]) << 16 |
                              static_cast<uint32_t>(at[3]) << 24);
}

int16_t Get16(const uint8_t* at) {
  return static_cast<int16_t>(static_cast<uint16_t>(at[0] | at[1] << 8));
}

int Info(void* library) {
  auto get_filter_info = reinterpret_cast<GetFilterInfoFunction>(dlsym(library, "GetFilterInfo"));
  if (get_filter_info == nullptr) {
    std::fprintf(stderr, "zrhost: libzrdox.so has no GetFilterInfo\n");
    return 9;
  }
  uint8_t record[56] = {};
  record[0] = sizeof record;
  get_filter_info(record);
  std::printf("size: %d\n", Get32(record));
  std::printf("lowest host version: %d\n", Get32(record + 4));
  std::printf("highest host version: %d\n", Get32(record + 8));
  std::printf("interface value: %d\n", Get32(record + 12));
  std::printf("fixed values: %d %d %d %d\n", Get16(record + 16), Get16(record + 18),
              Get16(record + 20), Get16(record + 22));
  return 0;
}

// The bytes of a whole file; false when it cannot be read.
bool ReadWholeFile(const char* path, std::vector<uint8_t>* bytes) {
  FILE* file = std::fopen(path, "rb");
  if (file == nullptr) return false;
  uint8_t buffer[65536];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes->insert(bytes->end(), buffer, buffer + n);
  const bool ok = std::ferror(file) == 0;
  std::fclose(file);
  return ok;
}

// Writes all bytes to the descriptor; false on any failure.
bool WriteAll(int fd, const uint8_t* bytes, size_t size) {
  while (size > 0) {
    const ssize_t n = write(fd, bytes, size);
    if (n <= 0) return false;
    bytes += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

// The descriptor of an output path: standard output for "-", else the file
// created (or emptied) for writing. -1 when it cannot be opened.
int OpenOutput(const char* path) {
  if (std::strcmp(path, "-") == 0) return dup(STDOUT_FILENO);
  return open(path, O_WRONLY | O_CREAT | O_TRUNC, 0666);
}

// zrhost export [--to block] IN OUT: the host image in the file IN, exported
// into the package OUT ("-" for standard output). The converter writes to
// the file handle itself, or with "--to block" hands the package back in a
// movable block, which the host writes out.
int Export(void* library, int argc, char** argv) {
  bool to_block = false;
  int at = 2;
  if (at + 1 < argc && std::strcmp(argv[at], "--to") == 0) {
    if (std::strcmp(argv[at + 1], "block") == 0) {
      to_block = true;
    } else if (std::strcmp(argv[at + 1], "file") != 0) {
      return kUsageError;
    }
    at += 2;
  }
  if (argc - at != 2) return kUsageError;
  const char* in_path = argv[at];
  const char* out_path = argv[at + 1];
  auto zr_export = reinterpret_cast<ExportFunction>(dlsym(library, "ZR_Export"));
  if (zr_export == nullptr) {
    std::fprintf(stderr, "zrhost: libzrdox.so has no ZR_Export\n");
    return 9;
  }
  std::vector<uint8_t> image;
  if (!ReadWholeFile(in_path, &image)) {
    std::fprintf(stderr, "zrhost: cannot read %s\n", in_path);
    return 4;
  }
  HGLOBAL input = GlobalAlloc(GMEM_MOVEABLE, image.size());
  void* input_bytes = input != nullptr ? GlobalLock(input) : nullptr;
  if (input_bytes == nullptr) {
    if (input != nullptr) GlobalFree(input);
    return 3;
  }
  if (!image.empty()) std::memcpy(input_bytes, image.data(), image.size());
  GlobalUnlock(input);

  const int fd = OpenOutput(out_path);
  if (fd < 0) {
    GlobalFree(input);
    std::fprintf(stderr, "zrhost: cannot open %s\n", out_path);
    return 5;
  }
  int result;
  int32_t size = 0;
  if (to_block) {
    HGLOBAL package = nullptr;
    result = zr_export(input, INVALID_HANDLE_VALUE, &package, nullptr, &size);
    if (result == 0) {
      const void* bytes = GlobalLock(package);
      if (bytes == nullptr ||
          !WriteAll(fd, static_cast<const uint8_t*>(bytes), static_cast<size_t>(size))) {
        result = 5;
      }
      if (bytes != nullptr) GlobalUnlock(package);
      GlobalFree(package);
    }
    close(fd);
  } else {
    HANDLE file = ZrHandleFromDescriptor(fd);
    if (file == INVALID_HANDLE_VALUE) {
      close(fd);
      result = 5;
    } else {
      result = zr_export(input, file, nullptr, nullptr, &size);
      CloseHandle(file);
    }
  }
  GlobalFree(input);
  return result;
}

void Usage() {
  std::fprintf(stderr,
               "usage: zrhost info\n"
               "       zrhost export [--to block] IN OUT.docx\n"
               "  info    print the filter information the converter reports\n"
               "  export  export the host image in the file IN into the package OUT.docx\n"
               "          (\"-\" for standard output); the converter writes the file itself,\n"
               "          or with --to block hands the package back in a memory block\n");
}

}  // namespace

int main(int argc, char** argv) {
  // A closed output pipe makes the write fail (WriteFailed) instead of
  // ending the process.
  std::signal(SIGPIPE, SIG_IGN);
  if (argc < 2) {
    Usage();
    return kUsageError;
  }
  std::string library_path = ProgramFolder() + "/libzrdox.so";
  void* library = dlopen(library_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    std::fprintf(stderr, "zrhost: cannot load %s: %s\n", library_path.c_str(), dlerror());
    return 9;
  }
  int result;
  if (std::strcmp(argv[1], "info") == 0) {
    result = Info(library);
  } else if (std::strcmp(argv[1], "export") == 0) {
    result = Export(library, argc, argv);
    if (result == kUsageError) Usage();
  } else {
    Usage();
    result = kUsageError;
  }
  if (result != 0 && result != kUsageError)
    std::fprintf(stderr, "zrhost: %s (%d)\n", ResultName(result), result);
  dlclose(library);
  return result;
}
