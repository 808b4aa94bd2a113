/*
 * Reads a ZIP file into named byte buffers and writes such buffers back as a ZIP of stored
 * entries. Unpack finds the end record, walks the central directory and follows each record to its
 * local header and data. Pack writes the local headers with their data, then the directory, then
 * the end record, so entries from Unpack can change size in between. The two share little-endian
 * helpers but no state.
 */
#include "fuzz/package_repack.h"

#include <zlib.h>

#include <cstring>

namespace fuzz_package {
namespace {

constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kDirectorySignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr size_t kLocalSize = 30;
constexpr size_t kDirectorySize = 46;
constexpr size_t kEndSize = 22;
constexpr uint16_t kStored = 0;
constexpr uint16_t kDeflated = 8;
constexpr uint16_t kVersion = 20;

// ZIP fields are little-endian and may sit at odd addresses, so they are built byte by byte: 50 4b
// 03 04 reads as 0x04034b50. The caller checks the bounds first.
uint16_t U16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t U32(const uint8_t* p) { return U16(p) | (static_cast<uint32_t>(U16(p + 2)) << 16); }

void Put16(std::vector<uint8_t>* out, uint16_t v) {
  out->push_back(static_cast<uint8_t>(v));
  out->push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>* out, uint32_t v) {
  Put16(out, static_cast<uint16_t>(v));
  Put16(out, static_cast<uint16_t>(v >> 16));
}

// Raw-inflates `in` into exactly `size` bytes.
bool Inflate(std::span<const uint8_t> in, size_t size, std::vector<uint8_t>* out) {
  out->assign(size, 0);
  z_stream stream{};
  // Negative window bits select raw deflate, as ZIP entries carry no zlib header.
  if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) return false;
  stream.next_in = const_cast<Bytef*>(in.data());
  stream.avail_in = static_cast<uInt>(in.size());
  stream.next_out = out->data();
  stream.avail_out = static_cast<uInt>(size);
  const int result = inflate(&stream, Z_FINISH);
  // A stream that ends early leaves avail_out above zero, and one holding more than `size` bytes
  // does not reach Z_STREAM_END; both fail. With size 0 the vector's pointer may be null, which
  // zlib refuses, so the result is not considered.
  const bool ok = (result == Z_STREAM_END || size == 0) && stream.avail_out == 0;
  inflateEnd(&stream);
  return ok;
}

}  // namespace

// After a failure `entries` may still hold the entries read so far, so use them only when the
// result is true. Stored checksums are not compared.
bool Unpack(std::span<const uint8_t> bytes, size_t max_total, std::vector<Entry>* entries) {
  entries->clear();
  const size_t size = bytes.size();
  if (size < kEndSize) return false;
  const uint8_t* base = bytes.data();
  // The scan runs backwards from size - 22, because a comment of up to 65535 bytes may follow the
  // end record. For a 22-byte input only offset 0 is tried.
  size_t end = size - kEndSize + 1;
  do {
    --end;
    if (U32(base + end) == kEndSignature) break;
  } while (end > 0 && size - end < kEndSize + 0xFFFF);
  // The loop can also stop without a match, so the signature is tested again.
  if (U32(base + end) != kEndSignature) return false;
  const uint16_t count = U16(base + end + 10);
  const uint64_t directory = U32(base + end + 16);
  // 64 bits wide, so that adding 32-bit fields from the input cannot wrap around and pass the
  // bounds checks.
  uint64_t at = directory;
  size_t total = 0;
  for (uint16_t i = 0; i < count; ++i) {
    if (at + kDirectorySize > end || U32(base + at) != kDirectorySignature) return false;
    const uint8_t* record = base + at;
    const uint16_t method = U16(record + 10);
    const uint64_t compressed = U32(record + 20);
    const uint64_t uncompressed = U32(record + 24);
    const uint16_t name_length = U16(record + 28);
    const uint64_t local = U32(record + 42);
    if (at + kDirectorySize + name_length > end) return false;
    Entry entry;
    entry.name.assign(reinterpret_cast<const char*>(record + kDirectorySize), name_length);
    at += kDirectorySize + name_length + U16(record + 30) + U16(record + 32);
    if (local + kLocalSize > size || U32(base + local) != kLocalSignature) return false;
    // The local header's own lengths locate the data, since its extra field may differ in length
    // from the directory's.
    const uint64_t data = local + kLocalSize + U16(base + local + 26) + U16(base + local + 28);
    if (data + compressed > size) return false;
    // Added up before inflating, so that a declared size over the limit is refused before Inflate
    // allocates it.
    total += uncompressed;
    if (total > max_total) return false;
    const std::span<const uint8_t> in(base + data, compressed);
    if (method == kStored) {
      if (compressed != uncompressed) return false;
      entry.data.assign(in.begin(), in.end());
    } else if (method != kDeflated || !Inflate(in, uncompressed, &entry.data)) {
      return false;
    }
    entries->push_back(std::move(entry));
  }
  return !entries->empty();
}

std::vector<uint8_t> Pack(const std::vector<Entry>& entries) {
  std::vector<uint8_t> out;
  std::vector<uint32_t> offsets, checksums;
  for (const Entry& entry : entries) {
    const uint32_t crc =
        static_cast<uint32_t>(crc32(0, entry.data.data(), static_cast<uInt>(entry.data.size())));
    // The directory written below needs each local header's offset. An entry named "a" with 3
    // bytes takes 30 + 1 + 3 = 34 bytes, so the next header starts at 34.
    offsets.push_back(static_cast<uint32_t>(out.size()));
    checksums.push_back(crc);
    Put32(&out, kLocalSignature);
    Put16(&out, kVersion);
    Put16(&out, 0);  // flags
    Put16(&out, kStored);
    Put32(&out, 0);  // time and date
    Put32(&out, crc);
    Put32(&out, static_cast<uint32_t>(entry.data.size()));
    Put32(&out, static_cast<uint32_t>(entry.data.size()));
    Put16(&out, static_cast<uint16_t>(entry.name.size()));
    Put16(&out, 0);  // extra field
    out.insert(out.end(), entry.name.begin(), entry.name.end());
    out.insert(out.end(), entry.data.begin(), entry.data.end());
  }
  const auto directory = static_cast<uint32_t>(out.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    const Entry& entry = entries[i];
    Put32(&out, kDirectorySignature);
    Put16(&out, kVersion);  // made by
    Put16(&out, kVersion);  // needed
    Put16(&out, 0);
    Put16(&out, kStored);
    Put32(&out, 0);
    Put32(&out, checksums[i]);
    Put32(&out, static_cast<uint32_t>(entry.data.size()));
    Put32(&out, static_cast<uint32_t>(entry.data.size()));
    Put16(&out, static_cast<uint16_t>(entry.name.size()));
    Put16(&out, 0);  // extra field
    Put16(&out, 0);  // comment
    Put16(&out, 0);  // disk
    Put16(&out, 0);  // internal attributes
    Put32(&out, 0);  // external attributes
    Put32(&out, offsets[i]);
    out.insert(out.end(), entry.name.begin(), entry.name.end());
  }
  const auto directory_size = static_cast<uint32_t>(out.size() - directory);
  Put32(&out, kEndSignature);
  Put16(&out, 0);
  Put16(&out, 0);
  Put16(&out, static_cast<uint16_t>(entries.size()));
  Put16(&out, static_cast<uint16_t>(entries.size()));
  Put32(&out, directory_size);
  Put32(&out, directory);
  Put16(&out, 0);
  return out;
}

}  // namespace fuzz_package
