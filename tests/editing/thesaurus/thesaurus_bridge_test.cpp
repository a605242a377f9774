// What a new user met in the thesaurus windows: the hosted browser starts
// as root (the CI machine runs the tests as root), every thesaurus window
// opens at a usable size, and its page keeps its bridge to the program
// through a window collapsed to its title, maximised, hidden, shown again
// and resized; Browse Thesaurus again from the query window afterwards; a
// page that has lost the program says so and offers to load itself again;
// the page goes with its window; a page whose browser process ends is
// reported and its window closes, the program going on.
#include <gtest/gtest.h>

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QCoreApplication>
#include <QPointer>
#include <QTimer>
#include <QWebEngineView>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

#include "app/frames/child_frame.h"
#include "app/frames/window_room.h"
#include "app/window_kind_ids.h"
#include "automation/bridge_page.h"
#include "editing/editing_view_helper.h"
#include "automation/thesaurus_views.h"
#include "engine/recset.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/boxes/query_box.h"
#include "platform/framework/messages.h"
#include "tests/editing/thesaurus/thesaurus_fixture.h"
#include "textbase/query/qbe_view.h"
#include "textbase/tool_services.h"

namespace thestest {
namespace {

constexpr UINT ID_BROWSE_THESAURUS = 33067;  // Ctrl+F3

QMdiSubWindow* SubWindowOf(CView* view) {
  CFrameWnd* frame = view ? view->GetParentFrame() : nullptr;
  return frame && frame->GetWidget() ? qobject_cast<QMdiSubWindow*>(frame->GetWidget()->parentWidget()) : nullptr;
}

class NewUserWalk : public ThesaurusTest {
 protected:
  void SetUp() override {
    ThesaurusTest::SetUp();
    Bind("Title", "terms");
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }

  // The Title box of the query screen, current.
  CQueryBox* QueryTitle() {
    if (doc->OpenSearchWindow(ID_QUERY_SCREEN) != 1) return nullptr;
    Pump();
    auto* screen = dynamic_cast<CQBEView*>(doc->FindViewOfKind(KIND_QUERY_SCREEN));
    if (!screen) return nullptr;
    for (CBox* box : screen->QueryHelper().Context().tabOrder)
      if (auto* query = dynamic_cast<CQueryBox*>(box); query && query->m_label == "Title") {
        query->OnGotFocus();
        return query;
      }
    return nullptr;
  }

  // The Title box of the edit window on the first record, current.
  CEditBox* EditTitle() {
    doc->OnFindAllRecords();
    Pump();
    if (doc->EditRecord(MOVE_AT, true, true) != 0) return nullptr;
    Pump();
    auto* helper = dynamic_cast<CEditingViewHelper*>(doc->FormHelperOfKind(KIND_EDIT));
    if (!helper) return nullptr;
    for (const auto& box : helper->Context().recordBoxes.Boxes())
      if (box->GetEditFieldNumber() == 1) {
        box->OnGotFocus();
        return dynamic_cast<CEditBox*>(box.get());
      }
    return nullptr;
  }

  // What a user does to the window: collapses it to its title, maximises
  // it, hides it, shows it again and gives it another size, the page
  // working on through each step. And a load the page starts that is
  // stopped before it replaces the document: the browser reports it
  // started, the document stays, and so must its objects (the bridge once
  // dropped them at every load that started, and every later Save, Search
  // and Close met "The object is no longer there").
  void PushAround(CThesaurusView* view) {
    QMdiSubWindow* sub = SubWindowOf(view);
    ASSERT_NE(sub, nullptr);
    auto* frame = dynamic_cast<CChildFrame*>(view->GetParentFrame());
    ASSERT_NE(frame, nullptr);
    sub->resize(sub->width(), sub->height() - sub->widget()->height());
    Pump();
    frame->MDIMaximize();
    Pump();
    frame->ShowWindow(SW_HIDE);
    Pump();
    EXPECT_FALSE(view->Browser()->isVisible());
    frame->ActivateFrame(SW_SHOWNORMAL);
    Pump();
    sub->resize(420, 330);
    Pump();
    Js(view, "location.href = location.pathname + '?again'; window.stop();");
    // Whatever the browser does about it reaches the page meanwhile.
    bool settled = false;
    QTimer::singleShot(500, [&] { settled = true; });
    Until([&] { return settled; });
  }

