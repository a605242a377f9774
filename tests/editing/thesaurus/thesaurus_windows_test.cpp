// The thesaurus windows, each once in an offscreen browser with its pages:
// the browse window of an edit box pastes a term into it, the one of a
// query box pastes an exact term, and the maintenance window adds, saves
// and deletes terms through its pages and remembers its search.
#include <gtest/gtest.h>

#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <functional>

#include "app/window_kind_ids.h"
#include "engine/recset.h"
#include "automation/bridge_page.h"
#include "editing/editing_view_helper.h"
#include "automation/thesaurus_views.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/boxes/query_box.h"
#include "textbase/query/qbe_view.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"
#include "textbase/tool_services.h"

namespace thestest {
namespace {

// Opens the thesaurus windows on a document whose Title field is bound to a thesaurus, and works
// them as a user would by running scripts in their pages. When a page is due, the test first
// checks with Shows that it and one of its functions are there, then calls page functions through
// Js. Results are read from both sides: page elements on one, boxes, stored terms and message
// boxes on the other. Closing a window or document is followed by a Pump, so that queued events
// run before the next lookup.
class ThesaurusWindows : public ThesaurusTest {
 protected:
  void SetUp() override {
    ThesaurusTest::SetUp();
    Bind("Title", "terms");
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  static std::string Text(CBox* box) { return box->Contents() ? box->Contents()->Text().toStdString() : ""; }

  CFvarTNGDoc* doc = nullptr;
};

TEST_F(ThesaurusWindows, TheEditBoxBrowseWindowPastesTheTermToUse) {
  doc->OnFindAllRecords();
  Pump();
  ASSERT_EQ(doc->EditRecord(MOVE_AT, true, true), 0);
  Pump();
  auto* helper = dynamic_cast<CEditingViewHelper*>(doc->FormHelperOfKind(KIND_EDIT));
  ASSERT_NE(helper, nullptr);
  CEditBox* title = nullptr;
  // Field number 1 is taken as Title. The loop does not stop at a match, so with several boxes on
  // the field the last one counts.
  for (const auto& box : helper->Context().recordBoxes.Boxes())
    if (box->GetEditFieldNumber() == 1) title = dynamic_cast<CEditBox*>(box.get());
  ASSERT_NE(title, nullptr);
  // Focus comes first: the command's state is then asked for with the Title box as the current
  // one.
  title->OnGotFocus();
  ASSERT_TRUE(helper->TestState(COND_BROWSE_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->OpenThesaurusBrowser(KIND_BROWSE_THESAURUS_EDIT, title));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "browse.htm", "browseSearch"));
  EXPECT_EQ(Js(view, "gEditMode").toBool(), true);
  // A non-preferred term pastes its preferred term, with Paste.
  Js(view, "byId('searchText').value = 'pome'; browseSearch(); byId('terms').selectedIndex = 0; "
           "byId('terms').onchange(); browsePaste(false);");
  // Searching for pome selects Pome, which Pear lists under UF, so pasting it must bring in Pear.
  // The box need only contain the term, so other text in it does not matter.
  EXPECT_NE(Text(title).find("Pear"), std::string::npos) << Text(title);
  EXPECT_EQ(Js(view, "byId('count').textContent").toString().toStdString(), "1\u00A0items");
  EXPECT_FALSE(Js(view, "byId('replace').disabled").toBool());
  EXPECT_TRUE(Boxes().empty());
  // Another box taking the focus closes the window.
  for (const auto& box : helper->Context().recordBoxes.Boxes())
    if (box.get() != title && box->GetEditFieldNumber() != 0) {
      box->OnGotFocus();
      break;
    }
  Pump();
  EXPECT_EQ(doc->FindViewOfKind(KIND_BROWSE_THESAURUS_EDIT), nullptr);
  helper->DiscardRecordChanges();
}

TEST_F(ThesaurusWindows, TheQueryBoxBrowseWindowPastesAnExactTerm) {
  ASSERT_EQ(doc->OpenSearchWindow(ID_QUERY_SCREEN), 1);
  Pump();
  auto* screen = dynamic_cast<CQBEView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
  ASSERT_NE(screen, nullptr);
  CQueryBox* title = nullptr;
  for (CBox* box : screen->QueryHelper().Context().tabOrder)
    if (auto* query = dynamic_cast<CQueryBox*>(box); query && query->m_label == "Title") title = query;
  ASSERT_NE(title, nullptr);
  title->OnGotFocus();
  auto* view = dynamic_cast<CThesaurusView*>(doc->OpenThesaurusBrowser(KIND_QUERY_THESAURUS, title));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "browse.htm", "browseSearch"));
  EXPECT_EQ(Js(view, "gEditMode").toBool(), false);
  // The script chooses no row, unlike in the edit box test. The typed quince comes back in the
  // thesaurus's own spelling, with the equals sign in front that makes it an exact term.
  Js(view, "byId('searchText').value = 'quince'; browseSearch(); browsePaste(false);");
  EXPECT_EQ(Text(title), "=Quince");
  EXPECT_TRUE(Js(view, "byId('replace').disabled").toBool()) << "no Replace in a query box";
}

