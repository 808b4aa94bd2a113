// The UTF-16 forms of the names met in one parse. libxml2 hands names over
// as pointers into its dictionary, where each distinct name has one address
// for the whole parse; the cache converts each (namespace URI, prefix, local
// name) triple once and finds it again by those addresses. The names it keeps
// share one conversion of each namespace URI.
#ifndef ZR_PLATFORM_MSXML_SAX_NAME_CACHE_H_
#define ZR_PLATFORM_MSXML_SAX_NAME_CACHE_H_

#include <libxml/xmlstring.h>
// (after xmlstring.h, which it needs)
#include <libxml/dict.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "com.h"
#include "msxml/counted_buffer.h"

namespace zr::platform::msxml {

// One name as the SAX interfaces report it. For a namespace declaration the
// URI is the xmlns namespace, the local name is empty, the qualified name is
// "xmlns" or "xmlns:prefix" and `value` is the declared URI (empty
// otherwise).
struct SaxName {
  const WCHAR* uri = nullptr;
  int uri_length = 0;
  const WCHAR* local_name = nullptr;
  int local_name_length = 0;
  const WCHAR* qname = nullptr;
  int qname_length = 0;
  const WCHAR* value = nullptr;
  int value_length = 0;
};

// Blocks of values handed out in runs that stay in place until Reset: the
// storage of the names kept for a whole parse, without one allocation (and
// one free) per name. Each new block counts as an allocation of the platform.
template <typename T, size_t kBlockCount>
class SaxNameArena {
 public:
  SaxNameArena() = default;
  SaxNameArena(const SaxNameArena&) = delete;
  SaxNameArena& operator=(const SaxNameArena&) = delete;

  // Room for `count` values in a row, valid until Reset; null when memory
  // runs out.
  T* Take(size_t count);
  // Forgets every value taken; the first block, when it has the standard
  // size, is kept for the next parse.
  void Reset();

 private:
  std::vector<std::unique_ptr<T[]>> blocks_;
  T* current_ = nullptr;
  size_t used_ = 0;
  size_t capacity_ = 0;
  size_t first_capacity_ = 0;
};

class SaxNameCache {
 public:
  SaxNameCache() = default;
  SaxNameCache(const SaxNameCache&) = delete;
  SaxNameCache& operator=(const SaxNameCache&) = delete;

  // Forgets every name; `dictionary` is the new parse's (names that it does
  // not own are converted on each use instead of being kept).
  void Reset(xmlDictPtr dictionary);

  // Drops the names converted for the current event only. Called at the
  // start of each element event.
  void EndEvent() {
    if (!transient_.empty()) transient_.clear();
  }

  // The name of an element or attribute; `prefix` and `uri` may be null.
  // Valid until Reset (or EndEvent, for names outside the dictionary). Null
  // when memory runs out.
  const SaxName* Name(const xmlChar* local_name, const xmlChar* prefix, const xmlChar* uri);
  // The pseudo-attribute of a namespace declaration; `prefix` is null for
  // the default namespace.
  const SaxName* Declaration(const xmlChar* prefix, const xmlChar* uri);

 private:
  // The texts of one name, one after the other in one array.
  struct Stored {
    SaxName name;
    std::unique_ptr<WCHAR[]> text;
  };
  struct Slot {
    const void* first = nullptr;
    const void* second = nullptr;
    const void* third = nullptr;
    const SaxName* name = nullptr;
  };
  // A namespace URI converted for the kept names, by its address (which
  // the dictionary keeps for the whole parse).
  struct KeptUri {
    const xmlChar* uri = nullptr;
    const WCHAR* text = nullptr;
    int length = 0;
  };
  static constexpr size_t kKeptUris = 4;

  const SaxName* Find(const void* first, const void* second, const void* third) const;
  bool Insert(const void* first, const void* second, const void* third, const SaxName* name);
  bool Owned(const xmlChar* text) const;
  // Builds a stored name; null when memory runs out.
  std::unique_ptr<Stored> Build(const xmlChar* uri, const xmlChar* local_name,
                                const xmlChar* prefix, const xmlChar* value, bool declaration);
  // Builds a name kept until Reset, its texts in the arenas; `uri` must stay
  // at its address until then. Null when memory runs out.
  const SaxName* Keep(const xmlChar* uri, const xmlChar* local_name, const xmlChar* prefix,
                      const xmlChar* value, bool declaration);
  // Sets `*text` and `*length` to the UTF-16 form of the kept `uri`; false
  // when memory runs out.
  bool ConvertKeptUri(const xmlChar* uri, const WCHAR** text, int* length);

  xmlDictPtr dictionary_ = nullptr;
  SaxNameArena<SaxName, 64> kept_names_;
  SaxNameArena<WCHAR, 2048> kept_text_;
  // Most recently used first.
  KeptUri kept_uris_[kKeptUris];
  std::deque<std::unique_ptr<Stored>> transient_;
  std::unique_ptr<Slot[]> slots_;
  size_t slot_count_ = 0;  // a power of two, or 0
  size_t used_ = 0;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_SAX_NAME_CACHE_H_
