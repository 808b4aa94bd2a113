// Logical fonts without a font service: what a font is granted (face,
// character set and signature) comes from the request, or from a test
// substitution. Fonts live on malloc storage in a list of live fonts; a
// handle is looked up in that list before anything is read through it.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

#include "gdi.h"
#include "gdi/device_context.h"
#include "gdi/palette.h"
#include "testing_user_gdi.h"

// The address of a font is its handle. Everything but `next` is settled at creation and not
// changed afterwards.
struct ZrFont {
  char face[LF_FACESIZE];
  BYTE charset;
  FONTSIGNATURE signature;
  ZrFont* next;
};

namespace {

// The character sets that TranslateCharsetInfo knows: code page, code-page
// bit and the Unicode subset bits of the scripts the set covers (Basic
// Latin, Latin-1, Latin Extended-A and Additional, Greek, Cyrillic, Hebrew,
// Arabic, Thai, the CJK symbols, kana, Bopomofo, Hangul, CJK ideographs, the
// private use area of symbol fonts).
struct CharsetRow {
  UINT charset;
  UINT code_page;
  FONTSIGNATURE signature;
};

// Order matters: TranslateCharsetInfo takes the first matching row, and the stock font below takes
// its signature from row 0, which must therefore stay the ANSI row.
constexpr CharsetRow kCharsets[] = {
    // charset, code page, {usb0..usb3}, {csb0, csb1}
    {ANSI_CHARSET, 1252, {{0x00000003, 0, 0, 0}, {0x00000001, 0}}},
    {EASTEUROPE_CHARSET, 1250, {{0x00000007, 0, 0, 0}, {0x00000002, 0}}},
    {RUSSIAN_CHARSET, 1251, {{0x00000201, 0, 0, 0}, {0x00000004, 0}}},
    {GREEK_CHARSET, 1253, {{0x00000081, 0, 0, 0}, {0x00000008, 0}}},
    {TURKISH_CHARSET, 1254, {{0x00000007, 0, 0, 0}, {0x00000010, 0}}},
    {HEBREW_CHARSET, 1255, {{0x00000801, 0, 0, 0}, {0x00000020, 0}}},
    {ARABIC_CHARSET, 1256, {{0x00002001, 0, 0, 0}, {0x00000040, 0}}},
    {BALTIC_CHARSET, 1257, {{0x00000007, 0, 0, 0}, {0x00000080, 0}}},
    {VIETNAMESE_CHARSET, 1258, {{0x20000003, 0, 0, 0}, {0x00000100, 0}}},
    {THAI_CHARSET, 874, {{0x01000001, 0, 0, 0}, {0x00010000, 0}}},
    {SHIFTJIS_CHARSET, 932, {{0x00000001, 0x08070000, 0, 0}, {0x00020000, 0}}},
    {GB2312_CHARSET, 936, {{0x00000001, 0x08010000, 0, 0}, {0x00040000, 0}}},
    {HANGEUL_CHARSET, 949, {{0x00000001, 0x01010000, 0, 0}, {0x00080000, 0}}},
    {CHINESEBIG5_CHARSET, 950, {{0x00000001, 0x08090000, 0, 0}, {0x00100000, 0}}},
    {JOHAB_CHARSET, 1361, {{0x00000001, 0x01010000, 0, 0}, {0x00200000, 0}}},
    {SYMBOL_CHARSET, CP_SYMBOL, {{0, 0x10000000, 0, 0}, {0x80000000, 0}}},
};

// Null for a set without a row, DEFAULT_CHARSET among them.
const CharsetRow* FindCharset(UINT charset) {
  for (const CharsetRow& row : kCharsets) {
    if (row.charset == charset) return &row;
  }
  return nullptr;
}

// One test substitution; a free slot has an empty requested face.
struct Substitution {
  char requested[LF_FACESIZE];
  char granted[LF_FACESIZE];
  BYTE charset;
  // When false, a font created through this slot gets the table's signature for `charset`.
  bool has_signature;
  FONTSIGNATURE signature;
};

constexpr size_t kMaxSubstitutions = 32;

// Where both locks are needed, the context lock is taken first and this one second. Taking them in
// the opposite order could deadlock with SelectObject or the text queries.
constinit std::mutex g_fonts_mutex;
ZrFont* g_fonts = nullptr;                        // guarded by g_fonts_mutex
size_t g_font_count = 0;                          // guarded by g_fonts_mutex
Substitution g_substitutions[kMaxSubstitutions];  // guarded by g_fonts_mutex

// Not part of the live list, not counted and not freed. A context refers to it by a null `font`.
ZrFont g_stock_font = {"System", ANSI_CHARSET, kCharsets[0].signature, nullptr};

// Copies the NUL-terminated `text` into `out`, cut to LF_FACESIZE - 1 bytes;
// a null text gives the empty face.
void CopyFace(char (&out)[LF_FACESIZE], const char* text, size_t limit) {
  size_t n = 0;
  if (text != nullptr) {
    while (n < limit && n < LF_FACESIZE - 1 && text[n] != '\0') ++n;
    std::memcpy(out, text, n);
  }
  // Fills the whole rest, so the face is always terminated and holds no stale bytes. A
  // 40-character name keeps 31 characters and one NUL.
  std::memset(out + n, 0, LF_FACESIZE - n);
}

// Folds only ASCII letters, so "ARIAL" equals "arial", while other bytes must match exactly. It
// stops at the first NUL or at the end of the arrays.
bool SameFaceNoCase(const char* a, const char* b) {
  for (size_t i = 0; i < LF_FACESIZE; ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
    if (x == '\0') return true;
  }
  return true;
}

// REQUIRES: g_fonts_mutex held, also for as long as the result is used, since it points into the
// shared table. Free slots are skipped, so an empty face finds nothing.
Substitution* FindSubstitution(const char* face) {
  for (Substitution& s : g_substitutions) {
    if (s.requested[0] != '\0' && SameFaceNoCase(s.requested, face)) return &s;
  }
  return nullptr;
}

// The live font behind `object`, the stock font, or null.
// REQUIRES: g_fonts_mutex held.
ZrFont* FindFont(HGDIOBJ object) {
  if (object == &g_stock_font) return &g_stock_font;
  for (ZrFont* font = g_fonts; font != nullptr; font = font->next) {
    if (font == object) return font;
  }
  return nullptr;
}

// The font a context uses: its selected font while that is alive, else the
// stock font. REQUIRES: the context lock and g_fonts_mutex held.
const ZrFont& FontOf(const zr::platform::DeviceContext& context) {
  // DeleteObject does not visit the contexts, so a selected font may be gone by now; the lookup
  // compares its address with the live fonts before reading it.
  const ZrFont* font = context.font != nullptr ? FindFont(context.font) : nullptr;
  return font != nullptr ? *font : g_stock_font;
}

}  // namespace

