// An in-memory ZIP archive of parts: opened over a caller's package bytes
// (nothing copied), or built part by part and saved into a movable block.
// Single disk, entries stored or deflated, 32-bit sizes.
#ifndef ZR_ZIP_ZIP_PACKAGE_H_
#define ZR_ZIP_ZIP_PACKAGE_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>
#include <string_view>

#include "runtime/text/wide_string.h"
#include "win32.h"
#include "zip/part.h"
#include "zip/zip_format.h"

class ZipPackage {
 public:
  // Parts by UTF-8 name, in byte-wise (unsigned) order: the order written.
  using PartMap = std::map<std::string, Part, std::less<>>;

  // An empty package: no parts, no package bytes, a zeroed end record
  // carrying its signature.
  ZipPackage();
  ~ZipPackage();
  ZipPackage(const ZipPackage&) = delete;
  ZipPackage& operator=(const ZipPackage&) = delete;

  // Reads the directory of the package `bytes`, which are borrowed and must
  // outlive every part handed out. False for 22 bytes or less, no acceptable
  // end record within the last 22 + 65535 bytes, or a directory ending in an
  // unexpected signature. Entries whose headers, name or data do not parse or
  // pass the end of the package are left out; of two entries with one name
  // the first stays. Throws std::bad_alloc.
  bool Open(std::span<const uint8_t> bytes);

  // Looks up the part of the UTF-16 name (one leading '/' ignored, exact
  // byte-wise match of the UTF-8 form) and assigns `*part` a borrowing view
  // of it (Part::Borrow), valid while the package holds the part and its
  // bytes. False, `*part` unchanged, when there is none.
  // Throws std::bad_alloc.
  bool GetPart(WideStringView name, Part* part) const;
  bool GetPartUtf8(std::string_view name, Part* part) const;

  // Inserts the part under its name, moved in with its compressed bytes
  // (owned or borrowed). False, nothing inserted, when a part of that name is
  // present. The part handed over is consumed either way. Throws
  // std::bad_alloc (nothing inserted).
  bool AddPart(Part part);

  // Writes the archive into a new movable, zero-initialised global block,
  // stores its handle (owned by the caller) in `*out` and returns its size.
  // 0 with `*out` null for an empty package, more than 65535 parts, an
  // archive above 32 bits, or a block that cannot be had.
  uint32_t SaveToGlobal(HGLOBAL* out);

  // Writes the archive: local headers, names and data in map order, then the
  // directory and the end record. REQUIRES: `destination` holds the size
  // computed by SaveToGlobal (size()).
  void Serialize(uint8_t* destination);

  const PartMap& parts() const { return m_parts; }
  // The archive size computed by the last SaveToGlobal.
  uint32_t size() const { return m_size; }

 private:
  // True when a usable end record starts at `offset` of the package bytes.
  bool IsValidEndRecord(uint64_t offset) const;
  // Fills the map from the directory the end record describes.
  bool ReadCentralDirectory();
  void ResetEndRecord();

  uint8_t m_endRecord[zip_format::kEndRecordSize];
  PartMap m_parts;
  const uint8_t* m_package = nullptr;
  uint32_t m_size = 0;
  uint64_t m_packageSize = 0;
};

#endif  // ZR_ZIP_ZIP_PACKAGE_H_
