// The query-screen designer in the running program on a real textbase:
// Design Query Screen and its Open dialog (Cancel closes a designer just
// started), a Basic screen cut down to two boxes and saved, the check that
// a screen keeps a box with contents (16854), a display form opened as an
// unnamed query screen in text lines, the query window's changed screen
// copied with its connectors, and a screen another session designs or the
// password may not change opened read-only (16855, 16853); a screen saved,
// selected and searched with, whose NOT connector set in the designer
// reloads the query window; and the question on close (16852).
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/dialogs/save_object_dlg.h"
#include "automation/form_script_dlg.h"
#include "designer/query_design_view.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/textbase.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/boxes/query_box.h"
#include "forms/form_definition.h"
#include "tests/designer/designer_fixture.h"
#include "designer/select_window_form_dlg.h"
#include "engine/recset.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/qbe_view_helper.h"

namespace designertest {
namespace {

// The first two numbers are commands of the main window. The other two are lists in the Open
// dialog: the starting points, and the saved elements belonging to the chosen one.
constexpr UINT ID_DESIGN_QUERY_SCREEN = 32824;
constexpr UINT ID_SELECT_QUERY_SCREEN = 32823;
constexpr int IDC_CHOICES = 3029;
constexpr int IDC_SAVED = 3079;
// Start With rows of query screens.
constexpr int QROW_BASIC = 1;

// The tests start the designer through its command, with the reply to the Open dialog queued
// beforehand, and then work on the view and its helper. Results are checked in the live boxes, in
// the stored object and in the query window, which reads what the designer saved.
class QueryScreenDesigner : public DesignerTest {
 protected:
  // Null means that no query-screen designer is open, and the tests use it to tell that one was
  // closed or never stayed open.
  CQBEDesignView* QView() const {
    return doc ? dynamic_cast<CQBEDesignView*>(doc->FindViewOfKind(KIND_QUERY_DESIGNER)) : nullptr;
  }
  // The view is used without a check, so call this only once QView() is known not to be null.
  CQBEDesignViewHelper& QHelper() const { return QView()->DesignHelper(); }
  // The reply must be in place before the command runs, since the dialog opens inside it. The
  // result is null when the dialog was cancelled or the designer closed again.
  CQBEDesignView* DesignScreen(const std::function<void(CAskLoadObject&)>& answer) {
    dialogs.then<CAskLoadObject>(answer);
    doc->ActivateView(KIND_DISPLAY);
    Press(ID_DESIGN_QUERY_SCREEN);
    Pump();
    return QView();
  }
  CQBEDesignView* DesignRow(int row) {
    return DesignScreen([row](CAskLoadObject& d) {
      platform::Choose(d, IDC_CHOICES, row);
      platform::Press(d, IDOK);
    });
  }
  // Chooses the row whose label starts with `label`, and in its list the
  // element `name` (when given).
  static void ChooseRow(CAskLoadObject& d, const QString& label, const QString& name) {
    auto* rows = d.GetDlgItemWidget<QListWidget>(IDC_CHOICES);
    ASSERT_NE(rows, nullptr);
    // If several rows begin with the label, the last one wins. With none, the index stays -1 and
    // the assertion reports the label that was looked for.
    int found = -1;
    for (int row = 0; row < rows->count(); ++row)
      if (rows->item(row)->text().startsWith(label)) found = row;
    ASSERT_GE(found, 0) << label.toStdString();
    platform::Choose(d, IDC_CHOICES, found);
    if (!name.isEmpty()) {
      auto* list = d.GetDlgItemWidget<QListWidget>(IDC_SAVED);
      ASSERT_NE(list, nullptr);
      for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->text().startsWith(name)) platform::Choose(d, IDC_SAVED, row);
    }
    platform::Press(d, IDOK);
  }
  // Deleted boxes stay in the list with a mark, so its plain size would count them too. The
  // pointers returned are borrowed from the helper's list.
  std::vector<CBox*> LiveRecordBoxes(CFormWindowViewHelper& h) {
    std::vector<CBox*> live;
    for (const auto& box : h.Context().recordBoxes.Boxes())
      if (!box->IsDeleted()) live.push_back(box.get());
    return live;
  }
  CBox* Labelled(CFormWindowViewHelper& h, const std::string& label) {
    for (CBox* box : LiveRecordBoxes(h))
      if (box->m_label == label) return box;
    return nullptr;
  }
  // The query window's boxes filled and its query run: the records found.
  std::vector<int32_t> Search(CQBEViewHelper& query, const std::string& title, const std::string& author) {
    // A missing or non-query box gives an empty result, the same as a search that finds nothing.
    // The tests that call this therefore expect a particular record.
    auto* titleBox = dynamic_cast<CQueryBox*>(Labelled(query, "Title"));
    auto* authorBox = dynamic_cast<CQueryBox*>(Labelled(query, "Author"));
    if (!titleBox || !authorBox) return {};
    titleBox->SetValueText(title);
    authorBox->SetValueText(author);
    doc->ActivateView(KIND_QUERY_SCREEN);
    Main()->SendMessage(WM_COMMAND, ID_EXECUTE_QUERY);
    Pump();
    // There may be no current set, or a set without records behind it; both count as nothing
    // found.
    const CTBRSet* set = doc->GetCurrentSet();
    return set && set->getRecSet() ? set->getRecSet()->Recnos() : std::vector<int32_t>{};
  }
  void TearDown() override {
    // A test may have closed the document, so it is checked before use. Clearing the changed flag
    // leaves the designer with nothing to save when the base class tears everything down.
    if (doc && Alive(doc))
      if (CQBEDesignView* view = QView()) view->DesignHelper().m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
    DesignerTest::TearDown();
  }
};

TEST_F(QueryScreenDesigner, CancelClosesTheDesignerJustStartedAndBasicStartsUntitled) {
  EXPECT_EQ(DesignScreen([](CAskLoadObject& d) { platform::Press(d, IDCANCEL); }), nullptr);
  // The queued reply was used, so the null view above comes from a dialog that opened and was
  // cancelled, not from a command that did nothing.
  EXPECT_EQ(dialogs.pending(), 0u);
  ASSERT_NE(DesignRow(QROW_BASIC), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  EXPECT_EQ(h.m_reference.name, h.UntitledName());
  EXPECT_EQ(h.DesignKind(), DESIGN_QUERY_SCREEN);
  EXPECT_EQ(h.GetObjectKind(), OBJ_QUERY_SCREEN);
  const std::vector<CBox*> live = LiveRecordBoxes(h);
  ASSERT_GE(live.size(), 2u) << "the Basic screen has a box for each searchable field";
  for (CBox* box : live) EXPECT_NE(dynamic_cast<CQueryBox*>(box), nullptr);
  EXPECT_EQ(doc->FindViewOfKind(KIND_FORM_DESIGNER), nullptr);
}

TEST_F(QueryScreenDesigner, ABasicScreenCutToTwoBoxesIsSavedAndAnEmptyOneIsRefused) {
  ASSERT_NE(DesignRow(QROW_BASIC), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  std::vector<CBox*> live = LiveRecordBoxes(h);
  ASSERT_GE(live.size(), 2u);
  h.ClearSelection();
  // The first two boxes are left out of the selection and the rest are deleted by command 32928.
  // With exactly two boxes nothing is selected, so the command is skipped.
  for (size_t i = 2; i < live.size(); ++i) h.AddToSelection(live[i]);
  if (live.size() > 2) QView()->RunCommand(32928);
  ASSERT_EQ(LiveRecordBoxes(h).size(), 2u);
  AnswerSaveAs("Two fields", 0, true);
  QView()->RunCommand(32951);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(h.m_reference.name, "Two fields");
  EXPECT_TRUE(h.HoldsLock());
  // A stored object is looked up by kind, name and whether it is public or private, so the flag
  // has to match the way the screen was saved. The same key under OBJ_FORM must find nothing.
  TBOBJINFO stored;
  stored.name = "Two fields";
  stored.flags = OBJF_PUBLIC;
  const std::vector<uint8_t> block = tbfGetObject(Header(), OBJ_QUERY_SCREEN, stored);
  ASSERT_FALSE(block.empty()) << "saved as a public query screen";
  EXPECT_TRUE(tbfGetObject(Header(), OBJ_FORM, stored).empty()) << "not as a form";

  // Every box with contents gone: the save stops at 16854.
  h.SelectAllOfKind(32929);
  QView()->RunCommand(32928);
  // Two messages follow, one from the refused save and one from Go to Box at the end, and both
  // replies are queued here.
  this->boxes.answer(IDOK);
  this->boxes.answer(IDOK);
  QView()->RunCommand(32951);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(), "Query screen must contain at least one box with contents.");
  // The block read after the first save is compared byte for byte, so a save that was refused only
  // after writing would be noticed.
  EXPECT_EQ(tbfGetObject(Header(), OBJ_QUERY_SCREEN, stored), block) << "the stored screen is left as it was";
  // Go to Box on the empty screen says so.
  QView()->RunCommand(32789);
  EXPECT_EQ(Boxes().back(), "There are no boxes to select. The query screen is empty.");
}

TEST_F(QueryScreenDesigner, ADisplayFormOpensAsAnUnnamedScreenInTextLinesAndSaveAsksAName) {
  StoreForm("Shelf", OBJF_DISPLAY, {1, 2});
  ASSERT_NE(DesignScreen([](CAskLoadObject& d) { ChooseRow(d, "Existing Record", "Shelf"); }), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  // The form serves only as a pattern: the designer does not take over its name, so a later save
  // cannot replace it.
  EXPECT_TRUE(h.IsUntitledName(h.m_reference.name));
  EXPECT_TRUE(h.m_reference.flags & OBJF_NONE);
  EXPECT_EQ(h.GetObjectKind(), OBJ_QUERY_SCREEN);
  EXPECT_EQ(h.m_verticalGrid, 10) << "the grid steps by text lines";
  EXPECT_EQ(LiveRecordBoxes(h).size(), 2u);
  // Saved without the public argument, the screen becomes a private object and is looked up as one
  // below.
  AnswerSaveAs("From shelf", 0);
  QView()->RunCommand(32951);
  EXPECT_EQ(dialogs.pending(), 0u) << "Save asked for a name";
  EXPECT_EQ(h.m_reference.name, "From shelf");
  TBOBJINFO stored;
  stored.name = "From shelf";
  stored.flags = OBJF_PRIVATE;
  EXPECT_FALSE(tbfGetObject(Header(), OBJ_QUERY_SCREEN, stored).empty());
}

TEST_F(QueryScreenDesigner, TheQueryWindowsChangedScreenIsCopiedWithItsConnectors) {
  // The query window has to be open first, because its boxes are the source that the designer
  // copies.
  ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_SCREEN), nullptr);
  Pump();
  auto* queryView = dynamic_cast<CQueryWindowView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
  ASSERT_NE(queryView, nullptr);
  CQBEViewHelper* query = &queryView->QueryHelper();
  std::vector<CBox*> source = LiveRecordBoxes(*query);
  ASSERT_GE(source.size(), 2u);
  // Without a change there is nothing to copy: the row is not offered.
  DesignScreen([](CAskLoadObject& d) {
    auto* rows = d.GetDlgItemWidget<QListWidget>(IDC_CHOICES);
    ASSERT_NE(rows, nullptr);
    for (int row = 0; row < rows->count(); ++row) EXPECT_FALSE(rows->item(row)->text().startsWith("Current"));
    platform::Press(d, IDCANCEL);
  });
  // Cancelling closed the designer again, so the second attempt below starts from nothing, as the
  // first did.
  ASSERT_EQ(QView(), nullptr);

  // The searcher sets OR and NOT on the second and third boxes (AND stays
  // on the first) and the screen counts as changed.
  std::vector<uint8_t> connectors;
  // The remainder by 3 deals out the connectors in turn: box 0 gets 0 for AND, box 1 gets 1 for
  // OR, box 2 gets 2 for NOT, box 3 starts again at 0.
  for (size_t i = 0; i < source.size(); ++i) {
    auto* box = dynamic_cast<CQueryBox*>(source[i]);
    ASSERT_NE(box, nullptr);
    box->SetConnector(static_cast<uint8_t>(i % 3));
    connectors.push_back(static_cast<uint8_t>(i % 3));
  }
  // The flag is set by hand, and it is what makes the row for the current screen appear in the
  // Open dialog.
  query->m_screenChanged = true;
  ASSERT_NE(DesignScreen([](CAskLoadObject& d) { ChooseRow(d, "Current", QString()); }), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  EXPECT_EQ(h.m_reference.name, h.UntitledName());
  EXPECT_TRUE(h.m_reference.flags & OBJF_NONE);
  EXPECT_TRUE(h.m_reference.flags & OBJF_PRIVATE);
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED) << "the copy counts as modified";
  const std::vector<CBox*> copied = LiveRecordBoxes(h);
  ASSERT_EQ(copied.size(), source.size());
  // The copy keeps the order of the boxes, so source and copy can be compared index by index.
  for (size_t i = 0; i < copied.size(); ++i) {
    EXPECT_EQ(copied[i]->GetConnector(), connectors[i]) << i;
    // A connector is held twice, as a number and as box flags. OR and NOT have a flag each, and
    // AND is the absence of both.
    const uint16_t expected = connectors[i] == 1 ? BOXF_QUERY_OR : connectors[i] == 2 ? BOXF_QUERY_NOT : 0;
    EXPECT_EQ(copied[i]->m_flags & (BOXF_QUERY_OR | BOXF_QUERY_NOT), expected) << i;
  }
}

TEST_F(QueryScreenDesigner, ScreenScriptIsTheScriptDialogTitledForQueryScreens) {
  ASSERT_NE(DesignRow(QROW_BASIC), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  // The flag is cleared first so that the checks below can tell whether the script dialog changed
  // the screen.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  ASSERT_TRUE(QView()->IsCommandEnabled(33051));
  // The title is checked inside the reply, since the dialog exists only while the command is
  // running.
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "Screen Script");
    platform::Press(d, IDCANCEL);
  });
  QView()->RunCommand(33051);
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_FALSE(h.m_helperFlags & HELPER_FORM_CHANGED) << "Cancel changes nothing";
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& d) {
    platform::Type(d.Sheet().m_scriptPage, 1126, "var q;");
    platform::Press(d, IDOK);
  });
  QView()->RunCommand(33051);
  EXPECT_EQ(h.Context().scriptText, "var q;");
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);
}

