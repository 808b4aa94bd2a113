/*
 * Parses ZIP bytes into a map of parts and turns such a map back into ZIP bytes. Open scans
 * backwards for an end record, accepts one only after checking its directory, and copies it to
 * m_endRecord, from which a second walk fills the map. SaveToGlobal sizes the archive from the map
 * and hands Serialize a block of that size. Serialize rewrites header fields inside the stored
 * parts and rebuilds m_endRecord, so saving changes the object.
 */
#include "zip/zip_package.h"

#include <cstring>
#include <new>
#include <utility>

#include "runtime/memory/global_block.h"
#include "runtime/text/wide_string.h"
#include "zip/zip_strings.h"

using namespace zip_format;

namespace {

// The fixed part, name, extra field and comment of a directory entry.
uint64_t DirectoryEntryLength(const uint8_t* entry) {
  // Reads three length fields, so the caller must first know that the entry's fixed header lies
  // inside the directory. The result is at most 46 + 3 * 65535 = 196651.
  return uint64_t{kDirectoryHeaderSize} + GetU16(entry + directory::kNameLength) +
         GetU16(entry + directory::kExtraLength) + GetU16(entry + directory::kCommentLength);
}

}  // namespace

ZipPackage::ZipPackage() { ResetEndRecord(); }

ZipPackage::~ZipPackage() = default;

void ZipPackage::ResetEndRecord() {
  std::memset(m_endRecord, 0, kEndRecordSize);
  PutU32(m_endRecord + end::kSignature, kEndRecordSignature);
}

bool ZipPackage::Open(std::span<const uint8_t> bytes) {
  m_parts.clear();
  ResetEndRecord();
  m_package = bytes.data();
  m_packageSize = bytes.data() != nullptr ? bytes.size() : 0;
  const uint64_t size = m_packageSize;
  if (size <= kEndRecordSize) return false;
  // Only the archive comment (at most 65535 bytes) follows the end record.
  // Looking no further back bounds the work a crafted package can cause: each
  // candidate may walk up to 65535 directory entries.
  const uint64_t last = size - kEndRecordSize;
  // Offset 0 is left out: a directory needs room before its record, and an unsigned offset could
  // never fall below a bound of 0. For 100000 bytes, last is 99978 and first 34443; for 100 bytes,
  // 78 and 1.
  const uint64_t first = last > kMaxCommentLength ? last - kMaxCommentLength : 1;
  for (uint64_t offset = last; offset >= first; --offset) {
    if (IsValidEndRecord(offset)) {
      std::memcpy(m_endRecord, m_package + offset, kEndRecordSize);
      // The acceptable record nearest the end is final; if reading its directory fails, no earlier
      // candidate is tried.
      return ReadCentralDirectory();
    }
  }
  return false;
}

bool ZipPackage::IsValidEndRecord(uint64_t offset) const {
  if (offset + kEndRecordSize > m_packageSize) return false;
  const uint8_t* record = m_package + offset;
  if (GetU32(record + end::kSignature) != kEndRecordSignature) return false;
  if (GetU16(record + end::kThisDisk) != 0 || GetU16(record + end::kDirectoryDisk) != 0)
    return false;
  const uint16_t entries = GetU16(record + end::kTotalEntries);
  if (entries == 0) return false;
  const uint64_t directory_size = GetU32(record + end::kDirectorySize);
  const uint64_t directory_offset = GetU32(record + end::kDirectoryOffset);
  // Both values were widened from 32 bits, so their sum cannot wrap. The directory may end exactly
  // where the record starts: for a record at 200, a directory of 50 bytes at 150 passes, one of 51
  // does not.
  if (directory_size >= offset || directory_offset >= offset ||
      directory_offset + directory_size > offset)
    return false;

  uint64_t sum = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    // The signature must lie within the directory; a file header's fixed
    // bytes as well.
    if (sum + 4 > directory_size) return false;
    const uint8_t* entry = m_package + directory_offset + sum;
    const uint32_t signature = GetU32(entry + directory::kSignature);
    // Another signature ends the walk before the declared count is reached; only a digital
    // signature there leaves the record valid.
    if (signature != kDirectoryHeaderSignature) return signature == kDigitalSignatureSignature;
    if (sum + kDirectoryHeaderSize > directory_size) return false;
    const uint64_t local_offset = GetU32(entry + directory::kLocalHeaderOffset);
    if (local_offset >= offset) return false;
    if (local_offset >= directory_offset && local_offset <= directory_offset + directory_size)
      return false;
    const uint64_t length = DirectoryEntryLength(entry);
    if (length > directory_size) return false;
    sum += length;
    if (sum > directory_size) return false;
    // local_offset < offset, so its four bytes end before the end record does.
    if (GetU32(m_package + local_offset) != kLocalHeaderSignature) return false;
  }
  return true;
}

