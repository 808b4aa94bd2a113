/*
 * Turns libxml2's UTF-8 names into UTF-16 SaxName records and reuses them when the same strings
 * come again. Strings are recognised by address, not by content, which works because a libxml2
 * dictionary stores equal strings once. Name and Declaration first search the hash table; on a
 * miss, strings owned by the dictionary are converted into the arenas and inserted, while others
 * are built separately and held in transient_. Reset must be given the dictionary of the coming
 * parse first, and it ends the life of the records handed out before.
 */
#include "msxml/sax_name_cache.h"

#include <cstring>
#include <new>

#include "kernel/allocation_control.h"
#include "msxml/utf_text.h"

namespace zr::platform::msxml {

namespace {

const xmlChar kXmlnsUri[] = "http://www.w3.org/2000/xmlns/";
const xmlChar kXmlns[] = "xmlns";

// Marks declaration keys apart from name keys.
const char kDeclarationTag = 0;

// Multiplying the second and third address by different constants makes the position of a key
// matter. The shifts bring high bits down into the low ones, which are the bits the table's mask
// keeps.
size_t Hash(const void* first, const void* second, const void* third) {
  auto bits = [](const void* p) { return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p)); };
  uint64_t h =
      bits(first) ^ (bits(second) * 0x9E3779B97F4A7C15ull) ^ (bits(third) * 0xC2B2AE3D27D4EB4Full);
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return static_cast<size_t>(h);
}

size_t Length(const xmlChar* text) {
  return text == nullptr ? 0 : std::strlen(reinterpret_cast<const char*>(text));
}

const WCHAR kEmptyText[] = WTEXT("");

}  // namespace

// Hands out count adjacent elements, valid until Reset; their contents are whatever the block
// held. If the rest of the block is too small, it is abandoned: with 2000 of 2048 used, a request
// for 100 starts a new block and used_ becomes 100. A larger request than kBlockCount gets a block
// of its own size. Null means failure, but a count of 0 can also give null when there is no block
// yet.
template <typename T, size_t kBlockCount>
T* SaxNameArena<T, kBlockCount>::Take(size_t count) {
  if (count > capacity_ - used_) {
    const size_t size = count > kBlockCount ? count : kBlockCount;
    if (size > SIZE_MAX / sizeof(T)) return nullptr;
    if (!ConsumeAllocation()) return nullptr;
    std::unique_ptr<T[]> block(new (std::nothrow) T[size]);
    if (block == nullptr) return nullptr;
    try {
      blocks_.push_back(std::move(block));
    } catch (const std::bad_alloc&) {
      return nullptr;
    }
    if (blocks_.size() == 1) first_capacity_ = size;
    current_ = blocks_.back().get();
    used_ = 0;
    capacity_ = size;
  }
  T* taken = current_ + used_;
  used_ += count;
  return taken;
}

template <typename T, size_t kBlockCount>
void SaxNameArena<T, kBlockCount>::Reset() {
  // Keeps one block of the usual size for reuse; if the first block was oversized, everything is
  // freed.
  if (!blocks_.empty() && first_capacity_ == kBlockCount) {
    blocks_.resize(1);
    current_ = blocks_.front().get();
    capacity_ = kBlockCount;
  } else {
    blocks_.clear();
    current_ = nullptr;
    capacity_ = 0;
  }
  used_ = 0;
}

// The template's members are defined in this file, so other files can link only against the
// instantiations listed here.
template class SaxNameArena<SaxName, 64>;
template class SaxNameArena<WCHAR, 2048>;

// Table entries and kept URIs point into the arenas and are keyed by addresses in the old
// dictionary, so they must go together: a later dictionary could place another string at the same
// address. The table keeps its grown size.
void SaxNameCache::Reset(xmlDictPtr dictionary) {
  dictionary_ = dictionary;
  kept_names_.Reset();
  kept_text_.Reset();
  for (KeptUri& kept : kept_uris_) kept = KeptUri{};
  transient_.clear();
  if (slots_ != nullptr)
    for (size_t i = 0; i < slot_count_; ++i) slots_[i] = Slot{};
  used_ = 0;
}

// Null counts as owned because an absent prefix or URI is a stable key too.
bool SaxNameCache::Owned(const xmlChar* text) const {
  return text == nullptr || (dictionary_ != nullptr && xmlDictOwns(dictionary_, text) == 1);
}

const SaxName* SaxNameCache::Find(const void* first, const void* second, const void* third) const {
  if (slot_count_ == 0) return nullptr;
  const size_t mask = slot_count_ - 1;
  // Linear probing ends at a match or an empty slot. Insert keeps the table at most half full, so
  // an empty slot exists, and the mask works because the slot count is a power of two.
  for (size_t i = Hash(first, second, third) & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.name == nullptr) return nullptr;
    if (slot.first == first && slot.second == second && slot.third == third) return slot.name;
  }
}

