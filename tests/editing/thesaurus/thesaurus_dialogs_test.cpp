// Search Thesaurus and Thesaurus Entry Properties on a bound field's
// thesaurus: rows and the terms they paste or show, Replace never for the
// index browser, the messages of an empty search, the relationships in
// their order, and Select only for another term.
#include <gtest/gtest.h>

#include <QListWidget>

#include "editing/thesaurus/thesaurus_dialogs.h"
#include "engine/header.h"
#include "engine/thesaurus.h"
#include "forms/search_thes_target.h"
#include "platform/framework/dialog_responder.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"

namespace thestest {
namespace {

// Where the search dialog pastes: what it was given, with which button.
class PasteTarget : public CSearchThesTarget {
 public:
  // The term and the button's command go into one string, as in "Pear/3121", so a single
  // comparison checks what was pasted, by which button and in what order.
  int PasteThesaurusTerm(const std::string& term, unsigned command) override {
    pasted.push_back(term + "/" + std::to_string(command));
    return 1;
  }
  std::vector<std::string> pasted;
};

class ThesaurusDialogs : public ThesaurusTest {
 protected:
  // Bind stores the binding through a context of its own, so it runs before db is opened and db's
  // header knows the binding. The thesaurus pointer comes from that header and is good for as long
  // as db stays open.
  void SetUp() override {
    ThesaurusTest::SetUp();
    Bind("Title", "terms");
    ASSERT_EQ(tb.Open(db), ST_OK);
    CDBHeader& header = *db.engPrimaryDBh();
    thesaurus = header.getThesCtx();
    ASSERT_EQ(thesaurus->bindThesaurusField(db, header, header.FldNameToFldNo("Title")), ST_OK);
  }
  // The reverse of SetUp: the thesaurus is unbound while the header it came from is still open,
  // then the textbase is closed, and the base fixture goes last.
  void TearDown() override {
    thesaurus->unbindThesaurusField();
    dbCloseTextbase(db);
    ThesaurusTest::TearDown();
  }
  // The cast gives null when the control is not a list, and the callers use the result unchecked,
  // so id must name a list control of the dialog.
  static QListWidget* List(CWnd& dlg, int id) { return qobject_cast<QListWidget*>(dlg.GetDlgItem(id)->GetWidget()); }
  static QStringList Rows(CWnd& dlg, int id) {
    QStringList rows;
    for (int row = 0; row < List(dlg, id)->count(); ++row) rows << List(dlg, id)->item(row)->text();
    return rows;
  }
  static bool Enabled(CWnd& dlg, int id) { return dlg.GetDlgItem(id)->IsWindowEnabled(); }

