// The font table part, the font registry and its lookups, and the check of
// faces against the graphics service.
#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "gdi.h"
#include "import/fonts/font_probe.h"
#include "runtime/names/name_tables.h"
#include "runtime/text/wide_string.h"
#include "support/test_paths.h"
#include "testing_user_gdi.h"

namespace {

// Tests the path from a package's font table part to the font registry, and the lookups that later
// add to it. A package is built in memory or read from the corpus, opened by an OpenedPackage, and
// ReadFontTable fills fontState().fonts in document order before the default font is looked up or
// appended. The registry tests skip the package and call the lookups on a bare FontProbe. Entries
// are compared by face and charset after normalisation, and the lookups differ in whether they
// return a 0-based index or a 1-based number. The signature check depends on a process-wide screen
// setting, so tests needing it set it up and take it down themselves.
const std::string kW = package_text::kWordNamespace;
constexpr const char* kFontTableType =
    "application/vnd.openxmlformats-officedocument.wordprocessingml.fontTable+xml";

// The caller passes just the w:font elements; the root element and the binding of the w prefix are
// added here. An empty string therefore still gives a well-formed part with no fonts.
Bytes WithFontTable(const std::string& fonts) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.AddOverride("/word/fontTable.xml", kFontTableType)
      .Set("word/fontTable.xml", "<w:fonts xmlns:w=\"" + kW + "\">" + fonts + "</w:fonts>");
  return builder.Build();
}

// Gives the process a screen for the font check, and takes it away again.
class ScreenForFontCheck {
 public:
  ScreenForFontCheck() { ZrTestSetScreenResolution(96, 96); }
  // Substitutions and resolution are process-wide, so they must be undone even when a test stops
  // early. Left in place, a screen would make later tests run the font check, and those expecting
  // hasSignature 0 would fail.
  ~ScreenForFontCheck() {
    ZrTestClearFontSubstitutions();
    ZrTestSetScreenResolution(0, 0);
  }
};

// The ids serve as indexes into the name tables. If an entry were inserted in a table without
// moving the ids, a reader would match the wrong element or attribute, and this test shows which
// id slipped.
TEST(FontNameIdsTest, NameTheTableEntries) {
  const std::vector<std::pair<ElementId, WideString>> elements = {
      {kElementAccent1, WTEXT("accent1")},
      {kElementAccent6, WTEXT("accent6")},
      {kElementCharset, WTEXT("charset")},
      {kElementClrScheme, WTEXT("clrScheme")},
      {kElementCs, WTEXT("cs")},
      {kElementDk1, WTEXT("dk1")},
      {kElementDk2, WTEXT("dk2")},
      {kElementEa, WTEXT("ea")},
      {kElementFamily, WTEXT("family")},
      {kElementFolHlink, WTEXT("folHlink")},
      {kElementFontScheme, WTEXT("fontScheme")},
      {kElementHlink, WTEXT("hlink")},
      {kElementLatin, WTEXT("latin")},
      {kElementLt1, WTEXT("lt1")},
      {kElementLt2, WTEXT("lt2")},
      {kElementMajorFont, WTEXT("majorFont")},
      {kElementMinorFont, WTEXT("minorFont")},
      {kElementPitch, WTEXT("pitch")},
      {kElementSig, WTEXT("sig")},
      {kElementSym, WTEXT("sym")},
      {kElementTheme, WTEXT("theme")},
      {kElementThemeElements, WTEXT("themeElements")},
  };
  for (const auto& [id, name] : elements) EXPECT_TRUE(kElementNames[id] == name) << id;
  const std::vector<std::pair<AttributeId, WideString>> attributes = {
      {kAttributeChar, WTEXT("char")},         {kAttributeCharset, WTEXT("charset")},
      {kAttributeCsb0, WTEXT("csb0")},         {kAttributeCsb1, WTEXT("csb1")},
      {kAttributeFont, WTEXT("font")},         {kAttributePitchFamily, WTEXT("pitchFamily")},
      {kAttributeTypeface, WTEXT("typeface")}, {kAttributeUsb0, WTEXT("usb0")},
      {kAttributeUsb3, WTEXT("usb3")},
  };
  for (const auto& [id, name] : attributes) EXPECT_TRUE(kAttributeNames[id] == name) << id;
  EXPECT_TRUE(kContentTypeNames[kContentTypeTheme] ==
              WideString(WTEXT("application/vnd.openxmlformats-officedocument.theme+xml")));
}

