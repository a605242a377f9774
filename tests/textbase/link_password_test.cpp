// "Change Secondary Password": the link fields that reach each secondary
// textbase, the list of secondary textbases with passwords, and Change
// Password with nothing chosen.
#include <gtest/gtest.h>

#include <QListWidget>

#include "engine/header.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/change_link_password_dlg.h"
#include "textbase/engine_callbacks.h"

namespace doctest {
namespace {

constexpr int kTextbases = 3009;
constexpr int kLinkFields = 3050;
constexpr int kChangePassword = 3103;

FLDDEF LinkField(const std::string& name, const std::string& textbase, const std::string& folder = "",
                 uint16_t flags = 0) {
  FLDDEF field;
  field.name = name;
  field.type = FT_LINK;
  field.flags = flags;
  LinkInfoEx link;
  link.textbase = textbase;
  link.folder = folder;
  link.field = 1;
  field.typeInfo = link;
  return field;
}

class LinkPassword : public DocumentTest {};

TEST_F(LinkPassword, TheLinkFieldsThatReachASecondaryTextbase) {
  CDBHeader primary;
  primary.folder = "/data/books/";
  FLDDEF title;
  title.name = "Publisher name";
  primary.fields = {
      LinkField("Publisher", "publishers"),
      title,
      LinkField("Printer", "printers"),
      LinkField("Old publisher", "publishers", "", FF_DELETED),
      LinkField("Kept publisher", "publishers", "", FF_DELETED_DATA),
      LinkField("Secret publisher", "publishers", "", FF_HIDDEN),
      LinkField("Imprint", "publishers", "/data/books/"),
      LinkField("Elsewhere", "publishers", "/data/other/"),
  };
  const struct {
    LINKPASSWORDROW row;
    const char* names;
  } cases[] = {
      {{1, "", "publishers"}, "Publisher, Imprint"},
      {{2, "", "printers"}, "Printer"},
      {{3, "/data/other/", "publishers"}, "Elsewhere"},
      {{4, "", "authors"}, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(docLinkFieldNames(primary, c.row), c.names) << c.row.name;
}

TEST_F(LinkPassword, WithoutSecondaryTextbasesChangePasswordDoesNothing) {
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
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

}  // namespace
}  // namespace doctest
