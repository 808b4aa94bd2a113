// Graphics services of the stand-in platform, as far as the converter uses
// them: device capabilities, device-independent bitmaps and Windows
// metafiles recorded in memory.
//
// A memory metafile is recorded as standard Windows metafile records: the
// 18-byte header (type 1, 9 header words, version 0x300, the file size and
// the largest record in 16-bit words), then one record per drawing call
// (size in words, function number, parameters in reverse order), closed by
// the 3-word end record. Other metafile readers can open what it writes.
#ifndef ZR_PLATFORM_GDI_H_
#define ZR_PLATFORM_GDI_H_

#include "user.h"
#include "win32.h"

#ifndef _WIN32

typedef struct ZrMetafile* HMETAFILE;

// ---- Device capabilities -------------------------------------------------
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// LOGPIXELSX and LOGPIXELSY: the screen's dots per inch, also for a metafile
// context (it records for the screen). 0 for other indexes and unknown
// contexts.
ZR_PLATFORM_API int GetDeviceCaps(HDC dc, int index);

// ---- Device-independent bitmaps ------------------------------------------
#define BI_RGB 0u
#define BI_RLE8 1u
#define BI_RLE4 2u
#define BI_BITFIELDS 3u
#define BI_JPEG 4u
#define BI_PNG 5u

#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u

struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};

// 40 bytes; a DIB in memory is this header (biSize bytes, which may be a
// longer version of it), the colour table, then the pixel rows.
struct BITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // negative: rows run top-down
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};

struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};

// ---- Drawing state -------------------------------------------------------
#define BLACKONWHITE 1
#define WHITEONBLACK 2
#define COLORONCOLOR 3
#define HALFTONE 4

#define SRCCOPY 0x00CC0020u

// The previous value goes to `previous` when it is not null.
ZR_PLATFORM_API BOOL SetWindowOrgEx(HDC dc, int x, int y, POINT* previous);
ZR_PLATFORM_API BOOL SetWindowExtEx(HDC dc, int x, int y, SIZE* previous);
// The previous mode; 0 for an unknown context or a mode outside 1 to 4.
ZR_PLATFORM_API int SetStretchBltMode(HDC dc, int mode);

// Draws the DIB given by `info` (header and colour table) and `bits` (the
// pixel rows). On a metafile context the whole bitmap is recorded with the
// call. Supports headers of at least 40 bytes; the colour table holds
// biClrUsed entries (when 0: 2^biBitCount for 1 to 8 bits per pixel, else
// none), preceded by three masks for BI_BITFIELDS with a 40-byte header; the
// pixels take stride x |biHeight| bytes for BI_RGB and BI_BITFIELDS and
// biSizeImage bytes otherwise. Returns the number of rows, 0 on failure.
ZR_PLATFORM_API int StretchDIBits(HDC dc, int x_dest, int y_dest, int dest_width, int dest_height,
                                  int x_src, int y_src, int src_width, int src_height,
                                  const void* bits, const BITMAPINFO* info, UINT usage, DWORD rop);

// ---- Metafiles -----------------------------------------------------------
// A metafile device context recording in memory. Only a null file name is
// supported (a disk metafile gives null).
ZR_PLATFORM_API HDC CreateMetaFileW(LPCWSTR file);
ZR_PLATFORM_API HDC CreateMetaFileA(LPCSTR file);
// Ends the recording and frees the context; null for an unknown context.
ZR_PLATFORM_API HMETAFILE CloseMetaFile(HDC dc);
// Copies the metafile's bytes (header and records) into `buffer` when it
// holds `size` bytes, and returns the byte count; a null buffer asks for the
// count. 0 for an unknown handle or a buffer that is too small.
ZR_PLATFORM_API UINT GetMetaFileBitsEx(HMETAFILE metafile, UINT size, LPVOID buffer);
ZR_PLATFORM_API BOOL DeleteMetaFile(HMETAFILE metafile);
// A metafile holding a copy of `size` bytes of Windows metafile records
// (header first, no placeable header). Null when the header is not that of
// a Windows metafile (type 1 or 2, 9 header words, version 0x100 or 0x300),
// its stated size in words passes `size`, or memory runs out.
ZR_PLATFORM_API HMETAFILE SetMetaFileBitsEx(UINT size, const BYTE* data);

