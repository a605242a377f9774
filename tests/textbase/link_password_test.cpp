// "Change Secondary Password" on the shelf textbases: the secondary
// textbases that are open and have passwords, the link fields that reach
// each, the one such textbase asked for at once, and Change Password with
// nothing to choose.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QListWidget>

#include "engine/header.h"
#include "engine/links.h"
#include "engine/textbase.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "tests/textbase/shelf_textbases.h"
#include "textbase/change_link_password_dlg.h"
#include "textbase/engine_callbacks.h"

namespace doctest {
namespace {

constexpr int kTextbases = 3009;
constexpr int kLinkFields = 3050;
constexpr int kChangePassword = 3103;

class LinkPassword : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    ASSERT_TRUE(MakeShelfTextbases(tb));
  }
  // The publishers have passwords; the shelf opens them with their silent
  // password.
  void ProtectPublishers() {
    auto header = dbGetDBh(tb.ctx(), tb.folder(), "publishers", 0, DBH_READ);
    ASSERT_TRUE(header);
    header->SetMasterPassword("secret");
    header->silentExists = 1;
    ASSERT_EQ(header->WriteDBh(), ST_OK);
  }
  CFvarTNGDoc* OpenShelf() {
    CFvarTNGDoc* doc = Open("shelf");
    EXPECT_NE(doc, nullptr);
    return doc;
  }
};

TEST_F(LinkPassword, OneProtectedSecondaryTextbaseIsAskedForAtOnce) {
  ProtectPublishers();
  CFvarTNGDoc* doc = OpenShelf();
  ASSERT_NE(doc, nullptr);
  CDBCtx& db = *doc->GetDBCtx();
  CDBHeader* publishers = lnkGetLinkedTB(db, kShelfPublisher);
  ASSERT_NE(publishers, nullptr);
  EXPECT_EQ(publishers->accessLevel, PWL_SILENT);
  const std::vector<LINKPASSWORDROW> rows = docLinkedTextbasesWithPasswords(db);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].name, "publishers");
  EXPECT_EQ(docLinkFieldNames(db, rows[0].link), "Publisher");

  std::vector<std::pair<CDBHeader*, uint16_t>> asked;
  docSetPasswordPrompts({}, [&](CDBHeader& header, uint16_t flags) {
    asked.emplace_back(&header, flags);
    header.accessLevel = PWL_MASTER;
    return 0;
  });
  CChangeLinkPasswordDlg dlg;
  dlg.SetTextbase(db);
  platform::DialogResponder dialogs;
  // The dialog asks and closes by itself; should it still be up when its
  // step comes, the step lets it.
  dialogs.then<CChangeLinkPasswordDlg>([](CChangeLinkPasswordDlg& d) {
    for (int i = 0; i < 10 && d.GetWidget() && d.GetWidget()->isVisible(); ++i) QCoreApplication::processEvents();
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  docSetPasswordPrompts({}, {});
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].first, publishers);
  EXPECT_EQ(asked[0].second, 2);
  EXPECT_TRUE(dlg.Changed());
  EXPECT_EQ(lnkGetOpenLinkedTB(db, rows[0].link)->accessLevel, PWL_MASTER) << "the new access applies";
}

TEST_F(LinkPassword, WithoutProtectedSecondaryTextbasesChangePasswordDoesNothing) {
  CFvarTNGDoc* doc = OpenShelf();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(lnkGetLinkedTB(*doc->GetDBCtx(), kShelfPublisher), nullptr) << "open, but without passwords";
  int prompted = 0;
  docSetPasswordPrompts({}, [&](CDBHeader&, uint16_t) { return ++prompted, 0; });
  CChangeLinkPasswordDlg dlg;
  dlg.SetTextbase(*doc->GetDBCtx());
  EXPECT_TRUE(dlg.m_rows.empty());
  platform::DialogResponder dialogs;
  dialogs.then<CChangeLinkPasswordDlg>([](CChangeLinkPasswordDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Change Secondary Password");
    EXPECT_EQ(static_cast<QListWidget*>(d.GetDlgItem(kTextbases)->GetWidget())->count(), 0);
    EXPECT_EQ(d.GetDlgItemText(kLinkFields), "");
    platform::Press(d, kChangePassword);
    EXPECT_TRUE(d.GetWidget()->isVisible()) << "nothing chosen: the dialog stays";
    platform::Press(d, IDCANCEL);
  });
  EXPECT_EQ(dlg.DoModal(), IDCANCEL);
  docSetPasswordPrompts({}, {});
  EXPECT_EQ(prompted, 0);
  EXPECT_FALSE(dlg.Changed());
}

TEST_F(LinkPassword, TheLinkFieldsThatReachASecondaryTextbase) {
  CFvarTNGDoc* doc = OpenShelf();
  ASSERT_NE(doc, nullptr);
  CDBCtx& db = *doc->GetDBCtx();
  CDBHeader& shelf = *db.engPrimaryDBh();
  // Two more link fields to the publishers, one of them deleted; one hidden
  // by the password.
  FLDDEF imprint = *shelf.Field(kShelfPublisher);
  imprint.name = "Imprint";
  shelf.fields.push_back(imprint);
  imprint.name = "Old publisher";
  imprint.flags |= FF_DELETED;
  shelf.fields.push_back(imprint);
  const uint16_t link = lnkGetLinkNumber(db, kShelfPublisher);
  EXPECT_EQ(docLinkFieldNames(db, link), "Publisher, Imprint");
  shelf.Field(kShelfPublisher)->flags |= FF_HIDDEN;
  EXPECT_EQ(docLinkFieldNames(db, link), "Imprint");
  EXPECT_EQ(docLinkFieldNames(db, link + 1), "") << "no such link";
}

}  // namespace
}  // namespace doctest
