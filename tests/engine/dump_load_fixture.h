// What the dump and load tests of the engine and of the program's Dump
// Textbase and Load New Textbase share: the definition of a textbase of
// every field type (from field blocks, so that each suite adds its own
// types), records whose values a dumped line could lose, the source filled
// with gaps in its numbers and two annotation keys, and every stored value
// by record number to compare source and target.
#pragma once

#include <gtest/gtest.h>

#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/records.h"
#include "tests/engine/textbase_fixture.h"

namespace dumptest {

using Record = testing_support::FieldValues;
// Every stored value of every record, by record number and field name.
using StoredValues = std::map<int32_t, std::map<std::string, std::string>>;

// The fields' definitions, without their "[field n]" line.
inline constexpr char kTitle[] = "name=Title\ntype=1\nindex=0x31b\n";
inline constexpr char kCount[] = "name=Count\ntype=3\nindex=0x13\n";
inline constexpr char kWhen[] = "name=When\ntype=4\nindex=0x13\n";
inline constexpr char kTwice[] = "name=Twice\ntype=5\nindex=0x13\nformula=[Count] * 2\n";
inline constexpr char kPicture[] = "name=Picture\ntype=7\n";
inline constexpr char kClass[] = "name=Class\ntype=8\nindex=0x1\n";
inline constexpr char kCode[] = "name=Code\ntype=12\nindex=0x1\n";
inline constexpr char kRecordId[] = "name=Record ID\ntype=10\nindex=0x13\nauto-next=100\nauto-increment=5\n";
inline constexpr char kAdded[] = "name=Added\ntype=11\nindex=0x13\ndate-when=1\ndate-what=2\n";
inline constexpr char kIdent[] = "name=Ident\ntype=13\n";
inline constexpr char kShelf[] = "name=Shelf\ntype=15\nindex=0x1\n";
inline constexpr char kBody[] = "name=Body\ntype=16\nindex=0x100\n";
inline constexpr char kNotes[] = "name=Notes\ntype=1\nindex=0x300\n";

// The definition "Every type" of the fields, numbered in their order.
inline std::string AllTypesDefinition(std::initializer_list<const char*> fields) {
  std::string text = "[textbase]\nformat=1\ndescription=Every type\n";
  int number = 0;
  for (const char* field : fields) text += "[field " + std::to_string(++number) + "]\n" + field;
  return text;
}

// Values a dumped line could lose: lone CR and LF, CR LF, tabs, end
// blanks, formatting sequences, empty entries, leading "$", "+" and "\",
// rich text. Records 2 and 5 are deleted by FillSource.
inline const std::vector<Record> kRecords = {
    {{"Title", "Plain"}, {"Count", "12"}, {"When", "2024-03-05"}, {"Notes", "one\rtwo\nthree\r\nfour"}},
    {{"Title", "Gone later"}},
    {{"Title", "  end blanks  "}, {"Notes", "tab\there\x1F\x1F" "after two"}, {"Code", "$dollar\x1F+plus\x1F\\back"}},
    {{"Title", "Formatting \x1B" "b\x1C" "bold\x1B" "B\x1C"}, {"Picture", "img/a.png\x1Fimg/b.png"},
     {"Class", "025.3"}, {"Shelf", "QA 76.9 .D3"}},
    {{"Title", "Gone too"}},
    {{"Title", "Rich"}, {"Body", "{\\rtf1\\ansi Hello \\b bold\\b0\\par\r\nsecond\\par\n}"},
     {"Notes", "\r\nleading break\n"}},
    {{"Title", "Last"}, {"Count", "7"}, {"Notes", "\x1F"}},
};

// Writes the records into the open source, then leaves gaps in the
// numbers (records 2 and 5 deleted, numbers past the last record's) and
// gives it two annotation keys.
inline void FillSource(CDBCtx& source, const std::vector<Record>& records) {
  for (const Record& r : records) ASSERT_NE(testing_support::TextbaseFixture::Write(source, r), 0);
  CFVDatabase& data = source.engPrimaryDBh()->Database();
  ASSERT_EQ(data.DeleteRecord(2, DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(data.DeleteRecord(5, DEL_IMMEDIATE), ST_OK);
  ASSERT_EQ(data.IATableAdd("C:/images/a.png|2048", "ann/a.ann"), ST_OK);
  ASSERT_EQ(data.IATableAdd("b.png|17", "b.ann"), ST_OK);
}

// Every stored value of every record of the open textbase.
inline StoredValues Stored(CDBCtx& db) {
  CDBHeader& header = *db.engPrimaryDBh();
  CFVDatabase& data = header.Database();
  StoredValues out;
  for (int32_t recno = 1; recno <= data.getHighestRecordID(); ++recno) {
    if (!data.IsValidRecord(recno)) continue;
    auto& fields = out[recno];
    for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno) {
      const std::string value = testing_support::TextbaseFixture::Value(db, recno, header.Field(fno)->name);
      if (!value.empty()) fields[header.Field(fno)->name] = value;
    }
  }
  return out;
}

}  // namespace dumptest
