// Font normalisation: every entry that enters the font registry has its
// character set and weight repaired, special faces recognised by name and
// a character-set suffix of its face turned into the character set.
#include <algorithm>
#include <cstring>
#include <string_view>

#include "import/cf_import.h"
#include "import/fonts/font_name_tables.h"
#include "runtime/text/wide_string.h"

namespace {

constexpr uint8_t kPitchMask = 0x03;
constexpr uint8_t kFixedPitch = 1;
constexpr uint8_t kVariablePitch = 2;
constexpr uint8_t kSymbolCharset = 2;

size_t NameLength(const WCHAR* name) { return std::char_traits<WCHAR>::length(name); }

// Compares the first `count` units of the face with `name` (its NUL
// counted as a unit) as the units' little-endian bytes: negative, 0 or
// positive as the face is below, equal to or above the name.
int CompareAsBytes(const FontTableEntry& entry, const WCHAR* name, size_t count) {
  for (size_t i = 0; i < count; ++i) {
    const WCHAR a = i < FontTableEntry::kFaceUnits ? entry.face[i] : 0;
    const WCHAR b = name[i];
    if (a == b) continue;
    if ((a & 0xFF) != (b & 0xFF)) return (a & 0xFF) < (b & 0xFF) ? -1 : 1;
    return (a >> 8) < (b >> 8) ? -1 : 1;
  }
  return 0;
}

bool IsVersionDigit(WCHAR unit) { return unit >= WTEXT('1') && unit <= WTEXT('9'); }

// What follows a matched prefix with version: nothing, a digit 1 to 9, or a
// blank and a digit 1 to 9.
bool VersionFollows(const FontTableEntry& entry, size_t at) {
  const auto unit = [&](size_t i) -> WCHAR {
    return i < FontTableEntry::kFaceUnits ? entry.face[i] : WCHAR{0};
  };
  return unit(at) == 0 || IsVersionDigit(unit(at)) ||
         (unit(at) == WTEXT(' ') && IsVersionDigit(unit(at + 1)));
}

// The special face the entry's face matches, or null.
const SpecialFont* FindSpecialFont(const FontTableEntry& entry) {
  int32_t lo = -1;
  int32_t hi = static_cast<int32_t>(kSpecialFontCount);
  while (hi - lo > 1) {
    const int32_t mid = (lo + hi) / 2;
    const SpecialFont& special = kSpecialFonts[static_cast<size_t>(mid)];
    const size_t length = NameLength(special.name);
    const size_t count = special.match == FaceMatch::kExact ? length + 1 : length;
    const int order = CompareAsBytes(entry, special.name, count);
    if (order == 0) {
      if (special.match != FaceMatch::kPrefixWithVersion || VersionFollows(entry, length)) {
        return &special;
      }
      lo = mid;
    } else if (order > 0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return nullptr;
}

void ApplySymbol(FontTableEntry& entry, uint8_t pitch) {
  if ((entry.pitchAndFamily & kPitchMask) == 0) {
    entry.pitchAndFamily = static_cast<uint8_t>(entry.pitchAndFamily | pitch);
  }
  if (entry.charset == 0) entry.charset = kSymbolCharset;
}

void ApplySpecialFont(FontTableEntry& entry, const SpecialFont& special) {
  switch (special.action) {
    case SpecialFontAction::kSymbol:
      ApplySymbol(entry, kVariablePitch);
      break;
    case SpecialFontAction::kCyrillic:
      if (entry.charset == 0) entry.charset = 204;
      break;
    case SpecialFontAction::kLineDraw:
      ApplySymbol(entry, kFixedPitch);
      break;
    case SpecialFontAction::kJapanese:
      entry.charset = 128;
      break;
    case SpecialFontAction::kRoman:
      entry.pitchAndFamily = 0x12;
      break;
    case SpecialFontAction::kRenameWingdings: {
      constexpr WideStringView kWingdings = WTEXT("Wingdings");
      std::copy(kWingdings.begin(), kWingdings.end(), entry.face.begin());
      ApplySymbol(entry, kVariablePitch);
      break;
    }
    case SpecialFontAction::kBecomeWingdings:
      entry.face.fill(0);
      entry.SetFaceName(WTEXT("Wingdings"));
      ApplySymbol(entry, kVariablePitch);
      break;
    case SpecialFontAction::kBecomeZapfDingbats:
      entry.face.fill(0);
      entry.SetFaceName(WTEXT("ZapfDingbats"));
      ApplySymbol(entry, kVariablePitch);
      break;
  }
}

// Cuts the first suffix of the table that the face ends in (and is longer
// than) and takes its character set.
void ApplyCharsetSuffix(FontTableEntry& entry) {
  const WideStringView face = entry.Face();
  for (const CharsetSuffix& suffix : kCharsetSuffixes) {
    const WideStringView text(suffix.suffix);
    if (text.size() >= face.size() || !face.ends_with(text)) continue;
    const size_t kept = face.size() - text.size();
    std::fill(entry.face.begin() + static_cast<std::ptrdiff_t>(kept),
              entry.face.begin() + static_cast<std::ptrdiff_t>(face.size()), WCHAR{0});
    if (suffix.charset != kSuffixKeepsCharset) {
      entry.charset = static_cast<uint8_t>(suffix.charset);
    } else if (entry.Face() == WTEXT("MS Mincho")) {
      entry.charset = 128;
    }
    return;
  }
}

}  // namespace

void CFImport::NormalizeFontEntry(FontTableEntry& entry) {
  if (entry.charset == 255) entry.charset = 0;
  if (entry.charset == 78) entry.charset = 128;
  if (entry.weight < 0 || entry.weight > 900) entry.weight = 0;
  if (entry.face[0] == 0) return;
  if (const SpecialFont* special = FindSpecialFont(entry)) ApplySpecialFont(entry, *special);
  ApplyCharsetSuffix(entry);
}