#define MM_TEXT 1
#define MM_ISOTROPIC 7
#define MM_ANISOTROPIC 8

// A Windows metafile with its mapping mode and extents (for MM_ISOTROPIC and
// MM_ANISOTROPIC in 0.01 mm), as a movable block hands it over.
struct METAFILEPICT {
  LONG mm;
  LONG xExt;
  LONG yExt;
  HMETAFILE hMF;
};

// ---- Enhanced metafiles --------------------------------------------------
typedef struct ZrEnhMetafile* HENHMETAFILE;

struct RECTL {
  LONG left;
  LONG top;
  LONG right;
  LONG bottom;
};
typedef SIZE SIZEL;

#define EMR_HEADER 1u
#define ENHMETA_SIGNATURE 0x464D4520u

// The header record of an enhanced metafile, 108 bytes in its longest form.
struct ENHMETAHEADER {
  DWORD iType;
  DWORD nSize;
  RECTL rclBounds;  // device units, inclusive
  RECTL rclFrame;   // 0.01 mm
  DWORD dSignature;
  DWORD nVersion;
  DWORD nBytes;
  DWORD nRecords;
  WORD nHandles;
  WORD sReserved;
  DWORD nDescription;
  DWORD offDescription;
  DWORD nPalEntries;
  SIZEL szlDevice;       // pixels
  SIZEL szlMillimeters;  // millimetres
  DWORD cbPixelFormat;
  DWORD offPixelFormat;
  DWORD bOpenGL;
  SIZEL szlMicrometers;
};

// An enhanced metafile holding a copy of `size` bytes. Null unless the bytes
// begin with a header record (type EMR_HEADER, the signature, a record size
// of at least 88 bytes within the data) whose stated total lies within
// `size`.
ZR_PLATFORM_API HENHMETAFILE SetEnhMetaFileBits(UINT size, const BYTE* data);
// Copies the metafile's header record, cut to `size` bytes, into `header`
// and returns the bytes copied; a null `header` asks for the record's size.
// 0 for an unknown handle.
ZR_PLATFORM_API UINT GetEnhMetaFileHeader(HENHMETAFILE metafile, UINT size, ENHMETAHEADER* header);
ZR_PLATFORM_API BOOL DeleteEnhMetaFile(HENHMETAFILE metafile);
// The metafile as a Windows metafile (no placeable header) for `map_mode`
// (MM_TEXT to MM_ANISOTROPIC): the map mode, the window origin and extent
// of the header's frame in the units of `reference` (its dots per inch),
// the whole enhanced metafile embedded in comment escapes, the end record.
// Writes it into `buffer` when it holds `size` bytes and returns the byte
// count; a null `buffer` asks for the count. 0 for an unknown handle or
// reference context, another map mode, a frame beyond 16-bit device units,
// a buffer that is too small, or when memory runs out.
ZR_PLATFORM_API UINT GetWinMetaFileBits(HENHMETAFILE metafile, UINT size, BYTE* buffer,
                                        INT map_mode, HDC reference);

// ---- Palettes ------------------------------------------------------------
// A logical palette; recorded into a metafile context (create, select,
// realise, delete records) as it is used there.
typedef struct ZrPalette* HPALETTE;

#define DEFAULT_PALETTE 15

struct PALETTEENTRY {
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};

struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};

// A palette of the 1 to 1024 entries of `palette`; null otherwise or when
// memory runs out.
ZR_PLATFORM_API HPALETTE CreatePalette(const LOGPALETTE* palette);
// Selects `palette` (or the stock DEFAULT_PALETTE) into a context and returns
// the palette selected before (the stock one at first); null for an unknown
// context or palette, or when a metafile context cannot record it.
ZR_PLATFORM_API HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL force_background);
// The entries mapped into the system palette: 0 here, where there is no
// system palette; GDI_ERROR for an unknown context or a failed recording.
ZR_PLATFORM_API UINT RealizePalette(HDC dc);
#define GDI_ERROR 0xFFFFFFFFu

