/*
 * Checks text and table helpers one by one, with rows of input and expected result wherever a
 * function maps one value to another. The first upper-casing test attaches and detaches the
 * library around its rows and then sets up the filter heap again, because that state is shared by
 * the whole process. The string length tests build their own memory layout, so that a missing
 * terminator runs into an unreadable page. The symbol font and country tests also check that their
 * tables are in strictly ascending order.
 */
#include "runtime/caller_string.h"
#include "runtime/compound_file.h"
#include "runtime/tables/country_table.h"
#include "runtime/tables/symbol_font_table.h"
#include "runtime/tables/windows1252_table.h"
#include "runtime/upper_case.h"
#include "runtime/xml_entity.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "runtime/filter_heap.h"
#include "runtime/library_entry.h"

namespace {

// Only its address is used, as the module handle given to DllMain.
char g_module;

TEST(ToUpperChar, AsciiDirectlyOthersThroughTheSystem) {
  // Attaching notes the NT platform, which upper-cases through CharUpperW.
  ASSERT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(&g_module), DLL_PROCESS_ATTACH, nullptr));
  // The rows depend on this: U+00B5 and U+0450 change case here, but the code page route in the
  // next test leaves them alone.
  ASSERT_TRUE(IsNtPlatform());
  const struct {
    char16_t unit;
    char16_t upper;
  } cases[] = {
      {u'a', u'A'},
      {u'z', u'Z'},
      {u'A', u'A'},
      {u'`', u'`'},
      {u'{', u'{'},
      {u'0', u'0'},
      {0, 0},
      {u'\u00E9', u'\u00C9'},
      {u'\u00FF', u'\u0178'},
      {u'\u00B5', u'\u039C'},
      {u'\u00DF', u'\u00DF'},
      {u'\u0450', u'\u0400'},
      {u'\uFF41', u'\uFF21'},
      {u'\u00C9', u'\u00C9'},
      {static_cast<char16_t>(0xD800), static_cast<char16_t>(0xD800)},
  };
  for (const auto& c : cases) {
    // Comparing as int makes a failure print code values.
    EXPECT_EQ(static_cast<int>(ToUpperChar(c.unit)), static_cast<int>(c.upper))
        << static_cast<int>(c.unit);
  }
  EXPECT_TRUE(DllMain(reinterpret_cast<HINSTANCE>(&g_module), DLL_PROCESS_DETACH, nullptr));
  // Detaching forgets the filter heap, which still holds the test's objects.
  EXPECT_TRUE(FilterHeapInit(1));
}

TEST(ToUpperChar, ThroughTheCodePageOnlyWhenBothCasesAreInIt) {
  const struct {
    char16_t unit;
    char16_t upper;
  } cases[] = {
      {u'\u00E9', u'\u00C9'},  // both Latin-1
      {u'\u00FF', u'\u0178'},  // 0xFF becomes 0x9F
      {u'\u0161', u'\u0160'},  // 0x9A becomes 0x8A
      {u'\u00B5', u'\u00B5'},  // its upper case is not in the code page
      {u'\u0450', u'\u0450'},  // not in the code page
      {u'\u20AC', u'\u20AC'},  // no case
      {u'\u00DF', u'\u00DF'},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<int>(ToUpperCharThroughCodePage(c.unit)), static_cast<int>(c.upper))
        << static_cast<int>(c.unit);
  }
}

TEST(IsCompoundFile, NeedsTheSignatureAndMoreThanTheHeader) {
  // One byte more than the 512-byte header, so one buffer serves both sides of the size limit.
  std::vector<uint8_t> bytes(513, 0);
  const uint8_t signature[] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::memcpy(bytes.data(), signature, sizeof signature);
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 512));
  EXPECT_TRUE(IsCompoundFile(bytes.data(), 513));
  // Spoils only the eighth signature byte, which shows that the comparison reaches the end of the
  // signature.
  bytes[7] = 0xE0;
  EXPECT_FALSE(IsCompoundFile(bytes.data(), 513));
  // The size is plausible here, so only the null pointer can cause the refusal.
  EXPECT_FALSE(IsCompoundFile(nullptr, 1000));
}

