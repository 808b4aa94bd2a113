// The parts of writing a story block that concern its inline pictures'
// names: they are re-interned from the document's name pool into the
// block's own pool, and the block's ObjectExt section carries the new ids.
#ifndef ZR_IMPORT_BUILDER_PICTURE_NAMES_H_
#define ZR_IMPORT_BUILDER_PICTURE_NAMES_H_

#include <cstdint>
#include <span>

#include "hostimage/string_pool.h"
#include "import/graphics/picture_record.h"

// For each picture with a name id: sets PictureRecord::kNameReinterned and
// replaces the id (of `document_names`) by the id of the same name in
// `block_names`. CFError 9 for an id that `document_names` does not hold.
void InternPictureNames(std::span<PictureRecord> pictures, const StringPool& document_names,
                        StringPool& block_names);

// Writes one 42-byte ObjectExt entry per picture, its name id at offset 8,
// and returns the address behind them. CFError 9 for an id above 65535.
uint8_t* CopyPictureNameIds(uint8_t* out, std::span<const PictureRecord> pictures);

#endif  // ZR_IMPORT_BUILDER_PICTURE_NAMES_H_
