// Enhanced metafiles as the converter meets them: bytes taken over from a
// picture, whose header record is read back, and handed on embedded in a
// Windows metafile. Nothing is drawn here.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <span>

#include "gdi.h"
#include "gdi/device_context.h"
#include "gdi/metafile_bytes.h"
#include "gdi/metafile_recorder.h"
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
constexpr size_t kFrameOffset = 24;  // rclFrame: left, top, right, bottom

// The comment escape that embeds an enhanced metafile in a Windows
// metafile: identifier "WMFC", comment type and version, the bytes of its
// fields after the escape's byte count, and the most metafile bytes one
// record carries.
constexpr uint32_t kCommentIdentifier = 0x43464D57;
constexpr uint32_t kCommentTypeEnhancedMetafile = 1;
constexpr uint32_t kCommentVersion = 0x00010000;
constexpr size_t kCommentFieldBytes = 34;
constexpr size_t kCommentChunkBytes = 8192;

constexpr int64_t kHundredthsOfMillimetrePerInch = 2540;

constinit std::mutex g_mutex;
ZrEnhMetafile* g_live = nullptr;  // guarded by g_mutex

using zr::platform::metafile_bytes::Get32;
using zr::platform::metafile_bytes::Put16;
using zr::platform::metafile_bytes::Put32;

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

namespace {

// The one's complement of the XOR of every 16-bit word of `bytes` (an odd
// last byte counts as a word with a zero high byte).
uint16_t EmbeddedChecksum(std::span<const uint8_t> bytes) {
  uint16_t folded = 0;
  for (size_t at = 0; at < bytes.size(); at += 2) {
    const uint16_t high = at + 1 < bytes.size() ? bytes[at + 1] : 0;
    folded ^= static_cast<uint16_t>(bytes[at] | high << 8);
  }
  return static_cast<uint16_t>(~folded);
}

// `hundredths` of a millimetre in device units at `dpi`, rounded to the
// nearest; false when that passes a 16-bit metafile parameter.
bool DeviceUnits(int32_t hundredths, int dpi, uint16_t* units) {
  const int64_t scaled = int64_t{hundredths} * dpi;
  const int64_t half = kHundredthsOfMillimetrePerInch / 2;
  const int64_t rounded = (scaled + (scaled < 0 ? -half : half)) / kHundredthsOfMillimetrePerInch;
  if (rounded < INT16_MIN || rounded > INT16_MAX) return false;
  *units = static_cast<uint16_t>(rounded);
  return true;
}

// Records `metafile` as a Windows metafile (see GetWinMetaFileBits) into
// `bytes` (malloc storage, the caller frees it). Its drawing records are not
// converted into Windows metafile records: readers of the embedded comment
// draw the enhanced metafile itself. False when memory runs out or the
// frame does not fit.
bool RecordWinMetafile(const ZrEnhMetafile& metafile, INT map_mode, int dpi_x, int dpi_y,
                       uint8_t** bytes, size_t* size) {
  const uint8_t* frame = metafile.bytes + kFrameOffset;
  const auto left = static_cast<int32_t>(Get32(frame));
  const auto top = static_cast<int32_t>(Get32(frame + 4));
  const int64_t width = int64_t{static_cast<int32_t>(Get32(frame + 8))} - left;
  const int64_t height = int64_t{static_cast<int32_t>(Get32(frame + 12))} - top;
  uint16_t origin[2] = {};  // y, x as the record holds them
  uint16_t extent[2] = {};
  if (width > INT32_MAX || width < INT32_MIN || height > INT32_MAX || height < INT32_MIN ||
      !DeviceUnits(top, dpi_y, &origin[0]) || !DeviceUnits(left, dpi_x, &origin[1]) ||
      !DeviceUnits(static_cast<int32_t>(height), dpi_y, &extent[0]) ||
      !DeviceUnits(static_cast<int32_t>(width), dpi_x, &extent[1])) {
    return false;
  }

  zr::platform::MetafileRecorder recorder;
  const uint16_t mode[] = {static_cast<uint16_t>(map_mode)};
  if (!recorder.AddRecord(zr::platform::kMetaSetMapMode, mode) ||
      !recorder.AddRecord(zr::platform::kMetaSetWindowOrg, origin) ||
      !recorder.AddRecord(zr::platform::kMetaSetWindowExt, extent)) {
    return false;
  }
  const std::span<const uint8_t> embedded(metafile.bytes, metafile.size);
  const auto total = static_cast<uint32_t>(embedded.size());
  const auto records =
      static_cast<uint32_t>((embedded.size() + kCommentChunkBytes - 1) / kCommentChunkBytes);
  uint8_t fields[kCommentFieldBytes] = {};
  Put32(fields + 0, kCommentIdentifier);
  Put32(fields + 4, kCommentTypeEnhancedMetafile);
  Put32(fields + 8, kCommentVersion);
  Put16(fields + 12, EmbeddedChecksum(embedded));
  Put32(fields + 14, 0);  // flags
  Put32(fields + 18, records);
  Put32(fields + 30, total);
  for (size_t at = 0; at < embedded.size(); at += kCommentChunkBytes) {
    const std::span<const uint8_t> chunk =
        embedded.subspan(at, std::min(kCommentChunkBytes, embedded.size() - at));
    Put32(fields + 22, static_cast<uint32_t>(chunk.size()));
    Put32(fields + 26, static_cast<uint32_t>(embedded.size() - at - chunk.size()));
    const uint16_t escape[] = {zr::platform::kEscapeMetafileComment,
                               static_cast<uint16_t>(kCommentFieldBytes + chunk.size())};
    const std::span<const uint8_t> tail[] = {fields, chunk};
    if (!recorder.AddRecord(zr::platform::kMetaEscape, escape, tail)) return false;
  }
  return recorder.Finish(bytes, size);
}

}  // namespace

ZR_PLATFORM_API UINT GetWinMetaFileBits(HENHMETAFILE handle, UINT size, BYTE* buffer, INT map_mode,
                                        HDC reference) {
  if (map_mode < MM_TEXT || map_mode > MM_ANISOTROPIC) return 0;
  int dpi_x = 0;
  int dpi_y = 0;
  zr::platform::WithDeviceContext(reference, false, [&](zr::platform::DeviceContext& context) {
    dpi_x = context.dpi_x;
    dpi_y = context.dpi_y;
    return true;
  });
  if (dpi_x <= 0 || dpi_y <= 0) return 0;

  uint8_t* bytes = nullptr;
  size_t built = 0;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    const ZrEnhMetafile* metafile = Find(handle);
    if (metafile == nullptr ||
        !RecordWinMetafile(*metafile, map_mode, dpi_x, dpi_y, &bytes, &built)) {
      return 0;
    }
  }
  UINT result = 0;
  if (built <= UINT_MAX && (buffer == nullptr || built <= size)) {
    if (buffer != nullptr) std::memcpy(buffer, bytes, built);
    result = static_cast<UINT>(built);
  }
  std::free(bytes);
  return result;
}
