// The lookups over the field tables.
#include <span>

#include "runtime/names/name_search.h"
#include "runtime/tables/field_tables.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/wide_string.h"

namespace {

// The four units of each hidden bookmark prefix.
constexpr WideStringView kHiddenBookmarkPrefixes[] = {WTEXT("_Hlk"), WTEXT("_Hlt"), WTEXT("_Ref"),
                                                      WTEXT("_Toc")};
constexpr size_t kHiddenBookmarkPrefixLength = 4;

}  // namespace

// Searches the ids in kFieldNameIndex, comparing the name that each one selects. The search yields
// a place in that index, not an id, so it is mapped back: "PAGE" is found at place 63, which holds
// id 33. The ids without a name are not in the index, so the null entries of kFieldNames are never
// compared.
int32_t FieldIdFromName(WideStringView name) {
  const int32_t found = SearchSortedNames(
      NameKey::Counted(name.data(), name.size()), std::span<const int32_t>(kFieldNameIndex),
      [](int32_t id) { return kFieldNames[static_cast<size_t>(id)]; });
  return found < 0 ? kFieldUnknown : kFieldNameIndex[found];
}

// The table's raw format number is cast directly, so its numbers must stay equal to the
// enumerators: "Roman" holds 1, kUpperRoman, and "roman" holds 2, kLowerRoman.
PageNumberFormat PageNumberFormatFromSwitch(WideStringView word) {
  const int32_t found = FindNameCountedStrided(word.data(), word.size(), kPageNumberFormatNames);
  return found < 0 ? PageNumberFormat::kUnknown
                   : static_cast<PageNumberFormat>(kPageNumberFormatNames[found].format);
}

// As in FieldIdFromName, the place found is mapped back: "Caps" is at place 13 of
// kFormatSwitchOrder, which holds position 7. Failure is -1 because 0 is a valid position
// ("AIUEO").
int32_t FindFormatSwitch(WideStringView word) {
  const int32_t found = SearchSortedNames(
      NameKey::Counted(word.data(), word.size()), std::span<const int32_t>(kFormatSwitchOrder),
      [](int32_t position) { return kFormatSwitchNames[static_cast<size_t>(position)]; });
  return found < 0 ? -1 : kFormatSwitchOrder[found];
}

bool IsHiddenBookmarkName(const WCHAR* name, size_t length) {
  // The length test also guarantees the four units that `head` views. A name that is just the
  // prefix is not hidden: "_Toc" gives false, "_Toc1" true.
  if (name == nullptr || length <= kHiddenBookmarkPrefixLength) return false;
  const WideStringView head(name, kHiddenBookmarkPrefixLength);
  for (const WideStringView prefix : kHiddenBookmarkPrefixes) {
    if (head == prefix) return true;
  }
  return false;
}
