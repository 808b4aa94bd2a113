// FontTableEntry: face handling and the check of a face against the fonts
// that the graphics service grants.
#include "import/fonts/font_table_entry.h"

#include <algorithm>
#include <cstring>

#include "user.h"

#include "runtime/text/wide_string.h"

namespace {

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Owns a screen device context and a font selected into it for the check;
// everything is given back in reverse order.
class ScopedScreenFont {
 public:
  explicit ScopedScreenFont(const LOGFONTA& request) {
    m_dc = GetDC(nullptr);
    if (m_dc == nullptr) return;
    m_font = CreateFontIndirectA(&request);
    if (m_font == nullptr) return;
    m_previous = SelectObject(m_dc, m_font);
  }
  ~ScopedScreenFont() {
    if (m_previous != nullptr) SelectObject(m_dc, m_previous);
    if (m_font != nullptr) DeleteObject(m_font);
    if (m_dc != nullptr) ReleaseDC(nullptr, m_dc);
  }
  ScopedScreenFont(const ScopedScreenFont&) = delete;
  ScopedScreenFont& operator=(const ScopedScreenFont&) = delete;

  // The context with the font selected, or null when any step failed.
  HDC selected() const { return m_previous != nullptr ? m_dc : nullptr; }

 private:
  HDC m_dc = nullptr;
  HFONT m_font = nullptr;
  HGDIOBJ m_previous = nullptr;
};

}  // namespace

bool operator==(const FONTSIGNATURE& a, const FONTSIGNATURE& b) {
  return std::equal(std::begin(a.fsUsb), std::end(a.fsUsb), std::begin(b.fsUsb)) &&
         std::equal(std::begin(a.fsCsb), std::end(a.fsCsb), std::begin(b.fsCsb));
}

void FontTableEntry::SetFaceName(WideStringView name) {
  if (name.empty()) return;
  const size_t length = std::min(name.size(), kMaxFaceLength);
  face.fill(0);
  std::copy_n(name.begin(), length, face.begin());
}

WideStringView FontTableEntry::Face() const {
  size_t length = 0;
  while (length < kFaceUnits && face[length] != 0) ++length;
  return WideStringView(face.data(), length);
}

bool FontTableEntry::FaceEquals(WideStringView name) const {
  return Face() == name.substr(0, std::min(name.size(), kMaxFaceLength));
}

void FontTableEntry::UpdateHasSignature() {
  const bool usb =
      (signature.fsUsb[0] | signature.fsUsb[1] | signature.fsUsb[2] | signature.fsUsb[3]) != 0;
  const bool csb = (signature.fsCsb[0] | signature.fsCsb[1]) != 0;
  hasSignature = usb && csb ? 1 : 0;
}

bool FaceToCodePage(WideStringView face, UINT code_page, char* out, size_t capacity) {
  out[0] = '\0';
  if (face.empty()) return true;
  // A unit takes at most 4 bytes in any code page the font choice uses.
  char converted[FontTableEntry::kFaceUnits * 4];
  for (size_t units = face.size(); units > 0; --units) {
    // A prefix that would end between the two halves of a pair is no
    // prefix of whole characters.
    if (units < face.size() && IsHighSurrogate(face[units - 1])) continue;
    const int written =
        WideCharToMultiByte(code_page, 0, face.data(), static_cast<int>(units), converted,
                            static_cast<int>(sizeof(converted)), nullptr, nullptr);
    if (written <= 0) return false;
    if (static_cast<size_t>(written) <= capacity - 1) {
      std::memcpy(out, converted, static_cast<size_t>(written));
      out[written] = '\0';
      return true;
    }
  }
  return true;
}

void FontTableEntry::MatchWithGdi(UINT code_page) {
  LOGFONTA request{};
  request.lfHeight = height;
  request.lfWidth = width;
  request.lfEscapement = escapement;
  request.lfOrientation = orientation;
  request.lfWeight = weight;
  request.lfItalic = italic;
  request.lfUnderline = underline;
  request.lfStrikeOut = strikeout;
  request.lfCharSet = charset;
  request.lfOutPrecision = outPrecision;
  request.lfClipPrecision = clipPrecision;
  request.lfQuality = quality;
  request.lfPitchAndFamily = pitchAndFamily;
  if (!FaceToCodePage(Face(), code_page, request.lfFaceName, LF_FACESIZE)) return;

  ScopedScreenFont font(request);
  const HDC dc = font.selected();
  if (dc == nullptr) return;
  char granted[LF_FACESIZE + 1] = {};
  if (GetTextFaceA(dc, LF_FACESIZE, granted) <= 0) return;
  if (std::strncmp(granted, request.lfFaceName, LF_FACESIZE) != 0) return;
  FONTSIGNATURE reported{};
  GetTextCharsetInfo(dc, &reported, 0);
  signature = reported;
  UpdateHasSignature();
}
