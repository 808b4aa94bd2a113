// VirtualQuery over the process's real mappings, read from /proc/self/maps
// with plain open/read on every call (the map changes under us), or over a
// region map that a test substituted.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "testing.h"
#include "win32.h"

namespace {

// The top of the user address space: addresses from here up have no region.
constexpr uintptr_t kUserTop = 0x800000000000;

// A substituted region map, copied from the test's table.
constinit std::mutex g_map_mutex;
constinit MEMORY_BASIC_INFORMATION* g_map = nullptr;
constinit SIZE_T g_map_count = 0;

// One line of /proc/self/maps: "start-end perms offset dev inode path".
struct Mapping {
  uintptr_t start = 0;
  uintptr_t end = 0;
  char perms[4] = {'-', '-', '-', '-'};
};

DWORD ProtectionOf(const Mapping& m) {
  const bool r = m.perms[0] == 'r';
  const bool w = m.perms[1] == 'w';
  const bool x = m.perms[2] == 'x';
  if (x) return w ? PAGE_EXECUTE_READWRITE : (r ? PAGE_EXECUTE_READ : PAGE_EXECUTE);
  if (w) return PAGE_READWRITE;
  return r ? PAGE_READONLY : PAGE_NOACCESS;
}

void DescribeMapping(const Mapping& m, MEMORY_BASIC_INFORMATION* info) {
  info->BaseAddress = reinterpret_cast<void*>(m.start);
  info->AllocationBase = info->BaseAddress;
  info->RegionSize = m.end - m.start;
  info->State = MEM_COMMIT;
  info->Protect = ProtectionOf(m);
  info->AllocationProtect = info->Protect;
  info->Type = m.perms[3] == 's' ? MEM_MAPPED : MEM_PRIVATE;
}

// A free region from `base` up to `limit`.
void DescribeGap(uintptr_t base, uintptr_t limit, MEMORY_BASIC_INFORMATION* info) {
  info->BaseAddress = reinterpret_cast<void*>(base);
  info->AllocationBase = nullptr;
  info->AllocationProtect = 0;
  info->RegionSize = limit - base;
  info->State = MEM_FREE;
  info->Protect = PAGE_NOACCESS;
  info->Type = 0;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads the maps file as a stream of characters, keeping of each line only
// the range and the permissions, so that lines of any length are fine.
class MapsReader {
 public:
  MapsReader() : fd_(open("/proc/self/maps", O_RDONLY | O_CLOEXEC)) {}
  ~MapsReader() {
    if (fd_ >= 0) close(fd_);
  }
  MapsReader(const MapsReader&) = delete;
  MapsReader& operator=(const MapsReader&) = delete;

  bool ok() const { return fd_ >= 0 && !failed_; }

  // The next well-formed line; false at the end of the file or on a read
  // error (then ok() is false).
  bool Next(Mapping* m) {
    for (;;) {
      int c = Get();
      if (c < 0) return false;
      if (ParseLine(c, m)) return true;
    }
  }

 private:
  // -1 at the end or on error.
  int Get() {
    if (at_ == filled_) {
      ssize_t n;
      do {
        n = read(fd_, buffer_, sizeof buffer_);
      } while (n < 0 && errno == EINTR);
      if (n <= 0) {
        if (n < 0) failed_ = true;
        return -1;
      }
      at_ = 0;
      filled_ = static_cast<size_t>(n);
    }
    return static_cast<unsigned char>(buffer_[at_++]);
  }

  // Parses the line that starts with `c` up to and including its newline.
  bool ParseLine(int c, Mapping* m) {
    bool good = ParseHex(&c, &m->start) && c == '-';
    if (good) {
      c = Get();
      good = ParseHex(&c, &m->end) && c == ' ' && m->end > m->start;
    }
    for (int i = 0; good && i < 4; ++i) {
      c = Get();
      good = c >= 0 && c != '\n';
      if (good) m->perms[i] = static_cast<char>(c);
    }
    while (c >= 0 && c != '\n') c = Get();
    return good;
  }

  // Reads hex digits starting with `*c`; leaves the first other character
  // in `*c`.
  bool ParseHex(int* c, uintptr_t* value) {
    uintptr_t v = 0;
    int digits = 0;
    for (int d; *c >= 0 && (d = HexDigit(static_cast<char>(*c))) >= 0; *c = Get()) {
      if (++digits > 16) return false;
      v = (v << 4) | static_cast<uintptr_t>(d);
    }
    *value = v;
    return digits > 0;
  }

  int fd_;
  bool failed_ = false;
  size_t at_ = 0;
  size_t filled_ = 0;
  char buffer_[4096];
};

// Describes the mapping that holds `address`, or the gap around it; false
// when the maps cannot be read or the address lies above the user space
// outside every mapping.
bool QueryRealMappings(uintptr_t address, MEMORY_BASIC_INFORMATION* info) {
  MapsReader reader;
  if (!reader.ok()) return false;
  uintptr_t previous_end = 0;
  uintptr_t next_start = kUserTop;
  Mapping m;
  while (reader.Next(&m)) {
    if (address < m.start) {
      if (m.start < next_start) next_start = m.start;
      break;
    }
    if (address < m.end) {
      DescribeMapping(m, info);
      return true;
    }
    if (m.end > previous_end) previous_end = m.end;
  }
  if (!reader.ok() || address >= kUserTop) return false;
  DescribeGap(previous_end, next_start, info);
  return true;
}

// The same over the substituted map (which need not even be sorted).
// REQUIRES: g_map_mutex, a substituted map.
bool QuerySubstitutedMap(uintptr_t address, MEMORY_BASIC_INFORMATION* info) {
  uintptr_t previous_end = 0;
  uintptr_t next_start = kUserTop;
  for (SIZE_T i = 0; i < g_map_count; ++i) {
    const auto start = reinterpret_cast<uintptr_t>(g_map[i].BaseAddress);
    const uintptr_t size = g_map[i].RegionSize;
    if (address >= start && address - start < size) {
      *info = g_map[i];
      return true;
    }
    if (address < start) {
      if (start < next_start) next_start = start;
    } else if (start + size > previous_end) {
      previous_end = start + size;
    }
  }
  if (address >= kUserTop) return false;
  DescribeGap(previous_end, next_start, info);
  return true;
}

}  // namespace

ZR_PLATFORM_API SIZE_T VirtualQuery(LPCVOID address, MEMORY_BASIC_INFORMATION* info,
                                    SIZE_T length) {
  if (info == nullptr || length < sizeof(MEMORY_BASIC_INFORMATION)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const auto at = reinterpret_cast<uintptr_t>(address);
  {
    std::lock_guard<std::mutex> lock(g_map_mutex);
    if (g_map != nullptr) {
      if (QuerySubstitutedMap(at, info)) return sizeof(MEMORY_BASIC_INFORMATION);
      SetLastError(ERROR_INVALID_PARAMETER);
      return 0;
    }
  }
  if (!QueryRealMappings(at, info)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  return sizeof(MEMORY_BASIC_INFORMATION);
}

ZR_PLATFORM_API void ZrTestSetRegionMap(const MEMORY_BASIC_INFORMATION* regions, SIZE_T count) {
  MEMORY_BASIC_INFORMATION* copy = nullptr;
  if (regions != nullptr && count != 0 && count <= SIZE_MAX / sizeof(MEMORY_BASIC_INFORMATION)) {
    copy = static_cast<MEMORY_BASIC_INFORMATION*>(
        std::malloc(count * sizeof(MEMORY_BASIC_INFORMATION)));
    if (copy != nullptr) std::memcpy(copy, regions, count * sizeof(MEMORY_BASIC_INFORMATION));
  }
  std::lock_guard<std::mutex> lock(g_map_mutex);
  std::free(g_map);
  g_map = copy;
  g_map_count = copy != nullptr ? count : 0;
}
