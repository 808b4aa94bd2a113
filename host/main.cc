// zrhost: the command-line host. It loads libzrdox.so as a host program
// does, calls its exports and reports the converter's result code as its exit
// status (with the code's name on standard error when the call fails).
#include <dlfcn.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "win32.h"

namespace {

using GetFilterInfoFunction = void (*)(void*);

// A wrong command line; distinct from every result code of the converter.
constexpr int kUsageError = 64;

const char* ResultName(int code) {
  switch (code) {
    case 0: return "None";
    case 1: return "InvalidFormat";
    case 2: return "InvalidContent";
    case 3: return "OutOfMemory";
    case 4: return "ReadFailed";
    case 5: return "WriteFailed";
    case 9: return "Internal";
    case 10: return "UnsupportedVersion";
    default: return "Unknown";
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

void Usage() {
  std::fprintf(stderr,
               "usage: zrhost info\n"
               "  info    print the filter information the converter reports\n");
}

}  // namespace

int main(int argc, char** argv) {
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
  } else {
    Usage();
    result = kUsageError;
  }
  if (result != 0 && result != kUsageError) std::fprintf(stderr, "zrhost: %s (%d)\n", ResultName(result), result);
  dlclose(library);
  return result;
}