  CDBCtx db;
  CFldThesCtx* thesaurus = nullptr;
  PasteTarget target;
  platform::DialogResponder dialogs;
};

// The handler is queued before DoModal, which does not return until the handler has closed the
// dialog. Checks of what was pasted therefore follow DoModal.
TEST_F(ThesaurusDialogs, SearchListsTermsAndPastesTheTermToUse) {
  dialogs.then<CSearchThesaurusDlg>([&](CSearchThesaurusDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText().toStdString(), "Search Thesaurus: Title");
    EXPECT_FALSE(Enabled(dlg, 3123)) << "nothing to search for";
    platform::Type(dlg, 3206, "pome");
    platform::Press(dlg, 3123);
    // The search ignores case: "pome" finds the stored "Pome", and the row names the preferred
    // term after USE.
    EXPECT_EQ(Rows(dlg, 3205), QStringList{"Pome  USE  Pear"});
    EXPECT_TRUE(Enabled(dlg, 3077));
    // Paste takes the preferred term, Replace too with its own command.
    platform::Press(dlg, 3121);
    platform::Press(dlg, 3077);
    EXPECT_EQ(dlg.GetDlgItemText(3261).toStdString(), "2");
    // Properties shows the entry's own term, read-only.
    dialogs.then<CThesEntryPropDlg>([&](CThesEntryPropDlg& props) {
      EXPECT_EQ(props.GetDlgItemText(1213).toStdString(), "Pome");
      EXPECT_EQ(Rows(props, 1216), QStringList{"USE\tPear"});
      EXPECT_FALSE(Enabled(props, 3122));
      EXPECT_FALSE(Enabled(props, 3121));
      platform::Press(props, 3070);
    });
    // This press opens the properties dialog on top of the search dialog, so its handler had to be
    // queued beforehand, inside the outer one.
    platform::Press(dlg, 3122);
    // Nothing found, in a thesaurus with terms.
    boxes.answer(IDOK);
    platform::Type(dlg, 3206, "banana");
    platform::Press(dlg, 3123);
    EXPECT_EQ(Boxes().back(), "No terms were found matching your search criteria.");
    EXPECT_TRUE(Rows(dlg, 3205).isEmpty());
    EXPECT_FALSE(Enabled(dlg, 3121));
    platform::Press(dlg, 3070);
  });
  CSearchThesaurusDlg dlg;
  ASSERT_EQ(dlg.Init(2588, *thesaurus, target, "Title"), 1);
  EXPECT_EQ(dlg.DoModal(), 1);
  // The row was Pome, but both buttons handed over Pear, the term it points to.
  EXPECT_EQ(target.pasted, (std::vector<std::string>{"Pear/3121", "Pear/3077"}));
}

// Three cases: a search in a thesaurus without records, a hit under command 2587, where Replace
// stays disabled although Paste is enabled, and Init on an unbound context.
TEST_F(ThesaurusDialogs, FromTheIndexBrowserReplaceIsNeverOfferedAndAnEmptyThesaurusIsSaid) {
  MakeThesaurus("empty", {});
  Bind("Author", "empty");
  // A second context, because db was opened before Author was bound. It also leaves the fixture's
  // thesaurus bound to Title.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  CDBHeader& header = *other.engPrimaryDBh();
  CFldThesCtx* empty = header.getThesCtx();
  ASSERT_EQ(empty->bindThesaurusField(other, header, header.FldNameToFldNo("Author")), ST_OK);
  dialogs.then<CSearchThesaurusDlg>([&](CSearchThesaurusDlg& dlg) {
    boxes.answer(IDOK);
    platform::Type(dlg, 3206, "pear");
    platform::Press(dlg, 3123);
    EXPECT_EQ(Boxes().back(), "The thesaurus is empty.");
    platform::Press(dlg, 3070);
  });
  CSearchThesaurusDlg first;
  ASSERT_EQ(first.Init(2587, *empty, target, "Author"), 1);
  first.DoModal();
  empty->unbindThesaurusField();
  dbCloseTextbase(other);

  dialogs.then<CSearchThesaurusDlg>([&](CSearchThesaurusDlg& dlg) {
    platform::Type(dlg, 3206, "pear");
    platform::Press(dlg, 3123);
    // A hit selects the first row. This is asserted first, so that the disabled Replace below
    // cannot be put down to a missing selection.
    ASSERT_EQ(List(dlg, 3205)->currentRow(), 0);
    EXPECT_TRUE(Enabled(dlg, 3121));
    EXPECT_FALSE(Enabled(dlg, 3077));
    platform::Press(dlg, 3070);
  });
  CSearchThesaurusDlg second;
  ASSERT_EQ(second.Init(2587, *thesaurus, target, "Title"), 1);
  second.DoModal();
  // An unbound context shows no dialog.
  thesaurus->unbindThesaurusField();
  CSearchThesaurusDlg none;
  EXPECT_EQ(none.Init(2588, *thesaurus, target, "Title"), 0);
  // Binds the context again, since TearDown unbinds it.
  ASSERT_EQ(thesaurus->bindThesaurusField(db, *db.engPrimaryDBh(), 1), ST_OK);
}

TEST_F(ThesaurusDialogs, EntryPropertiesFollowsRelationshipsAndSelectsOnlyAnotherTerm) {
  dialogs.then<CThesEntryPropDlg>([&](CThesEntryPropDlg& dlg) {
    EXPECT_EQ(dlg.GetDlgItemText(1213).toStdString(), "Pear");
    EXPECT_EQ(Rows(dlg, 1216), (QStringList{"BT\tFruit", "RT\tQuince", "UF\tPome"}));
    EXPECT_EQ(List(dlg, 1216)->currentRow(), 0);
    EXPECT_TRUE(Enabled(dlg, 3122));
    // Selecting the term shown first is no choice.
    platform::Choose(dlg, 1216, 0);
    // Row 0 is "BT Fruit", so following it shows Fruit, whose one relationship leads back to Pear.
    platform::Press(dlg, 3122);
    EXPECT_EQ(dlg.GetDlgItemText(1213).toStdString(), "Fruit");
    EXPECT_EQ(Rows(dlg, 1216), QStringList{"NT\tPear"});
    // Select takes the term of the row, here Pear, and not Fruit, the term on show. Pear is where
    // the dialog started, so it closes as cancelled.
    platform::Press(dlg, 3121);
  });
  CThesEntryPropDlg same;
  same.Init(*thesaurus, "Pear");
  EXPECT_EQ(same.DoModal(), IDCANCEL) << "Select on Pear, the term shown first";

  dialogs.then<CThesEntryPropDlg>([&](CThesEntryPropDlg& dlg) {
    // Row 1 is "RT Quince", a term other than the starting one, so Select succeeds without
    // following anything first.
    platform::Choose(dlg, 1216, 1);
    platform::Press(dlg, 3121);
  });
  CThesEntryPropDlg other;
  other.Init(*thesaurus, "Pear");
  EXPECT_EQ(other.DoModal(), IDOK);
  EXPECT_EQ(other.ChosenTerm(), "Quince");
}

}  // namespace
}  // namespace thestest