TEST_F(ThesaurusWindows, TheMaintenanceWindowAddsSavesAndDeletesTermsAndRemembersItsSearch) {
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainNew"));
  EXPECT_EQ(Js(view, "byId('rebuild').style.display").toString().toStdString(), "none")
      << "Rebuild only in the thesaurus textbase itself";

  // New "Apple" with the narrower term "Golden Delicious", saved.
  Js(view, "byId('searchText').value = 'Apple'; maintainNew();");
  ASSERT_TRUE(Shows(view, "edit.htm", "editAdd"));
  EXPECT_EQ(Js(view, "byId('name').value + '|' + byId('heading').textContent").toString().toStdString(),
            "Apple|New thesaurus term:");
  Js(view, "byId('newTerm').value = 'Golden Delicious'; byId('kindNT').checked = true; editAdd(); editSave();");
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().back());
  // Only Apple's side was entered, yet the save writes both ends: Golden Delicious has a record of
  // its own whose BT is Apple.
  EXPECT_EQ(One("Apple").at("NT"), "Golden Delicious");
  EXPECT_EQ(One("Golden Delicious").at("BT"), "Apple");
  EXPECT_EQ(Js(view, "byId('heading').textContent").toString().toStdString(), "Edit thesaurus term:");

  // Back on the maintenance page the new term is the search; deleted, its
  // narrower term stays as an orphan.
  Js(view, "editLeave(backToMaintenance);");
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainDelete"));
  EXPECT_EQ(Js(view, "byId('searchText').value").toString().toStdString(), "Apple");
  boxes.answer(IDYES);
  Js(view, "byId('terms').selectedIndex = 0; maintainDelete();");
  EXPECT_EQ(Boxes().back(), "Delete the term 'Apple'?");
  EXPECT_TRUE(Read("Apple").empty());
  // Deleting Apple also clears the reference to it, which leaves Golden Delicious without a
  // broader term and so among the orphans searched for next.
  EXPECT_EQ(One("Golden Delicious").at("BT"), "");

  // The search and the row are kept when the window closes and opens again.
  Js(view, "byId('searchText').value = '@orphan'; maintainSearch('@orphan'); byId('terms').selectedIndex = 1; "
           "rememberPlace();");
  const QString rows = Js(view, "gRows.map(function (r) { return r.term; }).join('|')").toString();
  // Golden Delicious is listed because of the delete above. With two rows the remembered index can
  // be 1, which a page that merely fell back to its first row would not show.
  EXPECT_EQ(rows.toStdString(), "Golden Delicious|Granny's Pick");
  doc->CloseWindowOfKind(KIND_THESAURUS_MAINTENANCE);
  Pump();
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainNew"));
  EXPECT_EQ(Js(view, "byId('searchText').value").toString().toStdString(), "@orphan");
  EXPECT_EQ(Js(view, "gRows.map(function (r) { return r.term; }).join('|')").toString(), rows);
  EXPECT_EQ(Js(view, "byId('terms').selectedIndex").toInt(), 1);
}