TEST(FontTableTest, ReadsEntriesInOrderAndAddsTheDefaultFont) {
  // Seven w:font elements go in and five come out: the one with an empty name and the one without
  // a name are dropped. The default font then makes six. The charsets are hexadecimal text, so
  // "CC" is 204.
  OpenedPackage package(WithFontTable(
      "<w:font w:name=\"Arial CE\"><w:charset w:val=\"00\"/><w:family w:val=\"swiss\"/>"
      "<w:pitch w:val=\"variable\"/>"
      "<w:sig w:usb0=\"E0002AFF\" w:usb1=\"C0007843\" w:usb2=\"00000009\" w:usb3=\"0\""
      " w:csb0=\"000001FF\" w:csb1=\"00000000\"/></w:font>"
      "<w:font w:name=\"Symbol\"><w:charset w:val=\"02\"/><w:family w:val=\"roman\"/>"
      "<w:pitch w:val=\"variable\"/></w:font>"
      "<w:font w:name=\"Odd\"><w:charset w:val=\"8\"/><w:family w:val=\"Swiss\"/>"
      "<w:pitch w:val=\"fixed\"/><w:unknown/><w:family w:val=\"auto\"/></w:font>"
      "<w:font w:name=\"\"><w:charset w:val=\"CC\"/></w:font>"
      "<w:font><w:charset w:val=\"CC\"/></w:font>"
      "<w:font w:name=\"Dup\"><w:charset w:val=\"A1\"/></w:font>"
      "<w:font w:name=\"Dup\"><w:charset w:val=\"cc\"/></w:font>"));
  ASSERT_EQ(package.code, 0);
  ASSERT_EQ(package.Run([](FontProbe& p) { p.ReadFontTable(); }), 0);
  FontProbe& probe = package.probe;
  ASSERT_EQ(probe.fontState().fonts.size(), 6u);

  // " CE" with charset 00: the base face with charset 238.
  EXPECT_EQ(probe.FaceOf(0), "Arial");
  EXPECT_EQ(probe.fontState().fonts[0].charset, 238);
  // Family swiss (0x20) combined with variable pitch (0x02).
  EXPECT_EQ(probe.fontState().fonts[0].pitchAndFamily, 0x22);
  EXPECT_EQ(probe.fontState().fonts[0].signature.fsUsb[0], 0xE0002AFFu);
  EXPECT_EQ(probe.fontState().fonts[0].signature.fsUsb[1], 0xC0007843u);
  EXPECT_EQ(probe.fontState().fonts[0].signature.fsUsb[3], 0u);  // "0" does not read: unchanged
  EXPECT_EQ(probe.fontState().fonts[0].signature.fsCsb[0], 0x1FFu);
  EXPECT_EQ(probe.fontState().fonts[0].hasSignature, 1);

  EXPECT_EQ(probe.fontState().fonts[1].charset, 2);
  EXPECT_EQ(probe.fontState().fonts[1].pitchAndFamily, 0x12);
  EXPECT_EQ(probe.fontState().fonts[1].hasSignature, 0);  // no screen: no check

  // A one-digit charset and unknown words change nothing.
  EXPECT_EQ(probe.FaceOf(2), "Odd");
  EXPECT_EQ(probe.fontState().fonts[2].charset, 0);
  // Just the fixed pitch (0x01) was taken. Family words are case-sensitive, so "Swiss" leaves the
  // family at 0, and "auto" after it adds nothing.
  EXPECT_EQ(probe.fontState().fonts[2].pitchAndFamily, 0x01);

  // Equal names are not merged.
  EXPECT_EQ(probe.FaceOf(3), "Dup");
  EXPECT_EQ(probe.fontState().fonts[3].charset, 0xA1);
  // The lower-case "cc" reads the same as "CC".
  EXPECT_EQ(probe.fontState().fonts[4].charset, 0xCC);

  // The default font follows, with its pitch and family.
  EXPECT_EQ(probe.FaceOf(5), "Times New Roman");
  EXPECT_EQ(probe.fontState().fonts[5].pitchAndFamily, 0x12);
  EXPECT_EQ(probe.fontState().fonts[5].height, -200);
  EXPECT_EQ(probe.fontState().fonts[5].weight, 400);
  EXPECT_EQ(probe.fontState().fonts[5].quality, 2);
  // A 0-based index into the registry. The run defaults must name the same entry in each of their
  // font fields, so that text without a font of its own resolves to it.
  EXPECT_EQ(probe.fontState().defaultFont, 5);
  for (const int32_t font : probe.formattingState().runDefaults.fonts) EXPECT_EQ(font, 5);
}

