// Run properties: what a run starts from and what of its properties the
// text road reads.
#include "import/cf_import.h"

void CFImport::BeginRun() { m_formattingState.currentRun = m_formattingState.savedRun; }

bool CFImport::RunIsHidden() const { return m_formattingState.currentRun.Has(kRunVanish); }

bool CFImport::RunHasCaps() const { return m_formattingState.currentRun.Has(kRunCaps); }
