/*
 * Turns attribute text into the numbers the import works with: on/off values, hexadecimal numbers,
 * colours, language ids and lengths in twips. The public parsers look the text up in name tables
 * or read its digits through the helpers above them, and keep no state between calls. Those
 * returning bool leave the output untouched when they answer false. ParseMeasure has no such
 * answer: it gives 0 for null or empty text as well as for a zero length.
 */
#include "import/xml/value_parsers.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "runtime/names/name_search.h"
#include "runtime/tables/value_tables.h"
#include "runtime/text/number_text.h"
#include "runtime/text/wide_string.h"
#include "user.h"

namespace {

using TextView = WideStringView;

// Null becomes an empty view, which the length checks of the callers then refuse; building a view
// from a null pointer would be undefined.
TextView ViewOf(const WCHAR* text) { return text == nullptr ? TextView() : TextView(text); }

bool IsDecimalDigit(WCHAR unit) { return unit >= WTEXT('0') && unit <= WTEXT('9'); }

// The value of a hexadecimal digit of either case, or -1.
int32_t HexDigitValue(WCHAR unit) {
  if (unit >= WTEXT('0') && unit <= WTEXT('9')) return unit - WTEXT('0');
  if (unit >= WTEXT('a') && unit <= WTEXT('f')) return unit - WTEXT('a') + 10;
  if (unit >= WTEXT('A') && unit <= WTEXT('F')) return unit - WTEXT('A') + 10;
  return -1;
}

// The first `count` units of `text` as hexadecimal digits, or false when
// there are fewer units or one of them is not a digit.
bool ReadHexDigits(TextView text, size_t count, uint32_t* value) {
  // Units after the first count are not looked at, so trailing text does not make the read fail.
  // The output is written only once all the digits have passed.
  if (text.size() < count) return false;
  uint32_t result = 0;
  for (size_t i = 0; i < count; ++i) {
    const int32_t digit = HexDigitValue(text[i]);
    if (digit < 0) return false;
    result = result << 4 | static_cast<uint32_t>(digit);
  }
  *value = result;
  return true;
}

// Red goes in the lowest byte, the reverse of the RRGGBB order in the text: "FF8000" becomes
// 0x0080FF.
constexpr uint32_t MakeColorRef(uint32_t red, uint32_t green, uint32_t blue) {
  return red | green << 8 | blue << 16;
}

bool ParseHexColorView(TextView text, uint32_t* out) {
  // Two units at least, so that one is left after a "#" is removed.
  if (text.size() < 2) return false;
  if (text.front() == WTEXT('#')) text.remove_prefix(1);
  uint32_t rgb = 0;
  // The short form has one digit per channel, and times 17 doubles it: "#F80" gives 255, 136 and
  // 0, the same as "FF8800". Three to five units take this path and only the first three count.
  if (text.size() < 6) {
    if (!ReadHexDigits(text, 3, &rgb)) return false;
    *out = MakeColorRef((rgb >> 8 & 0xF) * 17, (rgb >> 4 & 0xF) * 17, (rgb & 0xF) * 17);
    return true;
  }
  if (!ReadHexDigits(text, 6, &rgb)) return false;
  *out = MakeColorRef(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF);
  return true;
}

// The colour is the one set on the running machine, so the same document can give different values
// elsewhere.
bool ParseSystemColorView(TextView name, uint32_t* out) {
  const int32_t found = FindNameCountedStrided(name.data(), name.size(), kSystemColors);
  if (found < 0) return false;
  const int index = kSystemColors[static_cast<size_t>(found)].systemIndex;
  const DWORD color = GetSysColor(index);
  // GetSysColor returns 0 both for black and for an index the system does not support; only the
  // missing brush tells the second case apart.
  if (color == 0 && GetSysColorBrush(index) == nullptr) return false;
  *out = color;
  return true;
}

// The colour names of VML's basic palette, sorted; each is also a preset
// colour name, whose value it takes.
const WCHAR* const kVmlBasicColorNames[] = {
    WTEXT("aqua"),   WTEXT("black"), WTEXT("blue"),   WTEXT("fuchsia"),
    WTEXT("gray"),   WTEXT("green"), WTEXT("lime"),   WTEXT("maroon"),
    WTEXT("navy"),   WTEXT("olive"), WTEXT("purple"), WTEXT("red"),
    WTEXT("silver"), WTEXT("teal"),  WTEXT("white"),  WTEXT("yellow"),
};

// ---- Lengths ---------------------------------------------------------------

constexpr uint64_t kMaxUnsigned = std::numeric_limits<uint64_t>::max();
// Fraction digits past the 19th cannot change a length in twips; they are
// read and dropped so that the denominator stays exact.
constexpr uint64_t kMaxDenominator = 10'000'000'000'000'000'000u;
// Any exponent above this already over- or underflows a double.
constexpr uint32_t kMaxExponent = 400;

// value x 10 + digit, stopping at the largest uint64.
uint64_t AppendDigit(uint64_t value, WCHAR digit) {
  // Once at the largest value the result stays there for further digits, so an overlong number
  // ends at the int32 limit in SignedClamp instead of wrapping to a small one.
  uint64_t result = 0;
  if (__builtin_mul_overflow(value, uint64_t{10}, &result) ||
      __builtin_add_overflow(result, static_cast<uint64_t>(digit - WTEXT('0')), &result)) {
    return kMaxUnsigned;
  }
  return result;
}

// (value x factor + addend) / divisor; the largest uint64 when the sum
// overflows, which is far outside the int32 range for every divisor used.
uint64_t ScaleInteger(uint64_t value, uint64_t factor, uint64_t addend, uint64_t divisor) {
  uint64_t result = 0;
  if (__builtin_mul_overflow(value, factor, &result) ||
      __builtin_add_overflow(result, addend, &result)) {
    return kMaxUnsigned;
  }
  return result / divisor;
}

// The loop ends as soon as the power is infinite. Dividing by that gives 0, and multiplying gives
// infinity, or NaN for a zero length; SignedClamp takes each of them.
double PowerOfTen(uint32_t exponent) {
  double power = 1.0;
  for (uint32_t i = 0; i < exponent && power <= std::numeric_limits<double>::max(); ++i) {
    power *= 10.0;
  }
  return power;
}

int32_t SignedClamp(uint64_t magnitude, bool negative) {
  constexpr uint64_t kMax = std::numeric_limits<int32_t>::max();
  if (negative) {
    // A magnitude of 2147483648 or more is settled here, because it does not fit the cast to int32
    // below.
    if (magnitude > kMax) return std::numeric_limits<int32_t>::min();
    return -static_cast<int32_t>(magnitude);
  }
  return magnitude > kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(magnitude);
}

// Truncates toward zero and clamps; NaN gives 0.
int32_t SignedClamp(double magnitude, bool negative) {
  // Written as a negated comparison so that NaN fails it. The -1.0 that FractionalTwips returns
  // for an unusable unit also becomes 0 here.
  if (!(magnitude > 0.0)) return 0;
  if (negative) {
    if (magnitude >= 2147483648.0) return std::numeric_limits<int32_t>::min();
    return -static_cast<int32_t>(magnitude);
  }
  // The limits are tested before the cast, since converting a double outside the int32 range is
  // undefined.
  if (magnitude >= 2147483647.0) return std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(magnitude);
}

// ParseMeasure uses the position found in kLengthUnitNames directly as the unit, so these values
// must follow the order of that table.
enum LengthUnit : int32_t {
  kUnitPercent = 0,
  kUnitCentimetre = 1,
  kUnitEm = 2,
  kUnitEx = 3,
  kUnitInch = 4,
  kUnitMillimetre = 5,
  kUnitPica = 6,
  kUnitPoint = 7,
  kUnitPixel = 8,
};

// A length with a fraction or an exponent, in twips before truncation.
// Negative for a unit that cannot be used.
double FractionalTwips(double h, int32_t unit, uint32_t resolution, uint32_t reference) {
  // Adding 0.5 before SignedClamp truncates rounds to the nearest twip. Inches, picas and points
  // go without it and are cut off: 0.99pt is 19.8 and gives 19.
  switch (unit) {
    case kUnitCentimetre:
      return h * 144000.0 / 254.0 + 0.5;
    case kUnitMillimetre:
      return h * 14400.0 / 254.0 + 0.5;
    case kUnitInch:
      return h * 1440.0;
    case kUnitPica:
      return h * 240.0;
    case kUnitPoint:
      return h * 20.0;
    case kUnitPixel:
      return resolution == 0 ? 0.0 : h * 1440.0 / resolution + 0.5;
    case kUnitPercent:
    case kUnitEm:
    case kUnitEx:
      return reference == 0 ? 0.0 : reference * h / 100.0 + 0.5;
    case kMeasureEmu:
      return h / 635.0 + 0.5;
    case kMeasurePlainNumber:
      return h + 0.5;
    default:
      return -1.0;
  }
}

// A whole length in twips.
uint64_t IntegerTwips(uint64_t i, int32_t unit, uint32_t resolution, uint32_t reference) {
  // The addend is half the divisor, which makes the truncating division round to nearest: 1cm is
  // (144000 + 127) / 254 = 567.
  switch (unit) {
    case kUnitCentimetre:
      return ScaleInteger(i, 144000, 127, 254);
    case kUnitMillimetre:
      return ScaleInteger(i, 14400, 127, 254);
    case kUnitInch:
      return ScaleInteger(i, 1440, 0, 1);
    case kUnitPica:
      return ScaleInteger(i, 240, 0, 1);
    case kUnitPoint:
      return ScaleInteger(i, 20, 0, 1);
    case kUnitPixel:
      // At a resolution of 96, 10px is (14400 + 48) / 96 = 150. An unknown resolution of 0 gives 0
      // and avoids the division.
      return resolution == 0 ? 0 : ScaleInteger(i, 1440, resolution / 2, resolution);
    case kUnitPercent:
    case kUnitEm:
    case kUnitEx:
      // With a reference of 240, 50% is (12000 + 50) / 100 = 120.
      return reference == 0 ? 0 : ScaleInteger(i, reference, 50, 100);
    case kMeasureEmu:
      return ScaleInteger(i, 1, 317, 635);
    case kMeasurePlainNumber:
      return i;
    default:
      return 0;
  }
}

}  // namespace