ZR_PLATFORM_API HFONT CreateFontIndirectA(const LOGFONTA* request) {
  if (request == nullptr) return nullptr;
  void* memory = std::malloc(sizeof(ZrFont));
  if (memory == nullptr) return nullptr;
  // Value-initialised, so a character set without a table row leaves an all-zero signature.
  auto* font = new (memory) ZrFont{};
  char asked[LF_FACESIZE];
  CopyFace(asked, request->lfFaceName, LF_FACESIZE);
  // Done before the lookup, so a substitution for Arial also serves requests that name no face.
  if (asked[0] == '\0') CopyFace(asked, "Arial", LF_FACESIZE);

  std::lock_guard<std::mutex> lock(g_fonts_mutex);
  // A substitution also overrides the requested character set. Its values are copied, so changing
  // or clearing it later does not affect fonts that already exist.
  if (const Substitution* s = FindSubstitution(asked)) {
    CopyFace(font->face, s->granted, LF_FACESIZE);
    font->charset = s->charset;
    if (s->has_signature) {
      font->signature = s->signature;
    } else if (const CharsetRow* row = FindCharset(s->charset)) {
      font->signature = row->signature;
    }
  } else {
    CopyFace(font->face, asked, LF_FACESIZE);
    // DEFAULT_CHARSET has no row in the table, so it is resolved to a concrete set first.
    font->charset = request->lfCharSet == DEFAULT_CHARSET ? BYTE{ANSI_CHARSET} : request->lfCharSet;
    if (const CharsetRow* row = FindCharset(font->charset)) font->signature = row->signature;
  }
  font->next = g_fonts;
  g_fonts = font;
  ++g_font_count;
  return font;
}

