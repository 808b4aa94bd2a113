/*
 * Builds ZIP archives in memory field by field and holds the byte, file and folder helpers that go
 * with them. BuildZip writes the local records first, keeps what it computed for each, then writes
 * the directory from the same values and closes with the end record. It notes where each record
 * starts, so that a test can patch a single field afterwards with PutLe16 or PutLe32. Values set
 * in a recipe replace the computed ones without any check for consistency.
 */
#include "support/zip_fixture.h"

#include <zlib.h>

#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

Bytes BytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }

Bytes RandomBytes(size_t count, uint32_t seed) {
  Bytes bytes(count);
  // An xorshift generator: a zero state would stay zero for good, and the + 1 makes seed 0 start
  // from 1. Fixed-width arithmetic gives the same bytes for a seed on every platform.
  uint64_t state = seed * 0x9E3779B97F4A7C15ull + 1;
  for (auto& byte : bytes) {
    state ^= state << 13;
    state ^= state >> 7;
    state ^= state << 17;
    byte = static_cast<uint8_t>(state >> 24);
  }
  return bytes;
}

Bytes RawDeflate(const Bytes& input) {
  z_stream stream{};
  // Negative window bits make zlib leave out its own header and trailer, which is the form a ZIP
  // entry of method 8 holds.
  if (deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) !=
      Z_OK)
    throw std::runtime_error("deflateInit2");
  // The buffer is sized for the worst case, so that a single deflate call with Z_FINISH can
  // complete the stream; any result but Z_STREAM_END is treated as a failure.
  Bytes output(deflateBound(&stream, input.size()) + 16);
  stream.next_in = const_cast<Bytef*>(input.data());
  stream.avail_in = static_cast<uInt>(input.size());
  stream.next_out = output.data();
  stream.avail_out = static_cast<uInt>(output.size());
  const int result = deflate(&stream, Z_FINISH);
  output.resize(stream.total_out);
  // Ended before the result is tested, so that zlib's state is released on the throwing path too.
  deflateEnd(&stream);
  if (result != Z_STREAM_END) throw std::runtime_error("deflate");
  return output;
}

uint32_t Crc32Of(const Bytes& input) {
  return static_cast<uint32_t>(crc32_z(0, input.data(), input.size()));
}

// at() throws std::out_of_range for an offset beyond the end, here and in the three functions that
// follow. The lower byte comes first: 0x50, 0x4B reads as 0x4B50.
uint16_t GetLe16(const Bytes& bytes, size_t offset) {
  return static_cast<uint16_t>(bytes.at(offset) | (bytes.at(offset + 1) << 8));
}

uint32_t GetLe32(const Bytes& bytes, size_t offset) {
  return GetLe16(bytes, offset) | (static_cast<uint32_t>(GetLe16(bytes, offset + 2)) << 16);
}

void PutLe16(Bytes& bytes, size_t offset, uint16_t value) {
  bytes.at(offset) = static_cast<uint8_t>(value);
  bytes.at(offset + 1) = static_cast<uint8_t>(value >> 8);
}

void PutLe32(Bytes& bytes, size_t offset, uint32_t value) {
  // The low half goes first, so 0xDEADBEEF is stored as EF BE AD DE.
  PutLe16(bytes, offset, static_cast<uint16_t>(value));
  PutLe16(bytes, offset + 2, static_cast<uint16_t>(value >> 16));
}

