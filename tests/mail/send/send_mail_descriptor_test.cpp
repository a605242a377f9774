// The send-mail descriptor of scripts: its defaults and constants through
// the script object, the field reference, the copy into an option record,
// and a run as a script makes it with the counts taken back.
#include <gtest/gtest.h>

#include <QJSEngine>

#include "automation/send_mail_descriptor_object.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "mail/send/doc_mail.h"
#include "mail/send/send_mail_descriptor.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

using SendMailDescriptor = mailtest::SendMailTest;

TEST_F(SendMailDescriptor, DefaultsConstantsAndTheFieldReferenceThroughTheScriptObject) {
  auto* object = new CSendMailDescriptorObject(doc->GetDBCtx());
  QJSEngine engine;
  engine.globalObject().setProperty("d", engine.newQObject(object));
  // The script returns six groups joined by "|", so one comparison covers them. The write to
  // FormatOptBODYHTML must have no effect, and the constant is read back as 4. SetMailToField
  // leaves emailTo empty, as the last group shows.
  const QJSValue result = engine.evaluate(
      "var before = [d.formatOpt, d.reportFormName, d.sendMessagePerGroup, d.sendMessagePerRecord, d.SendCnt,"
      " d.emailTo.length].join(',');"
      "d.FormatOptBODYHTML = 9; d.SetMailToField('x@example.org');"
      "var constants = [d.FormatOptBODYTEXT, d.FormatOptBODYHTML, d.FormatOptATTTEXT, d.FormatOptATTRTF,"
      " d.FormatOptATTHTML, d.ReportFormFlagPUBLIC, d.ReportFormFlagPRIVATE].join(',');"
      "d.emailAddressField = 'Email@Company';"
      "var linked = [d.SpamAddressFldNo, d.SpamAddressLnkFldNo, d.emailAddressField].join(',');"
      "d.SpamAddressFldNo = 4;"
      "var overridden = [d.SpamAddressFldNo, d.SpamAddressLnkFldNo].join(',');"
      "d.emailAddressField = 'Nothing';"
      "var unknown = [d.SpamAddressFldNo, d.SpamAddressLnkFldNo].join(',');"
      "d.addAttachment('/tmp/a.txt');"
      "[before, constants, linked, overridden, unknown, d.emailTo.length].join('|')");
  ASSERT_FALSE(result.isError()) << result.toString().toStdString();
  // Looked up by name, so the expected text does not depend on the position of Company in the
  // database.
  const uint16_t company = doc->GetDBCtx()->engPrimaryDBh()->FldNameToFldNo("Company");
  // "Email@Company" resolves to field 2, reached through the link field Company. Setting
  // SpamAddressFldNo to 4 replaces the first number and keeps the link; an unknown name resets
  // both to 0.
  EXPECT_EQ(result.toString().toStdString(), "0,Mail report,false,false,0,0|0,4,1,2,3,1,2|2," +
                                                 std::to_string(company) + ",Email@Company|4," +
                                                 std::to_string(company) + "|0,0|0");
  EXPECT_EQ(object->Descriptor().Attachments(), std::vector<std::string>{"/tmp/a.txt"});
  // The slash and 519 letters make a path of 520 characters, which is refused and leaves the list
  // as it was.
  EXPECT_FALSE(object->Descriptor().AddAttachment("/" + std::string(519, 'p')));
  EXPECT_EQ(object->Descriptor().Attachments().size(), 1u);
  // The checks above still read the descriptor through this object, so it can go no earlier.
  delete object;
}