ZR_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object) {
  return zr::platform::WithDeviceContext<HGDIOBJ>(
      dc, nullptr, [&](zr::platform::DeviceContext& context) -> HGDIOBJ {
        std::lock_guard<std::mutex> lock(g_fonts_mutex);
        // Only fonts can be selected here: any other object, or a deleted font, gives null and
        // leaves the selection as it was.
        if (object == nullptr || FindFont(object) == nullptr) return nullptr;
        // Looked up before the selection is overwritten. A previous font that was deleted
        // meanwhile is reported as the stock font.
        ZrFont* previous = context.font != nullptr ? FindFont(context.font) : nullptr;
        // The stock font is stored as null but returned by address, so a caller can pass the
        // returned handle back in to restore the earlier state.
        context.font = object == &g_stock_font ? nullptr : object;
        return previous != nullptr ? previous : &g_stock_font;
      });
}

ZR_PLATFORM_API BOOL DeleteObject(HGDIOBJ object) {
  if (object == nullptr) return FALSE;
  // Palettes share this entry point and are handled before the font lock is taken.
  if (zr::platform::IsPalette(object)) return zr::platform::DeletePalette(object);
  ZrFont* found = nullptr;
  {
    std::lock_guard<std::mutex> lock(g_fonts_mutex);
    // Reports success but frees nothing, since the stock font is static storage.
    if (object == &g_stock_font) return TRUE;
    // Unlinks under the lock and frees after it; once the font is out of the list no lookup can
    // reach it. Contexts that still have it selected fall back to the stock font through FontOf.
    for (ZrFont** link = &g_fonts; *link != nullptr; link = &(*link)->next) {
      if (*link != object) continue;
      found = *link;
      *link = found->next;
      --g_font_count;
      break;
    }
  }
  if (found == nullptr) return FALSE;
  found->~ZrFont();
  std::free(found);
  return TRUE;
}

ZR_PLATFORM_API int GetTextFaceA(HDC dc, int count, LPSTR face) {
  return zr::platform::WithDeviceContext<int>(
      dc, 0, [&](zr::platform::DeviceContext& context) -> int {
        std::lock_guard<std::mutex> lock(g_fonts_mutex);
        const ZrFont& font = FontOf(context);
        const int length = static_cast<int>(strnlen(font.face, LF_FACESIZE));
        // Without a buffer, the result is the size needed, terminator included.
        if (face == nullptr) return length + 1;
        if (count < 1) return 0;
        // Leaves room for the terminator: "Arial" with a count of 4 stores "Ari" and returns 4,
        // and with a count of 10 stores all 5 letters and returns 6.
        const int copied = length < count - 1 ? length : count - 1;
        std::memcpy(face, font.face, static_cast<size_t>(copied));
        face[copied] = '\0';
        return copied + 1;
      });
}