namespace {

void Append16(Bytes& out, uint16_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

void Append32(Bytes& out, uint32_t value) {
  Append16(out, static_cast<uint16_t>(value));
  Append16(out, static_cast<uint16_t>(value >> 16));
}

void Append(Bytes& out, const Bytes& bytes) { out.insert(out.end(), bytes.begin(), bytes.end()); }

void Append(Bytes& out, const std::string& text) {
  out.insert(out.end(), text.begin(), text.end());
}

}  // namespace

ZipEntryRecipe Entry(std::string name, Bytes content, uint16_t method) {
  ZipEntryRecipe entry;
  entry.name = std::move(name);
  entry.content = std::move(content);
  entry.method = method;
  return entry;
}

Bytes BuildZip(const ZipArchiveRecipe& recipe, ZipLayout* layout) {
  ZipLayout places;
  Bytes out;
  // What the local record was written with, kept for the directory entry so that the data is not
  // compressed twice.
  struct Written {
    Bytes data;
    uint32_t crc, compressed, uncompressed;
  };
  std::vector<Written> written;
  for (const ZipEntryRecipe& entry : recipe.entries) {
    Written w;
    // Given data is written untouched whatever the method; otherwise method 8 deflates the content
    // and any other method stores it as it is. The CRC and the uncompressed size still come from
    // the content, while the compressed size follows the data actually written.
    w.data = entry.data          ? *entry.data
             : entry.method == 8 ? RawDeflate(entry.content)
                                 : entry.content;
    w.crc = entry.crc.value_or(Crc32Of(entry.content));
    w.compressed = entry.compressedSize.value_or(static_cast<uint32_t>(w.data.size()));
    w.uncompressed = entry.uncompressedSize.value_or(static_cast<uint32_t>(entry.content.size()));
    // Bit 3 tells a reader that the CRC and sizes follow the data. The directory entry must carry
    // the same flag.
    const uint16_t flags = entry.flags | (entry.dataDescriptor ? 0x0008 : 0);
    // Taken before the signature is written, so field offsets count from the start of the record:
    // the CRC is at 14, the compressed size at 18 and the name length at 26.
    places.localHeaders.push_back(out.size());
    Append32(out, 0x04034b50);
    Append16(out, entry.versionNeeded);
    Append16(out, flags);
    Append16(out, entry.method);
    Append16(out, 0);  // time
    Append16(out, 0);  // date
    Append32(out, entry.dataDescriptor ? 0 : w.crc);
    Append32(out, entry.dataDescriptor ? 0 : w.compressed);
    Append32(out, entry.dataDescriptor ? 0 : w.uncompressed);
    Append16(out, static_cast<uint16_t>(entry.name.size()));
    Append16(out, static_cast<uint16_t>(entry.localExtra.size()));
    Append(out, entry.name);
    Append(out, entry.localExtra);
    Append(out, w.data);
    if (entry.dataDescriptor) {
      Append32(out, 0x08074b50);
      Append32(out, w.crc);
      Append32(out, w.compressed);
      Append32(out, w.uncompressed);
    }
    written.push_back(std::move(w));
  }
  places.directoryOffset = out.size();
  for (size_t i = 0; i < recipe.entries.size(); ++i) {
    const ZipEntryRecipe& entry = recipe.entries[i];
    const Written& w = written[i];
    // Here too offsets count from the signature: the compressed size is at 20, the uncompressed
    // size at 24, the name length at 28 and the local header's offset at 42.
    places.directoryEntries.push_back(out.size());
    Append32(out, 0x02014b50);
    Append16(out, 20);  // version made by
    Append16(out, entry.versionNeeded);
    Append16(out, entry.flags | (entry.dataDescriptor ? 0x0008 : 0));
    Append16(out, entry.method);
    Append16(out, 0);
    Append16(out, 0);
    Append32(out, w.crc);
    Append32(out, w.compressed);
    Append32(out, w.uncompressed);
    Append16(out, static_cast<uint16_t>(entry.name.size()));
    Append16(out, static_cast<uint16_t>(entry.directoryExtra.size()));
    Append16(out, static_cast<uint16_t>(entry.comment.size()));
    Append16(out, 0);  // disk number start
    Append16(out, 0);  // internal attributes
    Append32(out, 0x20);
    Append32(out, static_cast<uint32_t>(places.localHeaders[i]));
    Append(out, entry.name);
    Append(out, entry.directoryExtra);
    Append(out, entry.comment);
  }
  Append(out, recipe.directoryTrailer);
  // Measured after the trailer is appended and before the end record starts; moving either step
  // would change the size the end record states.
  const size_t directory_size = out.size() - places.directoryOffset;
  // An override goes into both count fields of the end record, while the directory still holds the
  // real entries.
  const uint16_t count = recipe.entryCount.value_or(static_cast<uint16_t>(recipe.entries.size()));
  places.endRecord = out.size();
  Append32(out, 0x06054b50);
  Append16(out, 0);
  Append16(out, 0);
  Append16(out, count);
  Append16(out, count);
  Append32(out, static_cast<uint32_t>(directory_size));
  Append32(out, static_cast<uint32_t>(places.directoryOffset));
  Append16(out, static_cast<uint16_t>(recipe.archiveComment.size()));
  Append(out, recipe.archiveComment);
  // Filled in last, so the caller's layout is unchanged if building throws.
  if (layout != nullptr) *layout = std::move(places);
  return out;
}

Bytes TakeArrayBytes(SAFEARRAY* array) {
  Bytes bytes;
  if (array == nullptr) return bytes;
  // These starting bounds describe an empty array, so if the bounds cannot be read nothing is
  // copied.
  LONG lower = 0, upper = -1;
  SafeArrayGetLBound(array, 1, &lower);
  SafeArrayGetUBound(array, 1, &upper);
  void* data = nullptr;
  if (upper >= lower && SUCCEEDED(SafeArrayAccessData(array, &data))) {
    const auto* begin = static_cast<const uint8_t*>(data);
    // Both bounds are inclusive: 0 to 4 is five bytes. Elements are taken to be one byte wide.
    bytes.assign(begin, begin + (static_cast<size_t>(upper - lower) + 1));
    SafeArrayUnaccessData(array);
  }
  // Must follow the unaccess call, since an array that is still locked cannot be destroyed.
  SafeArrayDestroy(array);
  return bytes;
}

Bytes TakeGlobalBytes(HGLOBAL block) {
  Bytes bytes;
  if (block == nullptr) return bytes;
  // GlobalSize may report more than was asked for at allocation, so the result can carry extra
  // bytes at its end.
  const SIZE_T size = GlobalSize(block);
  if (const auto* data = static_cast<const uint8_t*>(GlobalLock(block))) {
    bytes.assign(data, data + size);
    GlobalUnlock(block);
  }
  GlobalFree(block);
  return bytes;
}

Bytes ReadFileBytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path.string());
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes) {
  // Missing parent folders are created first, because opening a stream does not create them; an
  // existing file is overwritten.
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path.string());
}

TempDir::TempDir() {
  // A fresh folder of a random name: create_directory fails on one that
  // exists, so two fixtures never share a folder.
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("zr-zip-" + std::to_string(random()));
    // False means the folder already exists and leads to another of the 100 tries; other errors
    // throw from here.
    if (std::filesystem::create_directory(candidate)) {
      m_path = candidate;
      return;
    }
  }
  throw std::runtime_error("no temporary folder");
}

TempDir::~TempDir() {
  std::error_code ignored;
  // The error_code overload keeps a file that cannot be removed from throwing out of the
  // destructor.
  std::filesystem::remove_all(m_path, ignored);
}