TEST_F(ThesaurusWindows, AThesaurusTextbaseRebuildsItselfFromTheRebuildPage) {
  // SetUp opened the textbase that uses the thesaurus. It is closed so that the thesaurus itself
  // can be the document, which is what makes Rebuild appear.
  doc->OnFileClose();
  Pump();
  doc = Open("terms");
  ASSERT_NE(doc, nullptr);
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainNew"));
  EXPECT_EQ(Js(view, "byId('rebuild').style.display").toString().toStdString(), "");
  Js(view, "byId('rebuild').click();");
  ASSERT_TRUE(Shows(view, "rebuild.htm", "rebuildRun"));
  // Three values are joined with bars for one comparison. None of the five records needs repair,
  // so the button for new ones is disabled, which the final true stands for.
  EXPECT_EQ(Js(view, "byId('total').textContent + '|' + byId('needing').textContent + '|' + byId('new').disabled")
                .toString()
                .toStdString(),
            "There are 5 total records in the thesaurus.|Of those records, 0 appear new, incomplete, or in need of "
            "repair.|true");
  boxes.answer(IDOK);
  Js(view, "byId('all').click();");
  EXPECT_EQ(Boxes().back(), "'Rebuild All' complete. 5 records processed.");
  EXPECT_EQ(One("Pear").at("UF"), "Pome");
  EXPECT_EQ(One("Pome").at("Status"), "0");
}

TEST_F(ThesaurusWindows, ThePropertiesDialogIsAPageOverTheWindowThatAnswersItsOpener) {
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainProperties"));
  Js(view, "byId('searchText').value = 'pear'; maintainSearch('pear'); maintainProperties();");
  // The dialog's page shows the term; Paste answers its opener.
  QWebEngineView* dialogBrowser = nullptr;
  // The dialog and its page may come up some time after the call, so the browser is looked up
  // afresh on each try until its address ends in info.htm.
  ASSERT_TRUE(Until([&] {
    QDialog* dialog = view->Page()->OpenDialog();
    dialogBrowser = dialog ? dialog->findChild<QWebEngineView*>() : nullptr;
    return dialogBrowser && dialogBrowser->url().toString().endsWith("info.htm");
  }));
  bool ready = false;
  // runJavaScript returns at once and hands its result to the callback later, so a try may see the
  // answer to an earlier one. infoPaste must be defined before it is called below.
  ASSERT_TRUE(Until([&] {
    dialogBrowser->page()->runJavaScript("document.readyState === 'complete' && typeof infoPaste === 'function'",
                                         [&](const QVariant& value) { ready = value.toBool(); });
    return ready;
  }));
  // A separate flag marks the reply's arrival, since an empty string in rows could also be a real
  // answer.
  bool shown = false;
  QString rows;
  dialogBrowser->page()->runJavaScript(
      "byId('term').textContent + '|' + gRelations.map(function (r) { return r.text; }).join('|')",
      [&](const QVariant& value) {
        rows = value.toString();
        shown = true;
      });
  ASSERT_TRUE(Until([&] { return shown; }));
  EXPECT_EQ(rows.toStdString(), "Pear|BT:  Fruit|RT:  Quince|UF:  Pome");
  // Row 1, counted from 0, is the RT row for Quince; the opener must receive the bare term without
  // the RT prefix.
  dialogBrowser->page()->runJavaScript("byId('relationships').selectedIndex = 1; infoPaste();");
  // The dialog's closing and the arrival of its answer in the opener's page are waited for
  // separately. dialogBrowser must not be used from here on.
  ASSERT_TRUE(Until([&] { return view->Page()->OpenDialog() == nullptr; }));
  ASSERT_TRUE(Until([&] { return Js(view, "byId('searchText').value").toString() == "Quince"; }));
  EXPECT_TRUE(Boxes().empty());
}

}  // namespace
}  // namespace thestest
