// The Change Indexing Mode dialog through the document's command, and the
// textbase states text with a record locked by another session.
#include <gtest/gtest.h>

#include "admin/textbase_states.h"
#include "engine/header.h"
#include "engine/records.h"
#include "tests/admin/maintenance_fixture.h"
#include "textbase/admin_services.h"

namespace maintest {
namespace {

using testing_support::TextbaseFixture;

// The test sends this to the main window as WM_COMMAND, so the dialog is reached through command
// routing and not by a direct call.
constexpr UINT ID_CHANGE_INDEXING_MODE = 32775;

class IndexModeAndStates : public MaintenanceTest {
 protected:
  // A textbase whose default mode may change (default-options 0x1) and
  // that allows exclusive access (options 0x10), or neither.
  CFvarTNGDoc* OpenWith(bool allowed) {
    // The raw string ends with a line break, so the two option lines, when present, still belong
    // to [textbase] and come before [field 1].
    const std::string definition = std::string(R"([textbase]
format=1
description=Modes
)") + (allowed ? "options=0x10\ndefault-options=0x1\n" : "") +
                                   "[field 1]\nname=Title\ntype=1\nindex=0x31b\n";
    EXPECT_TRUE(tb.Create("modes", definition));
    return Open("modes");
  }
};

TEST_F(IndexModeAndStates, TheDialogShowsTheModeAndOffersWhatTheTextbaseAllows) {
  struct Case {
    bool allowed;
    bool immediateOn, defaultOn;
  };
  for (const Case& c : std::vector<Case>{{true, true, true}, {false, false, false}}) {
    SCOPED_TRACE(c.allowed);
    CFvarTNGDoc* doc = OpenWith(c.allowed);
    ASSERT_NE(doc, nullptr);
    CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
    CFVDatabase& data = header.Database();
    // The rounds start from shared mode; the dialog's ticked button and the later change to
    // deferred are judged against it.
    ASSERT_TRUE(data.testUpdateSetting(UPD_SHARED));
    // The responder is queued before the command is sent, because the dialog is answered while
    // SendMessage is still running.
    dialogs.then<CAskIndexModeDlg>([&](CAskIndexModeDlg& dlg) {
      EXPECT_TRUE(dlg.IsDlgButtonChecked(CAskIndexModeDlg::IDC_SHARED));
      EXPECT_FALSE(dlg.IsDlgButtonChecked(CAskIndexModeDlg::IDC_IMMEDIATE));
      EXPECT_EQ(dlg.GetDlgItem(CAskIndexModeDlg::IDC_IMMEDIATE)->IsWindowEnabled(), c.immediateOn);
      EXPECT_EQ(dlg.GetDlgItem(CAskIndexModeDlg::IDC_DEFAULT)->IsWindowEnabled(), c.defaultOn);
      EXPECT_TRUE(dlg.GetDlgItem(CAskIndexModeDlg::IDC_DEFERRED)->IsWindowEnabled());
      platform::Press(dlg, CAskIndexModeDlg::IDC_DEFERRED);
      if (c.defaultOn) platform::Press(dlg, CAskIndexModeDlg::IDC_DEFAULT);
      platform::Press(dlg, IDOK);
    });
    Main()->SendMessage(WM_COMMAND, ID_CHANGE_INDEXING_MODE, 0);
    Pump();
    EXPECT_EQ(dialogs.pending(), 0u);
    EXPECT_TRUE(data.testUpdateSetting(UPD_DEFERRED));
    // Two truths are compared: where the default may change it must have become deferred, and
    // where it may not it must be some other mode.
    EXPECT_EQ(header.defaultMode == UPD_DEFERRED, c.defaultOn);
    doc->OnFileClose();
    Pump();
    // The next round creates "modes" again, so the file goes once the document that held it is
    // closed.
    std::filesystem::remove(tb.path("modes"));
  }
  // A secondary textbase's header offers neither; OK writes the choice.
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CDBHeader secondary;
  // The copy is made secondary but given exclusive rights and a changeable default, so that only
  // its being secondary can explain the disabled buttons.
  secondary.Copy(*doc->GetDBCtx()->engPrimaryDBh(), app.Context(), 1);
  secondary.primary = 0;
  secondary.rights = PWR_EXCLUSIVE;
  secondary.defaultOptions = 0x1;
  INDEXMODECHOICE choice;
  // Exclusive mode shows as the Immediate button, which is ticked here although it cannot be
  // pressed.
  choice.mode = UPD_EXCLUSIVE;
  dialogs.then<CAskIndexModeDlg>([](CAskIndexModeDlg& dlg) {
    EXPECT_TRUE(dlg.IsDlgButtonChecked(CAskIndexModeDlg::IDC_IMMEDIATE));
    EXPECT_FALSE(dlg.GetDlgItem(CAskIndexModeDlg::IDC_IMMEDIATE)->IsWindowEnabled());
    EXPECT_FALSE(dlg.GetDlgItem(CAskIndexModeDlg::IDC_DEFAULT)->IsWindowEnabled());
    platform::Press(dlg, CAskIndexModeDlg::IDC_SHARED);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(admPromptIndexMode(*doc->GetDBCtx(), secondary, choice), IDOK);
  EXPECT_EQ(choice.mode, UPD_SHARED);
  EXPECT_FALSE(choice.makeDefault);
}

TEST_F(IndexModeAndStates, TheStatesTextNamesARecordLockedByAnotherSession) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  // The second user has a folder of their own, so the lock on record 7 belongs to another session
  // than the document's.
  auto otherUser = tb.NewUser(tb.dir().file("other-user/"));
  CDBCtx other;
  ASSERT_EQ(tb.Open(other, 0, "books", {}, otherUser.get()), ST_OK);
  ASSERT_EQ(other.engPrimaryDBh()->Database().LockRecord(7), ST_OK);
  // The text is copied out of the dialog, which is gone by the time the checks run.
  std::string shown;
  dialogs.then<CDumpTBStates>([&](CDumpTBStates& dlg) {
    shown = dlg.GetDlgItemText(CDumpTBStates::IDC_TEXT).toStdString();
    platform::Press(dlg, IDOK);
  });
  Main()->SendMessage(WM_COMMAND, 32860, 0);
  Pump();
  // With position 0, rfind can match only at the very start, so this is a test of the prefix.
  EXPECT_EQ(shown.rfind("User ID:2\nEnabling states:\n0x80000001 1\n", 0), 0u) << shown;
  EXPECT_NE(shown.find("Disabling states:\n0x1 "), std::string::npos) << shown;
  EXPECT_NE(shown.find("bLnkSwitchPrimary=0\nPrimary DB semaphores\nAbort flag: OFF\nSLOTUSED "), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("INDEX UNLOCKED 0\n"), std::string::npos) << shown;
  EXPECT_NE(shown.find("Record 7 LOCKED\n"), std::string::npos) << shown;
  // The unlocked neighbour must not be listed as locked, or the line for record 7 would prove
  // little.
  EXPECT_EQ(shown.find("Record 6 LOCKED"), std::string::npos) << shown;
}

}  // namespace
}  // namespace maintest
