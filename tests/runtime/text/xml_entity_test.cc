#include "runtime/text/xml_entity.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeXmlEntity, NamesAndDecimalReferences) {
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

}  // namespace
