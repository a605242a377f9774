// Tagged items: round trips, and streams cut short or overlong.
#include <gtest/gtest.h>

#include "engine/bytes.h"
#include "engine/tagged.h"

namespace {

std::vector<uint8_t> sample() {
  CTagWriter w;
  w.WriteValue(TI_LAYOUT_KIND, 5);
  const std::vector<uint8_t> sort(74, 0xAB);
  EXPECT_TRUE(w.WriteData(TI_SORT, sort));
  w.WriteValue(TI_RECORD_BOXES, 0);
  w.WriteValue(TI_COUNT, 1);
  w.WriteValue(TI_BOX_KIND, 0xFFFF);
  EXPECT_TRUE(w.WriteString(TI_LABEL, "Title \xE2\x80\xA2"));
  EXPECT_TRUE(w.WriteString(TI_BOX_NAME, ""));
  w.WriteValue(TI_BOX_END, 0);
  w.WriteValue(TI_LIST_END, 0);
  w.WriteValue(TI_END, 0);
  return w.Take();
}

TEST(TaggedItems, RoundTrip) {
  const auto bytes = sample();
  EXPECT_EQ(bytes.size(), 7 * CTagWriter::ValueSize() + CTagWriter::DataSize(74) + CTagWriter::DataSize(9) + CTagWriter::DataSize(0));
  CTagReader r(bytes);
  uint8_t tag = 0;
  uint16_t value = 0;

  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(tag, TI_LAYOUT_KIND);
  EXPECT_EQ(value, 5);

  // A data item stays pending until its block is read: its tag reads again.
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(tag, TI_SORT);
  EXPECT_EQ(value, 74);
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(tag, TI_SORT);
  std::vector<uint8_t> sort(74);
  ASSERT_TRUE(r.ReadData(sort));
  EXPECT_EQ(sort, std::vector<uint8_t>(74, 0xAB));

  for (uint8_t expected : {TI_RECORD_BOXES, TI_COUNT, TI_BOX_KIND}) {
    ASSERT_TRUE(r.ReadTag(tag, value));
    EXPECT_EQ(tag, expected);
  }
  EXPECT_EQ(value, 0xFFFF);
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(r.ReadString(), "Title \xE2\x80\xA2");
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(tag, TI_BOX_NAME);
  r.Skip();
  for (uint8_t expected : {TI_BOX_END, TI_LIST_END, TI_END}) {
    ASSERT_TRUE(r.ReadTag(tag, value));
    EXPECT_EQ(tag, expected);
  }
  EXPECT_FALSE(r.ReadTag(tag, value));
  EXPECT_FALSE(r.Failed());
}

// Every cut of a valid stream is either read to its cut cleanly or refused;
// nothing is read beyond the bytes given (the buffer ends exactly at the cut).
TEST(TaggedItems, TruncatedStreamsAreRefused) {
  const auto full = sample();
  for (size_t cut = 0; cut < full.size(); ++cut) {
    std::vector<uint8_t> part(full.begin(), full.begin() + static_cast<std::ptrdiff_t>(cut));
    CTagReader r(part);
    uint8_t tag;
    uint16_t value;
    size_t items = 0;
    while (r.ReadTag(tag, value)) {
      r.Skip();
      ++items;
    }
    EXPECT_LE(r.Position(), part.size());
    EXPECT_LT(items, 10u);
    // A cut on an item boundary is a shorter valid stream; any other cut fails.
    if (!r.Failed()) {
      EXPECT_EQ(r.Position(), cut);
    }
  }
}

TEST(TaggedItems, OversizedItemsAreRefused) {
  // A block longer than the caller's record is passed over, not copied.
  CTagWriter w;
  ASSERT_TRUE(w.WriteData(TI_MENU_REFERENCE, std::vector<uint8_t>(300, 1)));
  w.WriteValue(TI_END, 0);
  CTagReader r(w.Bytes());
  uint8_t tag;
  uint16_t value;
  ASSERT_TRUE(r.ReadTag(tag, value));
  std::vector<uint8_t> reference(284, 7);
  EXPECT_FALSE(r.ReadData(reference));
  EXPECT_EQ(reference, std::vector<uint8_t>(284, 7));
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(tag, TI_END);

  // A shorter block fills the start of the record and zeroes the rest.
  CTagWriter old;
  old.WriteData(TI_MENU_LINE, std::vector<uint8_t>(1253, 9));
  CTagReader r2(old.Bytes());
  ASSERT_TRUE(r2.ReadTag(tag, value));
  std::vector<uint8_t> line(3601, 0xEE);
  ASSERT_TRUE(r2.ReadData(line));
  EXPECT_EQ(line[1252], 9);
  EXPECT_EQ(line[1253], 0);

  // A block claimed longer than the bytes left stops the reader.
  const uint8_t lying[] = {TI_SCRIPT, 0xFF, 0xFF, 'a', 'b'};
  CTagReader r3(lying);
  EXPECT_FALSE(r3.ReadTag(tag, value));
  EXPECT_TRUE(r3.Failed());

  // Nothing longer than one item can carry is written.
  CTagWriter big;
  EXPECT_FALSE(big.WriteData(TI_SCRIPT, std::vector<uint8_t>(kTagMaxBlock + 1)));
  EXPECT_FALSE(big.WriteData(TI_COUNT, std::vector<uint8_t>(2)));  // not a data item
  EXPECT_TRUE(big.Bytes().empty());
}

TEST(TaggedItems, LongTextsSplitIntoPieces) {
  struct Case {
    size_t length;
    std::vector<size_t> pieces;
  };
  const Case cases[] = {{0, {0}}, {65535, {65535}}, {65536, {65535, 1}}, {131070, {65535, 65535}}};
  for (const Case& c : cases) {
    CTagWriter w;
    w.WriteLongString(TI_SCRIPT, TI_SCRIPT_MORE, std::string(c.length, 's'));
    CTagReader r(w.Bytes());
    uint8_t tag;
    uint16_t value;
    std::vector<size_t> pieces;
    std::string joined;
    while (r.ReadTag(tag, value)) {
      EXPECT_EQ(tag, pieces.empty() ? TI_SCRIPT : TI_SCRIPT_MORE);
      pieces.push_back(value);
      joined += r.ReadString();
    }
    EXPECT_EQ(pieces, c.pieces) << c.length;
    EXPECT_EQ(joined.size(), c.length);
  }
  // A character is never cut in two.
  CTagWriter w;
  const std::string text = std::string(65534, 'x') + "\xE2\x80\xA2" + "y";
  w.WriteLongString(TI_SCRIPT, TI_SCRIPT_MORE, text);
  CTagReader r(w.Bytes());
  uint8_t tag;
  uint16_t value;
  ASSERT_TRUE(r.ReadTag(tag, value));
  EXPECT_EQ(value, 65534);

  // Bytes that are not UTF-8 have no characters to respect: they are cut
  // where they must be, and the writer ends.
  CTagWriter junk;
  junk.WriteLongString(TI_SCRIPT, TI_SCRIPT_MORE, std::string(70000, '\x80'));
  EXPECT_EQ(junk.Bytes().size(), 70000 + 2 * CTagWriter::ValueSize());
}

TEST(ByteRecords, BoundedLittleEndianAccess) {
  CByteWriter w(8);
  w.U16(0, 0x1234);
  w.U32(2, 0xDEADBEEF);
  w.Text(6, 2, "abc");
  w.U32(6, 1);  // past the end: nothing written
  EXPECT_TRUE(w.Failed());
  const auto& b = w.Bytes();
  EXPECT_EQ(b, (std::vector<uint8_t>{0x34, 0x12, 0xEF, 0xBE, 0xAD, 0xDE, 'a', 0}));

  CByteReader r(b);
  EXPECT_EQ(r.U16(0), 0x1234);
  EXPECT_EQ(r.S32(2), static_cast<int32_t>(0xDEADBEEF));
  EXPECT_EQ(r.Text(6, 2), "a");
  EXPECT_FALSE(r.Failed());
  EXPECT_EQ(r.U32(5), 0u);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Bytes(7, 2).size(), 0u);
  EXPECT_EQ(tBuffToLong(std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF}), -1);
  EXPECT_EQ(tBuffToLong(std::vector<uint8_t>{1, 2}), 0);
}

}  // namespace
