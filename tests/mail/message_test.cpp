/*
 * Exercises a mail message as plain storage, with no encoding and no network: header fields, the
 * body and its limit, and attachments with their sizes, then the token, trimming and string list
 * helpers beside it. Tests build their own message, so no state passes between them. Success is
 * not one value here: adding a header or setting a body gives 1, while adding an attachment or
 * reading a token gives 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "mail/message.h"
#include "mail/text.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(MailMessage, HeaderFieldsKeepTheirTableNamesAndCustomNamesGetASpace) {
  CUT_Msg msg;
  EXPECT_EQ(msg.AddHeaderField("a@x", kFieldTo, "X-Ignored:"), 1);
  EXPECT_EQ(msg.AddHeaderField("b@x", kFieldTo), 1);
  EXPECT_EQ(msg.AddHeaderField("one", kFieldCustom, "X-Tag:"), 1);
  EXPECT_EQ(msg.AddHeaderField("two", kFieldCustom, "X-Other: "), 1);
  EXPECT_EQ(msg.AddHeaderField(nullptr, kFieldTo), 0);
  EXPECT_EQ(msg.AddHeaderField("no name", kFieldCustom), 0);

  EXPECT_EQ(msg.GetFieldCount(kFieldTo), 2);
  EXPECT_EQ(msg.GetFieldCount(kFieldAll), 4);
  EXPECT_STREQ(msg.GetFieldValue(kFieldTo, 1), "b@x");
  EXPECT_EQ(msg.GetFieldValue(kFieldTo, 2), nullptr);
  // The first name gained the space it lacked; the second came with one and is not given another.
  EXPECT_STREQ(msg.GetCustomFieldName(0), "X-Tag: ");
  EXPECT_STREQ(msg.GetCustomFieldName(1), "X-Other: ");

  char joined[16];
  EXPECT_EQ(msg.GetHeaderByType(kFieldTo, joined, sizeof joined), 1);
  EXPECT_STREQ(joined, "a@xb@x");
  // "a@xb@x" has 6 characters and needs 7 with its terminator, so a size of 6 is refused.
  EXPECT_EQ(msg.GetHeaderByType(kFieldTo, joined, 6), 0) << "the joined values reach the size";
  EXPECT_EQ(msg.GetHeaderByType(kFieldCc, joined, sizeof joined), 0);

  // The name compares without case but with its space.
  msg.ClearHeader(kFieldCustom, "x-tag:");
  EXPECT_EQ(msg.GetFieldCount(kFieldCustom), 2);
  msg.ClearHeader(kFieldCustom, "x-tag: ");
  EXPECT_EQ(msg.GetFieldCount(kFieldCustom), 1);
  // Removal closes the gap: the field that was at index 1 is now at index 0.
  EXPECT_STREQ(msg.GetCustomFieldName(0), "X-Other: ");
  msg.ClearHeader(kFieldTo);
  EXPECT_EQ(msg.GetFieldCount(kFieldTo), 0);
  msg.ClearHeader(kFieldAll);
  EXPECT_EQ(msg.GetFieldCount(kFieldAll), 0);
}

TEST(MailMessage, BodyUpToItsLimitAndTheOldBodyKeptBeyond) {
  CUT_Msg msg;
  // With its terminator this body takes 131072 bytes, 128 KiB; one character more is refused and
  // must leave the stored body as it was.
  const std::string fits(131071, 'a');
  EXPECT_EQ(msg.SetMessageBody(fits.c_str()), 1);
  EXPECT_EQ(msg.GetMessageBodyLength(), 131071u);
  const std::string tooLong(131072, 'b');
  EXPECT_EQ(msg.SetMessageBody(tooLong.c_str()), 0);
  EXPECT_EQ(std::string(msg.GetMessageBody()), fits);
}

TEST(MailMessage, AttachmentsAndHtmlBodyCountAndSize) {
  testing_support::TempDir dir;
  testing_support::writeFile(dir.file("a.bin"), std::string(100, 'x'));
  CUT_Msg msg;
  EXPECT_EQ(msg.AddAttachment(dir.file("missing").c_str()), 81);
  EXPECT_EQ(msg.AddAttachment(dir.file("a.bin").c_str()), 0);
  EXPECT_EQ(msg.SetHtmlBody("<p>hi</p>"), 1);
  EXPECT_EQ(msg.GetAttachmentCount(), 2);
  // Index -1 asks for the total: 100 bytes of file and the 9 characters of "<p>hi</p>". The
  // missing file added nothing.
  EXPECT_EQ(msg.GetAttachmentSize(-1), 109);
  // An empty HTML body removes the HTML part, so the count falls from 2 to the file alone.
  EXPECT_EQ(msg.SetHtmlBody(""), 1);
  EXPECT_EQ(msg.GetAttachmentCount(), 1);
}

TEST(MailMessage, Tokens) {
  struct Case {
    const char* text;
    const char* seps;
    int index;
    int size;
    char quote;
    int result;
    const char* token;
  };
  // Empty tokens are skipped, so index 1 of ",,a,,b" is "b". The size includes the terminator:
  // "abc" fits in 4, "abcd" does not and gives 1. Quotes protect a separator and stay in the
  // token.
  const Case cases[] = {
      {",,a,,b", ",", 0, 10, 0, 0, "a"},
      {",,a,,b", ",", 1, 10, 0, 0, "b"},
      {",,a,,b", ",", 2, 10, 0, 1, ""},
      {"\"x,y\",z", ",", 0, 10, '"', 0, "\"x,y\""},
      {"\"x,y\",z", ",", 1, 10, '"', 0, "z"},
      {"\"x,y\",z", ",", 0, 10, 0, 0, "\"x"},
      {"abc,abcd", ",", 0, 4, 0, 0, "abc"},
      {"abc,abcd", ",", 1, 4, 0, 1, ""},
      {"250-AUTH LOGIN", "- \r\n", 1, 10, 0, 0, "AUTH"},
  };
  for (const auto& c : cases) {
    // Filled beforehand, so the empty results below prove that a failed call clears the output.
    char out[16] = "junk";
    EXPECT_EQ(mailGetToken(c.text, c.seps, c.index, out, c.size, c.quote), c.result) << c.text << " " << c.index;
    EXPECT_STREQ(out, c.token) << c.text << " " << c.index;
  }
  long number = 0;
  EXPECT_EQ(mailGetTokenNumber("250 OK", " ", 0, &number), 0);
  EXPECT_EQ(number, 250);
  EXPECT_EQ(mailGetTokenNumber("250", " ", 1, &number), 1);
  EXPECT_EQ(mailCountTokens(",,a,,b,", ","), 2);
  EXPECT_EQ(mailCountTokens("", ","), 0);
}

TEST(MailMessage, Trimming) {
  struct Case {
    const char* text;
    const char* crlf;
    const char* spaces;
  };
  const Case cases[] = {
      {"x\r\n", "x", "x\r\n"},
      {"x\n", "x", "x\n"},
      {"ab\rX", "ab", "ab\rX"},  // the kept quirk: a CR before the last character cuts there
      {"  a b \t ", "  a b \t ", "a b \t"},
      {"   ", "   ", ""},
  };
  for (const auto& c : cases) {
    // Two copies, because both trims cut the text in place.
    std::string a = c.text, b = c.text;
    mailTrimCrLf(a.data());
    mailTrimSpaces(b.data());
    EXPECT_STREQ(a.c_str(), c.crlf) << c.text;
    EXPECT_STREQ(b.c_str(), c.spaces) << c.text;
  }
  EXPECT_TRUE(mailEndsWithLineBreak("a\n"));
  EXPECT_FALSE(mailEndsWithLineBreak("a"));
  EXPECT_FALSE(mailEndsWithLineBreak(""));
  EXPECT_FALSE(mailEndsWithLineBreak(nullptr));

  CUT_StringList list;
  list.AddString("one");
  // Held across the growth below: callers may keep such a pointer while strings are added.
  const char* first = list.GetString(0);
  for (int i = 0; i < 100; ++i) list.AddString("more");
  EXPECT_STREQ(first, "one") << "texts stay in place while the list grows";
  EXPECT_EQ(list.GetCount(), 101);
  EXPECT_EQ(list.GetString(101), nullptr);
  list.ClearList();
  EXPECT_EQ(list.GetCount(), 0);
}

}  // namespace
