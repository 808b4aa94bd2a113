// ZIP archives written byte by byte for tests, with every field open to
// change, and small helpers around them (raw deflate, CRC-32, byte arrays,
// files and temporary folders).
#ifndef ZR_TESTS_SUPPORT_ZIP_FIXTURE_H_
#define ZR_TESTS_SUPPORT_ZIP_FIXTURE_H_

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "com.h"

using Bytes = std::vector<uint8_t>;

Bytes BytesOf(std::string_view text);
// Deterministic pseudo-random bytes.
Bytes RandomBytes(size_t count, uint32_t seed);
// Raw deflate (no header), default level.
Bytes RawDeflate(const Bytes& input);
uint32_t Crc32Of(const Bytes& input);

uint16_t GetLe16(const Bytes& bytes, size_t offset);
uint32_t GetLe32(const Bytes& bytes, size_t offset);
void PutLe16(Bytes& bytes, size_t offset, uint16_t value);
void PutLe32(Bytes& bytes, size_t offset, uint32_t value);

// One entry of a hand-made archive. By default the content is deflated and
// every header field holds its true value; each field can be set to a lie.
struct ZipEntryRecipe {
  std::string name;
  Bytes content;
  uint16_t method = 8;
  uint16_t versionNeeded = 20;
  uint16_t flags = 0;
  Bytes localExtra;
  Bytes directoryExtra;
  Bytes comment;
  // Written in place of the compressed content.
  std::optional<Bytes> data;
  // Replace the true values in both headers (with a data descriptor, the
  // local header holds zeros and the descriptor the true values).
  std::optional<uint32_t> crc;
  std::optional<uint32_t> compressedSize;
  std::optional<uint32_t> uncompressedSize;
  // Sets flag bit 3, writes zeros into the local CRC and sizes and a data
  // descriptor (with signature) after the data.
  bool dataDescriptor = false;
};

// Where the records of a built archive lie.
struct ZipLayout {
  std::vector<size_t> localHeaders;
  std::vector<size_t> directoryEntries;
  size_t directoryOffset = 0;
  size_t endRecord = 0;
};

struct ZipArchiveRecipe {
  std::vector<ZipEntryRecipe> entries;
  Bytes archiveComment;
  // Bytes written after the directory entries, counted in the directory size.
  Bytes directoryTrailer;
  // Replaces the entry counts of the end record.
  std::optional<uint16_t> entryCount;
};

// An entry of `content` under `name`, deflated (method 8) or stored (0).
ZipEntryRecipe Entry(std::string name, Bytes content, uint16_t method = 8);

Bytes BuildZip(const ZipArchiveRecipe& recipe, ZipLayout* layout = nullptr);

// The bytes of a one-dimensional byte array; the array is destroyed.
Bytes TakeArrayBytes(SAFEARRAY* array);
// The bytes of a movable block; the block is freed.
Bytes TakeGlobalBytes(HGLOBAL block);

Bytes ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const Bytes& bytes);

// A new empty folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& path() const { return m_path; }

 private:
  std::filesystem::path m_path;
};

#endif  // ZR_TESTS_SUPPORT_ZIP_FIXTURE_H_
