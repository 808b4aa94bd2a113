/*
 * Turns a colour into hex text, lowest byte first: 0x00112233 gives "332211", while values from
 * 0x01000000 up, negative ones included, give "auto".
 */
#include "export/cf_export.h"

#include "runtime/text/wide_string.h"

void CFExport::ColorText(int32_t color, WideString& text) {
  const auto value = static_cast<uint32_t>(color);
  if (value >= 0x01000000u) {
    text = WTEXT("auto");
    return;
  }
  NumberStream stream;
  stream.Reset(WTEXT('0'));
  stream.Hex(true);
  for (const uint32_t shift : {0u, 8u, 16u}) stream.Width(2) << ((value >> shift) & 0xFF);
  text = stream.text();
}