// Two pages, the second one not readable.
class GuardedPages : public ::testing::Test {
 protected:
  // The fill has to come before mprotect, since writing to the second page afterwards would fault.
  // It leaves no zero byte, so a string has a terminator only where a test writes one.
  void SetUp() override {
    page_ = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    void* memory =
        mmap(nullptr, 2 * page_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // A fatal failure in SetUp keeps gtest from running the test body, so the body can count on
    // the mapping.
    ASSERT_NE(memory, MAP_FAILED);
    base_ = static_cast<uint8_t*>(memory);
    std::memset(base_, 'a', 2 * page_);
    // From here on, reading the second page faults, which is the condition that
    // SafeWideStringLength must turn into -1.
    ASSERT_EQ(mprotect(base_ + page_, page_, PROT_NONE), 0);
  }
  // Both pages come from one mapping, so one call releases them, and the changed protection does
  // not matter.
  void TearDown() override { munmap(base_, 2 * page_); }

  // A string of `units` 'a' units (each two bytes 'a', 'a') ending
  // `before_end` bytes before the guard page, written without alignment.
  const WCHAR* StringEndingAt(size_t before_end, size_t units) {
    // With before_end 2 and 100 units the string starts 202 bytes before the guard page, leaving
    // the last two bytes for a terminator.
    return reinterpret_cast<const WCHAR*>(base_ + page_ - before_end - 2 * units);
  }

  size_t page_ = 0;
  // Start of the readable page; the guard page begins at base_ + page_.
  uint8_t* base_ = nullptr;
};

TEST_F(GuardedPages, SafeWideStringLengthStopsAtUnreadableMemory) {
  EXPECT_EQ(SafeWideStringLength(nullptr), -1);

  // No terminator before the guard page.
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(0, 100)), -1);
  // An odd address whose last unit straddles into the guard page.
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(base_ + page_ - 3)), -1);

  // A terminator in the last unit of the readable page.
  base_[page_ - 2] = 0;
  // A terminator is a whole 16-bit unit, so both of its bytes must be zero.
  base_[page_ - 1] = 0;
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(2, 100)), 100);
  // The longest string that fits: with a 4096-byte page it has 2047 units, starts exactly at base_
  // and ends with the terminator in the last two bytes.
  EXPECT_EQ(SafeWideStringLength(StringEndingAt(2, page_ / 2 - 1)),
            static_cast<int32_t>(page_ / 2 - 1));
  // An odd address: units read across the alignment.
  base_[page_ - 3] = 0;
  // The last four bytes of the page are now zero, so a zero unit is found from an even or an odd
  // start.
  base_[page_ - 4] = 0;
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(base_ + page_ - 4 - 2 * 7)), 7);
  // Starts 17 bytes before the guard page. The seventh unit pairs an 'a' with a zero byte and is
  // still nonzero; the eighth, at 3 bytes before the guard page, is the terminator.
  EXPECT_EQ(SafeWideStringLength(reinterpret_cast<const WCHAR*>(base_ + page_ - 4 - 2 * 7 + 1)), 7);
}

TEST(SafeWideStringLength, CrossesReadablePages) {
  // At two bytes a unit this is 20000 bytes, so with 4096-byte pages the scan has to cross several
  // page boundaries.
  std::u16string text(10000, u'x');
  EXPECT_EQ(SafeWideStringLength(text.c_str()), 10000);
  EXPECT_EQ(SafeWideStringLength(u""), 0);
}