// ---- Fonts ---------------------------------------------------------------
// Logical fonts without a font service: a requested face is granted as asked,
// with the asked character set (DEFAULT_CHARSET is granted as ANSI_CHARSET,
// an empty face as "Arial"), unless a test substitution
// (ZrTestSetFontSubstitution) names what the system grants instead. The
// signature of a granted font is that of its character set
// (TranslateCharsetInfo), unless the substitution gives one. A device
// context starts with a stock font (face "System", ANSI_CHARSET).
typedef void* HGDIOBJ;
typedef struct ZrFont* HFONT;

#define LF_FACESIZE 32

#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define SYMBOL_CHARSET 2
#define MAC_CHARSET 77
#define SHIFTJIS_CHARSET 128
#define HANGEUL_CHARSET 129
#define JOHAB_CHARSET 130
#define GB2312_CHARSET 134
#define CHINESEBIG5_CHARSET 136
#define GREEK_CHARSET 161
#define TURKISH_CHARSET 162
#define VIETNAMESE_CHARSET 163
#define HEBREW_CHARSET 177
#define ARABIC_CHARSET 178
#define BALTIC_CHARSET 186
#define RUSSIAN_CHARSET 204
#define THAI_CHARSET 222
#define EASTEUROPE_CHARSET 238
#define OEM_CHARSET 255

#define CP_SYMBOL 42

struct LOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
};

// Unicode subset bits (fsUsb) and code-page bits (fsCsb) of a font.
struct FONTSIGNATURE {
  DWORD fsUsb[4];
  DWORD fsCsb[2];
};

struct CHARSETINFO {
  UINT ciCharset;
  UINT ciACP;
  FONTSIGNATURE fs;
};

// What the first argument of TranslateCharsetInfo holds.
#define TCI_SRCCHARSET 1   // a character set, cast to the pointer
#define TCI_SRCCODEPAGE 2  // a code page, cast to the pointer
#define TCI_SRCFONTSIG 3   // points to the two code-page words of a signature

// A font for the logical font; the face is read up to its NUL within
// LF_FACESIZE bytes. Null for a null argument or when memory runs out.
ZR_PLATFORM_API HFONT CreateFontIndirectA(const LOGFONTA* font);
// The stock object of `index`: DEFAULT_PALETTE only; null otherwise.
ZR_PLATFORM_API HGDIOBJ GetStockObject(int index);
// Selects a font into a live device context and returns the font selected
// before (the stock font at first); null for an unknown context or object.
ZR_PLATFORM_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
// Frees a font or palette; a context that still has it selected falls back
// to the stock object, and a metafile context that recorded a palette
// records its deletion. TRUE, doing nothing, for a stock object; FALSE for
// an unknown object.
ZR_PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// The face of the context's font, NUL-terminated, cut to `count` - 1 bytes;
// returns the bytes copied with the NUL. With a null `face`, the bytes the
// face needs with its NUL. 0 for an unknown context or a count below 1.
ZR_PLATFORM_API int GetTextFaceA(HDC dc, int count, LPSTR face);
// The character set of the context's font; its signature goes to
// `signature` when that is not null. DEFAULT_CHARSET (and a zero signature)
// for an unknown context. `flags` must be 0.
ZR_PLATFORM_API int GetTextCharsetInfo(HDC dc, FONTSIGNATURE* signature, DWORD flags);
// Fills `info` with the character set, ANSI or symbol code page and
// signature of the fifteen Windows character sets of the code pages 1250 to
// 1258, 874, 932, 936, 949, 950 and 1361, and of SYMBOL_CHARSET (code page
// CP_SYMBOL), found by what `source` holds as `flags` says. FALSE, `info`
// unchanged, for anything else (MAC_CHARSET and OEM_CHARSET among them).
ZR_PLATFORM_API BOOL TranslateCharsetInfo(DWORD* source, CHARSETINFO* info, DWORD flags);

#endif  // !_WIN32

#endif  // ZR_PLATFORM_GDI_H_
