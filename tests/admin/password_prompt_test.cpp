// The textbase and master password prompts: when they ask at all, the
// dialog's silent choice and attempts, and a protected textbase opened
// through the prompt the program installs.
#include <gtest/gtest.h>

#include <QLineEdit>

#include "admin/password_prompt.h"
#include "engine/header.h"
#include "engine/textbase.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/engine_callbacks.h"

namespace {

bool PromptEnabled(const CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }

class PasswordPrompt : public doctest::DocumentTest {
 protected:
  // "books" with master "secret", access password "reader" (index 0) and,
  // when asked, a silent password.
  void Protect(bool silent) {
    auto h = dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ);
    ASSERT_TRUE(h);
    h->SetMasterPassword("secret");
    h->AddAccessPassword("reader", PWR_READ_ONLY);
    h->silentExists = silent ? 1 : 0;
    ASSERT_EQ(h->WriteDBh(), ST_OK);
  }
  std::unique_ptr<CDBHeader> Header() { return dbGetDBh(tb.ctx(), tb.folder(), "books", 0, DBH_READ); }

  platform::DialogResponder dialogs;
};

TEST_F(PasswordPrompt, AsksOnlyWhenNoPasswordOrTheSilentOneWillNotDo) {
  struct Case {
    bool master, silent;
    uint8_t silentP;
    uint16_t flags;
    bool asks;
    uint8_t level;  // without a dialog
  };
  const Case cases[] = {
      {false, false, 0, 0, false, PWL_NO_MASTER},
      {true, true, 1, 0, false, PWL_SILENT},
      {true, true, 2, 0, false, PWL_SILENT},
      {true, true, 3, 0, true, 0},
      {true, false, 1, 0, true, 0},
      {true, true, 1, kPromptForce, true, 0},
      {false, false, 0, kPromptForce, true, 0},
  };
  for (const Case& c : cases) {
    CDBHeader header;
    header.name = "books";
    if (c.master) header.SetMasterPassword("secret");
    header.silentExists = c.silent ? 1 : 0;
    Options().SilentP = c.silentP;
    bool asked = false;
    if (c.asks) {
      dialogs.then<CPasswordPromptDlg>([&](CPasswordPromptDlg& dlg) {
        asked = true;
        platform::Press(dlg, IDCANCEL);
      });
    }
    const int answer = admPromptTextbasePassword(app.Context(), header, c.flags, nullptr);
    EXPECT_EQ(asked, c.asks) << c.master << c.silent << int(c.silentP) << c.flags;
    EXPECT_EQ(answer, c.asks ? -1 : 0);
    if (!c.asks) {
      EXPECT_EQ(header.accessLevel, c.level);
    }
  }
}

TEST_F(PasswordPrompt, TheSilentChoiceIsOfferedOnlyWhileThePasswordIsEmpty) {
  ASSERT_NO_FATAL_FAILURE(Protect(true));
  auto header = Header();
  ASSERT_TRUE(header);
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Password Required: books");
    EXPECT_TRUE(PromptEnabled(dlg, 3106) && PromptEnabled(dlg, 3291));
    platform::Type(dlg, 3103, "r");
    EXPECT_FALSE(PromptEnabled(dlg, 3106) || PromptEnabled(dlg, 3291));
    platform::Type(dlg, 3103, "");
    platform::Press(dlg, 3106);
    EXPECT_FALSE(PromptEnabled(dlg, 3103) || PromptEnabled(dlg, 3290));
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(admPromptTextbasePassword(app.Context(), *header, kPromptForce, nullptr), 0);
  EXPECT_EQ(header->accessLevel, PWL_SILENT);

  // An access password: level 5 and its index; the case does not matter.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "Reader");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(admPromptTextbasePassword(app.Context(), *header, kPromptForce, nullptr), 0);
  EXPECT_EQ(header->accessLevel, PWL_ACCESS);
  EXPECT_EQ(header->passwordIndex, 0);
}

TEST_F(PasswordPrompt, ThreeWrongPasswordsGiveUp) {
  ASSERT_NO_FATAL_FAILURE(Protect(false));
  auto header = Header();
  ASSERT_TRUE(header);
  header->accessLevel = PWL_NONE;
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    for (const char* guess : {"one", "two"}) {
      platform::Type(dlg, 3103, guess);
      platform::Press(dlg, IDOK);
      EXPECT_EQ(dlg.GetDlgItemText(3103), "") << "the edit is emptied";
    }
    platform::Type(dlg, 3103, "three");
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDOK).answer(IDOK).answer(IDOK);
  EXPECT_EQ(admPromptTextbasePassword(app.Context(), *header, 0, nullptr), -1);
  EXPECT_EQ(header->accessLevel, PWL_NONE);
  // Each wrong password is said, not only beeped.
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"That password does not give the access needed. Type it again (tries left: 2).",
                                               "That password does not give the access needed. Type it again (tries left: 1).",
                                               "You have exceeded the allowable number of password attempts."}));
  EXPECT_EQ(boxes.beeps().size(), 3u);
}

TEST_F(PasswordPrompt, TheMasterPromptRefusesAnAccessPassword) {
  ASSERT_NO_FATAL_FAILURE(Protect(true));
  auto header = Header();
  ASSERT_TRUE(header);
  dialogs.then<CPasswordPromptDlg>([this](CPasswordPromptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Master Password Required: books");
    platform::Type(dlg, 3103, "reader");
    boxes.answer(IDOK);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(dlg.GetDlgItemText(3103), "") << "refused, the prompt stays";
    platform::Type(dlg, 3103, "secret");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(admPromptMasterPassword(app.Context(), *header), 0);
  EXPECT_EQ(header->accessLevel, PWL_MASTER);
  EXPECT_EQ(boxes.beeps().size(), 1u);
}

TEST_F(PasswordPrompt, TheDocumentOpensAProtectedTextbaseThroughTheInstalledPrompt) {
  ASSERT_NO_FATAL_FAILURE(Protect(false));
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "reader");
    platform::Press(dlg, IDOK);
  });
  CFvarTNGDoc* doc = Open("books");
  ASSERT_NE(doc, nullptr);
  const CDBHeader& header = *doc->GetDBCtx()->engPrimaryDBh();
  EXPECT_EQ(header.accessLevel, PWL_ACCESS);
  EXPECT_TRUE(header.rights & PWR_READ_ONLY);

  // Use Different Password: the master password now.
  dialogs.then<CPasswordPromptDlg>([](CPasswordPromptDlg& dlg) {
    platform::Type(dlg, 3103, "secret");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(doc->ChangePrimaryPassword(true), 1);
  EXPECT_EQ(doc->GetDBCtx()->engPrimaryDBh()->accessLevel, PWL_MASTER);
}

}  // namespace