// Does not look for duplicates, so call it only after Find has missed. The name must not be null,
// as null marks an empty slot.
bool SaxNameCache::Insert(const void* first, const void* second, const void* third,
                          const SaxName* name) {
  // Grows before the table passes half full: with 256 slots, the 129th entry gives 258 > 256 and
  // doubles it. The old table is replaced only once the new one is filled, so a failed allocation
  // leaves it intact.
  if ((used_ + 1) * 2 > slot_count_) {
    const size_t grown_count = slot_count_ == 0 ? 256 : slot_count_ * 2;
    if (!ConsumeAllocation()) return false;
    std::unique_ptr<Slot[]> grown(new (std::nothrow) Slot[grown_count]);
    if (grown == nullptr) return false;
    const size_t mask = grown_count - 1;
    for (size_t i = 0; i < slot_count_; ++i) {
      const Slot& slot = slots_[i];
      if (slot.name == nullptr) continue;
      size_t k = Hash(slot.first, slot.second, slot.third) & mask;
      while (grown[k].name != nullptr) k = (k + 1) & mask;
      grown[k] = slot;
    }
    slots_ = std::move(grown);
    slot_count_ = grown_count;
  }
  const size_t mask = slot_count_ - 1;
  size_t k = Hash(first, second, third) & mask;
  while (slots_[k].name != nullptr) k = (k + 1) & mask;
  slots_[k] = Slot{first, second, third, name};
  ++used_;
  return true;
}

// Packs URI, qualified name and value into one buffer without terminators, so readers must use the
// lengths. For URI "urn:x", prefix "p" and local name "item" it reserves 5 + 4 + 6 = 15 units; the
// qualified name starts at 5 and the local name points inside it, at 7.
std::unique_ptr<SaxNameCache::Stored> SaxNameCache::Build(const xmlChar* uri,
                                                          const xmlChar* local_name,
                                                          const xmlChar* prefix,
                                                          const xmlChar* value, bool declaration) {
  const size_t uri_bytes = Length(uri);
  const size_t local_bytes = Length(local_name);
  const size_t prefix_bytes = Length(prefix);
  const size_t value_bytes = Length(value);
  // UTF-16 never needs more units than UTF-8 has bytes. The qualified name
  // is prefix, colon, local name; ints hold every length (libxml2 limits
  // names and URIs far below that).
  const size_t qname_bytes = prefix_bytes == 0 ? local_bytes : prefix_bytes + 1 + local_bytes;
  const size_t total = uri_bytes + local_bytes + qname_bytes + value_bytes;
  if (total > static_cast<size_t>(INT32_MAX)) return nullptr;
  if (!ConsumeAllocation()) return nullptr;
  std::unique_ptr<Stored> stored(new (std::nothrow) Stored);
  if (stored == nullptr) return nullptr;
  stored->text.reset(new (std::nothrow) WCHAR[total == 0 ? 1 : total]);
  if (stored->text == nullptr) return nullptr;

  WCHAR* out = stored->text.get();
  SaxName& name = stored->name;
  name.uri = out;
  name.uri_length = static_cast<int>(Utf8ToUtf16(uri, uri_bytes, out));
  out += name.uri_length;

  WCHAR* const qname = out;
  size_t qname_length = 0;
  if (prefix_bytes != 0) {
    qname_length = Utf8ToUtf16(prefix, prefix_bytes, out);
    out[qname_length++] = u':';
  }
  const size_t local_length = Utf8ToUtf16(local_name, local_bytes, qname + qname_length);
  name.qname = qname;
  name.qname_length = static_cast<int>(qname_length + local_length);
  if (declaration) {
    name.local_name = qname + qname_length;  // empty: the declaration's local name
    name.local_name_length = 0;
  } else {
    name.local_name = qname + qname_length;
    name.local_name_length = static_cast<int>(local_length);
  }
  out = qname + name.qname_length;
  name.value = out;
  name.value_length = static_cast<int>(Utf8ToUtf16(value, value_bytes, out));
  return stored;
}

// Keeps recently used URIs at the front, compared by address. With A, B, C stored, a request for C
// moves the others down and leaves C, A, B. The address must stay valid and unchanged until Reset.
bool SaxNameCache::ConvertKeptUri(const xmlChar* uri, const WCHAR** text, int* length) {
  if (uri == nullptr || *uri == 0) {
    *text = kEmptyText;
    *length = 0;
    return true;
  }
  for (size_t i = 0; i < kKeptUris; ++i) {
    const KeptUri kept = kept_uris_[i];
    if (kept.uri == nullptr) break;
    if (kept.uri != uri) continue;
    for (size_t j = i; j > 0; --j) kept_uris_[j] = kept_uris_[j - 1];
    kept_uris_[0] = kept;
    *text = kept.text;
    *length = kept.length;
    return true;
  }
  const size_t bytes = Length(uri);
  if (bytes > static_cast<size_t>(INT32_MAX)) return false;
  WCHAR* out = kept_text_.Take(bytes);
  if (out == nullptr) return false;
  const KeptUri kept{uri, out, static_cast<int>(Utf8ToUtf16(uri, bytes, out))};
  // The last entry drops out of the list, but its text stays in the arena, so names that point to
  // it remain valid.
  for (size_t j = kKeptUris - 1; j > 0; --j) kept_uris_[j] = kept_uris_[j - 1];
  kept_uris_[0] = kept;
  *text = kept.text;
  *length = kept.length;
  return true;
}

