// The compound-file format held in memory: a tree of storages and streams,
// read from the bytes of a compound file (versions 3 and 4) and written back
// as version 3 (512-byte sectors, 64-byte mini sectors below 4096 bytes).
// Memory comes from the standard allocator; callers catch std::bad_alloc.
#ifndef ZR_PLATFORM_OLE_COMPOUND_FILE_H_
#define ZR_PLATFORM_OLE_COMPOUND_FILE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "com.h"

namespace zr::platform::cfb {

// An element name: at most 31 UTF-16 units, none of '/', '\\', ':', '!'.
inline constexpr size_t kMaxNameUnits = 31;

enum class NodeType : uint8_t { kStorage = 1, kStream = 2, kRoot = 5 };

struct Node {
  NodeType type = NodeType::kStorage;
  std::u16string name;
  CLSID clsid{};
  uint32_t stateBits = 0;
  FILETIME created{};
  FILETIME modified{};
  std::vector<uint8_t> data;                    // streams
  std::vector<std::unique_ptr<Node>> children;  // storages, in creation order
  bool detached = false;                        // destroyed while still open somewhere
};

// The child of `storage` named `name` (compared as the format compares
// names: upper-cased), or null.
Node* FindChild(const Node& storage, std::u16string_view name);
// True when `name` can name an element.
bool IsValidName(std::u16string_view name);

// Reads a compound file. S_OK with the root in `root`; STG_E_INVALIDHEADER
// when the bytes do not begin with a compound-file header,
// STG_E_DOCFILECORRUPT when a sector index, chain, size or directory link
// is out of range or loops. Throws std::bad_alloc.
HRESULT Read(std::span<const uint8_t> file, std::unique_ptr<Node>* root);

// The bytes of a version 3 compound file holding the tree under `root`.
// E_OUTOFMEMORY-free: throws std::bad_alloc; STG_E_MEDIUMFULL when a stream
// is too long for the format.
HRESULT Write(const Node& root, std::vector<uint8_t>* file);

}  // namespace zr::platform::cfb

#endif  // ZR_PLATFORM_OLE_COMPOUND_FILE_H_
