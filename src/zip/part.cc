/*
 * Holds one ZIP entry in memory and converts it between plain and compressed form. Data enters
 * either through SetData, which deflates bytes into an owned block, or through ReadHeaders, which
 * checks package bytes and points into them; Extract then checks the declared sizes, inflates or
 * copies into a new array and compares the CRC. The two raw header arrays are the only store for
 * method, sizes and CRC, so these steps communicate through them. m_ownsData decides whether
 * m_data is freed, and FreeData runs before m_data is replaced.
 */
#include "zip/part.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include <zlib.h>

#include "runtime/memory/checked_math.h"
#include "runtime/text/wide_string.h"
#include "zip/zip_strings.h"

using namespace zip_format;

namespace {

// Both headers as a new entry has them: zeroed, then signatures and version 20.
void InitHeaders(uint8_t* directory_header, uint8_t* local_header) {
  // Zeroing also sets the method to 0, which is kMethodStored, so a fresh entry already reads as
  // empty and stored. The header arrays have no initialisers of their own and rely on this.
  std::memset(directory_header, 0, kDirectoryHeaderSize);
  std::memset(local_header, 0, kLocalHeaderSize);
  PutU32(directory_header + directory::kSignature, kDirectoryHeaderSignature);
  PutU16(directory_header + directory::kVersionMadeBy, kVersion20);
  PutU16(directory_header + directory::kVersionNeeded, kVersion20);
  PutU32(local_header + local::kSignature, kLocalHeaderSignature);
  PutU16(local_header + local::kVersionNeeded, kVersion20);
}

}  // namespace

Part::Part() { InitHeaders(m_directoryHeader, m_localHeader); }

Part::Part(Part&& other) noexcept
    : m_data(std::exchange(other.m_data, nullptr)),
      m_name(std::move(other.m_name)),
      m_ownsData(std::exchange(other.m_ownsData, false)) {
  std::memcpy(m_directoryHeader, other.m_directoryHeader, kDirectoryHeaderSize);
  std::memcpy(m_localHeader, other.m_localHeader, kLocalHeaderSize);
  // Resetting the source's headers keeps them from describing sizes for data it no longer holds.
  InitHeaders(other.m_directoryHeader, other.m_localHeader);
  // A moved-from std::string has unspecified contents, so it is emptied explicitly.
  other.m_name.clear();
}

Part& Part::operator=(Part&& other) noexcept {
  // Without this test, self-assignment would free the block and then lose the pointer, headers and
  // name.
  if (this == &other) return *this;
  FreeData();
  std::memcpy(m_directoryHeader, other.m_directoryHeader, kDirectoryHeaderSize);
  std::memcpy(m_localHeader, other.m_localHeader, kLocalHeaderSize);
  m_data = std::exchange(other.m_data, nullptr);
  m_ownsData = std::exchange(other.m_ownsData, false);
  m_name = std::move(other.m_name);
  InitHeaders(other.m_directoryHeader, other.m_localHeader);
  other.m_name.clear();
  return *this;
}

// The view keeps m_ownsData at its default of false, so its destructor leaves the shared bytes
// alone.
Part Part::Borrow() const {
  Part view;
  std::memcpy(view.m_directoryHeader, m_directoryHeader, kDirectoryHeaderSize);
  std::memcpy(view.m_localHeader, m_localHeader, kLocalHeaderSize);
  view.m_name = m_name;
  view.m_data = m_data;
  return view;
}

Part::~Part() { FreeData(); }

