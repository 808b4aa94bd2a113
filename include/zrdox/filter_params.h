// The two records the host hands to the import: the optional 514-byte
// FilterParams block and the 8-byte ImportResultSlot. Both live in the
// caller's memory and are read and written field by field, little-endian,
// at the offsets below (pointers and handles are 8 bytes wide and unaligned).
#ifndef ZR_ZRDOX_FILTER_PARAMS_H_
#define ZR_ZRDOX_FILTER_PARAMS_H_

#include <cstddef>
#include <cstdint>

namespace filter_params {

inline constexpr size_t kSize = 514;

inline constexpr size_t kHostVersion = 0;        // u16
inline constexpr size_t kFirstLocation = 4;      // pointer to UTF-16, or null
inline constexpr size_t kDocumentLocation = 12;  // pointer to UTF-16, or null
inline constexpr size_t kPageWidth = 20;         // i32 twips
inline constexpr size_t kPageHeight = 24;        // i32 twips
inline constexpr size_t kMarginLeft = 28;        // i16 twips
inline constexpr size_t kMarginTop = 30;         // i16
inline constexpr size_t kMarginRight = 32;       // i16
inline constexpr size_t kMarginBottom = 34;      // i16
inline constexpr size_t kTitleBlock = 36;        // movable block holding the title
inline constexpr size_t kBackground = 44;        // i32 colour, or kNoBackground
inline constexpr size_t kCleared = 48;           // i32 set to 0 by the import
inline constexpr size_t kFlags = 194;            // u32 FilterFlags
inline constexpr size_t kThirdLocation = 210;    // pointer to UTF-16, or null
inline constexpr size_t kCountryCode = 254;      // u16
inline constexpr size_t kHostWindow = 260;       // window handle
inline constexpr size_t kFieldList = 314;        // pointer to NUL-separated names

// The value of the i32 at kBackground when the document has no background.
inline constexpr int32_t kNoBackground = INT32_MIN;

// The message (WM_USER + 276) the import sends the window at kHostWindow
// to have a text frame's content measured: wParam the movable block holding
// the content as a nested host image, lParam a zeroed RECT that the host
// fills with the extent the content needs, in twips. A result whose low 16
// bits are not 0 says the host handled it.
inline constexpr uint32_t kFrameExtentMessage = 0x0400 + 276;

}  // namespace filter_params

// Bits of the flags at filter_params::kFlags.
enum FilterFlags : uint32_t {
  FilterFlagTitle = 0x80,             // the title block is exchanged
  FilterFlagHyperlinkFields = 0x400,  // HYPERLINK instructions may become link records
  FilterFlagNoOleObjects = 0x10000,   // embedded OLE objects are not imported
  FilterFlagFieldList = 0x80000,      // the host lists the fields it supports
};

namespace import_result_slot {

inline constexpr size_t kSize = 8;
// In: the u16 host version, used when no usable FilterParams is given.
inline constexpr size_t kHostVersion = 0;
// Out: all 8 bytes receive the handle of the result block.
inline constexpr size_t kResultHandle = 0;

}  // namespace import_result_slot

#endif  // ZR_ZRDOX_FILTER_PARAMS_H_
