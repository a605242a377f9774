// The document's modeless dialogs under their one owner rule: the index
// browser of the query windows, the choices browser and the Rich Text
// Editor, each the real dialog, served to the query windows' helpers (a
// query box takes no rich text and offers no lists: the rule is what is
// looked at here; the dialogs' own work is the editing suites').
#include <gtest/gtest.h>

#include <QTest>
#include <QTextEdit>
#include <functional>
#include <string>

#include "app/dialogs/mini_rich_edit_ctrl.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/query_windows_fixture.h"
#include "textbase/browse/edit_browser_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/browse/rich_text_edit_dlg.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"

namespace querytest {
namespace {

constexpr char kSaveChanges[] = "Do you want to save Rich Text Editor changes?";

class ModelessBrowsers : public QueryWindowsTest {
 protected:
  void SetUp() override {
    QueryWindowsTest::SetUp();
    ASSERT_NE(OpenBooks(), nullptr);
    ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
    ASSERT_EQ(doc->OpenSearchWindow(ID_COMMAND_QUERY), 1);
    Pump();
    first = &QueryScreenView()->QueryHelper();
    second = &CommandQueryView()->QueryHelper();
  }
  void TearDown() override {
    doc->CloseModelessDialogs();
    QueryWindowsTest::TearDown();
  }
  void OpenThesaurusWindows() {
    for (UINT kind : {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE})
      ASSERT_NE(doc->ShowWindowOfKind(kind), nullptr);
  }
  bool ThesaurusWindowsOpen() {
    for (UINT kind : {KIND_BROWSE_THESAURUS_EDIT, KIND_QUERY_THESAURUS, KIND_THESAURUS_MAINTENANCE})
      if (doc->FindViewOfKind(kind)) return true;
    return false;
  }
  CRichTextEditDlg& Editor() { return *doc->GetRichTextEditor(); }
  // A change typed into the open editor.
  void ChangeEditor() {
    QTest::keyClicks(Editor().Control()->Edit(), "changed");
    ASSERT_TRUE(doc->IsRichTextEditorModified());
  }