TEST_F(SendMailDescriptor, FillingTheRecordPerRecordWinsAndNoAddedTextOrSignature) {
  CSendMailDescriptor descriptor(doc->GetDBCtx());
  // Both switches are on to show which one wins; the group setting takes effect further down, once
  // the record setting is off.
  descriptor.sendMessagePerGroup = true;
  descriptor.sendMessagePerRecord = true;
  descriptor.SpamAddressFldNo = static_cast<int16_t>(notes);
  descriptor.formatOpt = CSendMailDescriptor::FormatOptATTRTF;
  descriptor.emailTo = "to@example.org";
  descriptor.emailFrom = "me@example.org";
  descriptor.emailCC = "cc@example.org";
  descriptor.emailBCC = "bcc@example.org";
  descriptor.emailSubject = "Subject";
  // Longer than the record's form name can be: 60 characters go in and the first 50 are kept.
  descriptor.reportFormName = std::string(60, 'f');
  descriptor.reportFormFlag = CSendMailDescriptor::ReportFormFlagPRIVATE;
  descriptor.AddAttachment("/tmp/one.txt");
  auto options = NewOptions();
  // Filled in beforehand, because the descriptor has no such texts and filling must clear what an
  // earlier use of the record left.
  options->AddedText = "left over";
  options->Signature = "left over";
  descriptor.FillSendMailReport(*options);
  EXPECT_TRUE(options->PerRecord());
  EXPECT_EQ(options->FldNo, notes);
  EXPECT_EQ(options->Format, MAILFMT_ATT_RTF);
  // Joined in a fixed order, so a swap between two of the five fields would show.
  EXPECT_EQ(options->To + options->From + options->CC + options->BCC + options->Subject,
            "to@example.orgme@example.orgcc@example.orgbcc@example.orgSubject");
  EXPECT_TRUE(options->AddedText.empty());
  EXPECT_TRUE(options->Signature.empty());
  EXPECT_EQ(options->form.name, std::string(50, 'f'));
  EXPECT_EQ(options->form.flags, 2);
  EXPECT_EQ(options->attachments, std::vector<std::string>{"/tmp/one.txt"});
  // Per group alone mails per address; a format not offered is the plain body.
  descriptor.sendMessagePerRecord = false;
  // The constants run from 0 to 4, so 5 is the first value outside them. The record still holds
  // RTF from the first fill, so the plain body here is a real change.
  descriptor.formatOpt = 5;
  descriptor.FillSendMailReport(*options);
  EXPECT_TRUE(options->PerAddress());
  EXPECT_EQ(options->Format, MAILFMT_BODY_TEXT);
}

TEST_F(SendMailDescriptor, ARunAsAScriptMakesItGivesTheCountsBack) {
  Serve();
  {
    // A context of its own, closed at the end of this block, so the new record, number 8, is there
    // before the run starts.
    CDBCtx db;
    ASSERT_EQ(tb.Open(db), ST_OK);
    testing_support::TextbaseFixture::Write(db, {{"Title", "Anvils"}, {"Company", "ACME"}});  // 8
  }
  UseRecords({8, 1, 6});
  CSendMailDescriptor descriptor(doc->GetDBCtx());
  descriptor.sendMessagePerRecord = true;
  descriptor.SetEmailAddressField("Email@Company");
  descriptor.emailFrom = "me@example.org";
  descriptor.emailSubject = "Scripted";
  auto options = std::make_unique<SENDMAILREPORT>();
  // The order matters: the record is bound to the database before the descriptor fills it, and
  // PrepareRun follows because it prepares the filled record for the run.
  options->Bind(*doc->GetDBCtx());
  descriptor.FillSendMailReport(*options);
  options->PrepareRun(doc, true);
  maildoc::SendReportAsMail(*doc, options.get());
  // The run counts in the option record, so the script's descriptor shows the results after this
  // copy.
  descriptor.TakeResultCounts(*options);
  EXPECT_EQ(descriptor.SendCnt, 1);
  // Of records 8, 1 and 6 one is mailed. The other two yield no address, and they count as failed
  // and as empty, so the three counts add up to more than the records.
  EXPECT_EQ(descriptor.SendFailCnt, 2);
  EXPECT_EQ(descriptor.SendEmptyCnt, 2);
  const auto read = Received();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].header("To"), "sales@acme.example");
  EXPECT_NE(read[0].parts.at(0).bytes.find("Anvils"), std::string::npos);
  EXPECT_TRUE(Boxes().empty()) << "a script's run shows nothing";
}

}  // namespace
