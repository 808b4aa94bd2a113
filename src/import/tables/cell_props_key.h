// CellPropsKey: one deduplicated cell format of a table (24 bytes), the
// content of a block's HostCellProps without its 4 zero bytes. Copied whole.
#ifndef ZR_IMPORT_TABLES_CELL_PROPS_KEY_H_
#define ZR_IMPORT_TABLES_CELL_PROPS_KEY_H_

#include <array>
#include <cstdint>

#include "hostimage/host_block_records.h"

struct CellPropsKey {
  std::array<int16_t, 4> borderWidths{};  // left, top, right, bottom; twips, 0 none
  std::array<int16_t, 4> margins{};       // left, top, right, bottom; border excluded
  int32_t shading = kHostNoBackground;
  uint8_t verticalAlignment = 0;  // 0 top, 1 centre, 2 bottom
  uint8_t rowFlags = 0;           // 0x02 the row cannot split, 0x01 row data without that
  int16_t rowHeight = 0;

  // The block's form of the key.
  HostCellProps ToHost() const {
    HostCellProps props;
    props.borderWidths = borderWidths;
    props.margins = margins;
    props.shading = shading;
    props.verticalAlignment = verticalAlignment;
    props.rowFlags = rowFlags;
    props.rowHeight = rowHeight;
    return props;
  }
  friend bool operator==(const CellPropsKey&, const CellPropsKey&) = default;
};

#endif  // ZR_IMPORT_TABLES_CELL_PROPS_KEY_H_
