// The font registry: the three ways a font is looked up or added.
#include <algorithm>
#include <string_view>

#include "import/cf_import.h"
#include "runtime/filter_error.h"
#include "runtime/text/wide_string.h"

const FontTableEntry& CFImport::FontAt(int32_t index) const {
  if (index < 0 || static_cast<size_t>(index) >= m_fontState.fonts.size()) {
    ThrowCFError(FilterError::Internal);
  }
  return m_fontState.fonts[static_cast<size_t>(index)];
}

int32_t CFImport::AppendFont(FontTableEntry entry) {
  NormalizeFontEntry(entry);
  entry.UpdateHasSignature();
  if (entry.hasSignature == 0) entry.MatchWithGdi(m_fontState.ansiCodePage);
  m_fontState.fonts.push_back(entry);
  m_fontState.NoteLastFace();
  return static_cast<int32_t>(m_fontState.fonts.size() - 1);
}

int32_t CFImport::FindOrAddFont(WideStringView name) {
  // Stored faces hold at most 31 units, so a longer name is compared cut to
  // that: the same long name finds the entry it added.
  const WideStringView cut = name.substr(0, std::min(name.size(), FontTableEntry::kMaxFaceLength));
  const auto found = m_fontState.firstOfFace.find(WideString(cut));
  if (found != m_fontState.firstOfFace.end()) return found->second;
  FontTableEntry entry;
  entry.SetFaceName(name);
  return AppendFont(entry);
}

int32_t CFImport::FindOrAddCurrentFont() {
  for (size_t i = 0; i < m_fontState.fonts.size(); ++i) {
    FontTableEntry& entry = m_fontState.fonts[i];
    if (entry.face != m_fontState.currentFont.face ||
        entry.charset != m_fontState.currentFont.charset)
      continue;
    if (entry.pitchAndFamily == 0) entry.pitchAndFamily = m_fontState.currentFont.pitchAndFamily;
    return static_cast<int32_t>(i);
  }
  return AppendFont(m_fontState.currentFont);
}

int32_t CFImport::FindOrAddFontPreferCharset(const WCHAR* face, size_t count) {
  FontTableEntry wanted;
  if (face != nullptr) wanted.SetFaceName(WideStringView(face, count));
  NormalizeFontEntry(wanted);

  int32_t fallback = -1;
  for (size_t i = 0; i < m_fontState.fonts.size(); ++i) {
    const FontTableEntry& entry = m_fontState.fonts[i];
    if (entry.face != wanted.face) continue;
    if (entry.charset == 2 || entry.charset == wanted.charset) return static_cast<int32_t>(i) + 1;
    if (entry.charset == 0 || fallback < 0) fallback = static_cast<int32_t>(i);
  }
  if (fallback >= 0) return fallback + 1;
  // Already normalised: appended as it is after the signature check.
  wanted.UpdateHasSignature();
  if (wanted.hasSignature == 0) wanted.MatchWithGdi(m_fontState.ansiCodePage);
  m_fontState.fonts.push_back(wanted);
  m_fontState.NoteLastFace();
  return static_cast<int32_t>(m_fontState.fonts.size());
}
