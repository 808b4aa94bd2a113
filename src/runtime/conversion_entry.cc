/*
 * Shows the wait cursor for a scope, keeping ShowCursor's display count balanced.
 */
#include "runtime/conversion_entry.h"

WaitCursor::WaitCursor() : m_previous(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {
  ShowCursor(TRUE);
}

WaitCursor::~WaitCursor() {
  ShowCursor(FALSE);
  if (m_previous != nullptr) SetCursor(m_previous);
}
