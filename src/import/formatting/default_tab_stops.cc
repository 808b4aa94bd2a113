// The document's default tab interval and the default tab slots of the
// paragraph-format output.
#include "import/cf_import.h"

void CFImport::SetDefaultTabInterval(int32_t interval) {
  m_formattingState.defaultTabInterval = interval;
  // The interval counts as unsigned: a negative one lies beyond every slot.
  const uint64_t step = static_cast<uint32_t>(interval);
  size_t slot = 0;
  for (; slot < FormattingState::kDefaultTabCount; ++slot) {
    const uint64_t position = step * (slot + 1);
    if (position < 1 || position > 0x7FFE) break;
    m_formattingState.defaultTabs[slot] = HostTabStop{1, static_cast<uint16_t>(position)};
  }
  for (; slot < FormattingState::kDefaultTabCount; ++slot) {
    m_formattingState.defaultTabs[slot] = HostTabStop{1, HostTabStop::kUnusedPosition};
  }
}