// Offsets must come from the namespace of the matching header, because the layouts differ: the CRC
// is at 16 in the directory header but at 14 in the local one.
uint16_t Part::Directory16(size_t offset) const { return GetU16(m_directoryHeader + offset); }
uint32_t Part::Directory32(size_t offset) const { return GetU32(m_directoryHeader + offset); }
uint16_t Part::Local16(size_t offset) const { return GetU16(m_localHeader + offset); }
uint32_t Part::Local32(size_t offset) const { return GetU32(m_localHeader + offset); }
void Part::SetDirectory16(size_t offset, uint16_t value) {
  PutU16(m_directoryHeader + offset, value);
}
void Part::SetDirectory32(size_t offset, uint32_t value) {
  PutU32(m_directoryHeader + offset, value);
}
void Part::SetLocal16(size_t offset, uint16_t value) { PutU16(m_localHeader + offset, value); }
void Part::SetLocal32(size_t offset, uint32_t value) { PutU32(m_localHeader + offset, value); }
void Part::SetBoth16(size_t directory_offset, size_t local_offset, uint16_t value) {
  SetDirectory16(directory_offset, value);
  SetLocal16(local_offset, value);
}
void Part::SetBoth32(size_t directory_offset, size_t local_offset, uint32_t value) {
  SetDirectory32(directory_offset, value);
  SetLocal32(local_offset, value);
}

uint16_t Part::CompressionMethod() const { return Directory16(directory::kMethod); }
uint32_t Part::CompressedSize() const { return Directory32(directory::kCompressedSize); }
uint32_t Part::UncompressedSize() const { return Directory32(directory::kUncompressedSize); }
// Read from the local header, unlike the method and sizes above. ReadHeaders therefore copies the
// directory's CRC there when a data descriptor is used.
uint32_t Part::Crc32() const { return Local32(local::kCrc); }

// Clearing both fields makes repeated calls harmless, as when SetData frees the old block and then
// calls ResetToEmptyStored.
void Part::FreeData() {
  if (m_ownsData && m_data != nullptr) LocalFree(const_cast<uint8_t*>(m_data));
  m_data = nullptr;
  m_ownsData = false;
}

// Leaves the name and version fields as they are. The external attributes exist only in the
// directory header.
void Part::ResetToEmptyStored() {
  FreeData();
  SetBoth16(directory::kMethod, local::kMethod, kMethodStored);
  SetBoth32(directory::kCrc, local::kCrc, 0);
  SetBoth32(directory::kCompressedSize, local::kCompressedSize, 0);
  SetBoth32(directory::kUncompressedSize, local::kUncompressedSize, 0);
  SetDirectory32(directory::kExternalAttributes, 0);
}

// The limit applies to converted bytes, because the length field has 16 bits: 40,000 characters of
// two UTF-8 bytes each make 80,000 bytes and are refused. m_name is replaced only after both
// checks.
bool Part::SetName(WideStringView name) {
  if (name.empty()) return false;
  std::string utf8 = WideToMultiByte(name.data(), name.size(), CP_UTF8);
  if (utf8.empty() || utf8.size() > 0xFFFF) return false;
  m_name = std::move(utf8);
  SetBoth16(directory::kNameLength, local::kNameLength, static_cast<uint16_t>(m_name.size()));
  return true;
}