TEST_F(QueryScreenDesigner, AScreenSomeoneElseDesignsOrThePasswordMayNotChangeOpensReadOnly) {
  ASSERT_NE(DesignRow(QROW_BASIC), nullptr);
  AnswerSaveAs("Shared", 0, true);
  QView()->RunCommand(32951);
  ASSERT_EQ(QHelper().m_reference.name, "Shared");
  // The designer is closed after saving, so that its own hold on the screen does not get in the
  // way of the other session's lock.
  QView()->RunCommand(33053);
  Pump();
  ASSERT_EQ(QView(), nullptr);
  TBOBJINFO shared;
  shared.name = "Shared";
  shared.flags = OBJF_PUBLIC;

  // A second context on the same textbase plays the other user and takes the design lock, which
  // the designer meets when it opens the screen.
  CDBCtx other;
  ASSERT_EQ(tb.Open(other), ST_OK);
  ASSERT_EQ(acfLockObject(*other.engPrimaryDBh(), shared, OBJLOCK_DESIGN), ST_OK);
  boxes.answer(IDNO);
  DesignScreen([](CAskLoadObject& d) { ChooseRow(d, "Existing Query", "Shared"); });
  Pump();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "This query screen is read-only because someone else is currently editing it. Any changes must be saved "
            "under a new name. Continue?");
  EXPECT_EQ(QView(), nullptr) << "No while just started closes the designer";
  // The lock is released before the second half, so that the read-only message there can only come
  // from the missing rights.
  acfUnlockObject(*other.engPrimaryDBh(), shared);
  dbCloseTextbase(other);

  // The rights are taken away in the open header itself, with no need to open the textbase again
  // under another password.
  Header().accessLevel = PWL_SILENT;
  Header().rights = 0;
  boxes.answer(IDOK);
  // This message only informs and has no refusal, so the designer stays open. Save is disabled,
  // and changes can be kept only under a new name.
  ASSERT_NE(DesignScreen([](CAskLoadObject& d) { ChooseRow(d, "Existing Query", "Shared"); }), nullptr);
  EXPECT_EQ(Boxes().back(), "This query screen is read-only. Save changes under a new name.");
  EXPECT_TRUE(QHelper().TestState(DSTATE_READ_ONLY));
  EXPECT_FALSE(QView()->IsCommandEnabled(32951));
}