bool ZipPackage::ReadCentralDirectory() {
  const uint16_t entries = GetU16(m_endRecord + end::kTotalEntries);
  const uint64_t directory_size = GetU32(m_endRecord + end::kDirectorySize);
  const uint64_t directory_offset = GetU32(m_endRecord + end::kDirectoryOffset);
  if (directory_offset + directory_size > m_packageSize) return false;
  uint64_t sum = 0;
  for (uint32_t i = 0; i < entries; ++i) {
    if (sum + 4 > directory_size) return false;
    const uint8_t* entry = m_package + directory_offset + sum;
    const uint32_t signature = GetU32(entry + directory::kSignature);
    if (signature != kDirectoryHeaderSignature) return signature == kDigitalSignatureSignature;
    if (sum + kDirectoryHeaderSize > directory_size) return false;
    const uint64_t length = DirectoryEntryLength(entry);
    if (sum + length > directory_size) return false;
    const uint64_t local_offset = GetU32(entry + directory::kLocalHeaderOffset);
    // An entry that fails here or in ReadHeaders is passed over and the walk goes on, as its
    // length is already known to fit the directory.
    if (local_offset < m_packageSize) {
      Part part;
      if (part.ReadHeaders(entry, m_package + local_offset, m_packageSize - local_offset) ==
          ZipResult::Ok) {
        std::string name = part.GetName();
        m_parts.try_emplace(std::move(name), std::move(part));
      }
    }
    sum += length;
  }
  return true;
}

bool ZipPackage::GetPart(WideStringView name, Part* part) const {
  return GetPartUtf8(WideToMultiByte(name.data(), name.size(), CP_UTF8), part);
}

bool ZipPackage::GetPartUtf8(std::string_view name, Part* part) const {
  if (part == nullptr) return false;
  if (!name.empty() && name.front() == '/') name.remove_prefix(1);
  const auto found = m_parts.find(name);
  if (found == m_parts.end()) return false;
  *part = found->second.Borrow();
  return true;
}

bool ZipPackage::AddPart(Part part) {
  if (m_parts.find(part.GetName()) != m_parts.end()) return false;
  std::string name = part.GetName();
  return m_parts.try_emplace(std::move(name), std::move(part)).second;
}

uint32_t ZipPackage::SaveToGlobal(HGLOBAL* out) {
  if (out == nullptr) return 0;
  *out = nullptr;
  m_size = 0;
  if (m_parts.empty() || m_parts.size() > 0xFFFF) return 0;
  uint64_t total = kEndRecordSize;
  // Each name counts twice, after the local header and after the directory header. One part with a
  // 5-byte name and 100 compressed bytes gives 22 + 30 + 46 + 10 + 100 = 208.
  for (const auto& [name, part] : m_parts)
    total +=
        kLocalHeaderSize + kDirectoryHeaderSize + 2 * uint64_t{name.size()} + part.CompressedSize();
  // This limit lets Serialize narrow its offsets and sizes to 32 bits without loss.
  if (total > UINT32_MAX) return 0;

  GlobalBlock block;
  void* destination = nullptr;
  try {
    block.Allocate(total, GMEM_MOVEABLE | GMEM_ZEROINIT);
    destination = block.Lock();
  } catch (const std::bad_alloc&) {
    return 0;
  }
  if (destination == nullptr) return 0;
  m_size = static_cast<uint32_t>(total);
  Serialize(static_cast<uint8_t*>(destination));
  block.Unlock();
  HGLOBAL handle = block.handle();
  // Marked Borrowed before Release so that the handle outlives the wrapper and passes to the
  // caller.
  block.set_flags(block.flags() | GlobalBlock::Borrowed);
  block.Release();
  *out = handle;
  return m_size;
}

void ZipPackage::Serialize(uint8_t* destination) {
  uint64_t written = 0;
  // Advances even when bytes is null, so later offsets still agree with the size computed
  // beforehand; the skipped range keeps what the destination held.
  auto write = [&](const void* bytes, size_t count) {
    if (count != 0 && bytes != nullptr) std::memcpy(destination + written, bytes, count);
    written += count;
  };
  for (auto& [name, part] : m_parts) {
    // Only the name is written after each header: no extra fields, comments
    // or data descriptors (the local copy already holds the real sizes).
    const auto name_length = static_cast<uint16_t>(name.size());
    part.SetBoth16(directory::kNameLength, local::kNameLength, name_length);
    part.SetBoth16(directory::kExtraLength, local::kExtraLength, 0);
    part.SetDirectory16(directory::kCommentLength, 0);
    constexpr auto kKeep = static_cast<uint16_t>(~kFlagDataDescriptor);
    part.SetDirectory16(directory::kFlags, part.Directory16(directory::kFlags) & kKeep);
    part.SetLocal16(local::kFlags, part.Local16(local::kFlags) & kKeep);
    // Notes where this local header is about to start, for the directory pass below. A first part
    // with a 1-byte name and 10 data bytes puts the second at 30 + 1 + 10 = 41.
    part.SetDirectory32(directory::kLocalHeaderOffset, static_cast<uint32_t>(written));
    write(part.m_localHeader, kLocalHeaderSize);
    write(name.data(), name.size());
    write(part.m_data, part.CompressedSize());
  }
  const uint64_t directory_offset = written;
  for (const auto& [name, part] : m_parts) {
    write(part.m_directoryHeader, kDirectoryHeaderSize);
    write(name.data(), name.size());
  }
  const auto count = static_cast<uint16_t>(m_parts.size());
  // The zeroed disk numbers are the only ones IsValidEndRecord accepts, and a zero comment length
  // matches the record ending the archive.
  ResetEndRecord();
  PutU16(m_endRecord + end::kEntriesOnDisk, count);
  PutU16(m_endRecord + end::kTotalEntries, count);
  // Must be computed before the end record is written, while written still marks the directory's
  // end.
  PutU32(m_endRecord + end::kDirectorySize, static_cast<uint32_t>(written - directory_offset));
  PutU32(m_endRecord + end::kDirectoryOffset, static_cast<uint32_t>(directory_offset));
  write(m_endRecord, kEndRecordSize);
}
