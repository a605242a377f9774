// The option record's settings section: the keys, the line-break marker,
// the address field kept only while mailing to the records, a missing
// section, and an address field gone since it was saved.
#include <gtest/gtest.h>

#include "app/dialogs/profile_store.h"
#include "engine/dbctx.h"
#include "platform/profile/private_profile.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

using SendMailOptions = mailtest::SendMailTest;

TEST_F(SendMailOptions, SectionRoundTripKeepsEveryOptionAndLineBreaks) {
  CDBCtx& db = *doc->GetDBCtx();
  const std::string file = fwTextbaseSettingsFile(db);
  auto saved = NewOptions();
  saved->Format = MAILFMT_ATT_RTF;
  saved->IndividualMailing = 1;
  saved->SingleMailing = 1;
  saved->FldNo = notes;
  saved->To = "to@example.org";
  saved->Subject = "S";
  saved->Signature = "a\r\nb";
  saved->attachments = {"/tmp/one.txt", "/tmp/two.txt"};
  saved->LastProfileName = "Weekly";
  saved->Save(db, kSendMailSection);
  EXPECT_EQ(GetPrivateProfileString(kSendMailSection, "Signature", "", file), "a~!newline!~b");
  auto loaded = NewOptions();
  EXPECT_EQ(loaded->LoadOptions(db, kSendMailSection), 0);
  EXPECT_EQ(loaded->Format, MAILFMT_ATT_RTF);
  EXPECT_EQ(loaded->Signature, "a\r\nb");
  EXPECT_EQ(loaded->FldNo, notes);
  EXPECT_EQ(loaded->form.name, "Mail report");
  EXPECT_EQ(loaded->attachments, saved->attachments);
  EXPECT_EQ(loaded->LastProfileName, "Weekly");
  // Not mailing to the records: the field keys go.
  saved->IndividualMailing = 0;
  saved->Save(db, kSendMailSection);
  EXPECT_EQ(GetPrivateProfileString(kSendMailSection, "FldNo", "none", file), "none");
  // No section: -1 and the defaults.
  auto fresh = NewOptions();
  EXPECT_EQ(fresh->LoadOptions(db, "No_Such_Section"), -1);
  EXPECT_EQ(fresh->Format, MAILFMT_BODY_TEXT);
  EXPECT_EQ(fresh->form.name, "Mail report");
}

TEST_F(SendMailOptions, AnAddressFieldGoneClearsOnlyItself) {
  CDBCtx& db = *doc->GetDBCtx();
  auto saved = NewOptions();
  saved->IndividualMailing = 1;
  saved->FldNo = 999;
  saved->attachments = {"/tmp/kept.txt"};
  saved->LastProfileName = "Kept";
  saved->Save(db, kSendMailSection);
  auto loaded = NewOptions();
  ASSERT_EQ(loaded->LoadOptions(db, kSendMailSection), 0);
  EXPECT_EQ(loaded->FldNo, 0);
  EXPECT_EQ(loaded->form.name, "Mail report");
  EXPECT_EQ(loaded->attachments, saved->attachments);
  EXPECT_EQ(loaded->LastProfileName, "Kept");
}

}  // namespace
