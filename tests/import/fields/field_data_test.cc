// The host field data services on their own: the canonical "\*" words, the
// numbering of dropped records, and the carrying of an open field's records
// into the next block.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/builder/tagged_records.h"
#include "import/fields/field_probe.h"
#include "runtime/text/wide_string.h"

namespace {

// Republishes members of CFImport so that the tests can call single steps and set the field state
// by hand, without running an import.
class FieldDataProbe : public FieldProbe {
 public:
  FieldDataProbe() : FieldProbe(PackageBuilder::MinimalDocument(), 0, nullptr) {}
  using CFImport::DropFieldRecord;
  using CFImport::m_builder;
  using CFImport::NormalizeFormatSwitch;
  using CFImport::RestoreOpenFieldRecords;
  using CFImport::SaveOpenFieldRecords;
  FieldState& fieldState() { return m_fieldState; }

  void AddRecord(int32_t id, int32_t kind) {
    TaggedRecordSpec record;
    record.id = id;
    record.kind = kind;
    m_builder->AddTaggedRecord(record);
  }
  // Lists the ids buffer by buffer, kind zero first, so the order is not simply the order in which
  // the records were added.
  std::vector<uint16_t> RecordIds() const {
    std::vector<uint16_t> ids;
    for (const RecordBuffer* buffer :
         {&m_builder->m_kindZeroRecords, &m_builder->m_taggedRecords}) {
      for (const TaggedRecordPlace& place : ListTaggedRecords(*buffer))
        ids.push_back(place.head.id);
    }
    return ids;
  }
};

TEST(FieldDataTest, NormalizeFormatSwitch) {
  struct Case {
    WideString word;
    WideString result;
  };
  // For the roman and alphabetic words the case of the first letter picks the spelling:
  // "aLPHABETIC" gives "alphabetic", "Alphabetic" gives "ALPHABETIC". Other words, such as "hex",
  // have one spelling whatever their case. Unknown and empty words come back unchanged.
  for (const Case& c : std::vector<Case>{
           {WTEXT("MERGEFORMAT"), WTEXT("MERGEFORMAT")},
           {WTEXT("roman"), WTEXT("roman")},
           {WTEXT("mergeformat"), WTEXT("MERGEFORMAT")},
           {WTEXT("MergeFormat"), WTEXT("MERGEFORMAT")},
           {WTEXT("Alphabetic"), WTEXT("ALPHABETIC")},
           {WTEXT("aLPHABETIC"), WTEXT("alphabetic")},
           {WTEXT("ROMAN"), WTEXT("Roman")},
           {WTEXT("r\u00F6misch"), WTEXT("r\u00F6misch")},
           {WTEXT("R\u00D6MISCH"), WTEXT("Roman")},
           {WTEXT("r\u00D6MISCH"), WTEXT("roman")},
           {WTEXT("alphabetisch"), WTEXT("alphabetic")},
           {WTEXT("zeichenformat"), WTEXT("CHARFORMAT")},
           {WTEXT("charformat"), WTEXT("CHARFORMAT")},
           {WTEXT("hex"), WTEXT("Hex")},
           {WTEXT("initial"), WTEXT("Caps")},
           {WTEXT("upper"), WTEXT("Upper")},
           {WTEXT("nosuchword"), WTEXT("nosuchword")},
           {WTEXT(""), WTEXT("")},
       }) {
    // The call rewrites its argument in place, so it gets a copy of the const case.
    WideString word = c.word;
    FieldDataProbe::NormalizeFormatSwitch(word);
    EXPECT_EQ(word, c.result) << std::string(c.word.begin(), c.word.end());
  }
}

TEST(FieldDataTest, DroppingTheLastNumberGivesItAgainUntilABlockIsWritten) {
  FieldDataProbe probe;
  FieldState& s = probe.fieldState();
  s.fieldCounter = 3;
  s.fieldCounterFloor = 2;
  s.openField = 3;
  s.openFieldKind = kHostTagFieldCode;
  // 3 is the last number given and lies above the floor of 2, so the counter steps back to 2 and
  // the open field is closed.
  probe.DropFieldRecord(3);
  EXPECT_EQ(s.fieldCounter, 2);
  EXPECT_FALSE(s.HostFieldOpen());

  // Not the last number, or given before the last block: the counter stays.
  probe.DropFieldRecord(1);
  EXPECT_EQ(s.fieldCounter, 2);
  s.fieldCounterFloor = 2;
  // 2 is the last number given but not above the floor, so it is not given out again.
  probe.DropFieldRecord(2);
  EXPECT_EQ(s.fieldCounter, 2);
  // Zero stands for no field and leaves the counter alone.
  probe.DropFieldRecord(0);
  EXPECT_EQ(s.fieldCounter, 2);
}

TEST(FieldDataTest, TheOpenFieldsRecordsAreCarriedIntoTheNextBlock) {
  FieldDataProbe probe;
  FieldState& s = probe.fieldState();
  probe.AddRecord(4, 0);
  probe.AddRecord(4, kHostTagFieldCode);
  probe.AddRecord(5, kHostTagBookmark);
  s.openField = 4;
  // Must come before Reset, which empties the builder. Of the three records, the two with id 4 are
  // kept and 5 is left behind.
  probe.SaveOpenFieldRecords();
  probe.m_builder->Reset();
  s.carriedField = 4;
  // A record added to the new block before the restore stays.
  probe.AddRecord(6, kHostTagBookmark);
  probe.RestoreOpenFieldRecords();
  // The first 4 is the kind zero record. In the other buffer 6 was already there, and the restored
  // field code follows it.
  EXPECT_EQ(probe.RecordIds(), (std::vector<uint16_t>{4, 6, 4}));
  EXPECT_EQ(s.carriedField, 0);

  // A field closed before the next run: nothing comes back.
  probe.SaveOpenFieldRecords();
  probe.m_builder->Reset();
  s.carriedField = 4;
  // With no field open, the restore adds nothing, yet still clears the carried number and the
  // saved records, so they cannot turn up in a later block.
  s.openField = 0;
  probe.RestoreOpenFieldRecords();
  EXPECT_TRUE(probe.RecordIds().empty());
  EXPECT_EQ(s.carriedField, 0);
  EXPECT_TRUE(s.carryTagged.empty());
}

}  // namespace
