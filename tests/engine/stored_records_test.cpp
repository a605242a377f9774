// Records that form definitions embed: the sort descriptor and the menu
// line keep their byte layouts.
#include <gtest/gtest.h>

#include "engine/bytes.h"
#include "engine/menuline.h"
#include "engine/objinfo.h"
#include "engine/sortdesc.h"

namespace {

// Slots are 5 bytes each, two little-endian 16-bit numbers and a flag byte, behind a 4-byte head
// of kind and three counts. So keys[4] starts at 4 + 4 * 5 = 24 with its flags at 28, and
// interfile[0] follows at 29.
TEST(StoredRecords, SortDescriptionLayout) {
  SORTDESC sort;
  sort.kind = SORTK_FIELDS_OMIT;
  sort.keyCount = 5;
  sort.interfileCount = 4;
  sort.alternateCount = 1;
  sort.keys[0] = {0x0102, 0x0304, SORTF_REVERSE};
  sort.keys[4] = {9, 0, SORTF_EMPTIES_LAST};
  sort.interfile[0] = {7, 6, SORTF_EXPLODED};
  sort.alternates[4] = {0xFFFF, 1, 0};
  const auto bytes = sort.Pack();
  ASSERT_EQ(bytes.size(), SORTDESC::kPackedSize);
  const std::vector<uint8_t> head(bytes.begin(), bytes.begin() + 9);
  EXPECT_EQ(head, (std::vector<uint8_t>{2, 5, 4, 1, 0x02, 0x01, 0x04, 0x03, 1}));
  const CByteReader r(bytes);
  EXPECT_EQ(r.U16(24), 9);
  EXPECT_EQ(r.U8(28), SORTF_EMPTIES_LAST);
  EXPECT_EQ(r.U16(29), 7);
  EXPECT_EQ(r.U16(31), 6);
  // The last alternate slot: 29 + 4 * 5 for the interfile slots + 4 * 5 for the alternates before
  // it = 69. It ends at byte 74, so the 73 bytes tried below are one too few.
  EXPECT_EQ(r.U16(69), 0xFFFF);
  SORTDESC back;
  ASSERT_TRUE(back.Unpack(bytes));
  EXPECT_EQ(back, sort);
  EXPECT_FALSE(back.Unpack(std::span(bytes).first(73)));
}

TEST(StoredRecords, SortDescriptionValidationDropsRefusedKeysAndCutsCounts) {
  SORTDESC sort;
  sort.keyCount = 3;
  sort.keys = {SORTFLDID{4, 0, 0}, SORTFLDID{7, 0, SORTF_REVERSE}, SORTFLDID{5, 2, 0}, SORTFLDID{99, 0, 0}};
  sort.interfileCount = 9;  // more than the record has room for (damaged)
  sort.alternateCount = 1;
  sort.alternates[0] = {7, 0, 0};
  // Only the first three keys count. Field 7 is refused, so field 5 moves up from slot 2 to slot
  // 1, slot 2 is cleared and keyCount falls to 2.
  const auto notSeven = [](const SORTFLDID& key) { return key.field != 7; };

  SORTDESC checked = sort;
  EXPECT_TRUE(checked.Validate(notSeven));
  EXPECT_EQ(checked.keyCount, 2);
  EXPECT_EQ(checked.keys[0], (SORTFLDID{4, 0, 0}));
  EXPECT_EQ(checked.keys[1], (SORTFLDID{5, 2, 0}));
  EXPECT_EQ(checked.keys[2], SORTFLDID{});
  EXPECT_EQ(checked.keys[3], (SORTFLDID{99, 0, 0})) << "an unused slot is no key to check";
  EXPECT_EQ(checked.interfileCount, SORTDESC::kMaxInterfile);
  EXPECT_EQ(checked.alternateCount, 0);

  // Nothing refused, nothing cut: every byte stays.
  SORTDESC clean = checked;
  // Validate answers whether it changed something, so a second pass over the checked record must
  // answer false.
  EXPECT_FALSE(clean.Validate([](const SORTFLDID&) { return true; }));
  EXPECT_EQ(clean.Pack(), checked.Pack());
}

TEST(StoredRecords, MenuLineLayout) {
  MenuLineEx line;
  // A new line: no action, every initial element an empty choice.
  EXPECT_EQ(line.initialAction, MLACT_NONE);
  TBOBJINFO element;
  ASSERT_TRUE(element.Unpack(line.initial[MLINIT_SKELETON]));
  EXPECT_EQ(element.flags, OBJF_EMPTY);

  line.targetFile = "catalogue.cba";
  line.targetDir = "/data";
  line.iconFile = "books.bmp";
  line.iconDir = "icons";
  // The last byte of this block, which lands at 1300 + 259 = 1559, must survive packing too.
  line.unused1300[259] = 0x5A;
  element.name = "Report";
  element.flags = OBJF_PUBLIC | OBJF_REPORT;
  const auto packed = element.Pack();
  std::copy(packed.begin(), packed.end(), line.initial[MLINIT_REPORT].begin());
  line.initialAction = MLACT_QUERY;
  line.actionArgument = 4;
  line.queryName = "New books";
  const auto bytes = line.Pack();
  ASSERT_EQ(bytes.size(), MenuLineEx::kPackedSize);
  const CByteReader r(bytes);
  EXPECT_EQ(r.Text(0, 260), "catalogue.cba");
  EXPECT_EQ(r.Text(260, 260), "/data");
  EXPECT_EQ(r.Text(780, 260), "books.bmp");
  EXPECT_EQ(r.Text(1040, 260), "icons");
  EXPECT_EQ(r.U8(1559), 0x5A);
  // Each initial element takes 284 bytes from 1844 on, and the report is at index 2. Six of them
  // end at 1844 + 6 * 284 = 3548, where the action byte follows.
  EXPECT_EQ(r.Text(1844 + 2 * 284, 51), "Report");
  EXPECT_EQ(r.U8(3548), MLACT_QUERY);
  EXPECT_EQ(r.U8(3549), 4);
  EXPECT_EQ(r.Text(3550, 51), "New books");
  MenuLineEx back;
  back.Unpack(bytes);
  EXPECT_EQ(back, line);
  EXPECT_EQ(back.Pack(), bytes);
}

}  // namespace
