// The control units of a story's text in a host block: every unit below
// kFirstPrintable that the import writes or the export reads with a meaning.
// Every other unit below kFirstPrintable is dropped by the export.
#ifndef ZR_HOSTIMAGE_HOST_TEXT_UNITS_H_
#define ZR_HOSTIMAGE_HOST_TEXT_UNITS_H_

#include "win32.h"

namespace host_unit {

inline constexpr WCHAR kStoryEnd = 0;        // ends a story's last paragraph
inline constexpr WCHAR kObjectAnchor = 1;    // the place of the next inline object
inline constexpr WCHAR kTab = 9;             // a tab, kept inside the text
inline constexpr WCHAR kParagraphMark = 10;  // ends every paragraph but a block's last
inline constexpr WCHAR kLineBreak = 11;
inline constexpr WCHAR kPageBreak = 12;
inline constexpr WCHAR kColumnBreak = 14;
// Two units of an optional hyphen; the import writes kOptionalHyphen.
inline constexpr WCHAR kSoftHyphen = 30;
inline constexpr WCHAR kOptionalHyphen = 31;
// Units from here on are text.
inline constexpr WCHAR kFirstPrintable = 32;

}  // namespace host_unit

#endif  // ZR_HOSTIMAGE_HOST_TEXT_UNITS_H_