  // A call through the bridge from the page's own scripts: the answer, or
  // the error the page's script met.
  static std::string Call(CThesaurusView* view, const QString& script) {
    return Js(view, "(function () { try { return String(" + script + "); } catch (e) { return 'error: ' + e.message; } })()")
        .toString()
        .toStdString();
  }

  CFvarTNGDoc* doc = nullptr;
};

TEST_F(NewUserWalk, EveryThesaurusWindowKeepsItsBridgeThroughCollapseMaximiseHideAndShow) {
  // Run as root, the browser starts only without its sandbox: the program
  // (and so this test's main) said so before the first page.
  if (geteuid() == 0) {
    EXPECT_TRUE(qgetenv("QTWEBENGINE_CHROMIUM_FLAGS").split(' ').contains("--no-sandbox"));
  }

  // Maintain Thesaurus.
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* maintain = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(maintain, nullptr);
  ASSERT_TRUE(Shows(maintain, "mbrowse.htm", "maintainSearch"));
  PushAround(maintain);
  EXPECT_EQ(Call(maintain, "(maintainSearch('pear'), gRows.map(function (r) { return r.term; }).join('|'))"), "Pear");
  EXPECT_EQ(Call(maintain, "(statusText('Ready'), gExternal.Window.type)"), "MaintainThesaurus");
  EXPECT_EQ(Call(maintain, "document.getElementById('quillonLost')"), "null");
  // Close, through the page, closes the window; its page goes with it.
  // The page closes from a timer of its own, so that this call's answer
  // comes back before the window (and the page answering it) is gone.
  const QPointer<CBridgePage> page = maintain->Page();
  EXPECT_EQ(Call(maintain, "(setTimeout(maintainClose, 0), 'closing')"), "closing");
  ASSERT_TRUE(Until([&] { return doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE) == nullptr && !page; }));

  // Browse Thesaurus on a query box, then again from the query window
  // (Ctrl+F3) once the window has been pushed around.
  CQueryBox* query = QueryTitle();
  ASSERT_NE(query, nullptr);
  auto* browse = dynamic_cast<CThesaurusView*>(doc->OpenThesaurusBrowser(KIND_QUERY_THESAURUS, query));
  ASSERT_NE(browse, nullptr);
  ASSERT_TRUE(Shows(browse, "browse.htm", "browseSearch"));
  PushAround(browse);
  EXPECT_EQ(Call(browse, "(byId('searchText').value = 'quince', browseSearch(), browsePaste(false), gRows.length)"), "1");
  EXPECT_EQ(query->Contents() ? query->Contents()->Text().toStdString() : "", "=Quince");
  doc->ActivateWindowOfKind(KIND_QUERY_SCREEN);
  query->OnGotFocus();
  Main()->SendMessage(WM_COMMAND, ID_BROWSE_THESAURUS);
  Pump();
  browse = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_QUERY_THESAURUS));
  ASSERT_NE(browse, nullptr);
  ASSERT_TRUE(Shows(browse, "browse.htm", "browseSearch"));
  EXPECT_EQ(Call(browse, "(byId('searchText').value = 'pome', browseSearch(), gRows.length)"), "1");
  doc->CloseWindowOfKind(KIND_QUERY_THESAURUS);
  Pump();

  // Browse Thesaurus on an edit box.
  CEditBox* title = EditTitle();
  ASSERT_NE(title, nullptr);
  auto* edit = dynamic_cast<CThesaurusView*>(doc->OpenThesaurusBrowser(KIND_BROWSE_THESAURUS_EDIT, title));
  ASSERT_NE(edit, nullptr);
  ASSERT_TRUE(Shows(edit, "browse.htm", "browseSearch"));
  PushAround(edit);
  EXPECT_EQ(Call(edit, "(byId('searchText').value = 'fruit', browseSearch(), gRows.length)"), "1");
  Js(edit, "browseClose()");
  ASSERT_TRUE(Until([&] { return doc->FindViewOfKind(KIND_BROWSE_THESAURUS_EDIT) == nullptr; }));
  if (auto* helper = dynamic_cast<CEditingViewHelper*>(doc->FormHelperOfKind(KIND_EDIT))) helper->DiscardRecordChanges();
  EXPECT_TRUE(Boxes().empty()) << (Boxes().empty() ? "" : Boxes().back());
}