// The position found indexes kValues, so a change to the order or length of kOnOffNames must be
// made here too.
bool ParseOnOff(const WCHAR* text, uint8_t* out) {
  // Positions in kOnOffNames: "0", "1", "false", "off", "on", "true".
  constexpr uint8_t kValues[] = {0, 1, 0, 0, 1, 1};
  const int32_t found = FindName(text, kOnOffNames);
  if (found < 0) return false;
  *out = kValues[found];
  return true;
}

// Uses the same table as ParseOnOff, but "off" at 3 and "on" at 4 fall to the default and are
// refused.
bool ParseBooleanStrict(const WCHAR* text, uint8_t* out) {
  switch (FindName(text, kOnOffNames)) {
    case 0:  // "0"
    case 2:  // "false"
      *out = 0;
      return true;
    case 1:  // "1"
    case 5:  // "true"
      *out = 1;
      return true;
    default:
      return false;
  }
}

bool ParseHexDigits(const WCHAR* text, int32_t* out, int32_t count) {
  uint32_t value = 0;
  // count is checked before the cast, which would turn a negative one into a huge size.
  if (count <= 0 || !ReadHexDigits(ViewOf(text), static_cast<size_t>(count), &value)) return false;
  *out = static_cast<int32_t>(value);
  return true;
}