ZR_PLATFORM_API int GetTextCharsetInfo(HDC dc, FONTSIGNATURE* signature, DWORD flags) {
  // Cleared first, so the caller sees zeros also when the flags are refused or the handle is not
  // live.
  if (signature != nullptr) *signature = FONTSIGNATURE{};
  if (flags != 0) return DEFAULT_CHARSET;
  return zr::platform::WithDeviceContext<int>(dc, DEFAULT_CHARSET,
                                              [&](zr::platform::DeviceContext& context) -> int {
                                                std::lock_guard<std::mutex> lock(g_fonts_mutex);
                                                const ZrFont& font = FontOf(context);
                                                if (signature != nullptr)
                                                  *signature = font.signature;
                                                return font.charset;
                                              });
}

// The meaning of `source` depends on `flags`: for a character set or a code page the pointer
// itself carries the number and is not dereferenced; for a signature it points to the code-page
// bits.
ZR_PLATFORM_API BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags) {
  if (info == nullptr) return FALSE;
  const CharsetRow* found = nullptr;
  switch (flags) {
    case TCI_SRCCHARSET:
      found = FindCharset(static_cast<UINT>(reinterpret_cast<UINT_PTR>(source)));
      break;
    case TCI_SRCCODEPAGE: {
      const auto code_page = static_cast<UINT>(reinterpret_cast<UINT_PTR>(source));
      for (const CharsetRow& row : kCharsets) {
        if (row.code_page == code_page) {
          found = &row;
          break;
        }
      }
      break;
    }
    case TCI_SRCFONTSIG:
      if (source == nullptr) return FALSE;
      for (const CharsetRow& row : kCharsets) {
        // Reads only the first word. With several bits set, table order decides: 0x6 matches the
        // row of 0x2 (EASTEUROPE_CHARSET) before that of 0x4 (RUSSIAN_CHARSET).
        if ((source[0] & row.signature.fsCsb[0]) != 0) {
          found = &row;
          break;
        }
      }
      break;
    default:
      return FALSE;
  }
  // `info` is written only on success.
  if (found == nullptr) return FALSE;
  info->ciCharset = found->charset;
  info->ciACP = found->code_page;
  info->fs = found->signature;
  return TRUE;
}

ZR_PLATFORM_API void ZrTestSetFontSubstitution(LPCSTR requested_face, LPCSTR granted_face,
                                               BYTE granted_charset,
                                               const FONTSIGNATURE* signature) {
  if (requested_face == nullptr || requested_face[0] == '\0') return;
  char requested[LF_FACESIZE];
  // Cut just as CreateFontIndirectA cuts its request, so overlong names still match each other.
  CopyFace(requested, requested_face, LF_FACESIZE);
  std::lock_guard<std::mutex> lock(g_fonts_mutex);
  Substitution* slot = FindSubstitution(requested);
  if (granted_face == nullptr) {
    // An empty requested face marks the slot as free again; removing an unknown face does nothing.
    if (slot != nullptr) *slot = Substitution{};
    return;
  }
  // A face that already has a slot is overwritten in place, so no face occupies two slots.
  if (slot == nullptr) {
    for (Substitution& s : g_substitutions) {
      if (s.requested[0] == '\0') {
        slot = &s;
        break;
      }
    }
    if (slot == nullptr) return;  // all slots in use
  }
  std::memcpy(slot->requested, requested, LF_FACESIZE);
  CopyFace(slot->granted, granted_face, LF_FACESIZE);
  slot->charset = granted_charset;
  slot->has_signature = signature != nullptr;
  slot->signature = signature != nullptr ? *signature : FONTSIGNATURE{};
}

ZR_PLATFORM_API void ZrTestClearFontSubstitutions(void) {
  std::lock_guard<std::mutex> lock(g_fonts_mutex);
  // Affects only fonts created from now on.
  for (Substitution& s : g_substitutions) s = Substitution{};
}

// Counts created fonts that are not yet deleted; the stock font is not included.
ZR_PLATFORM_API SIZE_T ZrTestLiveFonts(void) {
  std::lock_guard<std::mutex> lock(g_fonts_mutex);
  return g_font_count;
}