TEST_F(NewUserWalk, EveryThesaurusWindowOpensAtAUsableSize) {
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  CQueryBox* query = QueryTitle();
  ASSERT_NE(query, nullptr);
  ASSERT_NE(doc->OpenThesaurusBrowser(KIND_QUERY_THESAURUS, query), nullptr);
  Pump();
  for (const UINT kind : {KIND_THESAURUS_MAINTENANCE, KIND_QUERY_THESAURUS}) {
    auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(kind));
    ASSERT_NE(view, nullptr) << kind;
    QMdiSubWindow* sub = SubWindowOf(view);
    ASSERT_NE(sub, nullptr);
    const QRect room = Main()->GetMdiArea()->viewport()->rect();
    EXPECT_TRUE(room.contains(sub->geometry())) << kind;
    EXPECT_GE(sub->width(), fwUsableWindowSize().width()) << kind;
    EXPECT_GE(sub->height(), fwUsableWindowSize().height()) << kind;
    EXPECT_GE(view->Browser()->height(), sub->height() / 2) << kind << ": the page, not the title, takes the room";
  }
}

TEST_F(NewUserWalk, APageThatLostTheProgramSaysSoAndLoadsItselfAgain) {
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainSearch"));
  // Another document of the page has taken the bridge over: this one's
  // objects are gone, and it is answered as lost.
  Js(view, "prompt('\\u0001quillon-bridge', JSON.stringify({k: 'dialogArguments', d: 'a later document'}))");
  EXPECT_EQ(Call(view, "maintainSearch('pear')"), "error: The object is no longer there.");
  EXPECT_EQ(Call(view, "document.getElementById('quillonLost').textContent"),
            "This page has lost its connection to the program. Reload");
  // Reload makes the page the program's again.
  Js(view, "document.getElementById('quillonReload').click()");
  ASSERT_TRUE(Until([&] {
    return Js(view, "document.readyState === 'complete' && typeof maintainSearch === 'function' && "
                    "!document.getElementById('quillonLost')")
        .toBool();
  }));
  EXPECT_EQ(Call(view, "(maintainSearch('pear'), gRows.length)"), "1");
}

TEST_F(NewUserWalk, APageWhoseBrowserProcessEndsIsReportedAndItsWindowCloses) {
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  auto* view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainSearch"));
  // The page's own browser process, which this test's program started.
  const qint64 pid = view->Page()->renderProcessPid();
  ASSERT_GT(pid, 0);
  boxes.answer(IDOK);
  // The window holds the maintenance lock until it is gone, not only
  // detached from the document.
  const QPointer<QObject> closing(view->Browser());
  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGKILL), 0);
  ASSERT_TRUE(Until([&] { return doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE) == nullptr && !closing; }));
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  Pump();
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().back(),
            "The page qrc:/pages/thesaurus/mbrowse.htm could not be shown: the browser's process for it ended. The "
            "window closes.");
  // The program goes on: the thesaurus can be maintained again.
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_MAINTAIN_THESAURUS));
  view = dynamic_cast<CThesaurusView*>(doc->FindViewOfKind(KIND_THESAURUS_MAINTENANCE));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "mbrowse.htm", "maintainSearch"));
  EXPECT_EQ(Call(view, "(maintainSearch('pear'), gRows.length)"), "1");
}

}  // namespace
}  // namespace thestest
