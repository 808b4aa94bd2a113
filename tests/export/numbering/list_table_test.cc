// The export's list table: which paragraphs share a list, where a new list
// or an override begins, and what a level keeps of its host numbering.
#include <gtest/gtest.h>

#include <string>

#include "export/export_fixture.h"
#include "hostimage/host_format_kinds.h"

namespace {

constexpr uint16_t kBullet = static_cast<uint16_t>(HostListKind::kBullet);
constexpr uint16_t kDecimal = static_cast<uint16_t>(HostListKind::kDecimal);

// One paragraph's host numbering and label.
struct Para {
  uint16_t kind = kDecimal;
  uint16_t level = 1;  // host level, 1-based
  uint16_t number = 1;
  uint16_t flags = 0;
  int32_t color = kListNoColor;
  uint8_t bulletChar = 0;
};

struct Lists {
  ExportProbe probe{std::span<const uint8_t>{}, nullptr};

  Lists() {
    probe.formatting().listTextPool.InternChars(WTEXT("."), 1);
    probe.fonts().symbolFontIndex = 3;
  }
  ExportListTable& table() { return probe.lists().table; }

  // Registers a paragraph (or, with `style`, a paragraph style); returns
  // "numId/ilvl".
  std::string Register(const Para& p, const StyleEntry* style = nullptr) {
    ListLevelSource& source = probe.lists().source;
    source = ListLevelSource{};
    source.style = style;
    source.styleNumber = style != nullptr ? 1 : 0;
    source.hasNumbering = true;
    source.numbering.kind = p.kind;
    source.numbering.level = p.level;
    source.numbering.number = p.number;
    source.numbering.flags = p.flags;
    source.numbering.suffix = kListSuffixTab;
    source.numbering.bulletChar = p.bulletChar;
    source.numbering.suffixChar = WTEXT('.');
    source.font.attributes.height = -240;
    source.color = p.color;
    probe.RegisterListLevel();
    const ExportParaNumbering& numbering = probe.formatting().paraNumbering;
    return std::to_string(numbering.numId) + "/" + std::to_string(numbering.level);
  }
};

TEST(RegisterListLevel, ConsecutiveNumbersShareAListAndARestartBeginsOne) {
  Lists l;
  EXPECT_EQ(l.Register({.number = 1}), "1/0");
  EXPECT_EQ(l.Register({.number = 2}), "1/0");
  EXPECT_EQ(l.Register({.number = 3}), "1/0");
  EXPECT_EQ(l.Register({.number = 4, .flags = kListRestart}), "2/0");
  EXPECT_EQ(l.Register({.number = 5}), "2/0");
  EXPECT_EQ(l.Register({.number = 6}), "2/0");
  ASSERT_EQ(l.table().lists.size(), 2u);
  EXPECT_EQ(l.table().lists[0].levels[0].value, 1);  // the start of each list
  EXPECT_EQ(l.table().lists[1].levels[0].value, 4);
  EXPECT_EQ(l.table().lists[0].levels[0].suffixId, 1u);  // "."
  // A restart always begins a list of its own.
  EXPECT_EQ(l.Register({.number = 1, .flags = kListRestart}), "3/0");
  EXPECT_EQ(l.table().entries.size(), 3u);
}

TEST(RegisterListLevel, DeeperLevelsJoinAndASkippedLevelBeginsAListThatCopiesTheUpperOnes) {
  Lists l;
  EXPECT_EQ(l.Register({.level = 1, .number = 1}), "1/0");
  EXPECT_EQ(l.Register({.level = 1, .number = 2}), "1/0");
  EXPECT_EQ(l.Register({.level = 2, .number = 1}), "1/1");
  EXPECT_NE(l.table().lists[0].flags & ExportList::kMultilevel, 0);
  // Level 3 straight after level 1 skips level 2 ...
  EXPECT_EQ(l.Register({.level = 1, .number = 3}), "1/0");
  EXPECT_EQ(l.Register({.level = 3, .number = 1}), "1/2");
  // ... so a level-2 paragraph then begins a new list whose level 0 is the
  // old one continued from the current number.
  EXPECT_EQ(l.Register({.level = 2, .number = 1}), "2/1");
  const ExportList& added = l.table().lists.at(1);
  EXPECT_TRUE(added.levels[0].defined());
  EXPECT_EQ(added.levels[0].value, 3);
  EXPECT_TRUE(added.levels[1].defined());
  EXPECT_FALSE(added.levels[2].defined());
}

TEST(RegisterListLevel, ALabelThatLooksDifferentGetsAnOverrideEntry) {
  Lists l;
  EXPECT_EQ(l.Register({.number = 1}), "1/0");
  EXPECT_EQ(l.Register({.number = 2, .color = 0x0000FF}), "2/0");
  EXPECT_EQ(l.Register({.number = 3}), "1/0");  // back to the list's own entry
  EXPECT_EQ(l.Register({.number = 4, .color = 0x0000FF}), "2/0");
  ASSERT_EQ(l.table().lists.size(), 1u);
  ASSERT_EQ(l.table().entries.size(), 2u);
  const ListEntry& entry = l.table().entries[1];
  EXPECT_EQ(entry.list, 1u);
  EXPECT_EQ(entry.overrideCount, 1u);
  EXPECT_EQ(entry.overrides.at(0).value, 1);  // the list level's start
  EXPECT_EQ(l.table().lists[0].lastEntry, 2);
  // Another kind at the same level is another list.
  EXPECT_EQ(l.Register({.kind = 6, .number = 1}), "3/0");
}

TEST(RegisterListLevel, ACountThatBeginsAnewAtAnotherNumberKeepsItInAnOverride) {
  Lists l;
  EXPECT_EQ(l.Register({.level = 1, .number = 1}), "1/0");
  EXPECT_EQ(l.Register({.level = 2, .number = 1}), "1/1");
  EXPECT_EQ(l.Register({.level = 1, .number = 2}), "1/0");
  // Level 2 begins again after level 1, here at 3, where the list's level 2
  // starts at 1: an override that starts at 3, continued by the next one.
  EXPECT_EQ(l.Register({.level = 2, .number = 3}), "2/1");
  EXPECT_EQ(l.Register({.level = 2, .number = 4}), "2/1");
  ASSERT_EQ(l.table().entries.size(), 2u);
  EXPECT_EQ(l.table().entries[1].overrides.at(1).value, 3);
  // Beginning again at the level's own start keeps to the list's entry.
  EXPECT_EQ(l.Register({.level = 1, .number = 3}), "1/0");
  EXPECT_EQ(l.Register({.level = 2, .number = 1}), "1/1");
  EXPECT_EQ(l.table().lists.size(), 1u);
}

TEST(RegisterListLevel, BulletsShareAListByTheirLook) {
  Lists l;
  EXPECT_EQ(l.Register({.kind = kBullet, .bulletChar = 0xA7}), "1/0");
  EXPECT_EQ(l.Register({.kind = kBullet, .bulletChar = 0xA7}), "1/0");
  EXPECT_EQ(l.Register({.kind = kBullet, .level = 2, .bulletChar = 0xA7}), "1/1");
  EXPECT_EQ(l.Register({.kind = kBullet, .bulletChar = 0xB7}), "2/0");
  // The deepest level, taken by the first bullet list where it is free.
  EXPECT_EQ(l.Register({.kind = kBullet, .level = 12}), "1/8");
  EXPECT_EQ(l.Register({.kind = 9}), "2/0");  // default bullet
  const ListLevel& symbol = l.table().lists[0].levels[0];
  EXPECT_EQ(symbol.value, 0xF0A7);
  EXPECT_EQ(symbol.source.fontIndex, 3);  // the Symbol font
  EXPECT_NE(l.table().lists[0].flags & ExportList::kBulletList, 0);
  EXPECT_EQ(l.table().lists[1].levels[0].value, 0xF0B7);
  // A numbered paragraph deeper than nine levels has no list.
  EXPECT_EQ(l.Register({.level = 12}), "0/0");
  EXPECT_EQ(l.Register({.kind = 1}), "0/0");
}

TEST(RegisterListLevel, AStylesListIsNeverJoinedByAParagraph) {
  Lists l;
  StyleEntry style;
  style.name = WTEXT("List Style");
  EXPECT_EQ(l.Register({.number = 5}, &style), "1/0");
  EXPECT_EQ(l.Register({.kind = kBullet}, &style), "2/0");
  EXPECT_EQ(l.table().lastStyleList, 2u);
  const ListLevel& styled = l.table().lists[0].levels[0];
  EXPECT_EQ(styled.value, 0);  // written as start 1
  EXPECT_EQ(styled.styleNumber, 1);
  EXPECT_NE(l.table().lists[0].flags & ExportList::kForStyle, 0);
  EXPECT_EQ(l.Register({.number = 1}), "3/0");
  EXPECT_EQ(l.Register({.kind = kBullet}), "4/0");
  // A text frame's paragraphs register into the same table and do not join
  // the styles' lists either.
  ExportProbe frame{std::span<const uint8_t>{}, nullptr, &l.probe};
  frame.lists().source = l.probe.lists().source;
  frame.lists().source.style = nullptr;
  frame.lists().source.numbering.kind = kDecimal;
  frame.RegisterListLevel();
  EXPECT_EQ(frame.formatting().paraNumbering.numId, 5);
  EXPECT_EQ(l.table().lists.size(), 5u);
}

}  // namespace
