// One entry of a ZIP package: its central-directory and local headers, its
// name (UTF-8) and its compressed bytes.
#ifndef ZR_ZIP_PART_H_
#define ZR_ZIP_PART_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "com.h"
#include "runtime/text/wide_string.h"
#include "win32.h"
#include "zip/zip_format.h"
#include "zip/zip_result.h"

class ZipPackage;

// A part read from a package borrows its compressed bytes from the package
// bytes (valid only as long as they are); a part built with SetData owns a
// local-memory block with them.
class Part {
 public:
  // An empty entry: headers zeroed but for their signatures and version 20;
  // no name, no data.
  Part();
  // Takes over the other's name and data; the other is left empty.
  Part(Part&& other) noexcept;
  Part& operator=(Part&& other) noexcept;
  // Copying is deleted: an owned block has one owner. Borrow hands out a
  // view instead.
  Part(const Part&) = delete;
  Part& operator=(const Part&) = delete;
  ~Part();

  // A part with this part's headers and name that borrows its compressed
  // bytes (owned or borrowed): valid only as long as this part keeps them.
  // Throws std::bad_alloc.
  Part Borrow() const;

  // The name in UTF-8, as stored in the archive.
  const std::string& GetName() const { return m_name; }

  // Stores `name` as UTF-8 and its byte length in both headers. False for an
  // empty name, or one whose UTF-8 form is empty or longer than 65535 bytes
  // (the name stays as it was). Throws std::bad_alloc.
  bool SetName(WideStringView name);

  // Compresses `n` bytes with raw deflate into a block the part owns, and
  // sets method 8, both sizes and the CRC-32 in both headers. n = 0 makes
  // the part an empty stored entry (method 0, sizes, CRC and attributes 0,
  // no data). Results: Ok; MissingData for null bytes (nothing changes);
  // OutOfMemory when the block cannot be allocated; ZlibInitFailed;
  // DataError when deflate does not finish (also for n above 32 bits). On
  // every failure after the null check the part is an empty stored entry.
  ZipResult SetData(const uint8_t* bytes, size_t n);

  // Fills the part from a directory entry (46 bytes) and the local header it
  // points at, of which `local_available` bytes (up to the end of the package)
  // may be read. Results: MissingEntry (no directory entry), BadSignature,
  // MissingData (no local header, or a local header, name or data of the
  // directory's compressed size that passes `local_available`), Ok. With a
  // data descriptor (local flag bit 3) the directory's CRC and sizes replace
  // those of the local copy. The data is borrowed.
  ZipResult ReadHeaders(const uint8_t* directory_entry, const uint8_t* local_header,
                        uint64_t local_available);

  // Extracts the entry into a new one-dimensional VT_UI1 array (lower bound 0,
  // the directory's uncompressed size in elements) owned by the caller, or
  // sets `*out` to null on failure. Supported: methods 8 and 0 with a
  // version needed of at most 20 (Unsupported otherwise). The declared sizes
  // are checked before the array is made: DataError for a stored entry whose
  // two sizes differ, or a deflated entry declaring more than
  // zip_format::kMaxDeflateExpansion times its compressed size plus
  // zip_format::kMaxDeflateSlack
  // (beyond what deflate can expand to). Then OutOfMemory when the array
  // cannot be made; ZlibInitFailed; DataError for damaged data or data that
  // does not fill the declared size exactly; CrcMismatch.
  ZipResult Extract(SAFEARRAY** out) const;

  // Header views and fields, for callers that inspect entries.
  std::span<const uint8_t, zip_format::kDirectoryHeaderSize> directory_header() const {
    return std::span<const uint8_t, zip_format::kDirectoryHeaderSize>(m_directoryHeader);
  }
  std::span<const uint8_t, zip_format::kLocalHeaderSize> local_header() const {
    return std::span<const uint8_t, zip_format::kLocalHeaderSize>(m_localHeader);
  }
  uint16_t CompressionMethod() const;
  uint32_t CompressedSize() const;
  uint32_t UncompressedSize() const;
  uint32_t Crc32() const;
  bool OwnsData() const { return m_ownsData; }

 private:
  friend class ZipPackage;

  uint16_t Directory16(size_t offset) const;
  uint32_t Directory32(size_t offset) const;
  uint16_t Local16(size_t offset) const;
  uint32_t Local32(size_t offset) const;
  void SetDirectory16(size_t offset, uint16_t value);
  void SetDirectory32(size_t offset, uint32_t value);
  void SetLocal16(size_t offset, uint16_t value);
  void SetLocal32(size_t offset, uint32_t value);
  // Sets a field present in both headers (method, CRC, sizes, name length).
  void SetBoth16(size_t directory_offset, size_t local_offset, uint16_t value);
  void SetBoth32(size_t directory_offset, size_t local_offset, uint32_t value);

  // Frees owned data and forgets the data pointer.
  void FreeData();
  // Makes the part an empty stored entry without data.
  void ResetToEmptyStored();
  // Inflates the compressed bytes into exactly `output_size` bytes.
  ZipResult Inflate(uint8_t* output, uint32_t output_size) const;

  uint8_t m_directoryHeader[zip_format::kDirectoryHeaderSize];
  uint8_t m_localHeader[zip_format::kLocalHeaderSize];
  const uint8_t* m_data = nullptr;
  std::string m_name;
  bool m_ownsData = false;
};

#endif  // ZR_ZIP_PART_H_