bool ParseHighlightColor(const WCHAR* text, uint32_t* out) {
  const int32_t found = FindNameStrided(text, kHighlightColors);
  if (found < 0) return false;
  *out = kHighlightColors[found].color;
  return true;
}

bool ParsePresetColor(const WCHAR* text, uint32_t* out) {
  const int32_t found = FindNameStrided(text, kPresetColors);
  if (found < 0) return false;
  *out = kPresetColors[found].color;
  return true;
}

bool ParseSystemColor(const WCHAR* text, uint32_t* out) {
  return ParseSystemColorView(ViewOf(text), out);
}

bool ParseHexColor(const WCHAR* text, uint32_t* out) {
  return ParseHexColorView(ViewOf(text), out);
}

bool ParseColorOrAuto(const WCHAR* text, uint32_t* out) {
  const TextView view = ViewOf(text);
  // Only this exact lower-case spelling is automatic; other text must be a hexadecimal colour.
  if (view == WTEXT("auto")) {
    *out = kAutomaticColor;
    return true;
  }
  return ParseHexColorView(view, out);
}

bool ParseVmlColor(const WCHAR* text, uint32_t* out) {
  TextView view = ViewOf(text);
  if (view.empty()) return false;
  const size_t bracket = view.find(WTEXT('['));
  // Drops a bracketed suffix and the spaces around what precedes it: "red [3204]" is read as
  // "red". Without a bracket, spaces are kept.
  if (bracket != TextView::npos) {
    view = view.substr(0, bracket);
    const size_t first = view.find_first_not_of(WTEXT(' '));
    // Nothing but spaces before the bracket is refused, so front() below has a unit to read.
    if (first == TextView::npos) return false;
    view = view.substr(first, view.find_last_not_of(WTEXT(' ')) - first + 1);
  }
  if (view.front() == WTEXT('#')) return ParseHexColorView(view.substr(1), out);
  // The basic names limit which preset colours are accepted here; a name outside them is tried
  // only as a system colour.
  if (FindNameCounted(view.data(), view.size(), kVmlBasicColorNames) >= 0) {
    const int32_t preset = FindNameCountedStrided(view.data(), view.size(), kPresetColors);
    if (preset >= 0) {
      *out = kPresetColors[preset].color;
      return true;
    }
  }
  return ParseSystemColorView(view, out);
}