// A missing font table part is no error: the call returns code 0 and the default font becomes
// entry 0.
TEST(FontTableTest, WithoutAPartOnlyTheDefaultFont) {
  OpenedPackage package(PackageBuilder::MinimalDocument().Build());
  ASSERT_EQ(package.code, 0);
  ASSERT_EQ(package.Run([](FontProbe& p) { p.ReadFontTable(); }), 0);
  ASSERT_EQ(package.probe.fontState().fonts.size(), 1u);
  EXPECT_EQ(package.probe.FaceOf(0), "Times New Roman");
  EXPECT_EQ(package.probe.fontState().defaultFont, 0);
}

TEST(FontTableTest, AnExistingDefaultEntryTakesItsPitchWhenItHasNone) {
  OpenedPackage package(WithFontTable("<w:font w:name=\"Times New Roman\"/>"));
  ASSERT_EQ(package.Run([](FontProbe& p) { p.ReadFontTable(); }), 0);
  // Normalisation gave the table's entry 0x12 already; one entry only.
  ASSERT_EQ(package.probe.fontState().fonts.size(), 1u);
  EXPECT_EQ(package.probe.fontState().fonts[0].pitchAndFamily, 0x12);

  // The second half needs no document: it places an entry without a pitch in the registry and
  // looks it up through the current font record.
  FontProbe probe;
  probe.fontState().fonts.emplace_back();
  probe.fontState().fonts[0].SetFaceName(WTEXT("Face"));
  probe.fontState().currentFont.SetFaceName(WTEXT("Face"));
  probe.fontState().currentFont.pitchAndFamily = 0x31;
  EXPECT_EQ(probe.FindOrAddCurrentFont(), 0);
  // The stored entry had pitch/family 0 and so takes over 0x31 from the record that found it.
  EXPECT_EQ(probe.fontState().fonts[0].pitchAndFamily, 0x31);
  probe.fontState().currentFont.pitchAndFamily = 0x22;
  EXPECT_EQ(probe.FindOrAddCurrentFont(), 0);
  // Once the entry has a value, a later lookup with 0x22 finds it and leaves it alone. Pitch and
  // family are thus not part of the comparison.
  EXPECT_EQ(probe.fontState().fonts[0].pitchAndFamily, 0x31);
  // Another charset is another entry.
  probe.fontState().currentFont.charset = 161;
  EXPECT_EQ(probe.FindOrAddCurrentFont(), 1);
}

TEST(FontTableTest, MalformedPartAndActivePhase) {
  PackageBuilder builder = PackageBuilder::MinimalDocument();
  builder.AddOverride("/word/fontTable.xml", kFontTableType)
      .Set("word/fontTable.xml", "<w:fonts xmlns:w=\"" + kW + "\"><w:font>");
  // Both w:font and w:fonts are left open, so the parser reaches the end of the part inside them
  // and the read fails with code 2.
  OpenedPackage broken(builder.Build());
  EXPECT_EQ(broken.Run([](FontProbe& p) { p.ReadFontTable(); }), 2);

  OpenedPackage busy(WithFontTable(""));
  // Marks another part as being read. Starting the font table in that state is refused with code 9
  // before anything is stored; not even the default font is added.
  busy.probe.xmlState().partPhase = PartPhase::Styles;
  EXPECT_EQ(busy.Run([](FontProbe& p) { p.ReadFontTable(); }), 9);
  EXPECT_TRUE(busy.probe.fontState().fonts.empty());
}

