// Enhanced metafiles as the converter meets them: bytes taken over from a
// picture, whose header record is read back. Nothing is drawn or converted
// here.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "gdi.h"
#include "kernel/allocation_control.h"

struct ZrEnhMetafile {
  uint8_t* bytes = nullptr;  // malloc storage
  size_t size = 0;
  ZrEnhMetafile* next = nullptr;
};

namespace {

// The header record's fields up to szlMillimeters: the least a header holds.
constexpr uint32_t kMinimumHeaderBytes = 88;
constexpr size_t kSignatureOffset = 40;
constexpr size_t kTotalBytesOffset = 48;

constinit std::mutex g_mutex;
ZrEnhMetafile* g_live = nullptr;  // guarded by g_mutex

uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// REQUIRES: g_mutex.
ZrEnhMetafile* Find(HENHMETAFILE handle) {
  for (ZrEnhMetafile* live = g_live; live != nullptr; live = live->next) {
    if (live == handle) return live;
  }
  return nullptr;
}

}  // namespace

ZR_PLATFORM_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data) {
  if (data == nullptr || size < kMinimumHeaderBytes) return nullptr;
  const uint32_t record_bytes = Get32(data + 4);
  const uint32_t total_bytes = Get32(data + kTotalBytesOffset);
  if (Get32(data) != EMR_HEADER || Get32(data + kSignatureOffset) != ENHMETA_SIGNATURE ||
      record_bytes < kMinimumHeaderBytes || record_bytes > size || total_bytes < record_bytes ||
      total_bytes > size) {
    return nullptr;
  }
  if (!zr::platform::ConsumeAllocation(total_bytes)) return nullptr;
  auto* bytes = static_cast<uint8_t*>(std::malloc(total_bytes));
  void* memory = std::malloc(sizeof(ZrEnhMetafile));
  if (bytes == nullptr || memory == nullptr) {
    std::free(bytes);
    std::free(memory);
    return nullptr;
  }
  std::memcpy(bytes, data, total_bytes);
  auto* metafile = new (memory) ZrEnhMetafile;
  metafile->bytes = bytes;
  metafile->size = total_bytes;
  std::lock_guard<std::mutex> lock(g_mutex);
  metafile->next = g_live;
  g_live = metafile;
  return metafile;
}

ZR_PLATFORM_API UINT GetEnhMetaFileHeader(HENHMETAFILE handle, UINT size, ENHMETAHEADER* header) {
  std::lock_guard<std::mutex> lock(g_mutex);
  const ZrEnhMetafile* metafile = Find(handle);
  if (metafile == nullptr) return 0;
  const uint32_t record_bytes = Get32(metafile->bytes + 4);
  if (header == nullptr) return record_bytes;
  size_t copied = record_bytes;
  if (copied > size) copied = size;
  if (copied > sizeof(ENHMETAHEADER)) copied = sizeof(ENHMETAHEADER);
  std::memset(header, 0, size < sizeof(ENHMETAHEADER) ? size : sizeof(ENHMETAHEADER));
  std::memcpy(header, metafile->bytes, copied);
  return static_cast<UINT>(copied);
}

ZR_PLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE handle) {
  ZrEnhMetafile* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    for (ZrEnhMetafile** link = &g_live; *link != nullptr; link = &(*link)->next) {
      if (*link != handle) continue;
      found = *link;
      *link = found->next;
      break;
    }
  }
  if (found == nullptr) return FALSE;
  std::free(found->bytes);
  found->~ZrEnhMetafile();
  std::free(found);
  return TRUE;
}

ZR_PLATFORM_API UINT GetWinMetaFileBits(HENHMETAFILE, UINT, BYTE*, INT, HDC) { return 0; }