  CFormWindowViewHelper* first = nullptr;
  CFormWindowViewHelper* second = nullptr;
};

// One dialog as the rule sees it: shown for an owner, whether it is open,
// whom it serves, and its window (a window made anew is another widget:
// a destroyed one is deleted only once events run).
struct Dialog {
  const char* name;
  std::function<int(CFormWindowViewHelper*)> show;
  std::function<bool()> open;
  std::function<CFormWindowViewHelper*()> owner;
  std::function<const QWidget*()> window;
};

TEST_F(ModelessBrowsers, OneOwnerRuleForAllThree) {
  CQueryBox* box = BoxOf("Title");
  ASSERT_NE(box, nullptr);
  const Dialog dialogs[] = {
      {"index browser", [&](CFormWindowViewHelper* o) { return doc->ShowIndexBrowser(o, box); },
       [&] { return doc->GetIndexBrowser() && doc->GetIndexBrowser()->IsOpen(); },
       [&] { return doc->GetIndexBrowser()->GetOwnerView(); }, [&] { return doc->GetIndexBrowser()->GetWidget(); }},
      {"choices browser", [&](CFormWindowViewHelper* o) { return doc->ShowChoicesBrowser(o, CHOICES_EDITING, box); },
       [&] { return doc->UpdateChoicesBrowser(box) == 1; }, [&] { return doc->GetChoicesBrowser()->GetOwnerView(); },
       [&] { return doc->GetChoicesBrowser()->GetWidget(); }},
      {"rich-text editor", [&](CFormWindowViewHelper* o) { return doc->ShowRichTextEditor(o, box); },
       [&] { return doc->SetRichTextEditorText(box) == 1; }, [&] { return doc->GetRichTextEditor()->GetOwnerView(); },
       [&] { return doc->GetRichTextEditor()->GetWidget(); }},
  };
  for (const Dialog& d : dialogs) {
    SCOPED_TRACE(d.name);
    OpenThesaurusWindows();
    ASSERT_EQ(d.show(first), 1);
    EXPECT_TRUE(d.open());
    EXPECT_FALSE(ThesaurusWindowsOpen()) << "the thesaurus windows make way";
    EXPECT_EQ(d.owner(), first);
    const QWidget* window = d.window();
    // The same owner: only a new target, the same window.
    EXPECT_EQ(d.show(first), 1);
    EXPECT_EQ(d.window(), window);
    // Another owner: closed and made anew for it.
    EXPECT_EQ(d.show(second), 1);
    EXPECT_TRUE(d.open());
    EXPECT_NE(d.window(), window);
    EXPECT_EQ(d.owner(), second);
  }
  // A close for another owner leaves them; one for theirs, or for any, ends them.
  doc->CloseIndexBrowser(first);
  EXPECT_TRUE(doc->GetIndexBrowser()->IsOpen());
  doc->CloseIndexBrowser(second);
  EXPECT_FALSE(doc->GetIndexBrowser()->IsOpen());
  doc->CloseChoicesBrowser(first);
  EXPECT_EQ(doc->UpdateChoicesBrowser(box), 1);
  doc->CloseChoicesBrowser(nullptr);
  EXPECT_EQ(doc->UpdateChoicesBrowser(box), 0);
  doc->CloseRichTextEditor(first, false, false);
  EXPECT_EQ(doc->SetRichTextEditorText(box), 1);
  doc->CloseModelessDialogs();
  EXPECT_EQ(doc->SetRichTextEditorText(box), 0);
}

TEST_F(ModelessBrowsers, TheChoicesBrowserByItsMode) {
  CQueryBox* box = BoxOf("Title");
  EXPECT_EQ(doc->ShowChoicesBrowser(first, CHOICES_VALIDATION, box), 1);
  CEditBrowserDlg& browser = *doc->GetChoicesBrowser();
  EXPECT_EQ(browser.GetTemplateId(), CEditBrowserDlg::IDD_VALIDATION);
  EXPECT_EQ(browser.GetTarget(), box);
  // Its posted message hands the focus to the list.
  const QWidget* list = browser.GetDlgItem(3205)->GetWidget();
  EXPECT_NE(browser.GetWidget()->focusWidget(), list);
  Pump();
  EXPECT_EQ(browser.GetWidget()->focusWidget(), list);
  // Another mode for the same owner is another window.
  const QWidget* window = browser.GetWidget();
  EXPECT_EQ(doc->ShowChoicesBrowser(first, CHOICES_EDITING, box), 1);
  EXPECT_NE(browser.GetWidget(), window);
  EXPECT_EQ(browser.GetTemplateId(), CEditBrowserDlg::IDD_EDITING);
  // Run modally it makes no window of its own: the modeless one goes, and
  // only its own Close ends it.
  platform::DialogResponder modal;
  modal.then<CEditBrowserDlg>([&](CEditBrowserDlg& dialog) {
    EXPECT_EQ(&dialog, &browser);
    EXPECT_EQ(dialog.GetTemplateId(), CEditBrowserDlg::IDD_VALIDATION);
    EXPECT_EQ(dialog.GetOwnerView(), second);
    EXPECT_EQ(dialog.GetTarget(), box);
    doc->CloseChoicesBrowser(nullptr);
    EXPECT_TRUE(dialog.IsOpen());
    platform::Press(dialog, 3070);
  });
  EXPECT_EQ(doc->ShowChoicesBrowser(second, CHOICES_MODAL, box), 1);
  EXPECT_EQ(modal.pending(), 0u);
  EXPECT_FALSE(browser.IsOpen());
  EXPECT_EQ(doc->ShowChoicesBrowser(first, 4, box), 0);
}

TEST_F(ModelessBrowsers, TheRichTextEditorClosesForItsOwnerThroughItsCloseCommand) {
  CQueryBox* box = BoxOf("Title");
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  EXPECT_FALSE(doc->IsRichTextEditorModified());
  doc->CloseRichTextEditor(second, true, false);  // another owner's: nothing
  EXPECT_TRUE(Editor().IsOpen());
  // Through Close: changes are asked about, or with the choice given kept
  // without a question.
  ChangeEditor();
  const size_t asked = Boxes().size();
  boxes.answer(IDNO);
  doc->CloseRichTextEditor(first, true, false);
  ASSERT_EQ(Boxes().size(), asked + 1);
  EXPECT_EQ(Boxes().back(), kSaveChanges);
  EXPECT_EQ(doc->SetRichTextEditorText(box), 0);
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  ChangeEditor();
  doc->CloseRichTextEditor(first, true, true);
  EXPECT_EQ(Boxes().size(), asked + 1);
  EXPECT_FALSE(Editor().IsOpen());
  // Without close its window goes at once, unasked.
  ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
  ChangeEditor();
  doc->CloseRichTextEditor(nullptr, false, false);
  EXPECT_FALSE(Editor().IsOpen());
  EXPECT_EQ(Boxes().size(), asked + 1);
  // Another owner's editor, and a box that takes no rich text, close it
  // through its Close command: its changes are asked about, not dropped.
  for (const bool otherOwner : {true, false}) {
    ASSERT_EQ(doc->ShowRichTextEditor(first, box), 1);
    ChangeEditor();
    const size_t before = Boxes().size();
    boxes.answer(IDNO);
    if (otherOwner)
      EXPECT_EQ(doc->ShowRichTextEditor(second, box), 1);
    else
      box->CBox::PublishEditTarget();
    ASSERT_EQ(Boxes().size(), before + 1) << otherOwner;
    EXPECT_EQ(Boxes().back(), kSaveChanges);
    EXPECT_EQ(Editor().IsOpen(), otherOwner);
    doc->CloseRichTextEditor(nullptr, false, false);
  }
}

}  // namespace
}  // namespace querytest