TEST(FontRegistryTest, LongFacesAreStoredAndFoundCutTo31Units) {
  // The face array has 32 units, the last one for the terminating zero. A lookup must cut the
  // requested name in the same way before comparing, or a 40-unit name would never match its own
  // entry and would be added again each time.
  FontProbe probe;
  const WideString long_face = WTEXT("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");  // 40
  ASSERT_EQ(long_face.size(), 40u);
  EXPECT_EQ(probe.FindOrAddFont(long_face), 0);
  EXPECT_EQ(probe.fontState().fonts[0].Face(), long_face.substr(0, 31));
  EXPECT_EQ(probe.fontState().fonts[0].face[31], 0);
  // The same long name, and its 31-unit cut, find the entry again.
  EXPECT_EQ(probe.FindOrAddFont(long_face), 0);
  EXPECT_EQ(probe.FindOrAddFont(long_face.substr(0, 31)), 0);
  // The comparison covers the whole stored name, not a prefix: 30 units do not match the 31-unit
  // entry, so a second one is added.
  EXPECT_EQ(probe.FindOrAddFont(long_face.substr(0, 30)), 1);
  EXPECT_EQ(probe.fontState().fonts.size(), 2u);
}

TEST(FontRegistryTest, FindOrAddFontNormalisesNewFacesAndKeepsTheCurrentRecord) {
  FontProbe probe;
  // The lookup by name works through the current font record, so recognisable values are put there
  // first. They must be back after the calls, whether an entry was added or found.
  probe.fontState().currentFont.SetFaceName(WTEXT("Scratch"));
  probe.fontState().currentFont.charset = 77;
  EXPECT_EQ(probe.FindOrAddFont(WTEXT("Wingdings")), 0);
  EXPECT_EQ(probe.fontState().fonts[0].charset, 2);
  EXPECT_EQ(probe.FindOrAddFont(WTEXT("Arial Cyr")), 1);
  EXPECT_EQ(probe.FaceOf(1), "Arial");
  EXPECT_EQ(probe.fontState().fonts[1].charset, 204);
  // The request is normalised before the search. The bare name therefore meets the stored entry,
  // whose charset has become 2, instead of adding a second one.
  EXPECT_EQ(probe.FindOrAddFont(WTEXT("Wingdings")), 0);
  EXPECT_TRUE(probe.fontState().currentFont.Face() == WTEXT("Scratch"));
  EXPECT_EQ(probe.fontState().currentFont.charset, 77);
}

// This lookup returns a 1-based number, unlike FindOrAddFont, which returns a 0-based index.
// Adding 1 or leaving it out at a call site picks the neighbouring font.
TEST(FontRegistryTest, PreferCharsetChoosesSymbolOrEqualThenLastAnsiThenFirst) {
  struct Case {
    WideString request;             // " CE" asks for charset 238
    std::vector<uint8_t> charsets;  // registry entries named "Face"
    int32_t expected;               // 1-based
  };
  // For "Face CE" the search is for "Face" with charset 238. With {161, 0, 2, 238} the symbol
  // entry in third place wins although the fourth is an exact match. With {161, 0, 0, 186} nothing
  // matches, and the later of the two charset-0 entries gives 3.
  const std::vector<Case> cases = {
      {WTEXT("Face CE"), {161, 0, 2, 238}, 3},  // symbol first
      {WTEXT("Face CE"), {161, 0, 238}, 3},     // then the normalised charset
      {WTEXT("Face"), {161, 0}, 2},             // charset 0 asked for
      {WTEXT("Face CE"), {161, 0, 0, 186}, 3},  // else the last charset-0 entry
      {WTEXT("Face CE"), {161, 186}, 1},        // else the first entry
      {WTEXT("Face CE"), {}, 1},                // none: a new entry
  };
  for (const Case& c : cases) {
    FontProbe probe;
    for (const uint8_t charset : c.charsets) {
      FontTableEntry entry;
      entry.SetFaceName(WTEXT("Face"));
      entry.charset = charset;
      probe.fontState().fonts.push_back(entry);
    }
    probe.fontState().currentFont.SetFaceName(WTEXT("Scratch"));
    EXPECT_EQ(probe.FindOrAddFontPreferCharset(c.request.data(), c.request.size()), c.expected)
        << c.charsets.size();
    // As long as an entry with the name exists, nothing is appended, even if no charset fits. Just
    // the empty registry grows, to one entry.
    EXPECT_EQ(probe.fontState().fonts.size(), c.charsets.empty() ? 1u : c.charsets.size());
    EXPECT_TRUE(probe.fontState().currentFont.Face() == WTEXT("Scratch"));
  }
  {
    FontProbe probe;
    const WideString face = WTEXT("Face CE");
    probe.FindOrAddFontPreferCharset(face.data(), face.size());
    EXPECT_EQ(probe.FaceOf(0), "Face");
    EXPECT_EQ(probe.fontState().fonts[0].charset, 238);
  }
  // The normalised charset counts as equal: " Greek" asks for 161.
  FontProbe probe;
  for (const uint8_t charset : {0, 161}) {
    FontTableEntry entry;
    entry.SetFaceName(WTEXT("Arial"));
    entry.charset = charset;
    probe.fontState().fonts.push_back(entry);
  }
  const WideString greek = WTEXT("Arial Greek");
  // "Arial Greek" is cut to "Arial" with charset 161, which is the second entry; the charset-0
  // entry before it is passed over.
  EXPECT_EQ(probe.FindOrAddFontPreferCharset(greek.data(), greek.size()), 2);
  // A new symbol face is appended normalised.
  const WideString wingdings = WTEXT("WingDings");
  // The appended entry has index 2, hence the number 3.
  EXPECT_EQ(probe.FindOrAddFontPreferCharset(wingdings.data(), wingdings.size()), 3);
  EXPECT_EQ(probe.FaceOf(2), "Wingdings");
  EXPECT_EQ(probe.fontState().fonts[2].charset, 2);
}

