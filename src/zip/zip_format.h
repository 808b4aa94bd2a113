// Byte layout of the ZIP records the container reads and writes: signatures,
// sizes and field offsets. Records are always read and written field by field,
// through the little-endian helpers.
#ifndef ZR_ZIP_ZIP_FORMAT_H_
#define ZR_ZIP_ZIP_FORMAT_H_

#include <cstddef>
#include <cstdint>

#include "runtime/memory/little_endian.h"

namespace zip_format {

inline constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
inline constexpr uint32_t kDirectoryHeaderSignature = 0x02014b50;
inline constexpr uint32_t kDigitalSignatureSignature = 0x05054b50;
inline constexpr uint32_t kEndRecordSignature = 0x06054b50;

inline constexpr uint16_t kMethodStored = 0;
inline constexpr uint16_t kMethodDeflated = 8;
inline constexpr uint16_t kVersion20 = 20;
// General-purpose flag bit 3: CRC and sizes follow the data; the directory's
// values count.
inline constexpr uint16_t kFlagDataDescriptor = 0x0008;
// The most bytes deflate data can expand to: kMaxDeflateExpansion per
// compressed byte (a 258-byte match from about two bits) plus
// kMaxDeflateSlack. An entry declaring more is damaged or crafted.
inline constexpr uint32_t kMaxDeflateExpansion = 1032;
inline constexpr uint32_t kMaxDeflateSlack = 64;
// External attributes of a written entry with data (the archive bit).
inline constexpr uint32_t kAttributeArchive = 0x20;

// Local file header, followed by the name and the extra field.
inline constexpr size_t kLocalHeaderSize = 30;
namespace local {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionNeeded = 4;
inline constexpr size_t kFlags = 6;
inline constexpr size_t kMethod = 8;
inline constexpr size_t kTime = 10;
inline constexpr size_t kDate = 12;
inline constexpr size_t kCrc = 14;
inline constexpr size_t kCompressedSize = 18;
inline constexpr size_t kUncompressedSize = 22;
inline constexpr size_t kNameLength = 26;
inline constexpr size_t kExtraLength = 28;
}  // namespace local

// Central-directory file header, followed by the name, extra field and comment.
inline constexpr size_t kDirectoryHeaderSize = 46;
namespace directory {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kVersionMadeBy = 4;
inline constexpr size_t kVersionNeeded = 6;
inline constexpr size_t kFlags = 8;
inline constexpr size_t kMethod = 10;
inline constexpr size_t kTime = 12;
inline constexpr size_t kDate = 14;
inline constexpr size_t kCrc = 16;
inline constexpr size_t kCompressedSize = 20;
inline constexpr size_t kUncompressedSize = 24;
inline constexpr size_t kNameLength = 28;
inline constexpr size_t kExtraLength = 30;
inline constexpr size_t kCommentLength = 32;
inline constexpr size_t kDiskNumberStart = 34;
inline constexpr size_t kInternalAttributes = 36;
inline constexpr size_t kExternalAttributes = 38;
inline constexpr size_t kLocalHeaderOffset = 42;
}  // namespace directory

// End-of-central-directory record, followed by the archive comment.
inline constexpr size_t kEndRecordSize = 22;
namespace end {
inline constexpr size_t kSignature = 0;
inline constexpr size_t kThisDisk = 4;
inline constexpr size_t kDirectoryDisk = 6;
inline constexpr size_t kEntriesOnDisk = 8;
inline constexpr size_t kTotalEntries = 10;
inline constexpr size_t kDirectorySize = 12;
inline constexpr size_t kDirectoryOffset = 16;
inline constexpr size_t kCommentLength = 20;
}  // namespace end
inline constexpr uint64_t kMaxCommentLength = 0xFFFF;

}  // namespace zip_format

#endif  // ZR_ZIP_ZIP_FORMAT_H_
