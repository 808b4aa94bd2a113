// The stand-in fonts: what a requested font is granted, with and without a
// test substitution, the character-set table, and handles that are checked.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "gdi.h"
#include "testing_user_gdi.h"
#include "user.h"

namespace {

LOGFONTA Request(const char* face, BYTE charset) {
  LOGFONTA font{};
  font.lfHeight = -200;
  font.lfWeight = 400;
  font.lfCharSet = charset;
  // Copies at most LF_FACESIZE - 1 characters; the zeroed structure supplies the terminator when a
  // name is cut.
  std::strncpy(font.lfFaceName, face, LF_FACESIZE - 1);
  return font;
}

// A screen context for the test's lifetime; substitutions are cleared.
class GdiFonts : public testing::Test {
 protected:
  void SetUp() override {
    // A fixed resolution, set before the context is fetched, keeps the test independent of the
    // machine it runs on.
    ZrTestSetScreenResolution(96, 96);
    m_dc = GetDC(nullptr);
    ASSERT_NE(m_dc, nullptr);
  }
  void TearDown() override {
    ReleaseDC(nullptr, m_dc);
    ZrTestSetScreenResolution(0, 0);
    // Substitutions outlive a single context, so without this they would change the fonts granted
    // to later tests.
    ZrTestClearFontSubstitutions();
  }

  // The face and charset the context reports with `request` selected, and
  // the signature it reports.
  std::string Granted(const LOGFONTA& request, int* charset, FONTSIGNATURE* signature) {
    HFONT font = CreateFontIndirectA(&request);
    EXPECT_NE(font, nullptr);
    // SelectObject returns the object it replaces. It is kept to be put back, because the font
    // must be out of the context before it is deleted.
    HGDIOBJ previous = SelectObject(m_dc, font);
    EXPECT_NE(previous, nullptr);
    char face[LF_FACESIZE] = {};
    GetTextFaceA(m_dc, LF_FACESIZE, face);
    *charset = GetTextCharsetInfo(m_dc, signature, 0);
    // Getting the same font back proves that it was the one selected while the face and charset
    // were read.
    EXPECT_EQ(SelectObject(m_dc, previous), font);
    EXPECT_TRUE(DeleteObject(font));
    return face;
  }

