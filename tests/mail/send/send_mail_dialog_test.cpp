// The send-mail options dialog and File > Send Report as Mail, with real
// windows on the offscreen platform and scripted answers: OK's checks in
// turn, the address field and the To and Cc boxes while mailing to the
// records, attachments and the report form, a profile name not saved, and
// the command from the menu to the message the server received.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QListWidget>
#include <fstream>

#include "app/dialogs/dlg_item_helpers.h"
#include "designer/select_window_form_dlg.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "mail/send/ask_send_mail_dlg.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/profile/private_profile.h"
#include "tests/forms/window_fixture.h"
#include "tests/mail/send/send_mail_fixture.h"

namespace {

// Adds scripted answers for dialogs to the mail fixture. A handler queued with dialogs.then works
// on the dialog while DoModal is still running, so the pages are pressed and checked inside the
// handler, and the option record is checked after DoModal has returned.
class SendMailDialog : public mailtest::SendMailTest {
 protected:
  static bool Enabled(CWnd& page, int id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
  // The list's texts from top to bottom. A control that is missing or is no list gives an empty
  // vector, so the comparison fails instead of the test crashing.
  static std::vector<std::string> Rows(CWnd& page, int id) {
    std::vector<std::string> rows;
    auto* list = page.GetDlgItemWidget<QListWidget>(id);
    for (int i = 0; list && i < list->count(); ++i) rows.push_back(list->item(i)->text().toStdString());
    return rows;
  }
  // Held by the fixture, so a running handler can queue the next one for a dialog opened from
  // inside it, as the report form test does.
  platform::DialogResponder dialogs;
};

TEST_F(SendMailDialog, OkAsksForSubjectSenderAndToInTurn) {
  auto options = NewOptions();
  // NewOptions fills in a sender, which would keep the question about 'From:' from being asked.
  options->From.clear();
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    CAskSendmailSheet& sheet = dlg.Sheet();
    ASSERT_NE(sheet.format.GetWidget(), nullptr) << "the first two pages are made at once";
    EXPECT_EQ(sheet.GetActiveIndex(), 0);
    EXPECT_TRUE(Enabled(sheet.info, 1161));
    // No subject: Yes keeps the dialog open.
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You have not entered a subject. Do you wish to do so?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    // No subject, answered No; no sender, Yes.
    boxes.answer(IDNO).answer(IDYES);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You have not entered 'From:' information. Do you wish to do so?");
    // Both let go: To is required for the whole set.
    boxes.answer(IDNO).answer(IDNO).answer(IDOK);
    // Each press runs the checks again from the start, so this one uses three answers: subject,
    // sender, then the message about To, which can't be declined.
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must enter a 'To:' address.");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Type(sheet.info, 1161, "to@example.org");
    platform::Type(sheet.info, 1167, "Weekly");
    platform::Type(sheet.info, 1162, "me@example.org");
    // Typed with a bare line feed; the option record is expected to hold CR LF, here and in the
    // signature.
    platform::Type(sheet.info, 1165, "Dear all,\nsee below.");
    sheet.SetActivePage(1);
    // Row 4 of the format list is expected back as MAILFMT_BODY_HTML.
    platform::Choose(sheet.format, 1170, 4);
    platform::Type(sheet.format, 1340, "Me\nHere");
    platform::Press(dlg, IDOK);
  });
  CAskSendMailDlg dialog(*options, *doc->GetDBCtx());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The first three presses show 1 + 2 + 3 = 6 boxes. The fourth, with all the fields filled, adds
  // none.
  EXPECT_EQ(Boxes().size(), 6u);
  EXPECT_EQ(options->To, "to@example.org");
  EXPECT_EQ(options->Subject, "Weekly");
  EXPECT_EQ(options->AddedText, "Dear all,\r\nsee below.");
  EXPECT_EQ(options->Signature, "Me\r\nHere");
  EXPECT_EQ(options->Format, MAILFMT_BODY_HTML);
  EXPECT_EQ(options->IndividualMailing, 0);
}

