// The vocabulary of fields, for the import and the export: the host's field
// numbers with their names, the canonical words of the "\*" format switch,
// and the lookups over them and over the page-number format words and the
// hidden bookmark prefixes.
#ifndef ZR_RUNTIME_TABLES_FIELD_TABLES_H_
#define ZR_RUNTIME_TABLES_FIELD_TABLES_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "runtime/text/wide_string.h"
#include "win32.h"

// Field ids: the host's field numbers, which index kFieldNames. The ones
// the converter treats specially:
inline constexpr int32_t kFieldUnknown = 0;
inline constexpr int32_t kFieldRef = 3;
inline constexpr int32_t kFieldIndexEntry = 4;            // XE
inline constexpr int32_t kFieldTableOfContentsEntry = 9;  // TC
inline constexpr int32_t kFieldPage = 33;
inline constexpr int32_t kFieldFormula = 34;
inline constexpr int32_t kFieldSymbol = 57;
inline constexpr int32_t kFieldEmbed = 58;
inline constexpr int32_t kFieldIncludePicture = 67;
inline constexpr int32_t kFieldFormText = 70;
inline constexpr int32_t kFieldFormCheckBox = 71;
inline constexpr int32_t kFieldPrivate = 77;
inline constexpr int32_t kFieldFormDropDown = 83;
inline constexpr int32_t kFieldHyperlink = 88;
inline constexpr int32_t kFieldShape = 95;

// The field name of each id, upper case; null for the ids 0, 1, 2 and 76,
// which have none.
inline constexpr size_t kFieldIdCount = 98;
extern const WCHAR* const kFieldNames[kFieldIdCount];
// The 94 ids that have a name, in the code-unit order of their names.
inline constexpr size_t kFieldNameCount = 94;
extern const int32_t kFieldNameIndex[kFieldNameCount];

// The canonical words of the "\*" format switch; case is significant. The
// aliases of kFormatSwitchAliases (value_tables.h) name positions here.
inline constexpr size_t kFormatSwitchNameCount = 54;
extern const WCHAR* const kFormatSwitchNames[kFormatSwitchNameCount];
// The positions of kFormatSwitchNames in the code-unit order of the words.
extern const int32_t kFormatSwitchOrder[kFormatSwitchNameCount];

// Page-number formats of a "\*" switch word (kPageNumberFormatNames).
enum class PageNumberFormat : int32_t {
  kArabic = 0,
  kUpperRoman = 1,
  kLowerRoman = 2,
  kUpperLetter = 3,
  kLowerLetter = 4,
  kUnknown = 255,
};

// The field id of an upper-case field name, exactly as kFieldNames spells
// it; 0 when it has none.
int32_t FieldIdFromName(WideStringView name);
// The page-number format a "\*" switch word names; kUnknown for a word
// that names none.
PageNumberFormat PageNumberFormatFromSwitch(WideStringView word);
// The position of `word` in kFormatSwitchNames, compared exactly; -1 when it
// is none of them.
int32_t FindFormatSwitch(WideStringView word);
// True when a bookmark of this name stays away from the host: longer than
// four units and starting with "_Hlk", "_Hlt", "_Ref" or "_Toc".
bool IsHiddenBookmarkName(const WCHAR* name, size_t length);

#endif  // ZR_RUNTIME_TABLES_FIELD_TABLES_H_