  HDC m_dc = nullptr;
};

TEST_F(GdiFonts, AFaceIsGrantedAsAskedWithTheSignatureOfItsCharacterSet) {
  // Compared at the end: Granted creates and deletes a font on every call, so the number of live
  // fonts must not change.
  const SIZE_T live = ZrTestLiveFonts();
  int charset = -1;
  FONTSIGNATURE signature{};
  EXPECT_EQ(Granted(Request("Cambria", RUSSIAN_CHARSET), &charset, &signature), "Cambria");
  EXPECT_EQ(charset, RUSSIAN_CHARSET);
  // Russian has the bit 0x4 in the character-set table, and below DEFAULT_CHARSET is resolved to
  // ANSI with the bit 0x1.
  EXPECT_EQ(signature.fsCsb[0], 0x4u);
  EXPECT_NE(signature.fsUsb[0], 0u);
  EXPECT_EQ(Granted(Request("Cambria", DEFAULT_CHARSET), &charset, &signature), "Cambria");
  EXPECT_EQ(charset, ANSI_CHARSET);
  EXPECT_EQ(signature.fsCsb[0], 0x1u);
  // An empty name leaves the choice of face open, and the answer is Arial.
  EXPECT_EQ(Granted(Request("", ANSI_CHARSET), &charset, &signature), "Arial");
  EXPECT_EQ(Granted(Request("Chicago", MAC_CHARSET), &charset, &signature), "Chicago");
  EXPECT_EQ(charset, MAC_CHARSET);
  EXPECT_EQ(signature.fsCsb[0], 0u);  // a character set without a table row
  EXPECT_EQ(ZrTestLiveFonts(), live);
}

TEST_F(GdiFonts, ASubstitutionGrantsAnotherFaceCharsetAndSignature) {
  ZrTestSetFontSubstitution("Missing Face", "Arial", ANSI_CHARSET, nullptr);
  // The first group is the Unicode ranges, the second the code pages: 0x20001 is the Shift-JIS bit
  // 0x20000 together with the ANSI bit 0x1.
  FONTSIGNATURE wide{{0x3, 0, 0, 0}, {0x20001, 0}};
  ZrTestSetFontSubstitution("Mincho", "Mincho", SHIFTJIS_CHARSET, &wide);
  int charset = -1;
  FONTSIGNATURE signature{};
  // The name differs from the registered one only in case, so this shows that the match ignores
  // case.
  EXPECT_EQ(Granted(Request("missing FACE", ANSI_CHARSET), &charset, &signature), "Arial");
  // The face stays as asked and only the charset changes, from the requested ANSI to Shift-JIS.
  EXPECT_EQ(Granted(Request("Mincho", ANSI_CHARSET), &charset, &signature), "Mincho");
  EXPECT_EQ(charset, SHIFTJIS_CHARSET);
  EXPECT_EQ(signature.fsCsb[0], 0x20001u);
  // A null replacement removes the entry, after which the request is granted as asked again.
  ZrTestSetFontSubstitution("Mincho", nullptr, 0, nullptr);  // removed
  EXPECT_EQ(Granted(Request("Mincho", ANSI_CHARSET), &charset, &signature), "Mincho");
  EXPECT_EQ(charset, ANSI_CHARSET);
}

TEST_F(GdiFonts, FaceIsCutToTheBufferAndHandlesAreChecked) {
  LOGFONTA request = Request("Times New Roman", ANSI_CHARSET);
  HFONT font = CreateFontIndirectA(&request);
  SelectObject(m_dc, font);
  char face[8];
  // Without a buffer the call returns the size needed: 15 characters and the terminator make 16.
  EXPECT_EQ(GetTextFaceA(m_dc, 0, nullptr), 16);
  // The result counts the terminator, so a buffer of 6 holds the five letters of "Times" and its
  // end.
  EXPECT_EQ(GetTextFaceA(m_dc, 6, face), 6);
  EXPECT_STREQ(face, "Times");
  EXPECT_EQ(GetTextFaceA(m_dc, 0, face), 0);

  // A deleted font leaves the context with the stock font.
  EXPECT_TRUE(DeleteObject(font));
  // The handle is no longer known after the first delete, so a second one fails.
  EXPECT_FALSE(DeleteObject(font));
  char stock[LF_FACESIZE];
  GetTextFaceA(m_dc, LF_FACESIZE, stock);
  EXPECT_STREQ(stock, "System");

  // The address of an unrelated local stands for a handle that was never issued; each call must
  // refuse it.
  HDC unknown = reinterpret_cast<HDC>(&request);
  EXPECT_EQ(SelectObject(unknown, font), nullptr);
  EXPECT_EQ(SelectObject(m_dc, reinterpret_cast<HGDIOBJ>(&request)), nullptr);
  EXPECT_EQ(GetTextFaceA(unknown, LF_FACESIZE, stock), 0);
  // Filled with ones to show that a failing call clears the signature and does not leave old bits
  // behind.
  FONTSIGNATURE signature{{1, 1, 1, 1}, {1, 1}};
  EXPECT_EQ(GetTextCharsetInfo(unknown, &signature, 0), DEFAULT_CHARSET);
  EXPECT_EQ(signature.fsCsb[0], 0u);
  EXPECT_EQ(CreateFontIndirectA(nullptr), nullptr);
  EXPECT_FALSE(DeleteObject(nullptr));
}

TEST(TranslateCharsetInfo, TheCharacterSetTable) {
  struct Row {
    UINT charset;
    UINT codePage;
    DWORD bit;
  };
  const Row rows[] = {
      {ANSI_CHARSET, 1252, 0x1},         {EASTEUROPE_CHARSET, 1250, 0x2},
      {RUSSIAN_CHARSET, 1251, 0x4},      {GREEK_CHARSET, 1253, 0x8},
      {TURKISH_CHARSET, 1254, 0x10},     {HEBREW_CHARSET, 1255, 0x20},
      {ARABIC_CHARSET, 1256, 0x40},      {BALTIC_CHARSET, 1257, 0x80},
      {VIETNAMESE_CHARSET, 1258, 0x100}, {THAI_CHARSET, 874, 0x10000},
      {SHIFTJIS_CHARSET, 932, 0x20000},  {GB2312_CHARSET, 936, 0x40000},
      {HANGEUL_CHARSET, 949, 0x80000},   {CHINESEBIG5_CHARSET, 950, 0x100000},
      {JOHAB_CHARSET, 1361, 0x200000},   {SYMBOL_CHARSET, CP_SYMBOL, 0x80000000},
  };
  // Looks each row up in three directions, by charset, by code page and by signature bit, and
  // expects to land on the same row each time. For the first two the pointer argument carries the
  // number itself; only TCI_SRCFONTSIG takes a real pointer.
  for (const Row& row : rows) {
    CHARSETINFO info{};
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR{row.charset}), &info,
                                     TCI_SRCCHARSET))
        << row.charset;
    EXPECT_EQ(info.ciCharset, row.charset);
    EXPECT_EQ(info.ciACP, row.codePage);
    EXPECT_EQ(info.fs.fsCsb[0], row.bit);
    CHARSETINFO by_page{};
    ASSERT_TRUE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR{row.codePage}), &by_page,
                                     TCI_SRCCODEPAGE));
    EXPECT_EQ(by_page.ciCharset, row.charset);
    // A signature has two code page words, and all the table's bits lie in the first.
    DWORD bits[2] = {row.bit, 0};
    CHARSETINFO by_bit{};
    ASSERT_TRUE(TranslateCharsetInfo(bits, &by_bit, TCI_SRCFONTSIG));
    EXPECT_EQ(by_bit.ciCharset, row.charset);
  }
  CHARSETINFO info{};
  // A marker value: the failing lookups below must leave the result untouched.
  info.ciACP = 7;
  // Three real charsets without a row, and 300, which does not fit in the byte a charset occupies
  // in LOGFONTA.
  for (UINT charset : {UINT{DEFAULT_CHARSET}, UINT{MAC_CHARSET}, UINT{OEM_CHARSET}, 300u}) {
    EXPECT_FALSE(
        TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR{charset}), &info, TCI_SRCCHARSET));
  }
  EXPECT_EQ(info.ciACP, 7u);
  // 9 is none of the three source kinds used above, so the lookup itself is refused.
  EXPECT_FALSE(TranslateCharsetInfo(reinterpret_cast<DWORD*>(UINT_PTR{0}), &info, 9));
}

}  // namespace