TEST_F(SendMailDialog, MailingToTheRecordsTakesAnAddressFieldAndNoToOrCc) {
  auto options = NewOptions();
  options->Subject = "S";
  // A value for the Cc box, to show that switching the box off doesn't lose it.
  options->CC = "kept@example.org";
  // Looked up by name, because it makes up the upper half of the linked fields' item data and
  // comes back as LnkFldNo.
  const uint16_t company = doc->GetDBCtx()->engPrimaryDBh()->FldNameToFldNo("Company");
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    CAskSendmailSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(1);
    EXPECT_FALSE(Enabled(sheet.format, 1336));
    EXPECT_FALSE(Enabled(sheet.format, 1157));
    QComboBox* fields = fwComboOf(&sheet.format, 1157);
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->currentIndex(), -1);
    // Text fields only, those through the link field too.
    std::vector<std::string> names;
    for (int i = 0; i < fields->count(); ++i) names.push_back(fields->itemText(i).toStdString());
    EXPECT_EQ(names, (std::vector<std::string>{"Title", "Author", "Notes", "Code@Company", "Email@Company"}));
    // Item data packs two numbers: the low 16 bits are the field's number in the linked textbase
    // (Email is 2), the rest is the number of the link field. With Company as field 7 that is 2 +
    // 7 * 65536 = 458754.
    EXPECT_EQ(fields->itemData(4).toInt(), 2 + company * 65536);
    // Ticked: the first field is proposed; another is chosen.
    platform::Press(sheet.format, 1156);
    EXPECT_TRUE(Enabled(sheet.format, 1157));
    EXPECT_EQ(fields->currentIndex(), 0);
    // The page writes the choice into the option record at once, not only on OK.
    EXPECT_EQ(options->FldNo, 1);
    platform::Choose(sheet.format, 1157, 4);
    // With this box ticked as well as 1156, the To and Cc boxes on the first page are expected to
    // be off.
    platform::Press(sheet.format, 1336);
    sheet.SetActivePage(0);
    EXPECT_FALSE(Enabled(sheet.info, 1161));
    EXPECT_FALSE(Enabled(sheet.info, 1163));
    // No field to choose from: OK says one is needed.
    sheet.SetActivePage(1);
    // Unticked first, so that the next press ticks the box again with an empty list. FldNo is
    // cleared by hand because the earlier choice is already in the option record and would pass
    // for a field.
    platform::Press(sheet.format, 1156);
    fields->clear();
    options->FldNo = 0;
    platform::Press(sheet.format, 1156);
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "You must select a field containing e-mail 'To:' address");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Press(dlg, IDCANCEL);
  });
  CAskSendMailDlg dialog(*options, *doc->GetDBCtx());
  ASSERT_EQ(dialog.DoModal(), IDCANCEL);
  // Cc was switched off while mailing to the records, yet its text is still in the option record.
  EXPECT_EQ(options->CC, "kept@example.org");

  // Chosen again and accepted: Email@Company, per record, no To asked.
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    CAskSendmailSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(1);
    platform::Press(sheet.format, 1156);
    platform::Choose(sheet.format, 1157, 4);
    platform::Press(sheet.format, 1336);
    platform::Press(dlg, IDOK);
  });
  // The cancelled dialog worked on this same record. The presses in the handler toggle the boxes,
  // so both must start unticked, with no field chosen.
  options->IndividualMailing = options->SingleMailing = 0;
  options->FldNo = 0;
  CAskSendMailDlg again(*options, *doc->GetDBCtx());
  ASSERT_EQ(again.DoModal(), IDOK);
  EXPECT_TRUE(options->PerRecord());
  // The packed item data comes apart again: the field's number here, the link field's number in
  // LnkFldNo.
  EXPECT_EQ(options->FldNo, 2);
  EXPECT_EQ(options->LnkFldNo, company);
}

TEST_F(SendMailDialog, AttachmentsAndTheReportFormAreChosenOnTheirPage) {
  {
    // The second form has to be stored before the dialog opens, and carries OBJF_REPORT so that it
    // is offered as a report form.
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    FORMDEF def = formtest::EmptyForm();
    def.recordBoxes.push_back(formtest::FieldBoxDef(header.FldNameToFldNo("Title"), "Title", 300));
    TBOBJINFO info = formtest::PublicForm("Titles only");
    info.flags |= OBJF_REPORT;
    ASSERT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  }
  const std::string first = tb.dir().file("first.txt"), second = tb.dir().file("second.txt");
  std::ofstream(first) << "one";
  std::ofstream(second) << "two";
  platform::CommonDialogResponder files;
  // One answer for each press of the add button, used in this order. The path is captured by value
  // because the list being looped over is gone by the time the answer runs.
  for (const std::string& path : {first, second})
    files.answer<CFileDialog>([path](CFileDialog& dlg) {
      dlg.SetChosenFiles({QString::fromStdString(path)});
      return IDOK;
    });
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "S";
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    CAskSendmailSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(2);
    EXPECT_EQ(sheet.files.GetDlgItemText(1160), "Mail report");
    // With no attachments there is nothing to remove, so the button is off.
    EXPECT_FALSE(Enabled(sheet.files, 1166));
    platform::Press(sheet.files, 1165);
    platform::Press(sheet.files, 1165);
    // The list shows bare file names; the full path of the selected row stands in 1192, and full
    // paths are what the option record keeps.
    EXPECT_EQ(Rows(sheet.files, 1171), (std::vector<std::string>{"first.txt", "second.txt"}));
    EXPECT_TRUE(sheet.files.GetDlgItemText(1192).endsWith("second.txt"));
    platform::Choose(sheet.files, 1171, 0);
    EXPECT_TRUE(sheet.files.GetDlgItemText(1192).endsWith("first.txt"));
    // Removing the last one selects the one before.
    platform::Choose(sheet.files, 1171, 1);
    platform::Press(sheet.files, 1166);
    EXPECT_EQ(Rows(sheet.files, 1171), (std::vector<std::string>{"first.txt"}));
    EXPECT_TRUE(sheet.files.GetDlgItemText(1192).endsWith("first.txt"));
    // Queued before the press of 1159, since that press opens the dialog and returns only once it
    // has closed.
    dialogs.then<CSelectWindowFormDlg>([&](CSelectWindowFormDlg& select) {
      EXPECT_EQ(select.GetWindowText().toStdString(), "Select E-mail Report Form");
      auto* list = select.GetDlgItemWidget<QListWidget>(3360);
      ASSERT_NE(list, nullptr);
      // The list adds "(public)" to the name, while the page and the option record hold the name
      // alone.
      const auto found = list->findItems("Titles only (public)", Qt::MatchExactly);
      ASSERT_EQ(found.size(), 1);
      platform::Choose(select, 3360, list->row(found[0]));
      platform::Press(select, IDOK);
    });
    platform::Press(sheet.files, 1159);
    EXPECT_EQ(sheet.files.GetDlgItemText(1160), "Titles only");
    platform::Press(dlg, IDOK);
  });
  CAskSendMailDlg dialog(*options, *doc->GetDBCtx());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(options->attachments, std::vector<std::string>{first});
  EXPECT_EQ(options->form.name, "Titles only");
  EXPECT_TRUE(options->form.flags & OBJF_PUBLIC);
}

