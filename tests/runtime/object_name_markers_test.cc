/*
 * Tests the markers put in front of object names: one that says to ignore the object and one that
 * carries a number. The tests go from recognising a marker, through adding and stripping it, to
 * stripping names with missing or extra separators. Adding and stripping change the string in
 * place, so the loops work on a copy and keep the row's name for comparison.
 */
#include "runtime/object_name_markers.h"

#include <gtest/gtest.h>

#include <string>

#include "runtime/text/wide_string.h"

namespace {

// Cuts units down to chars for failure messages, which loses nothing because the names here are
// ASCII.
std::string Narrow(const WideString& text) { return std::string(text.begin(), text.end()); }

TEST(ObjectNameMarkers, RecognisesMarkersExactly) {
  const struct {
    WideString name;
    bool ignore;
    bool id;
  } cases[] = {
      {WTEXT("_zr_ignore"), true, false},
      {WTEXT("_zr_ignor"), false, false},  // 9 units
      {WTEXT("_zr_ignore frame 2"), true, false},
      {WTEXT("_ZR_IGNORE"), false, false},
      {WTEXT("x_zr_ignore"), false, false},
      {WTEXT("_zr_id_"), false, true},
      {WTEXT("_zr_id"), false, false},
      {WTEXT("_zr_id_12_Picture 3"), false, true},
      {WTEXT("x_zr_id_1_a"), false, false},
      {WTEXT(""), false, false},
  };
  for (const auto& c : cases) {
    // Both questions are put to each name, so one marker cannot pass for the other.
    EXPECT_EQ(HasIgnoreMarker(c.name), c.ignore) << Narrow(c.name);
    EXPECT_EQ(HasIdMarker(c.name), c.id) << Narrow(c.name);
  }
}

TEST(ObjectNameMarkers, AddAndStripRoundTrip) {
  const struct {
    WideString name;
    uint32_t number;
    WideString marked;
  } cases[] = {
      {WTEXT("Picture 3"), 12, WTEXT("_zr_id_12_Picture 3")},
      {WTEXT(""), 0, WTEXT("_zr_id_0_")},
      {WTEXT("a_b"), 7, WTEXT("_zr_id_7_a_b")},
      {WTEXT("Text Box 1"), 4294967295u, WTEXT("_zr_id_4294967295_Text Box 1")},  // ten digits
  };
  for (const auto& c : cases) {
    WideString name = c.name;
    AddIdMarker(name, c.number);
    EXPECT_EQ(name, c.marked);
    EXPECT_TRUE(StripIdMarker(name));
    // Underscores of the name itself survive: _zr_id_7_a_b loses only the part through the one
    // after 7 and gives a_b.
    EXPECT_EQ(name, c.name);
  }

  WideString frame = WTEXT("Frame");
  AddIgnoreMarker(frame);
  // This marker adds no separator before the name.
  EXPECT_EQ(frame, WTEXT("_zr_ignoreFrame"));
  EXPECT_TRUE(HasIgnoreMarker(frame));
}

TEST(ObjectNameMarkers, StripRemovesThroughTheFirstSeparator) {
  const struct {
    WideString name;
    bool stripped;
    WideString result;
  } cases[] = {
      {WTEXT("_zr_id_7"), true, WTEXT("7")},  // no "_" after the number: the marker only
      {WTEXT("_zr_id_7_"), true, WTEXT("")},
      {WTEXT("_zr_id_"), true, WTEXT("")},
      {WTEXT("_zr_id__x"), true, WTEXT("x")},
      {WTEXT("_zr_id_1_2_x"), true, WTEXT("2_x")},
      {WTEXT("x_zr_id_7_"), false, WTEXT("x_zr_id_7_")},
      {WTEXT("_zr_ignore"), false, WTEXT("_zr_ignore")},
  };
  for (const auto& c : cases) {
    WideString name = c.name;
    // For _zr_id_1_2_x the marker goes first, leaving 1_2_x, then the text through the next
    // underscore, leaving 2_x.
    EXPECT_EQ(StripIdMarker(name), c.stripped) << Narrow(c.name);
    // A name that is refused must come back unchanged.
    EXPECT_EQ(name, c.result) << Narrow(c.name);
  }
}

}  // namespace
