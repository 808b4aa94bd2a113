// DomNameCache: the names a DOM document's elements and attributes are made
// with, each converted to UTF-8, checked and copied into the document's
// arena once, then shared by every node of that name. A document uses few
// names many times; the cache keeps the names met last, one per slot.
#ifndef ZR_PLATFORM_MSXML_DOM_NAME_CACHE_H_
#define ZR_PLATFORM_MSXML_DOM_NAME_CACHE_H_

#include <libxml/tree.h>

#include <array>
#include <string>
#include <string_view>

#include "com.h"
#include "msxml/dom_arena.h"

namespace zr::platform::msxml {

class DomNameCache {
 public:
  // A qualified name.
  struct Name {
    std::u16string wide;               // as it was given
    std::string text;                  // its UTF-8 form
    size_t colon = std::string::npos;  // where the prefix ends; npos for none
    const xmlChar* stored = nullptr;   // `text` in the arena, NUL-terminated

    std::string_view prefix() const {
      return colon == std::string::npos ? std::string_view()
                                        : std::string_view(text).substr(0, colon);
    }
    // The local name, which ends `stored`.
    const xmlChar* local() const {
      return colon == std::string::npos ? stored : stored + colon + 1;
    }
  };

  DomNameCache() = default;
  DomNameCache(const DomNameCache&) = delete;
  DomNameCache& operator=(const DomNameCache&) = delete;

  // The entry of `name`, found or made with its copy in `arena`; it stays
  // valid until the next call. E_INVALIDARG when `name` is not a qualified
  // name (an empty one included); E_OUTOFMEMORY.
  HRESULT Find(BSTR name, DomArena& arena, const Name** entry);

 private:
  std::array<Name, 64> slots_;
};

}  // namespace zr::platform::msxml

#endif  // ZR_PLATFORM_MSXML_DOM_NAME_CACHE_H_
