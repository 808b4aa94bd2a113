// The theme part: its major and minor fonts in the eight theme font slots.
#include <gtest/gtest.h>

#include <array>
#include <string>

#include "import/fonts/font_probe.h"

namespace {

constexpr const char* kThemeType = "application/vnd.openxmlformats-officedocument.theme+xml";
constexpr const char* kA = "http://schemas.openxmlformats.org/drawingml/2006/main";
constexpr const char* kMc = "http://schemas.openxmlformats.org/markup-compatibility/2006";

// Colours are present only to be read past; ColoursChangeNothing compares a theme with them to one
// without.
const std::string kColors =
    "<a:clrScheme name=\"Office\"><a:dk1><a:sysClr val=\"windowText\" lastClr=\"000000\"/>"
    "</a:dk1><a:accent1><a:srgbClr val=\"4F81BD\"/></a:accent1></a:clrScheme>";

// Wraps the fragments in a complete theme. Each goes in as raw XML, and an empty `colors` leaves
// out the colour scheme altogether.
std::string Theme(const std::string& colors, const std::string& major, const std::string& minor) {
  return std::string("<a:theme xmlns:a=\"") + kA + "\" xmlns:mc=\"" + kMc +
         "\" name=\"Office\"><a:themeElements>" + colors +
         "<a:fontScheme name=\"Office\"><a:majorFont>" + major + "</a:majorFont><a:minorFont>" +
         minor +
         "</a:minorFont></a:fontScheme><a:fmtScheme name=\"Office\"/></a:themeElements>"
         "<a:objectDefaults/></a:theme>";
}

// Forty characters, longer than the 31 that are kept of a face name.
const std::string k40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn";

// Besides the three faces that count, this holds three that must not become fonts: the one in
// mc:Choice, where the fallback is taken instead, the one given per script and the one inside the
// extension list.
const std::string kMajor =
    "<mc:AlternateContent><mc:Choice Requires=\"x\"><a:latin typeface=\"Choice\"/></mc:Choice>"
    "<mc:Fallback><a:latin typeface=\"Cambria\" panose=\"02040503050406030204\"/></mc:Fallback>"
    "</mc:AlternateContent>"
    "<a:ea typeface=\"SimSun\" charset=\"-122\" pitchFamily=\"2\"/>"
    "<a:cs typeface=\"" +
    k40 +
    "\"/>"
    "<a:font script=\"Jpan\" typeface=\"Per Script\"/><a:extLst><a:latin typeface=\"Ext\"/>"
    "</a:extLst>";
// The empty ea and cs faces register no font; their slots hold index 0, the default font.
const std::string kMinor =
    "<a:latin typeface=\"Arial\"/><a:ea typeface=\"\"/><a:cs typeface=\"\"/>";

// Reads the font table (none: the default font alone, at 0) and the theme.
struct ThemeRead {
  explicit ThemeRead(const std::string* theme, bool with_part = true)
      : package(Build(theme, with_part)) {
    code = package.code;
    // The theme is read only if the package opened; otherwise `code` keeps the opening error.
    if (code == 0) {
      code = package.Run([](FontProbe& p) {
        p.ReadFontTable();
        p.ReadTheme();
      });
    }
  }
  static Bytes Build(const std::string* theme, bool with_part) {
    PackageBuilder builder = PackageBuilder::MinimalDocument();
    if (theme != nullptr) {
      builder.AddOverride("/word/theme/theme1.xml", kThemeType);
      // With `with_part` false the override stays but the part itself is left out, so the package
      // declares a theme that it does not contain.
      if (with_part) builder.Set("word/theme/theme1.xml", *theme);
    }
    return builder.Build();
  }
  OpenedPackage package;
  int32_t code = -1;
};

TEST(ThemeTest, FontSchemeFillsTheSlots) {
  const std::string theme = Theme(kColors, kMajor, kMinor);
  ThemeRead read(&theme);
  ASSERT_EQ(read.code, 0);
  FontProbe& probe = read.package.probe;
  // Registry: the default font, then the theme's new faces in reading order.
  ASSERT_EQ(probe.fontState().fonts.size(), 5u);
  EXPECT_EQ(probe.FaceOf(0), "Times New Roman");
  EXPECT_EQ(probe.FaceOf(1), "Cambria");
  EXPECT_EQ(probe.FaceOf(2), "SimSun");
  // The charset is written as a signed byte: -122 + 256 = 134.
  EXPECT_EQ(probe.fontState().fonts[2].charset, 134);
  EXPECT_EQ(probe.fontState().fonts[2].pitchAndFamily, 2);
  // The long face is cut to its first 31 characters, A to Z and a to e.
  EXPECT_EQ(probe.FaceOf(3), k40.substr(0, 31));
  EXPECT_EQ(probe.FaceOf(4), "Arial");
  // Font indexes by slot. The major Latin face (1) fills slots 0 and 3, with the complex script
  // face (3) and the East Asian face (2) between them; the minor Latin face (4) fills slots 4 and
  // 7, and the two empty faces leave 0 in 5 and 6.
  const std::array<int32_t, 8> expected = {1, 3, 2, 1, 4, 0, 0, 4};
  EXPECT_EQ(probe.styleState().themeFonts, expected);
}

TEST(ThemeTest, ColoursChangeNothing) {
  const std::string with = Theme(kColors, kMajor, kMinor);
  const std::string without = Theme("", kMajor, kMinor);
  ThemeRead a(&with);
  ThemeRead b(&without);
  ASSERT_EQ(a.code, 0);
  ASSERT_EQ(b.code, 0);
  EXPECT_EQ(a.package.probe.styleState().themeFonts, b.package.probe.styleState().themeFonts);
  EXPECT_EQ(a.package.probe.fontState().fonts.size(), b.package.probe.fontState().fonts.size());
}

TEST(ThemeTest, WithoutAThemeEverySlotHoldsTheDefaultFont) {
  const std::string theme = Theme(kColors, kMajor, kMinor);
  // No theme override at all, and an override whose part is missing.
  for (const bool override_only : {false, true}) {
    // The first pass gives no theme, so `with_part` does not matter there; the second declares one
    // without its part.
    ThemeRead read(override_only ? &theme : nullptr, false);
    ASSERT_EQ(read.code, 0);
    // Value-initialised to eight zeros, the index of the default font.
    const std::array<int32_t, 8> expected{};
    EXPECT_EQ(read.package.probe.styleState().themeFonts, expected);
    EXPECT_EQ(read.package.probe.fontState().fonts.size(), 1u);
  }
}

TEST(ThemeTest, AnActivePartPhaseGives9AndMalformedXml2) {
  const std::string theme = Theme("", kMajor, kMinor);
  ThemeRead read(nullptr);
  // The phase is set by hand to look as if the styles part were still being read; ReadTheme then
  // ends with 9.
  read.package.probe.xmlState().partPhase = PartPhase::Styles;
  EXPECT_EQ(read.package.Run([](FontProbe& p) { p.ReadTheme(); }), 9);

  // The root element is never closed.
  const std::string broken = "<a:theme xmlns:a=\"" + std::string(kA) + "\">";
  ThemeRead bad(&broken);
  EXPECT_EQ(bad.code, 2);
}

}  // namespace
