// File handles over POSIX descriptors. A handle is not the descriptor: it
// names a slot of a table (with a generation, so a closed handle is refused
// even after its slot is reused). Handle values are multiples of 4 below
// 2^31, as kernel handles are, so they survive a trip through 32 bits.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>

#include "testing.h"
#include "win32.h"

namespace {

// Handle layout: bit 30 set, generation in bits 18-29, slot index in bits
// 2-17, bits 0-1 clear.
constexpr uintptr_t kHandleTag = 0x40000000;
constexpr uintptr_t kHandlePayloadMask = 0x3FFFFFFC;
constexpr uint32_t kMaxFiles = 1u << 16;
constexpr uint32_t kGenerationMask = 0xFFF;
constexpr uint32_t kNoSlot = UINT32_MAX;

struct FileSlot {
  int fd;
  uint32_t generation;
  uint32_t next_free;
  bool live;
};

constinit std::mutex g_mutex;
constinit FileSlot* g_slots = nullptr;
constinit uint32_t g_slot_count = 0;
constinit uint32_t g_slot_capacity = 0;
constinit uint32_t g_free_head = kNoSlot;

// The byte limit of the next WriteFile; -1 while the control is off.
constinit std::atomic<int64_t> g_short_write_limit{-1};

HANDLE EncodeHandle(uint32_t index, uint32_t generation) {
  return reinterpret_cast<HANDLE>(kHandleTag |
                                  (static_cast<uintptr_t>(generation & kGenerationMask) << 18) |
                                  (static_cast<uintptr_t>(index) << 2));
}

// The live slot index behind `handle`, or kNoSlot. REQUIRES: g_mutex.
uint32_t Resolve(HANDLE handle) {
  const auto value = reinterpret_cast<uintptr_t>(handle);
  if ((value & ~kHandlePayloadMask) != kHandleTag) return kNoSlot;
  const auto index = static_cast<uint32_t>((value >> 2) & (kMaxFiles - 1));
  const auto generation = static_cast<uint32_t>(value >> 18) & kGenerationMask;
  if (index >= g_slot_count) return kNoSlot;
  const FileSlot& slot = g_slots[index];
  if (!slot.live || (slot.generation & kGenerationMask) != generation) return kNoSlot;
  return index;
}

// The descriptor behind `handle`, or -1 with ERROR_INVALID_HANDLE.
int DescriptorOf(HANDLE handle) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const uint32_t index = Resolve(handle);
  if (index == kNoSlot) {
    SetLastError(ERROR_INVALID_HANDLE);
    return -1;
  }
  return g_slots[index].fd;
}

// A handle for `fd` (which it then owns), or INVALID_HANDLE_VALUE when the
// table is full.
HANDLE Register(int fd) {
  std::lock_guard<std::mutex> lock(g_mutex);
  uint32_t index = g_free_head;
  if (index != kNoSlot) {
    g_free_head = g_slots[index].next_free;
  } else {
    if (g_slot_count == kMaxFiles) return INVALID_HANDLE_VALUE;
    if (g_slot_count == g_slot_capacity) {
      const uint32_t capacity = g_slot_capacity == 0 ? 16 : g_slot_capacity * 2;
      void* grown = std::realloc(g_slots, sizeof(FileSlot) * capacity);
      if (grown == nullptr) return INVALID_HANDLE_VALUE;
      g_slots = static_cast<FileSlot*>(grown);
      g_slot_capacity = capacity;
    }
    index = g_slot_count++;
    g_slots[index] = FileSlot{-1, 0, kNoSlot, false};
  }
  FileSlot& slot = g_slots[index];
  slot.fd = fd;
  slot.live = true;
  return EncodeHandle(index, slot.generation);
}

// The Windows error for a failed POSIX call on an open (valid) handle or a
// path.
DWORD ErrorFromErrno(int error) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
    case ELOOP:
      return ERROR_PATH_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case EISDIR:
    case ETXTBSY:
    case EBADF:  // a descriptor opened without the access asked for
      return ERROR_ACCESS_DENIED;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
      return ERROR_DISK_FULL;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EPIPE:
      return ERROR_BROKEN_PIPE;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
      return ERROR_INVALID_PARAMETER;
    default:
      return ERROR_GEN_FAILURE;
  }
}

// Sets the last error from errno and returns `result`.
template <typename T>
T FailWithErrno(T result) {
  SetLastError(ErrorFromErrno(errno));
  return result;
}