ZipResult Part::SetData(const uint8_t* bytes, size_t n) {
  if (bytes == nullptr) return ZipResult::MissingData;
  FreeData();
  if (n == 0) {
    ResetToEmptyStored();
    return ZipResult::Ok;
  }
  // The header size fields hold 32 bits, so a larger n could not be recorded.
  if (n > UINT32_MAX) {
    ResetToEmptyStored();
    return ZipResult::DataError;
  }
  // Room for any deflate output of n bytes: n + 1001n/1000 + 12, which is
  // above 32 bits only for inputs whose output could not be stored anyway.
  const auto scaled = CheckedMul<uint64_t>(uint64_t{n}, 1001u);
  // For n = 1000 this gives 1000 + 1001 + 12 = 2013 bytes.
  const auto bound = scaled ? CheckedAdd<uint64_t>(uint64_t{n}, *scaled / 1000 + 12) : std::nullopt;
  if (!bound) {
    ResetToEmptyStored();
    return ZipResult::DataError;
  }
  // Clamping keeps the cast from wrapping: n = 3,000,000,000 has a bound above 32 bits and gets
  // UINT32_MAX instead.
  const uint32_t block_size = static_cast<uint32_t>(std::min<uint64_t>(*bound, UINT32_MAX));
  void* block = LocalAlloc(LPTR, block_size);
  if (block == nullptr) {
    ResetToEmptyStored();
    return ZipResult::OutOfMemory;
  }
  // The block is attached before compressing, so ResetToEmptyStored frees it on any later failure.
  m_data = static_cast<const uint8_t*>(block);
  m_ownsData = true;
  SetBoth32(directory::kUncompressedSize, local::kUncompressedSize, static_cast<uint32_t>(n));
  // Provisional value; the real length replaces it after deflate succeeds, and a failure resets it
  // to 0.
  SetDirectory32(directory::kCompressedSize, block_size);

  ZipResult result = ZipResult::Ok;
  uLong produced = 0;
  z_stream stream{};
  // Negative window bits select raw deflate without a zlib header or trailer, as ZIP entries
  // require. Inflate must use the same form.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK) {
    result = ZipResult::ZlibInitFailed;
  } else {
    stream.next_in = const_cast<Bytef*>(bytes);
    stream.avail_in = static_cast<uInt>(n);
    stream.next_out = static_cast<Bytef*>(block);
    stream.avail_out = block_size;
    // All input and output space is offered in a single call, so anything but Z_STREAM_END means
    // the stream is incomplete.
    if (deflate(&stream, Z_FINISH) != Z_STREAM_END || stream.avail_in != 0)
      result = ZipResult::DataError;
    produced = stream.total_out;
  }
  deflateEnd(&stream);
  if (result != ZipResult::Ok) {
    ResetToEmptyStored();
    return result;
  }
  SetBoth16(directory::kVersionNeeded, local::kVersionNeeded, kVersion20);
  SetBoth16(directory::kMethod, local::kMethod, kMethodDeflated);
  SetBoth32(directory::kCompressedSize, local::kCompressedSize, static_cast<uint32_t>(produced));
  SetDirectory32(directory::kExternalAttributes, kAttributeArchive);
  // The CRC covers the uncompressed input, which is what Extract checks after inflating.
  SetBoth32(directory::kCrc, local::kCrc, static_cast<uint32_t>(crc32_z(0, bytes, n)));
  return ZipResult::Ok;
}

ZipResult Part::ReadHeaders(const uint8_t* directory_entry, const uint8_t* local_header,
                            uint64_t local_available) {
  // m_data stays null until the last step, so every failure leaves the part without data.
  FreeData();
  if (directory_entry == nullptr) return ZipResult::MissingEntry;
  if (GetU32(directory_entry + directory::kSignature) != kDirectoryHeaderSignature)
    return ZipResult::BadSignature;
  std::memcpy(m_directoryHeader, directory_entry, kDirectoryHeaderSize);
  if (local_header == nullptr || local_available < kLocalHeaderSize) return ZipResult::MissingData;
  std::memcpy(m_localHeader, local_header, kLocalHeaderSize);
  if (Local32(local::kSignature) != kLocalHeaderSignature) return ZipResult::BadSignature;
  const uint16_t name_length = Local16(local::kNameLength);
  // The local header's own lengths locate the data: a name of 8 bytes and no extra field give 30 +
  // 8 = 38. The sum is 64-bit, and the offset is compared first so that the subtraction cannot go
  // below zero; with 100 bytes available, at most 62 may be compressed data.
  const uint64_t data_offset =
      uint64_t{kLocalHeaderSize} + name_length + Local16(local::kExtraLength);
  // Name, extra field and data must lie within the package.
  if (data_offset > local_available || CompressedSize() > local_available - data_offset)
    return ZipResult::MissingData;
  m_name.assign(reinterpret_cast<const char*>(local_header + kLocalHeaderSize), name_length);
  // With a descriptor the local fields need not hold the real values, and Crc32 reads the local
  // copy.
  if ((Local16(local::kFlags) & kFlagDataDescriptor) != 0) {
    SetLocal32(local::kCrc, Directory32(directory::kCrc));
    SetLocal32(local::kCompressedSize, CompressedSize());
    SetLocal32(local::kUncompressedSize, UncompressedSize());
  }
  // m_ownsData is still false from FreeData, which marks these bytes as borrowed.
  m_data = local_header + data_offset;
  return ZipResult::Ok;
}