TEST(DecodeXmlEntity, NamesAndDecimalReferences) {
  // The rows 4294967295 and 99999999999 sit at and beyond the 32-bit limit and must still count as
  // out of range.
  const struct {
    const char16_t* entity;
    int value;
  } cases[] = {
      {u"amp", 38},    {u"apos", 39},      {u"gt", 62},          {u"lt", 60},
      {u"nbsp", 160},  {u"quot", 34},      {u"AMP", 0},          {u"ampx", 0},
      {u"am", 0},      {u"", 0},           {nullptr, 0},         {u"#169", 169},
      {u"#32", 32},    {u"#65535", 65535}, {u"#0065", 65},       {u"#10", 88},
      {u"#9", 88},     {u"#13", 88},       {u"#31", 88},         {u"#0", 88},
      {u"#65536", 88}, {u"#70000", 88},    {u"#4294967295", 88}, {u"#99999999999", 88},
      {u"#12a", 0},    {u"#", 0},          {u"#x41", 0},         {u"#-5", 0},
      {u"# 5", 0},
  };
  for (const auto& c : cases) {
    std::string name;
    for (const char16_t* at = c.entity; at != nullptr && *at != 0; ++at) {
      name.push_back(static_cast<char>(*at));
    }
    EXPECT_EQ(static_cast<int>(DecodeXmlEntity(c.entity)), c.value) << name;
  }
}

TEST(MapToSymbolFont, TwoHundredCharactersAndNoOthers) {
  int mapped = 0;
  // The counter is wider than 16 bits because a 16-bit one could never exceed 0xFFFF, and the loop
  // would not end.
  for (uint32_t unit = 0; unit <= 0xFFFF; ++unit) {
    if (MapToSymbolFont(static_cast<WCHAR>(unit)) != 0) ++mapped;
  }
  EXPECT_EQ(mapped, 200);
  // Strict order also rules out duplicate characters.
  for (size_t i = 1; i < kSymbolFontMappingCount; ++i) {
    EXPECT_LT(kSymbolFontMappings[i - 1].character, kSymbolFontMappings[i].character) << i;
  }
  // A result of 0 means no mapping, as for 'A'. Different characters may share a code: U+2013 and
  // U+2014 both give 0x2D, and U+03A9 and U+2126 both give 0x57.
  const struct {
    char16_t unit;
    uint16_t code;
  } cases[] = {
      {u'\u03B1', 0x61}, {u'A', 0},         {u'\u2014', 0x2D}, {u'\u2013', 0x2D},
      {u'\u00A0', 0x20}, {u' ', 0x20},      {u'"', 0},         {u'$', 0},
      {u'O', 0x4F},      {u'o', 0x6F},      {u'\u03A9', 0x57}, {u'\u2126', 0x57},
      {u'\u3009', 0xF1}, {u'\u2666', 0xA8}, {u'\u00B7', 0xB7}, {u'\u20AC', 0xA0},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MapToSymbolFont(c.unit), c.code) << static_cast<int>(c.unit);
}

TEST(CountryCodeToLcid, ListedCodesAndTheDefault) {
  // Unlisted codes give 1024, whether below, between or above the listed ones: 0, 3, 999 and
  // 65535.
  const struct {
    uint16_t code;
    uint16_t lcid;
  } cases[] = {
      {1, 1033},   {2, 4105}, {44, 2057},  {49, 1031}, {54, 11274},   {86, 2052},
      {995, 1079}, {0, 1024}, {999, 1024}, {3, 1024},  {65535, 1024},
  };
  for (const auto& c : cases) EXPECT_EQ(CountryCodeToLcid(c.code), c.lcid) << c.code;
  for (size_t i = 1; i < kCountryLocaleCount; ++i) {
    EXPECT_LT(kCountryLocales[i - 1].country_code, kCountryLocales[i].country_code) << i;
  }
}

TEST(Windows1252, AgreesWithTheCodePageConversion) {
  for (int byte = 0; byte < 256; ++byte) {
    const char narrow = static_cast<char>(byte);
    WCHAR wide = 0;
    ASSERT_EQ(MultiByteToWideChar(1252, 0, &narrow, 1, &wide, 1), 1);
    EXPECT_EQ(kWindows1252[byte], wide) << byte;
  }
  // Windows-1252 assigns no character to these five bytes, and the table keeps them as control
  // characters of the same value.
  for (int byte : {0x81, 0x8D, 0x8F, 0x90, 0x9D}) EXPECT_EQ(kWindows1252[byte], byte);
  EXPECT_EQ(kWindows1252[0x80], 0x20AC);
  EXPECT_EQ(kWindows1252[0x9F], 0x0178);
}

}  // namespace