int OpenRetrying(const char* path, int flags) {
  int fd;
  do {
    fd = open(path, flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Opens `path` per the creation disposition; sets `*existed` when an
// OPEN_ALWAYS or CREATE_ALWAYS found the file already there. -1 with errno
// on failure.
int OpenForDisposition(const char* path, int access_flags, DWORD creation, bool* existed) {
  *existed = false;
  switch (creation) {
    case CREATE_NEW:
      return OpenRetrying(path, access_flags | O_CREAT | O_EXCL);
    case OPEN_EXISTING:
      return OpenRetrying(path, access_flags);
    case TRUNCATE_EXISTING:
      return OpenRetrying(path, access_flags | O_TRUNC);
    case CREATE_ALWAYS:
    case OPEN_ALWAYS: {
      const int existing_flags = access_flags | (creation == CREATE_ALWAYS ? O_TRUNC : 0);
      // Create exclusively to learn whether the file was there; should it
      // vanish between the two opens, try again.
      for (int attempt = 0; attempt < 8; ++attempt) {
        int fd = OpenRetrying(path, access_flags | O_CREAT | O_EXCL);
        if (fd >= 0 || errno != EEXIST) return fd;
        fd = OpenRetrying(path, existing_flags);
        if (fd >= 0) {
          *existed = true;
          return fd;
        }
        if (errno != ENOENT) return -1;
      }
      errno = ENOENT;
      return -1;
    }
    default:
      errno = EINVAL;
      return -1;
  }
}

}  // namespace

ZR_PLATFORM_API HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD /*share*/,
                                   SECURITY_ATTRIBUTES* /*security*/, DWORD creation,
                                   DWORD /*attributes*/, HANDLE /*template_file*/) {
  const bool read = (access & GENERIC_READ) != 0;
  const bool write = (access & GENERIC_WRITE) != 0;
  if (path == nullptr || creation < CREATE_NEW || creation > TRUNCATE_EXISTING ||
      (creation == TRUNCATE_EXISTING && !write)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  const int bytes =
      WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, -1, nullptr, 0, nullptr, nullptr);
  if (bytes <= 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  auto* utf8 = static_cast<char*>(std::malloc(static_cast<size_t>(bytes)));
  if (utf8 == nullptr) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return INVALID_HANDLE_VALUE;
  }
  WideCharToMultiByte(CP_UTF8, WC_ERR_INVALID_CHARS, path, -1, utf8, bytes, nullptr, nullptr);
  const int access_flags = read && write ? O_RDWR : (write ? O_WRONLY : O_RDONLY);
  bool existed = false;
  const int fd = OpenForDisposition(utf8, access_flags, creation, &existed);
  const int open_error = errno;
  std::free(utf8);
  if (fd < 0) {
    DWORD error = ErrorFromErrno(open_error);
    // A missing file that was to be created means a missing folder.
    if (open_error == ENOENT && creation != OPEN_EXISTING && creation != TRUNCATE_EXISTING) {
      error = ERROR_PATH_NOT_FOUND;
    }
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
  }
  struct stat info;
  if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {  // folders are not files here
    close(fd);
    SetLastError(ERROR_ACCESS_DENIED);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = Register(fd);
  if (handle == INVALID_HANDLE_VALUE) {
    close(fd);
    SetLastError(ERROR_TOO_MANY_OPEN_FILES);
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return handle;
}

ZR_PLATFORM_API HANDLE ZrHandleFromDescriptor(int fd) {
  if (fd < 0 || fcntl(fd, F_GETFD) == -1) {
    SetLastError(ERROR_INVALID_HANDLE);
    return INVALID_HANDLE_VALUE;
  }
  HANDLE handle = Register(fd);
  if (handle == INVALID_HANDLE_VALUE) SetLastError(ERROR_TOO_MANY_OPEN_FILES);
  return handle;
}

ZR_PLATFORM_API BOOL CloseHandle(HANDLE handle) {
  int fd;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const uint32_t index = Resolve(handle);
    if (index == kNoSlot) {
      SetLastError(ERROR_INVALID_HANDLE);
      return FALSE;
    }
    FileSlot& slot = g_slots[index];
    fd = slot.fd;
    slot.fd = -1;
    slot.live = false;
    ++slot.generation;
    slot.next_free = g_free_head;
    g_free_head = index;
  }
  // On Linux the descriptor is released even when close reports EINTR.
  close(fd);
  return TRUE;
}

ZR_PLATFORM_API BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, DWORD* read_count,
                              OVERLAPPED* overlapped) {
  if (read_count != nullptr) *read_count = 0;
  const int fd = DescriptorOf(file);
  if (fd < 0) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  auto* at = static_cast<BYTE*>(buffer);
  DWORD done = 0;
  while (done < count) {
    const ssize_t n = read(fd, at + done, count - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (read_count != nullptr) *read_count = done;
      return FailWithErrno<BOOL>(FALSE);
    }
    if (n == 0) break;  // the end of the file
    done += static_cast<DWORD>(n);
  }
  if (read_count != nullptr) *read_count = done;
  return TRUE;
}

ZR_PLATFORM_API BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, DWORD* written,
                               OVERLAPPED* overlapped) {
  if (written != nullptr) *written = 0;
  const int fd = DescriptorOf(file);
  if (fd < 0) return FALSE;
  if (overlapped != nullptr || (buffer == nullptr && count != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  DWORD target = count;
  if (g_short_write_limit.load(std::memory_order_relaxed) >= 0) {
    const int64_t limit = g_short_write_limit.exchange(-1);
    if (limit >= 0 && static_cast<uint64_t>(limit) < count) target = static_cast<DWORD>(limit);
  }
  const auto* at = static_cast<const BYTE*>(buffer);
  DWORD done = 0;
  while (done < target) {
    const ssize_t n = write(fd, at + done, target - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (written != nullptr) *written = done;
      return FailWithErrno<BOOL>(FALSE);
    }
    if (n == 0) {  // nothing taken: treat as a full device
      if (written != nullptr) *written = done;
      SetLastError(ERROR_DISK_FULL);
      return FALSE;
    }
    done += static_cast<DWORD>(n);
  }
  if (written != nullptr) *written = done;
  return TRUE;
}

ZR_PLATFORM_API DWORD SetFilePointer(HANDLE file, LONG distance, LONG* distance_high,
                                     DWORD method) {
  const int fd = DescriptorOf(file);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  int64_t move = distance;
  if (distance_high != nullptr) {
    move =
        static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distance_high)) << 32) |
                             static_cast<uint32_t>(distance));
  }
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    const off_t position = lseek(fd, 0, SEEK_CUR);
    if (position < 0) return FailWithErrno(INVALID_SET_FILE_POINTER);
    base = position;
  } else if (method == FILE_END) {
    struct stat info;
    if (fstat(fd, &info) != 0) return FailWithErrno(INVALID_SET_FILE_POINTER);
    base = info.st_size;
  } else if (method != FILE_BEGIN) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, move, &target)) {
    SetLastError(move < 0 ? ERROR_NEGATIVE_SEEK : ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (target < 0) {
    SetLastError(ERROR_NEGATIVE_SEEK);
    return INVALID_SET_FILE_POINTER;
  }
  // Without a high part the position must fit in 32 bits.
  if (distance_high == nullptr && target > static_cast<int64_t>(UINT32_MAX)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return INVALID_SET_FILE_POINTER;
  }
  if (lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) {
    return FailWithErrno(INVALID_SET_FILE_POINTER);
  }
  const auto low = static_cast<DWORD>(static_cast<uint64_t>(target));
  if (distance_high != nullptr) {
    *distance_high = static_cast<LONG>(static_cast<uint64_t>(target) >> 32);
  }
  // A position whose low part looks like the failure value: clear the error
  // so that the caller can tell.
  if (low == INVALID_SET_FILE_POINTER) SetLastError(ERROR_SUCCESS);
  return low;
}

ZR_PLATFORM_API DWORD GetFileSize(HANDLE file, DWORD* size_high) {
  const int fd = DescriptorOf(file);
  if (fd < 0) return INVALID_FILE_SIZE;
  struct stat info;
  if (fstat(fd, &info) != 0) return FailWithErrno(INVALID_FILE_SIZE);
  const auto size = static_cast<uint64_t>(info.st_size);
  if (size_high != nullptr) *size_high = static_cast<DWORD>(size >> 32);
  const auto low = static_cast<DWORD>(size);
  if (low == INVALID_FILE_SIZE) SetLastError(ERROR_SUCCESS);
  return low;
}

ZR_PLATFORM_API BOOL SetEndOfFile(HANDLE file) {
  const int fd = DescriptorOf(file);
  if (fd < 0) return FALSE;
  const off_t position = lseek(fd, 0, SEEK_CUR);
  if (position < 0) return FailWithErrno<BOOL>(FALSE);
  int result;
  do {
    result = ftruncate(fd, position);
  } while (result != 0 && errno == EINTR);
  if (result != 0) {
    // ftruncate refuses a descriptor not open for writing with EINVAL.
    if (errno == EINVAL) errno = EACCES;
    return FailWithErrno<BOOL>(FALSE);
  }
  return TRUE;
}

ZR_PLATFORM_API void ZrTestShortNextWrite(DWORD limit) {
  g_short_write_limit.store(limit, std::memory_order_release);
}
