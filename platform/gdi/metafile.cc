// Memory metafiles: the contexts that record them and the finished metafiles
// behind HMETAFILE handles. A handle is checked against the list of live
// metafiles before it is used.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "gdi.h"
#include "gdi/device_context.h"
#include "gdi/metafile_bytes.h"
#include "gdi/metafile_recorder.h"
#include "kernel/allocation_control.h"
#include "testing_user_gdi.h"

namespace {

using zr::platform::DeviceContext;
using zr::platform::DeviceKind;

// A node of the live list. Its own address, cast, is the HMETAFILE given to callers, so a node
// must not move while it is live.
struct Metafile {
  uint8_t* bytes = nullptr;  // malloc storage
  size_t size = 0;
  Metafile* next = nullptr;
};

constinit std::mutex g_metafiles_mutex;
Metafile* g_metafiles = nullptr;  // guarded by g_metafiles_mutex
size_t g_metafile_count = 0;      // guarded by g_metafiles_mutex

// REQUIRES: g_metafiles_mutex.
Metafile* FindMetafile(HMETAFILE handle) {
  // Addresses are compared and the handle itself is not dereferenced, so a handle that was deleted
  // or made up ends in null instead of a bad read.
  for (Metafile* metafile = g_metafiles; metafile != nullptr; metafile = metafile->next) {
    if (reinterpret_cast<HMETAFILE>(metafile) == handle) return metafile;
  }
  return nullptr;
}

// Header fields of a Windows metafile that SetMetaFileBitsEx accepts.
constexpr uint16_t kMemoryMetafile = 1;
constexpr uint16_t kDiskMetafile = 2;
constexpr uint16_t kHeaderWords = 9;
constexpr uint16_t kVersion1 = 0x100;
constexpr uint16_t kVersion3 = 0x300;

using zr::platform::metafile_bytes::Get16;
using zr::platform::metafile_bytes::Get32;

// A live metafile owning `bytes` (malloc storage, freed here on failure).
HMETAFILE AdoptMetafile(uint8_t* bytes, size_t size) {
  // Malloc with placement new reports exhaustion as null. DeleteMetaFile mirrors it with an
  // explicit destructor call and free, so the two must change together.
  void* memory = std::malloc(sizeof(Metafile));
  if (memory == nullptr) {
    std::free(bytes);
    return nullptr;
  }
  auto* metafile = new (memory) Metafile;
  metafile->bytes = bytes;
  metafile->size = size;
  // The node is filled in before it is linked, so a thread that finds it in the list sees its
  // final bytes and size.
  std::lock_guard<std::mutex> lock(g_metafiles_mutex);
  metafile->next = g_metafiles;
  g_metafiles = metafile;
  ++g_metafile_count;
  return reinterpret_cast<HMETAFILE>(metafile);
}

HDC NewMetafileContext() {
  zr::platform::MetafileRecorder* recorder = zr::platform::NewMetafileRecorder();
  if (recorder == nullptr) return nullptr;
  return zr::platform::NewDeviceContext(DeviceKind::kMetafile, recorder);
}

}  // namespace

// Recording goes to memory alone: a file name, even an empty one, is refused with null.
ZR_PLATFORM_API HDC CreateMetaFileW(LPCWSTR file) {
  if (file != nullptr) return nullptr;
  return NewMetafileContext();
}

ZR_PLATFORM_API HDC CreateMetaFileA(LPCSTR file) {
  if (file != nullptr) return nullptr;
  return NewMetafileContext();
}

ZR_PLATFORM_API HMETAFILE CloseMetaFile(HDC dc) {
  DeviceContext* context = zr::platform::TakeDeviceContext(dc, DeviceKind::kMetafile);
  if (context == nullptr) return nullptr;
  uint8_t* bytes = nullptr;
  size_t size = 0;
  // Finish has to run before the context is freed, because the recorder is reached through it. On
  // success the buffer no longer belongs to the recorder and outlives the context; on failure
  // there is nothing left to free.
  const bool finished = context->recorder->Finish(&bytes, &size);
  zr::platform::FreeDeviceContext(context);
  if (!finished) return nullptr;

  return AdoptMetafile(bytes, size);
}

ZR_PLATFORM_API HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data) {
  // This length check comes first because the header fields below are read straight from the
  // caller's data.
  if (data == nullptr || size < zr::platform::kMetaHeaderBytes) return nullptr;
  const uint16_t type = Get16(data);
  const uint16_t header_words = Get16(data + 2);
  const uint16_t version = Get16(data + 4);
  // The header gives the size in 16-bit words. Doubling in 64 bits matters: 0x80000000 words would
  // wrap to 0 in 32 bits.
  const uint64_t bytes = 2 * uint64_t{Get32(data + 6)};
  // The declared size decides how much is kept. With 100 bytes passed, a header saying 40 words
  // keeps 80 bytes and drops the rest, while one saying 60 words needs 120 and is refused.
  if ((type != kMemoryMetafile && type != kDiskMetafile) || header_words != kHeaderWords ||
      (version != kVersion1 && version != kVersion3) || bytes < zr::platform::kMetaHeaderBytes ||
      bytes > size) {
    return nullptr;
  }
  if (!zr::platform::ConsumeAllocation(static_cast<SIZE_T>(bytes))) return nullptr;
  auto* copy = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
  if (copy == nullptr) return nullptr;
  std::memcpy(copy, data, static_cast<size_t>(bytes));
  return AdoptMetafile(copy, static_cast<size_t>(bytes));
}

ZR_PLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE handle, UINT size, LPVOID buffer) {
  // The lock is held across the copy, so DeleteMetaFile cannot free the bytes halfway through.
  std::lock_guard<std::mutex> lock(g_metafiles_mutex);
  Metafile* metafile = FindMetafile(handle);
  if (metafile == nullptr) return 0;
  // A null buffer asks for the size. The cast loses nothing, since both ways of making a metafile
  // keep it within 32 bits.
  if (buffer == nullptr) return static_cast<UINT>(metafile->size);
  if (size < metafile->size) return 0;
  std::memcpy(buffer, metafile->bytes, metafile->size);
  return static_cast<UINT>(metafile->size);
}

ZR_PLATFORM_API BOOL DeleteMetaFile(HMETAFILE handle) {
  Metafile* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_metafiles_mutex);
    // Walking the links instead of the nodes lets the head and a later node be unlinked by the
    // same assignment.
    for (Metafile** link = &g_metafiles; *link != nullptr; link = &(*link)->next) {
      if (reinterpret_cast<HMETAFILE>(*link) == handle) {
        found = *link;
        *link = found->next;
        --g_metafile_count;
        break;
      }
    }
  }
  // Once unlinked, the node can't be found by another call, so it is freed outside the lock. A
  // second delete of the same handle normally finds nothing and returns FALSE.
  if (found == nullptr) return FALSE;
  std::free(found->bytes);
  found->~Metafile();
  std::free(found);
  return TRUE;
}

ZR_PLATFORM_API SIZE_T ZrTestLiveMetafiles(void) {
  std::lock_guard<std::mutex> lock(g_metafiles_mutex);
  return g_metafile_count;
}