// An index equal to the size and a negative one both fail with code 9, so callers may pass an
// index on without checking it first.
TEST(FontRegistryTest, FontAtChecksTheIndex) {
  FontProbe probe;
  probe.FindOrAddFont(WTEXT("Arial"));
  EXPECT_EQ(CodeOf([&] { probe.FontAt(0); }), 0);
  EXPECT_EQ(CodeOf([&] { probe.FontAt(1); }), 9);
  EXPECT_EQ(CodeOf([&] { probe.FontAt(-1); }), 9);
}

TEST(FontCheckTest, AGrantedFaceGivesItsSignatureAndASubstitutedOneNone) {
  ScreenForFontCheck screen;
  FONTSIGNATURE greek{{0x81, 0, 0, 0}, {0x8, 0}};
  ZrTestSetFontSubstitution("Known Greek", "Known Greek", GREEK_CHARSET, &greek);
  // The service answers a request for "Missing" with "Arial". A returned name that differs from
  // the requested one means the face is not there, and its signature must not be taken.
  ZrTestSetFontSubstitution("Missing", "Arial", ANSI_CHARSET, nullptr);
  // Taken before the checks, so that the comparison at the end shows that fonts created for them
  // were released again.
  const SIZE_T fonts_before = ZrTestLiveFonts();

  FontProbe probe;
  EXPECT_EQ(probe.FindOrAddFont(WTEXT("Known Greek")), 0);
  EXPECT_EQ(probe.fontState().fonts[0].hasSignature, 1);
  EXPECT_TRUE(probe.fontState().fonts[0].signature == greek);

  EXPECT_EQ(probe.FindOrAddFont(WTEXT("Missing")), 1);
  EXPECT_EQ(probe.fontState().fonts[1].hasSignature, 0);
  EXPECT_TRUE(probe.fontState().fonts[1].signature == FONTSIGNATURE{});

  // A signature from the document is kept: no check.
  FontTableEntry entry;
  entry.SetFaceName(WTEXT("Known Greek"));
  entry.signature = FONTSIGNATURE{{1, 0, 0, 0}, {0x1, 0}};
  probe.fontState().currentFont = entry;
  // Charset 161 keeps this record from matching entry 0, so the call appends it as entry 2 and its
  // own signature can be observed.
  probe.fontState().currentFont.charset = 161;
  EXPECT_EQ(probe.FindOrAddCurrentFont(), 2);
  // The service would have given 0x8 here; 0x1 shows that the value already in the record was
  // kept.
  EXPECT_EQ(probe.fontState().fonts[2].signature.fsCsb[0], 0x1u);
  EXPECT_EQ(ZrTestLiveFonts(), fonts_before);
  EXPECT_EQ(ZrTestLiveDeviceContexts(), 0u);
}

