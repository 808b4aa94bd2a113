// The namespaces the import and the export know (namespace_names.inc),
// sorted by namespace name; a NamespaceId is a position in kNamespaceTable.
// kNamespacePrefixes is computed from the same records.
#include <array>

#include "runtime/names/name_search.h"
#include "runtime/names/name_tables.h"

namespace {

// The prefix column of a line: null for "".
constexpr const WCHAR* PrefixOrNull(const WCHAR* prefix) {
  return prefix[0] == 0 ? nullptr : prefix;
}

}  // namespace

extern constexpr NamespaceRecord kNamespaceTable[] = {
#define ZR_NAMESPACE(identifier, text, prefix) {WTEXT(text), PrefixOrNull(WTEXT(prefix))},
#include "runtime/names/namespace_names.inc"
#undef ZR_NAMESPACE
};

namespace {

// The prefixes of kNamespaceTable (the same pointers), in code-unit order.
constexpr std::array<const WCHAR*, kNamespacePrefixCount> SortedPrefixes() {
  std::array<const WCHAR*, kNamespacePrefixCount> prefixes{};
  size_t count = 0;
  for (const NamespaceRecord& record : kNamespaceTable) {
    if (record.prefix == nullptr) continue;
    size_t at = count++;
    while (at > 0 && NameKey::Terminated(record.prefix).CompareWith(prefixes[at - 1]) < 0) {
      prefixes[at] = prefixes[at - 1];
      --at;
    }
    prefixes[at] = record.prefix;
  }
  return prefixes;
}

}  // namespace

extern constexpr std::array<const WCHAR*, kNamespacePrefixCount> kNamespacePrefixes =
    SortedPrefixes();

static_assert(IsStrictlySorted(kNamespaceTable, RecordName{}),
              "namespace_names.inc is out of order");
static_assert(IsStrictlySorted(kNamespacePrefixes),
              "two namespaces of namespace_names.inc share a prefix");
