// The picture types the export writes as media parts: the type text of a
// picture's data, the extension of its part and its content type.
#ifndef ZR_EXPORT_GRAPHICS_IMAGE_EXTENSIONS_H_
#define ZR_EXPORT_GRAPHICS_IMAGE_EXTENSIONS_H_

#include <string>
#include <string_view>

#include "runtime/names/name_tables.h"

// What LookupImageExtension answers for a type it does not know.
inline constexpr ContentTypeId kUnknownImageType = -1;

// The content type of picture type `type` (ASCII letters compared without
// case), or kUnknownImageType for a type the export does not write. `extension` becomes
// the lower-cased type, or the table's extension where that differs.
ContentTypeId LookupImageExtension(std::string_view type, std::string& extension);

#endif  // ZR_EXPORT_GRAPHICS_IMAGE_EXTENSIONS_H_