// The buffer holds 32 bytes including the terminating zero. Names that are too long are cut at a
// character boundary and still count as success; a code page that cannot be used returns false.
TEST(FontCheckTest, TheAnsiFaceTakesAtMost31Bytes) {
  char out[LF_FACESIZE];
  EXPECT_TRUE(FaceToCodePage(WTEXT("Arial"), 1252, out, sizeof(out)));
  EXPECT_STREQ(out, "Arial");
  // 30 ASCII units and a two-byte UTF-8 character: the character does not
  // fit whole in 31 bytes and is left out.
  WideString face(30, WTEXT('a'));
  face += WTEXT('\u00E9');
  EXPECT_TRUE(FaceToCodePage(face, CP_UTF8, out, sizeof(out)));
  EXPECT_EQ(std::string(out), std::string(30, 'a'));
  // A surrogate pair is never split.
  WideString pair(29, WTEXT('b'));
  // The character is two wide units and four UTF-8 bytes. 29 + 4 = 33 bytes exceed 31, so it is
  // left out whole, although two bytes would still be free.
  pair += WTEXT("\U0001F600");
  EXPECT_TRUE(FaceToCodePage(pair, CP_UTF8, out, sizeof(out)));
  EXPECT_EQ(std::string(out), std::string(29, 'b'));
  EXPECT_FALSE(FaceToCodePage(WTEXT("Arial"), 12345, out, sizeof(out)));
}

// A file that cannot be opened gives an empty result instead of an error, so the caller has to
// check for that.
Bytes ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

TEST(FontTableCorpusTest, ReadsTheFontTableOfARealDocument) {
  if (!CorpusPresent()) GTEST_SKIP() << CorpusAbsentMessage();
  const std::string path = CorpusDir() + "/docx4j/themeFontLang.docx";
  const Bytes bytes = ReadFile(path);
  ASSERT_FALSE(bytes.empty()) << "cannot read " << path;
  OpenedPackage package(bytes);
  ASSERT_EQ(package.code, 0);
  ASSERT_EQ(package.Run([](FontProbe& p) { p.ReadFontTable(); }), 0);
  FontProbe& probe = package.probe;
  const std::vector<std::string> faces = {"Symbol",           "Times New Roman", "Wingdings",
                                          "Courier New",      "Calibri",         "Malgun Gothic",
                                          "Cambria",          "Arial",           "Consolas",
                                          "Tahoma",           "Lucida Console",  "Verdana",
                                          "Cambria Math",     "SimSun",          "MS Mincho",
                                          "Arial Unicode MS", "MS Gothic",       "Cordia New",
                                          "MingLiU",          "Gulim",           "Mangal"};
  // The count equals the document's own list, so the default font was found there and not
  // appended.
  ASSERT_EQ(probe.fontState().fonts.size(), faces.size());
  for (size_t i = 0; i < faces.size(); ++i) EXPECT_EQ(probe.FaceOf(i), faces[i]) << i;
  // The document's Times New Roman is the default font.
  EXPECT_EQ(probe.fontState().defaultFont, 1);
  EXPECT_EQ(probe.fontState().fonts[0].charset, 2);
  EXPECT_EQ(probe.fontState().fonts[0].signature.fsCsb[0], 0x80000000u);
  EXPECT_EQ(probe.fontState().fonts[0].hasSignature, 1);
  EXPECT_EQ(probe.fontState().fonts[1].signature.fsUsb[0], 0xE0002AFFu);
  EXPECT_EQ(probe.fontState().fonts[1].pitchAndFamily, 0x12);
  EXPECT_EQ(probe.fontState().fonts[3].pitchAndFamily, 0x31);  // modern, fixed
  EXPECT_EQ(probe.fontState().fonts[14].charset, 128);         // MS Mincho
  EXPECT_EQ(probe.fontState().fonts[15].charset, 128);         // charset "80"

  // Its theme: Cambria and Calibri, empty east-Asian and complex-script
  // faces giving the default font.
  ASSERT_EQ(package.Run([](FontProbe& p) { p.ReadTheme(); }), 0);
  // These are 0-based registry indexes: 6 is Cambria, 4 is Calibri, and 1 is Times New Roman, the
  // default font standing in for the empty faces.
  const std::array<int32_t, 8> theme = {6, 1, 1, 6, 4, 1, 1, 4};
  EXPECT_EQ(probe.styleState().themeFonts, theme);
  // The theme's faces were already registered, so reading it must not add entries.
  EXPECT_EQ(probe.fontState().fonts.size(), faces.size());
}

}  // namespace
