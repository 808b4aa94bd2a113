#include "runtime/object_name_markers.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const std::u16string& text) { return std::string(text.begin(), text.end()); }

TEST(ObjectNameMarkers, RecognisesMarkersExactly) {
  const struct {
    std::u16string name;
    bool ignore;
    bool id;
  } cases[] = {
      {u"_zr_ignore", true, false},
      {u"_zr_ignor", false, false},  // 9 units
      {u"_zr_ignore frame 2", true, false},
      {u"_ZR_IGNORE", false, false},
      {u"x_zr_ignore", false, false},
      {u"_zr_id_", false, true},
      {u"_zr_id", false, false},
      {u"_zr_id_12_Picture 3", false, true},
      {u"x_zr_id_1_a", false, false},
      {u"", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(HasIgnoreMarker(c.name), c.ignore) << Narrow(c.name);
    EXPECT_EQ(HasIdMarker(c.name), c.id) << Narrow(c.name);
  }
}

TEST(ObjectNameMarkers, AddAndStripRoundTrip) {
  const struct {
    std::u16string name;
    uint32_t number;
    std::u16string marked;
  } cases[] = {
      {u"Picture 3", 12, u"_zr_id_12_Picture 3"},
      {u"", 0, u"_zr_id_0_"},
      {u"a_b", 7, u"_zr_id_7_a_b"},
      {u"Text Box 1", 4294967295u, u"_zr_id_4294967295_Text Box 1"},  // ten digits
  };
  for (const auto& c : cases) {
    std::u16string name = c.name;
    AddIdMarker(name, c.number);
    EXPECT_EQ(name, c.marked);
    EXPECT_TRUE(StripIdMarker(name));
    EXPECT_EQ(name, c.name);
  }

  std::u16string frame = u"Frame";
  AddIgnoreMarker(frame);
  EXPECT_EQ(frame, u"_zr_ignoreFrame");
  EXPECT_TRUE(HasIgnoreMarker(frame));
}

TEST(ObjectNameMarkers, StripRemovesThroughTheFirstSeparator) {
  const struct {
    std::u16string name;
    bool stripped;
    std::u16string result;
  } cases[] = {
      {u"_zr_id_7", true, u"7"},  // no "_" after the number: the marker only
      {u"_zr_id_7_", true, u""},
      {u"_zr_id_", true, u""},
      {u"_zr_id__x", true, u"x"},
      {u"_zr_id_1_2_x", true, u"2_x"},
      {u"x_zr_id_7_", false, u"x_zr_id_7_"},
      {u"_zr_ignore", false, u"_zr_ignore"},
  };
  for (const auto& c : cases) {
    std::u16string name = c.name;
    EXPECT_EQ(StripIdMarker(name), c.stripped) << Narrow(c.name);
    EXPECT_EQ(name, c.result) << Narrow(c.name);
  }
}

}  // namespace