TEST_F(SendMailDialog, AProfileNameNotSavedIsAskedAboutAndTheProfileInUseKept) {
  auto options = NewOptions();
  options->To = "to@example.org";
  options->Subject = "First";
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    CAskSendmailSheet& sheet = dlg.Sheet();
    sheet.SetActivePage(3);
    platform::Type(sheet.manage, 1005, "Weekly");
    // Saves the profile with the subject "First", which is what choosing it again must bring back.
    platform::Press(sheet.manage, 1003);  // Save As
    sheet.SetActivePage(0);
    platform::Type(sheet.info, 1167, "Changed");
    sheet.SetActivePage(3);
    // Choosing the saved profile loads it again and overwrites the unsaved subject "Changed".
    platform::Choose(sheet.manage, 1001, 0);
    sheet.SetActivePage(0);
    EXPECT_EQ(sheet.info.GetDlgItemText(1167), "First");
    sheet.SetActivePage(3);
    platform::Type(sheet.manage, 1005, "Typed");
    // No keeps the dialog open with nothing lost, so the same press can be answered Yes
    // afterwards.
    boxes.answer(IDNO);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(Boxes().back(), "Warning: If you continue, the 'Typed' profile will NOT be saved. Do you want to continue?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    boxes.answer(IDYES);
    platform::Press(dlg, IDOK);
  });
  CAskSendMailDlg dialog(*options, *doc->GetDBCtx());
  ASSERT_EQ(dialog.DoModal(), IDOK);
  // The profile last loaded stays the one in use; the name that was only typed is dropped.
  EXPECT_EQ(options->LastProfileName, "Weekly");
  EXPECT_EQ(options->Subject, "First");
}

TEST_F(SendMailDialog, TheCommandAsksSavesAndSendsOrSaysNoServerIsSetUp) {
  // The command is enabled even without a mail server; the refusal comes when it is run.
  EXPECT_TRUE(EnabledByOwnRule(doc, 57612));
  // No server set up: said, nothing asked.
  boxes.answer(IDOK);
  doc->OnCmdMsg(57612, 0, nullptr, nullptr);
  ASSERT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Boxes()[0],
            "You must use Tools>Options>E-mail to specify an SMTP mail server name or IP address before using Send "
            "Report as Mail.");
  Serve();
  // A single record, so finding "Moles" in the body shows that the current set was mailed.
  UseRecords({6});
  // The last options used come back in the dialog.
  auto last = NewOptions();
  last->To = "to@example.org";
  last->Subject = "Remembered";
  // Saved under the section the command itself reads, which is how the subject reaches the dialog.
  last->Save(*doc->GetDBCtx(), kSendMailSection);
  dialogs.then<CAskSendMailDlg>([&](CAskSendMailDlg& dlg) {
    EXPECT_EQ(dlg.Sheet().info.GetDlgItemText(1167), "Remembered");
    platform::Type(dlg.Sheet().info, 1162, "me@example.org");
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDOK);  // the summary
  doc->OnCmdMsg(57612, 0, nullptr, nullptr);
  const auto read = Received();
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0].header("Subject"), "Remembered");
  EXPECT_NE(read[0].parts.at(0).bytes.find("Moles"), std::string::npos);
  EXPECT_NE(Boxes().back().find("1 mail message sent."), std::string::npos) << Boxes().back();
  // The sender was typed in the dialog and not in the saved options, so finding it in the settings
  // file shows that accepted options are written back.
  EXPECT_EQ(GetPrivateProfileString(kSendMailSection, "From", "", fwTextbaseSettingsFile(*doc->GetDBCtx())),
            "me@example.org");
}

}  // namespace
