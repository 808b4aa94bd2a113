/*
 * Turns the bytes of an OLE compound file into a tree of Node objects and back. Read runs a
 * FileReader, which checks the header and then loads the FAT, the directory, the mini stream and
 * the tree in that order, each stage relying on tables from those before it. Write runs a
 * FileWriter, which numbers the directory entries, works out how many sectors each part needs,
 * gives them out in one sweep and then fills in the bytes. CompareNames decides both which names
 * count as equal and the order of siblings in a written file.
 */
#include "ole/compound_file.h"

#include <algorithm>
#include <cstring>

#include "ole.h"

namespace zr::platform::cfb {
namespace {

constexpr uint8_t kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
constexpr uint32_t kHeaderBytes = 512;
constexpr uint32_t kDirectoryEntryBytes = 128;
constexpr uint32_t kMiniSectorBytes = 64;
// A stream shorter than this lives in the mini stream; one of exactly 4096 bytes has regular
// sectors. Reader and writer must draw the line at the same place.
constexpr uint32_t kMiniStreamCutoff = 4096;
// These fill the header to its end: 0x4C + 109 * 4 = 512.
constexpr uint32_t kHeaderDifatEntries = 109;

// Sector numbers with a meaning of their own.
constexpr uint32_t kMaxRegularSector = 0xFFFFFFFA;
constexpr uint32_t kDifatSector = 0xFFFFFFFC;
constexpr uint32_t kFatSector = 0xFFFFFFFD;
constexpr uint32_t kEndOfChain = 0xFFFFFFFE;
constexpr uint32_t kFreeSector = 0xFFFFFFFF;
// The same number as kFreeSector but used for directory links, where it means that there is no
// entry.
constexpr uint32_t kNoStream = 0xFFFFFFFF;

// Header fields.
constexpr size_t kMinorVersionAt = 0x18;
constexpr size_t kMajorVersionAt = 0x1A;
constexpr size_t kByteOrderAt = 0x1C;
constexpr size_t kSectorShiftAt = 0x1E;
constexpr size_t kMiniSectorShiftAt = 0x20;
constexpr size_t kFatSectorCountAt = 0x2C;
constexpr size_t kFirstDirectorySectorAt = 0x30;
constexpr size_t kMiniStreamCutoffAt = 0x38;
constexpr size_t kFirstMiniFatSectorAt = 0x3C;
constexpr size_t kMiniFatSectorCountAt = 0x40;
constexpr size_t kFirstDifatSectorAt = 0x44;
constexpr size_t kDifatSectorCountAt = 0x48;
constexpr size_t kHeaderDifatAt = 0x4C;

// Directory entry fields.
constexpr size_t kNameLengthAt = 64;
constexpr size_t kTypeAt = 66;
constexpr size_t kColorAt = 67;
constexpr size_t kLeftAt = 68;
constexpr size_t kRightAt = 72;
constexpr size_t kChildAt = 76;
constexpr size_t kClsidAt = 80;
constexpr size_t kStateBitsAt = 96;
constexpr size_t kCreatedAt = 100;
constexpr size_t kModifiedAt = 108;
constexpr size_t kStartSectorAt = 116;
constexpr size_t kSizeAt = 120;

constexpr uint8_t kRed = 0;
constexpr uint8_t kBlack = 1;

// The number helpers work byte by byte, so the little-endian file reads alike on any host and
// fields need no alignment.
uint16_t Get16(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
void Put16(uint8_t* at, uint16_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

void GetGuid(const uint8_t* at, CLSID* guid) {
  // The first three fields are little-endian numbers and the last eight bytes are copied in order.
  guid->Data1 = Get32(at);
  guid->Data2 = Get16(at + 4);
  guid->Data3 = Get16(at + 6);
  std::memcpy(guid->Data4, at + 8, 8);
}
void PutGuid(uint8_t* at, const CLSID& guid) {
  Put32(at, guid.Data1);
  Put16(at + 4, guid.Data2);
  Put16(at + 6, guid.Data3);
  std::memcpy(at + 8, guid.Data4, 8);
}
void GetTime(const uint8_t* at, FILETIME* time) {
  time->dwLowDateTime = Get32(at);
  time->dwHighDateTime = Get32(at + 4);
}
void PutTime(uint8_t* at, const FILETIME& time) {
  Put32(at, time.dwLowDateTime);
  Put32(at + 4, time.dwHighDateTime);
}

// The upper-casing under which the format compares names.
char16_t UpperUnit(char16_t unit) {
  if (unit >= u'a' && unit <= u'z') return static_cast<char16_t>(unit - 0x20);
  // 0xF7 is the division sign; subtracting 0x20 would turn it into the multiplication sign. 0xFF
  // has its capital outside Latin-1, hence the line below. Units outside these ranges compare as
  // they are.
  if (unit >= 0xE0 && unit <= 0xFE && unit != 0xF7) return static_cast<char16_t>(unit - 0x20);
  if (unit == 0xFF) return 0x178;
  return unit;
}

// The format's order of names: shorter first, then unit by unit upper-cased.
int CompareNames(std::u16string_view a, std::u16string_view b) {
  // Length decides before any letter does, so "b" sorts before "aa", unlike in a dictionary.
  if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
  for (size_t i = 0; i < a.size(); ++i) {
    const char16_t x = UpperUnit(a[i]);
    const char16_t y = UpperUnit(b[i]);
    if (x != y) return x < y ? -1 : 1;
  }
  return 0;
}

// ---- Reading ---------------------------------------------------------------

class FileReader {
 public:
  explicit FileReader(std::span<const uint8_t> file) : file_(file) {}

  HRESULT Run(std::unique_ptr<Node>* root);

 private:
  // Follows the chain from `start` in `table`, whose entries name sectors
  // below `limit`, and claims each sector in `claimed`. A chain that leaves
  // the table, loops or meets a sector already claimed is corrupt.
  HRESULT Chain(uint32_t start, const std::vector<uint32_t>& table, std::vector<bool>& claimed,
                std::vector<uint32_t>* sectors) const;
  // Copies sector `index` (zero-padded past the end of the file) to `out`.
  void CopySector(uint32_t index, uint8_t* out) const;
  // The bytes of the regular chain from `start`.
  HRESULT ReadChain(uint32_t start, std::vector<uint8_t>* bytes);
  HRESULT ReadFat();
  HRESULT ReadDirectory();
  HRESULT ReadMiniStream();
  HRESULT ReadStream(const uint8_t* entry, std::vector<uint8_t>* data);
  HRESULT BuildTree(Node* root);

  // A view of the caller's bytes, which must last until Run returns; the nodes get copies.
  std::span<const uint8_t> file_;
  uint32_t sector_bytes_ = 0;
  uint32_t sector_count_ = 0;
  bool version3_ = true;
  // Entry n names the sector that follows sector n. It is cut to at most sector_count_ entries, so
  // a number that indexes it lies within the file.
  std::vector<uint32_t> fat_;
  // One mark per sector, shared by the DIFAT, the FAT and every regular chain, so no sector can
  // serve two purposes.
  std::vector<bool> claimed_;
  std::vector<uint8_t> directory_;
  uint32_t entry_count_ = 0;
  std::vector<uint32_t> mini_fat_;
  std::vector<uint8_t> mini_stream_;
  // The same for the mini sectors, which are numbered separately.
  std::vector<bool> mini_claimed_;
};

HRESULT FileReader::Chain(uint32_t start, const std::vector<uint32_t>& table,
                          std::vector<bool>& claimed, std::vector<uint32_t>* sectors) const {
  sectors->clear();
  uint32_t sector = start;
  while (sector != kEndOfChain) {
    // Each pass claims a new sector, so the loop ends after at most table.size() passes. The
    // special numbers, kFreeSector among them, lie beyond either table and fail here as well, and
    // a start of kEndOfChain gives an empty list.
    if (sector >= table.size() || sector >= claimed.size() || claimed[sector]) {
      return STG_E_DOCFILECORRUPT;
    }
    claimed[sector] = true;
    sectors->push_back(sector);
    sector = table[sector];
  }
  return S_OK;
}

void FileReader::CopySector(uint32_t index, uint8_t* out) const {
  // The header takes up the place of one whole sector, so sector 0 starts at 512 in version 3 and
  // at 4096 in version 4. The 64-bit product cannot overflow.
  const uint64_t offset = (uint64_t{index} + 1) * sector_bytes_;
  std::memset(out, 0, sector_bytes_);
  if (offset >= file_.size()) return;
  const uint64_t available = std::min<uint64_t>(sector_bytes_, file_.size() - offset);
  std::memcpy(out, file_.data() + offset, static_cast<size_t>(available));
}

HRESULT FileReader::ReadChain(uint32_t start, std::vector<uint8_t>* bytes) {
  std::vector<uint32_t> sectors;
  // The claim on the sectors is lasting, so reading the same chain a second time is reported as
  // corruption.
  const HRESULT result = Chain(start, fat_, claimed_, &sectors);
  if (FAILED(result)) return result;
  bytes->assign(sectors.size() * size_t{sector_bytes_}, 0);
  for (size_t i = 0; i < sectors.size(); ++i) {
    CopySector(sectors[i], bytes->data() + i * sector_bytes_);
  }
  return S_OK;
}

HRESULT FileReader::ReadFat() {
  const uint8_t* header = file_.data();
  const uint32_t fat_sectors = Get32(header + kFatSectorCountAt);
  // Checked first because the count sets how much memory is reserved below; a file cannot hold
  // more FAT sectors than sectors.
  if (fat_sectors > sector_count_) return STG_E_DOCFILECORRUPT;
  std::vector<uint32_t> fat_list;
  for (uint32_t i = 0; i < kHeaderDifatEntries && fat_list.size() < fat_sectors; ++i) {
    fat_list.push_back(Get32(header + kHeaderDifatAt + 4 * i));
  }
  // The DIFAT chain: each sector lists FAT sectors and ends with the next.
  const uint32_t per_difat = sector_bytes_ / 4 - 1;
  std::vector<uint8_t> sector(sector_bytes_);
  uint32_t difat = Get32(header + kFirstDifatSectorAt);
  uint32_t difat_seen = 0;
  while (fat_list.size() < fat_sectors) {
    // Either a claimed sector or too many steps ends a DIFAT chain that loops.
    if (difat >= sector_count_ || claimed_[difat] || ++difat_seen > sector_count_) {
      return STG_E_DOCFILECORRUPT;
    }
    claimed_[difat] = true;
    CopySector(difat, sector.data());
    for (uint32_t i = 0; i < per_difat && fat_list.size() < fat_sectors; ++i) {
      fat_list.push_back(Get32(sector.data() + 4 * i));
    }
    difat = Get32(sector.data() + 4 * per_difat);
  }
  fat_.reserve(size_t{fat_sectors} * (sector_bytes_ / 4));
  for (uint32_t fat_sector : fat_list) {
    if (fat_sector >= sector_count_ || claimed_[fat_sector]) return STG_E_DOCFILECORRUPT;
    claimed_[fat_sector] = true;
    CopySector(fat_sector, sector.data());
    for (uint32_t i = 0; i < sector_bytes_ / 4; ++i) fat_.push_back(Get32(sector.data() + 4 * i));
  }
  // The FAT comes in whole sectors and may describe more than the file has: with 10 sectors in the
  // file, the 128 entries of one FAT sector are cut to 10.
  if (fat_.size() > sector_count_) fat_.resize(sector_count_);
  return S_OK;
}

HRESULT FileReader::ReadDirectory() {
  const HRESULT result = ReadChain(Get32(file_.data() + kFirstDirectorySectorAt), &directory_);
  if (FAILED(result)) return result;
  entry_count_ = static_cast<uint32_t>(directory_.size() / kDirectoryEntryBytes);
  // Entry 0 has to be the root, since ReadMiniStream, BuildTree and Run take their starting values
  // from it.
  if (entry_count_ == 0 || directory_[kTypeAt] != static_cast<uint8_t>(NodeType::kRoot)) {
    return STG_E_DOCFILECORRUPT;
  }
  return S_OK;
}

HRESULT FileReader::ReadMiniStream() {
  const uint8_t* root = directory_.data();
  // Only version 4 uses the upper half of the size; in version 3 it is ignored, whatever it holds.
  const uint64_t size = version3_
                            ? Get32(root + kSizeAt)
                            : Get32(root + kSizeAt) | uint64_t{Get32(root + kSizeAt + 4)} << 32;
  HRESULT result = S_OK;
  // The root's start sector and size describe the mini stream, the container of the small streams,
  // and not data of the root's own.
  if (size != 0) {
    result = ReadChain(Get32(root + kStartSectorAt), &mini_stream_);
    if (FAILED(result)) return result;
    if (mini_stream_.size() < size) return STG_E_DOCFILECORRUPT;
    mini_stream_.resize(static_cast<size_t>(size));
  }
  const uint32_t first = Get32(file_.data() + kFirstMiniFatSectorAt);
  // Without a mini FAT the table stays empty, and a small stream that is not empty then fails in
  // Chain.
  if (Get32(file_.data() + kMiniFatSectorCountAt) != 0 && first != kEndOfChain) {
    std::vector<uint8_t> bytes;
    result = ReadChain(first, &bytes);
    if (FAILED(result)) return result;
    mini_fat_.resize(bytes.size() / 4);
    for (size_t i = 0; i < mini_fat_.size(); ++i) mini_fat_[i] = Get32(bytes.data() + 4 * i);
  }
  const size_t mini_sectors = mini_stream_.size() / kMiniSectorBytes;
  // Only whole mini sectors keep an entry. A sector that Chain accepts therefore has all its 64
  // bytes inside mini_stream_, which the copy in ReadStream relies on.
  if (mini_fat_.size() > mini_sectors) mini_fat_.resize(mini_sectors);
  mini_claimed_.assign(mini_fat_.size(), false);
  return S_OK;
}

HRESULT FileReader::ReadStream(const uint8_t* entry, std::vector<uint8_t>* data) {
  uint64_t size = Get32(entry + kSizeAt);
  if (!version3_) size |= uint64_t{Get32(entry + kSizeAt + 4)} << 32;
  // An empty stream returns before its start sector is looked at, so that field may hold anything.
  if (size == 0) return S_OK;
  // Bounds the memory that a size field can ask for before anything is allocated from it.
  if (size > file_.size()) return STG_E_DOCFILECORRUPT;
  const uint32_t start = Get32(entry + kStartSectorAt);
  HRESULT result = S_OK;
  if (size < kMiniStreamCutoff) {
    std::vector<uint32_t> sectors;
    result = Chain(start, mini_fat_, mini_claimed_, &sectors);
    if (FAILED(result)) return result;
    // The chain may be longer than the size needs but not shorter.
    if (uint64_t{sectors.size()} * kMiniSectorBytes < size) return STG_E_DOCFILECORRUPT;
    data->resize(static_cast<size_t>(size));
    size_t done = 0;
    for (uint32_t sector : sectors) {
      if (done == data->size()) break;
      // A stream of 100 bytes takes 64 from its first mini sector and 36 from the second; sectors
      // beyond that are left alone.
      const size_t count = std::min<size_t>(kMiniSectorBytes, data->size() - done);
      std::memcpy(data->data() + done, mini_stream_.data() + size_t{sector} * kMiniSectorBytes,
                  count);
      done += count;
    }
    return S_OK;
  }
  result = ReadChain(start, data);
  if (FAILED(result)) return result;
  if (data->size() < size) return STG_E_DOCFILECORRUPT;
  // Cuts off the unused tail of the last sector.
  data->resize(static_cast<size_t>(size));
  return S_OK;
}

HRESULT FileReader::BuildTree(Node* root) {
  // Each entry is reached once; a second visit is a cycle or a shared link.
  std::vector<bool> visited(entry_count_, false);
  visited[0] = true;
  struct Pending {
    uint32_t entry;
    Node* parent;
  };
  // An explicit stack takes the place of recursion, so a long line of siblings or deep nesting in
  // the file cannot exhaust the call stack.
  std::vector<Pending> pending{{Get32(directory_.data() + kChildAt), root}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    if (next.entry == kNoStream) continue;
    if (next.entry >= entry_count_ || visited[next.entry]) return STG_E_DOCFILECORRUPT;
    visited[next.entry] = true;
    const uint8_t* entry = directory_.data() + size_t{next.entry} * kDirectoryEntryBytes;
    const uint8_t type = entry[kTypeAt];
    // An unused entry or a second root that is linked into the tree is corrupt.
    if (type != static_cast<uint8_t>(NodeType::kStorage) &&
        type != static_cast<uint8_t>(NodeType::kStream)) {
      return STG_E_DOCFILECORRUPT;
    }
    const uint16_t name_bytes = Get16(entry + kNameLengthAt);
    if (name_bytes < 2 || name_bytes > 64 || name_bytes % 2 != 0) return STG_E_DOCFILECORRUPT;
    auto node = std::make_unique<Node>();
    node->type = static_cast<NodeType>(type);
    // The terminator is left out: 10 name bytes are 5 units, of which the first 4 are kept.
    for (uint16_t i = 0; i + 1 < name_bytes / 2; ++i) {
      node->name.push_back(static_cast<char16_t>(Get16(entry + 2 * i)));
    }
    GetGuid(entry + kClsidAt, &node->clsid);
    node->stateBits = Get32(entry + kStateBitsAt);
    GetTime(entry + kCreatedAt, &node->created);
    GetTime(entry + kModifiedAt, &node->modified);
    if (node->type == NodeType::kStream) {
      const HRESULT result = ReadStream(entry, &node->data);
      if (FAILED(result)) return result;
    }
    // Left and right lead to siblings, which belong to the same parent; only a storage's child
    // link goes down a level. The stored colours and sibling order are not examined.
    pending.push_back({Get32(entry + kLeftAt), next.parent});
    pending.push_back({Get32(entry + kRightAt), next.parent});
    // The raw pointer stays valid when the node is moved into its parent below, because moving a
    // unique_ptr does not move the object.
    if (node->type == NodeType::kStorage) pending.push_back({Get32(entry + kChildAt), node.get()});
    // Names are compared under the format's upper-casing, so two siblings that differ only in the
    // case of a letter from a to z make the file corrupt.
    if (FindChild(*next.parent, node->name) != nullptr) return STG_E_DOCFILECORRUPT;
    next.parent->children.push_back(std::move(node));
  }
  return S_OK;
}

HRESULT FileReader::Run(std::unique_ptr<Node>* root) {
  // The size test has to come first, since the signature and the header fields are read without
  // further checks.
  if (file_.size() < kHeaderBytes || std::memcmp(file_.data(), kSignature, 8) != 0) {
    return STG_E_INVALIDHEADER;
  }
  const uint8_t* header = file_.data();
  const uint16_t major = Get16(header + kMajorVersionAt);
  const uint16_t shift = Get16(header + kSectorShiftAt);
  if (Get16(header + kByteOrderAt) != 0xFFFE) return STG_E_INVALIDHEADER;
  // Just two pairs are accepted: version 3 with sectors of 512 bytes and version 4 with 4096.
  if (!(major == 3 && shift == 9) && !(major == 4 && shift == 12)) return STG_E_INVALIDHEADER;
  if (Get16(header + kMiniSectorShiftAt) != 6 ||
      Get32(header + kMiniStreamCutoffAt) != kMiniStreamCutoff) {
    return STG_E_INVALIDHEADER;
  }
  version3_ = major == 3;
  sector_bytes_ = 1u << shift;
  if (file_.size() <= sector_bytes_) return STG_E_DOCFILECORRUPT;
  // Rounds up so that a last sector cut short still counts: 1300 bytes with 512-byte sectors leave
  // 788 after the header and give 2. CopySector fills the rest with zeros.
  const uint64_t sectors = (file_.size() - sector_bytes_ + sector_bytes_ - 1) / sector_bytes_;
  if (sectors > kMaxRegularSector) return STG_E_DOCFILECORRUPT;
  sector_count_ = static_cast<uint32_t>(sectors);
  claimed_.assign(sector_count_, false);

  // The order is fixed: chains need the FAT, the mini stream is found through the root entry, and
  // small streams need the mini FAT.
  HRESULT result = ReadFat();
  if (SUCCEEDED(result)) result = ReadDirectory();
  if (SUCCEEDED(result)) result = ReadMiniStream();
  if (FAILED(result)) return result;
  auto tree = std::make_unique<Node>();
  tree->type = NodeType::kRoot;
  // The root's name is set here and not taken from the file. The caller's pointer is assigned only
  // after the whole tree has been read.
  tree->name = u"Root Entry";
  GetGuid(directory_.data() + kClsidAt, &tree->clsid);
  tree->stateBits = Get32(directory_.data() + kStateBitsAt);
  GetTime(directory_.data() + kCreatedAt, &tree->created);
  GetTime(directory_.data() + kModifiedAt, &tree->modified);
  result = BuildTree(tree.get());
  if (FAILED(result)) return result;
  *root = std::move(tree);
  return S_OK;
}

// ---- Writing ---------------------------------------------------------------

// One directory entry to be written and the links of its sibling tree.
struct Entry {
  // Borrowed from the tree being written, which must stay unchanged during the call.
  const Node* node = nullptr;
  uint32_t left = kNoStream;
  uint32_t right = kNoStream;
  uint32_t child = kNoStream;
  uint8_t color = kBlack;
  // An empty stream keeps this value, as it owns no sector.
  uint32_t start = kEndOfChain;
  uint32_t size = 0;
};

class FileWriter {
 public:
  HRESULT Run(const Node& root, std::vector<uint8_t>* file);

 private:
  // Appends the entries of `storage`'s children and returns the index of the
  // root of their sibling tree.
  uint32_t AddChildren(const Node& storage);
  // Builds a balanced tree over sorted[first, last) at `depth`; red marks
  // the deepest level, so every path holds the same number of black entries.
  uint32_t Balance(const std::vector<uint32_t>& sorted, size_t first, size_t last, int depth,
                   int deepest);

  // In the order in which they go to the directory, the root at index 0; the links in Entry are
  // indexes into it.
  std::vector<Entry> entries_;
};

uint32_t FileWriter::AddChildren(const Node& storage) {
  std::vector<const Node*> children;
  for (const auto& child : storage.children) children.push_back(child.get());
  std::sort(children.begin(), children.end(),
            [](const Node* a, const Node* b) { return CompareNames(a->name, b->name) < 0; });
  std::vector<uint32_t> sorted;
  for (const Node* child : children) {
    // All siblings get their numbers before any of their own children are added, so `sorted` holds
    // consecutive indexes in name order.
    sorted.push_back(static_cast<uint32_t>(entries_.size()));
    entries_.push_back(Entry{child});
  }
  for (uint32_t index : sorted) {
    if (entries_[index].node->type == NodeType::kStorage) {
      // The call appends to entries_ and may move its storage, so no reference is held across it
      // and the entry is looked up again afterwards.
      const uint32_t child = AddChildren(*entries_[index].node);
      entries_[index].child = child;
    }
  }
  // Ends as the depth of the lowest level: 5 children give 2, as 4 <= 5 < 8. None or one gives 0.
  int deepest = 0;
  while ((size_t{1} << (deepest + 1)) <= sorted.size()) ++deepest;
  return Balance(sorted, 0, sorted.size(), 0, deepest);
}

uint32_t FileWriter::Balance(const std::vector<uint32_t>& sorted, size_t first, size_t last,
                             int depth, int deepest) {
  if (first >= last) return kNoStream;
  // Taking the middle keeps the halves within one of each other. For 5 names the root is number 2,
  // with 1 and 4 below it and 0 and 3 as red entries on the lowest level.
  const size_t middle = first + (last - first) / 2;
  const uint32_t index = sorted[middle];
  const uint32_t left = Balance(sorted, first, middle, depth + 1, deepest);
  const uint32_t right = Balance(sorted, middle + 1, last, depth + 1, deepest);
  Entry& entry = entries_[index];
  entry.left = left;
  entry.right = right;
  // The top entry stays black even when it is alone and so also the deepest.
  entry.color = depth == deepest && depth > 0 ? kRed : kBlack;
  return index;
}

HRESULT FileWriter::Run(const Node& root, std::vector<uint8_t>* file) {
  entries_.clear();
  entries_.push_back(Entry{&root});
  const uint32_t top = AddChildren(root);
  entries_[0].child = top;

  // Small streams go to the mini stream, the others to sectors of their own.
  std::vector<uint8_t> mini_stream;
  std::vector<uint32_t> mini_fat;
  std::vector<size_t> large;
  uint64_t data_sectors = 0;
  for (size_t i = 1; i < entries_.size(); ++i) {
    Entry& entry = entries_[i];
    if (entry.node->type != NodeType::kStream) {
      entry.start = 0;
      continue;
    }
    // Keeps a size within 31 bits, so it fits the 32-bit field and the rounding sums below cannot
    // wrap.
    if (entry.node->data.size() > 0x7FFFFFFF) return STG_E_MEDIUMFULL;
    entry.size = static_cast<uint32_t>(entry.node->data.size());
    if (entry.size == 0) continue;
    if (entry.size >= kMiniStreamCutoff) {
      large.push_back(i);
      data_sectors += (entry.size + 511) / 512;
      continue;
    }
    // Mini sectors are given out in sequence. With 3 in use, a stream of 100 bytes takes 3 and 4:
    // entry 3 points to 4, and entry 4 ends the chain.
    const auto first = static_cast<uint32_t>(mini_fat.size());
    const uint32_t count = (entry.size + kMiniSectorBytes - 1) / kMiniSectorBytes;
    for (uint32_t k = 0; k < count; ++k) mini_fat.push_back(first + k + 1);
    mini_fat.back() = kEndOfChain;
    entry.start = first;
    mini_stream.insert(mini_stream.end(), entry.node->data.begin(), entry.node->data.end());
    // Padding to a multiple of 64 keeps mini_stream at 64 bytes for each entry of mini_fat, so the
    // next stream starts where its number says.
    mini_stream.resize(size_t{first + count} * kMiniSectorBytes, 0);
  }
  const uint64_t directory_sectors = (entries_.size() * kDirectoryEntryBytes + 511) / 512;
  const uint64_t mini_fat_sectors = (mini_fat.size() * 4 + 511) / 512;
  const uint64_t mini_stream_sectors = (mini_stream.size() + 511) / 512;
  const uint64_t content =
      directory_sectors + mini_fat_sectors + mini_stream_sectors + data_sectors;
  // FAT sectors (128 entries each) and DIFAT sectors (127 FAT sectors each
  // beyond the header's 109) cover themselves as well.
  uint64_t fat_sectors = 1;
  uint64_t difat_sectors = 0;
  // The FAT has to describe its own sectors too, so the count grows until it covers the total.
  // With 300 content sectors, 2 FAT sectors cover 256 of 302 and 3 cover 384, enough for 303. The
  // 110th FAT sector brings in the first DIFAT sector.
  for (;;) {
    difat_sectors =
        fat_sectors > kHeaderDifatEntries ? (fat_sectors - kHeaderDifatEntries + 126) / 127 : 0;
    const uint64_t total = content + fat_sectors + difat_sectors;
    if (fat_sectors * 128 >= total) break;
    ++fat_sectors;
  }
  const uint64_t total = content + fat_sectors + difat_sectors;
  // Sector numbers must stay below the special values, and the file's size in bytes must fit
  // size_t. Both refusals for size come before `file` is touched.
  if (total >= kMaxRegularSector || total > (SIZE_MAX / 512) - 1) return STG_E_MEDIUMFULL;

  // Entries past the last sector in use keep kFreeSector. From here `next` hands out numbers in a
  // fixed order: FAT, DIFAT, directory, mini FAT, mini stream, large streams.
  std::vector<uint32_t> fat(static_cast<size_t>(fat_sectors * 128), kFreeSector);
  uint32_t next = 0;
  std::vector<uint32_t> fat_list;
  for (uint64_t i = 0; i < fat_sectors; ++i) {
    fat_list.push_back(next);
    fat[next++] = kFatSector;
  }
  const uint32_t first_difat = difat_sectors != 0 ? next : kEndOfChain;
  for (uint64_t i = 0; i < difat_sectors; ++i) fat[next++] = kDifatSector;
  // Gives out `count` sectors in a row and returns the first: with `next` at 5 and a count of 3,
  // entry 5 holds 6, 6 holds 7 and 7 ends the chain. The copies below count on the sectors being
  // adjacent.
  auto chain = [&](uint64_t count) {
    if (count == 0) return kEndOfChain;
    const uint32_t first = next;
    for (uint64_t i = 0; i + 1 < count; ++i, ++next) fat[next] = next + 1;
    fat[next++] = kEndOfChain;
    return first;
  };
  const uint32_t first_directory = chain(directory_sectors);
  const uint32_t first_mini_fat = chain(mini_fat_sectors);
  // The root entry carries the place and size of the mini stream, where ReadMiniStream looks for
  // them.
  entries_[0].start = chain(mini_stream_sectors);
  entries_[0].size = static_cast<uint32_t>(mini_stream.size());
  for (size_t index : large) entries_[index].start = chain((entries_[index].size + 511) / 512);

  // One sector more than the total, for the header. The zero fill also supplies the padding and
  // the fields that are not set below.
  file->assign(static_cast<size_t>((total + 1) * 512), 0);
  uint8_t* out = file->data();
  // The same mapping as in CopySector. It points into the vector's storage, so `file` must not be
  // resized from here on.
  auto sector_at = [out](uint32_t sector) { return out + (size_t{sector} + 1) * 512; };
  std::memcpy(out, kSignature, 8);
  Put16(out + kMinorVersionAt, 0x3E);
  Put16(out + kMajorVersionAt, 3);
  Put16(out + kByteOrderAt, 0xFFFE);
  Put16(out + kSectorShiftAt, 9);
  Put16(out + kMiniSectorShiftAt, 6);
  Put32(out + kFatSectorCountAt, static_cast<uint32_t>(fat_sectors));
  Put32(out + kFirstDirectorySectorAt, first_directory);
  Put32(out + kMiniStreamCutoffAt, kMiniStreamCutoff);
  Put32(out + kFirstMiniFatSectorAt, first_mini_fat);
  Put32(out + kMiniFatSectorCountAt, static_cast<uint32_t>(mini_fat_sectors));
  Put32(out + kFirstDifatSectorAt, first_difat);
  Put32(out + kDifatSectorCountAt, static_cast<uint32_t>(difat_sectors));
  for (uint32_t i = 0; i < kHeaderDifatEntries; ++i) {
    Put32(out + kHeaderDifatAt + 4 * i, i < fat_list.size() ? fat_list[i] : kFreeSector);
  }
  for (uint64_t d = 0; d < difat_sectors; ++d) {
    uint8_t* sector = sector_at(static_cast<uint32_t>(first_difat + d));
    for (uint32_t i = 0; i < 127; ++i) {
      // Carries on where the header's list stops: the first slot of the first DIFAT sector is FAT
      // sector number 109, counted from 0.
      const uint64_t k = kHeaderDifatEntries + d * 127 + i;
      Put32(sector + 4 * i, k < fat_list.size() ? fat_list[k] : kFreeSector);
    }
    // The last four bytes link to the next DIFAT sector, matching what ReadFat reads after its 127
    // numbers.
    Put32(sector + 508,
          d + 1 < difat_sectors ? static_cast<uint32_t>(first_difat + d + 1) : kEndOfChain);
  }
  // Each FAT sector holds 128 entries, so entry 300 goes to slot 44 of the third one.
  for (size_t i = 0; i < fat.size(); ++i)
    Put32(sector_at(fat_list[i / 128]) + 4 * (i % 128), fat[i]);

  for (size_t i = 0; i < directory_sectors * 512 / kDirectoryEntryBytes; ++i) {
    uint8_t* at =
        sector_at(first_directory + static_cast<uint32_t>(i / 4)) + (i % 4) * kDirectoryEntryBytes;
    // The directory fills whole sectors of four entries. The spare ones keep a type of zero and
    // need explicit empty links, since zero would name the root.
    if (i >= entries_.size()) {
      Put32(at + kLeftAt, kNoStream);
      Put32(at + kRightAt, kNoStream);
      Put32(at + kChildAt, kNoStream);
      continue;
    }
    const Entry& entry = entries_[i];
    const Node& node = *entry.node;
    const size_t units = std::min(node.name.size(), kMaxNameUnits);
    for (size_t k = 0; k < units; ++k) Put16(at + 2 * k, node.name[k]);
    // Counts bytes with the terminator, which the zero fill has already written: a name of 4 units
    // gives 10.
    Put16(at + kNameLengthAt, static_cast<uint16_t>(2 * units + 2));
    at[kTypeAt] = static_cast<uint8_t>(i == 0 ? NodeType::kRoot : node.type);
    at[kColorAt] = entry.color;
    Put32(at + kLeftAt, entry.left);
    Put32(at + kRightAt, entry.right);
    Put32(at + kChildAt, entry.child);
    PutGuid(at + kClsidAt, node.clsid);
    Put32(at + kStateBitsAt, node.stateBits);
    // A stream's two time fields stay zero, whatever its node holds.
    if (node.type != NodeType::kStream) {
      PutTime(at + kCreatedAt, node.created);
      PutTime(at + kModifiedAt, node.modified);
    }
    Put32(at + kStartSectorAt, entry.start);
    Put32(at + kSizeAt, entry.size);
  }
  for (size_t i = 0; i < mini_fat.size(); ++i) {
    Put32(sector_at(first_mini_fat + static_cast<uint32_t>(i / 128)) + 4 * (i % 128), mini_fat[i]);
  }
  for (size_t i = 0; i < mini_stream.size(); i += 512) {
    // The mini stream is a multiple of 64 bytes but not always of 512, so the last piece may be
    // shorter.
    std::memcpy(sector_at(entries_[0].start + static_cast<uint32_t>(i / 512)),
                mini_stream.data() + i, std::min<size_t>(512, mini_stream.size() - i));
  }
  for (size_t index : large) {
    const std::vector<uint8_t>& data = entries_[index].node->data;
    // A single copy is enough because chain() gave the stream adjacent sectors; the rest of the
    // last one stays zero.
    std::memcpy(sector_at(entries_[index].start), data.data(), data.size());
  }
  return S_OK;
}

}  // namespace

// Looks through the children one after another, ignoring case as CompareNames does. The node
// returned still belongs to `storage`; null means that no name matches.
Node* FindChild(const Node& storage, std::u16string_view name) {
  for (const auto& child : storage.children) {
    if (CompareNames(child->name, name) == 0) return child.get();
  }
  return nullptr;
}

bool IsValidName(std::u16string_view name) {
  if (name.empty() || name.size() > kMaxNameUnits) return false;
  return name.find_first_of(u"/\\:!") == std::u16string_view::npos;
}

// On failure `root` is left as it was.
HRESULT Read(std::span<const uint8_t> file, std::unique_ptr<Node>* root) {
  return FileReader(file).Run(root);
}

HRESULT Write(const Node& root, std::vector<uint8_t>* file) { return FileWriter().Run(root, file); }

}  // namespace zr::platform::cfb