// Answers true for whatever text it gets, with kNoLanguage when no id can be read. Four
// hexadecimal digits are tried first: "0409" gives 0x0409, which is 1033.
bool ParseLanguageId(const WCHAR* text, int32_t* out) {
  const TextView view = ViewOf(text);
  uint32_t hex = 0;
  if (ReadHexDigits(view, 4, &hex)) {
    *out = static_cast<int32_t>(hex);
    return true;
  }
  if (!view.empty() && IsDecimalDigit(view.front())) {
    const int32_t decimal = ParseInt32(text, false);
    if (decimal != 0) {
      *out = decimal;
      return true;
    }
  }
  *out = kNoLanguage;
  return true;
}

// Reads sign, whole part, fraction, exponent and unit in that order, then converts the magnitude
// and applies the sign last, so "-1cm" rounds as "1cm" does and gives -567.
int32_t ParseMeasure(const WCHAR* text, uint32_t resolution, uint32_t reference,
                     int32_t default_unit) {
  if (text == nullptr || *text == 0) return 0;
  const WCHAR* at = text;
  bool negative = false;
  if (*at == WTEXT('-')) {
    negative = true;
    ++at;
  } else if (*at == WTEXT('+')) {
    ++at;
  }

  uint64_t integer = 0;
  for (; IsDecimalDigit(*at); ++at) integer = AppendDigit(integer, *at);

  uint64_t numerator = 0;
  uint64_t denominator = 1;
  if (*at == WTEXT('.')) {
    for (++at; IsDecimalDigit(*at); ++at) {
      // The limit of 10 to the 19th lets 19 digits in, and a numerator of 19 digits still fits in
      // 64 bits.
      if (denominator < kMaxDenominator) {
        numerator = numerator * 10 + static_cast<uint64_t>(*at - WTEXT('0'));
        denominator *= 10;
      }
    }
  } else if (integer == 0) {
    // Covers text without a number, such as "auto", and a plain zero, whatever unit follows.
    // ".5in" is not caught, as its point leads to the fraction branch.
    return 0;
  }

  // An "e" counts as an exponent only before a digit, "-" and a digit, or
  // "+" and a digit; otherwise it begins the unit, as in "2em".
  uint32_t exponent = 0;
  bool negative_exponent = false;
  if (*at == WTEXT('e') || *at == WTEXT('E')) {
    const WCHAR* digits = at + 1;
    const bool signed_exponent = *digits == WTEXT('-') || *digits == WTEXT('+');
    if (signed_exponent) ++digits;
    if (IsDecimalDigit(*digits)) {
      negative_exponent = signed_exponent && at[1] == WTEXT('-');
      for (; IsDecimalDigit(*digits); ++digits) {
        // Capping at each digit keeps the product small, at most 400 x 10 + 9, however many digits
        // follow.
        exponent =
            std::min(exponent * 10 + static_cast<uint32_t>(*digits - WTEXT('0')), kMaxExponent);
      }
      // Moves on only when a digit was found, so for "2em" the unit lookup still starts at the
      // "e".
      at = digits;
    }
  }

  int32_t unit = default_unit;
  // The default unit serves only when nothing follows the number. Under kMeasurePlainNumber the
  // rest of the text is ignored.
  if (*at != 0 && default_unit != kMeasurePlainNumber) unit = FindName(at, kLengthUnitNames);
  if (unit == kMeasureNoDefault) return 0;

  // Whole lengths stay in integer arithmetic, and "1.0cm" counts as whole since its numerator is
  // 0. "1.5pt" has 5 / 10 as its fraction and gives 30.
  if (numerator != 0 || exponent != 0) {
    double h = static_cast<double>(integer) +
               static_cast<double>(numerator) / static_cast<double>(denominator);
    if (exponent != 0) {
      const double scale = PowerOfTen(exponent);
      h = negative_exponent ? h / scale : h * scale;
    }
    return SignedClamp(FractionalTwips(h, unit, resolution, reference), negative);
  }
  return SignedClamp(IntegerTwips(integer, unit, resolution, reference), negative);
}