// Arena counterpart of Build: names with the same URI can share one converted copy, so the URI is
// not part of total. On failure, what was already taken stays unused until Reset.
const SaxName* SaxNameCache::Keep(const xmlChar* uri, const xmlChar* local_name,
                                  const xmlChar* prefix, const xmlChar* value, bool declaration) {
  const size_t local_bytes = Length(local_name);
  const size_t prefix_bytes = Length(prefix);
  const size_t value_bytes = Length(value);
  // As in Build: UTF-16 never needs more units than UTF-8 has bytes.
  const size_t qname_bytes = prefix_bytes == 0 ? local_bytes : prefix_bytes + 1 + local_bytes;
  const size_t total = qname_bytes + value_bytes;
  if (total > static_cast<size_t>(INT32_MAX)) return nullptr;
  const WCHAR* uri_text = nullptr;
  int uri_length = 0;
  if (!ConvertKeptUri(uri, &uri_text, &uri_length)) return nullptr;
  SaxName* name = kept_names_.Take(1);
  if (name == nullptr) return nullptr;
  // Asks for at least one unit, since a request for 0 could return null and look like a failure.
  WCHAR* const qname = kept_text_.Take(total == 0 ? 1 : total);
  if (qname == nullptr) return nullptr;

  *name = SaxName{};
  name->uri = uri_text;
  name->uri_length = uri_length;
  size_t qname_length = 0;
  if (prefix_bytes != 0) {
    qname_length = Utf8ToUtf16(prefix, prefix_bytes, qname);
    qname[qname_length++] = u':';
  }
  const size_t local_length = Utf8ToUtf16(local_name, local_bytes, qname + qname_length);
  name->qname = qname;
  name->qname_length = static_cast<int>(qname_length + local_length);
  name->local_name = qname + qname_length;
  // A declaration's local name is empty.
  name->local_name_length = declaration ? 0 : static_cast<int>(local_length);
  WCHAR* const value_text = qname + name->qname_length;
  name->value = value_text;
  name->value_length = static_cast<int>(Utf8ToUtf16(value, value_bytes, value_text));
  return name;
}

const SaxName* SaxNameCache::Name(const xmlChar* local_name, const xmlChar* prefix,
                                  const xmlChar* uri) {
  if (const SaxName* found = Find(uri, prefix, local_name)) return found;
  // A string outside the dictionary may be freed and its address reused for other text, so such a
  // name must not enter the table.
  if (Owned(local_name) && Owned(prefix) && Owned(uri)) {
    const SaxName* name = Keep(uri, local_name, prefix, nullptr, false);
    if (name == nullptr || !Insert(uri, prefix, local_name, name)) return nullptr;
    return name;
  }
  std::unique_ptr<Stored> stored = Build(uri, local_name, prefix, nullptr, false);
  if (stored == nullptr) return nullptr;
  // Taken before the move, which transfers only the owning pointer; the record itself stays where
  // it is.
  const SaxName* name = &stored->name;
  try {
    transient_.push_back(std::move(stored));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return name;
}

// Describes a namespace declaration as an attribute whose value is the URI. The tag's address as
// first key keeps it apart from names, whose first key is a URI address.
const SaxName* SaxNameCache::Declaration(const xmlChar* prefix, const xmlChar* uri) {
  if (const SaxName* found = Find(&kDeclarationTag, prefix, uri)) return found;
  // "xmlns:p" is built as prefix "xmlns" and local part "p"; "xmlns" alone
  // as the local part "xmlns". The xmlns namespace is a constant of its own.
  if (Owned(prefix) && Owned(uri)) {
    const SaxName* name = prefix == nullptr ? Keep(kXmlnsUri, kXmlns, nullptr, uri, true)
                                            : Keep(kXmlnsUri, prefix, kXmlns, uri, true);
    if (name == nullptr || !Insert(&kDeclarationTag, prefix, uri, name)) return nullptr;
    return name;
  }
  std::unique_ptr<Stored> stored = prefix == nullptr ? Build(kXmlnsUri, kXmlns, nullptr, uri, true)
                                                     : Build(kXmlnsUri, prefix, kXmlns, uri, true);
  if (stored == nullptr) return nullptr;
  const SaxName* name = &stored->name;
  try {
    transient_.push_back(std::move(stored));
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  return name;
}

}  // namespace zr::platform::msxml