ZipResult Part::Inflate(uint8_t* output, uint32_t output_size) const {
  ZipResult result = ZipResult::Ok;
  z_stream stream{};
  // The zeroed stream lets inflateEnd below run on every path, even after a failed initialisation.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
    result = ZipResult::ZlibInitFailed;
  } else if (CompressedSize() == 0 || m_data == nullptr) {
    result = ZipResult::DataError;
  } else {
    // zlib wants an output address even when there is no room.
    Bytef unused = 0;
    stream.next_in = const_cast<Bytef*>(m_data);
    stream.avail_in = CompressedSize();
    stream.next_out = output_size != 0 ? output : &unused;
    stream.avail_out = output_size;
    // One call must reach the end of the stream and produce exactly output_size bytes; both
    // shorter and longer output are errors.
    if (inflate(&stream, Z_NO_FLUSH) != Z_STREAM_END || stream.total_out != output_size)
      result = ZipResult::DataError;
  }
  inflateEnd(&stream);
  return result;
}

ZipResult Part::Extract(SAFEARRAY** out) const {
  if (out == nullptr) return ZipResult::MissingData;
  *out = nullptr;
  const uint16_t method = Directory16(directory::kMethod);
  // The low byte is the version needed; some writers put their host system
  // into the high byte, as they do in "version made by". Writers put 1.0,
  // or 0, for deflated entries as well: both methods need at most 2.0.
  const uint16_t version = Directory16(directory::kVersionNeeded) & 0xFF;
  const bool supported =
      (method == kMethodDeflated || method == kMethodStored) && version <= kVersion20;
  if (!supported) return ZipResult::Unsupported;

  // The declared size is judged before anything of that size is allocated.
  const uint32_t size = UncompressedSize();
  if (method == kMethodStored) {
    if (CompressedSize() != size) return ZipResult::DataError;
  } else {
    // A compressed size of 10 allows at most 10 * 1032 + 64 = 10384 declared bytes.
    const auto scaled = CheckedMul<uint64_t>(uint64_t{CompressedSize()}, kMaxDeflateExpansion);
    const auto bound = scaled ? CheckedAdd<uint64_t>(*scaled, kMaxDeflateSlack) : std::nullopt;
    if (!bound || size > *bound) return ZipResult::DataError;
  }

  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, size);
  if (array == nullptr) return ZipResult::OutOfMemory;
  void* raw = nullptr;
  if (FAILED(SafeArrayAccessData(array, &raw)) || (raw == nullptr && size != 0)) {
    SafeArrayDestroy(array);
    return ZipResult::OutOfMemory;
  }
  auto* bytes = static_cast<uint8_t*>(raw);

  ZipResult result = ZipResult::Ok;
  if (method == kMethodDeflated) {
    result = Inflate(bytes, size);
  } else if (size != 0) {
    if (m_data == nullptr)
      result = ZipResult::MissingData;
    else
      std::memcpy(bytes, m_data, size);
  }
  // For an empty entry crc32 with Z_NULL returns 0, so the recorded CRC must be 0 too.
  if (result == ZipResult::Ok && crc32(0, size != 0 ? bytes : Z_NULL, size) != Crc32())
    result = ZipResult::CrcMismatch;

  // The access lock must be released first, since SafeArrayDestroy refuses a locked array.
  SafeArrayUnaccessData(array);
  if (result != ZipResult::Ok) {
    SafeArrayDestroy(array);
    return result;
  }
  *out = array;
  return ZipResult::Ok;
}