TEST_F(QueryScreenDesigner, ASavedScreenSearchesAndItsNotConnectorReloadsTheQueryWindow) {
  {
    CDBCtx other;
    ASSERT_EQ(tb.Open(other), ST_OK);
    int32_t recno = 0;
    // Record 1 is Black cats by Smith, record 2 White cats by Jones, record 3 Dogs by Smith. Two
    // share the word cats and two share the author, so either term alone would find two records.
    for (auto [title, author] : {std::pair{"Black cats", "Smith"}, {"White cats", "Jones"}, {"Dogs", "Smith"}})
      ASSERT_EQ(testing_support::TextbaseFixture::Write(other, {{"Title", title}, {"Author", author}}, ++recno), recno);
    dbCloseTextbase(other);
  }
  ASSERT_NE(DesignRow(QROW_BASIC), nullptr);
  CQBEDesignViewHelper& h = QHelper();
  h.ClearSelection();
  // Whatever is not Title or Author is selected and then deleted, which leaves the two boxes the
  // searches fill in.
  for (CBox* box : LiveRecordBoxes(h))
    if (box->m_label != "Title" && box->m_label != "Author") h.AddToSelection(box);
  QView()->RunCommand(32928);
  ASSERT_EQ(LiveRecordBoxes(h).size(), 2u);
  AnswerSaveAs("Two fields", 0, true);
  QView()->RunCommand(32951);
  ASSERT_EQ(h.m_reference.name, "Two fields");

  // Select Query Screen makes it the current one: the query window shows
  // its two boxes, and they search.
  dialogs.then<CSelectWindowFormDlg>([](CSelectWindowFormDlg& d) {
    auto* list = d.GetDlgItemWidget<QListWidget>(3360);
    ASSERT_NE(list, nullptr);
    for (int row = 0; row < list->count(); ++row)
      if (list->item(row)->text().startsWith("Two fields")) platform::Choose(d, 3360, row);
    platform::Press(d, IDOK);
  });
  Press(ID_SELECT_QUERY_SCREEN);
  Pump();
  EXPECT_EQ(dialogs.pending(), 0u);
  ASSERT_NE(doc->ShowWindowOfKind(KIND_QUERY_SCREEN), nullptr);
  Pump();
  auto* queryView = dynamic_cast<CQueryWindowView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
  ASSERT_NE(queryView, nullptr);
  CQBEViewHelper& query = queryView->QueryHelper();
  EXPECT_EQ(query.m_reference.name, "Two fields");
  EXPECT_EQ(LiveRecordBoxes(query).size(), 2u);
  // With both boxes joined by AND, only record 1 has cats in the title and Smith as author.
  EXPECT_EQ(Search(query, "cats", "Smith"), (std::vector<int32_t>{1}));

  // The Author box's connector set to NOT in the designer and saved: the
  // query window reads the screen again, and the same terms find the other
  // authors' cats.
  auto* author = dynamic_cast<CQueryBox*>(Labelled(h, "Author"));
  ASSERT_NE(author, nullptr);
  // Clearing the flag first makes sure that the change seen below comes from the connector alone.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  // Two steps lead from AND through OR to NOT, that is from 0 to 1 to 2.
  author->CycleConnector();
  author->CycleConnector();
  EXPECT_EQ(author->GetConnector(), 2);
  EXPECT_EQ(author->m_flags & (BOXF_QUERY_OR | BOXF_QUERY_NOT), BOXF_QUERY_NOT);
  EXPECT_TRUE(h.IsFormChanged()) << "a connector set is a change";
  // The search left the query window active, so the designer is brought forward again before its
  // Save command is run.
  doc->ActivateView(KIND_QUERY_DESIGNER);
  QView()->RunCommand(32951);
  EXPECT_FALSE(h.IsFormChanged());
  // The box is looked up again after the save, because reading the screen anew may replace the
  // boxes of the query window and leave older pointers behind.
  CBox* reloaded = Labelled(query, "Author");
  ASSERT_NE(reloaded, nullptr);
  EXPECT_EQ(reloaded->GetConnector(), 2);
  // The terms are unchanged, but Smith is now excluded: record 1 drops out, record 3 has no cats,
  // and record 2 remains.
  EXPECT_EQ(Search(query, "cats", "Smith"), (std::vector<int32_t>{2}));

  // Closing the changed screen asks 16852: Cancel keeps the designer, No
  // closes it.
  doc->ActivateView(KIND_QUERY_DESIGNER);
  // The screen was just saved and counts as unchanged, so this command changes it again to bring
  // up the question on closing.
  QView()->RunCommand(32964);
  // Cancel has to come first, since No closes the designer and would leave no view for another
  // round.
  for (int answer : {IDCANCEL, IDNO}) {
    boxes.answer(answer);
    QView()->RunCommand(33053);
    Pump();
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().back(), "Do you want to save the changes to this query screen?");
    EXPECT_EQ(QView() == nullptr, answer == IDNO) << answer;
  }
}

}  // namespace
}  // namespace designertest
