// The HTML application windows of a textbase: the Applications items read
// from its INI file, the fixed HTML windows, which entries take a new window
// on every use, bringing one forward, and the script menu commands.
#include <gtest/gtest.h>

#include <QMenu>
#include <vector>

#include "app/command_table.h"
#include "app/window_kind_ids.h"
#include "app/frames/child_frame.h"
#include "app/frames/menu_bars.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/view.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/html_apps.h"

namespace doctest {
namespace {

class AppWindows : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    testing_support::writeFile(tb.folder() + "books.ini",
                               "[FLVR_Apps]\nAppCnt=2\nappName0=Catalogue\nappFSpec0=catalogue.htm\n"
                               "appName1=Loans\nappFSpec1=loans.htm\n");
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  void TearDown() override {
    docSetMenuFunctionFinder({});
    docSetMenuFunctionRunner({});
    DocumentTest::TearDown();
  }
  static CChildFrame* Frame(CView* view) { return dynamic_cast<CChildFrame*>(view->GetParentFrame()); }
  const HTMLAPPENTRY& Entry(UINT kind) { return doc->AppList().Entry(static_cast<size_t>(docAppEntryOfKind(kind))); }

  CFvarTNGDoc* doc = nullptr;
};

// A script menu function as scripting keeps it.
class Function : public CFunctionDescriptor {
 public:
  Function(uint16_t code, bool disabled) : code_(code), disabled_(disabled) {}
  uint16_t FunctionCode() const override { return code_; }
  bool IsDisabled() const override { return disabled_; }

 private:
  uint16_t code_;
  bool disabled_;
};

TEST_F(AppWindows, EachKindAndApplicationsCommandHasItsEntryAndTemplate) {
  const std::tuple<UINT, int, UINT> table[] = {
      {152, 9, 152},  {166, 10, 166}, {167, 11, 167}, {168, 12, 168}, {169, 13, 152},
      {170, 14, 170}, {171, 15, 171}, {173, 16, 173}, {175, 17, 175}, {33008, 0, 0},
      {33012, 4, 0},  {33017, 9, 0},  {130, -1, 152}, {33018, -1, 0},
  };
  for (const auto& [kind, entry, templ] : table) {
    EXPECT_EQ(docAppEntryOfKind(kind), entry) << kind;
    if (templ) { EXPECT_EQ(docAppTemplateOfKind(kind), templ) << kind; }
  }
}

TEST_F(AppWindows, AnApplicationTakesANewWindowEachTimeAThesaurusPageOnlyOne) {
  ASSERT_EQ(doc->AppList().UserCount(), 2u);
  EXPECT_EQ(doc->AppList().Entry(1).address, "loans.htm");
  CView* first = doc->OpenAppWindow(ID_APPLICATION_FIRST, nullptr, APPWINDOWPARAM());
  CView* second = doc->OpenAppWindow(ID_APPLICATION_FIRST, nullptr, APPWINDOWPARAM());
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  EXPECT_NE(first, second);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(first), KIND_HTML_APPLICATION);
  EXPECT_EQ(doc->AppList().Entry(0).windows, (std::vector<CView*>{first, second}));

  CView* page = doc->OpenAppWindow(KIND_BROWSE_THESAURUS_EDIT, nullptr, APPWINDOWPARAM());
  ASSERT_NE(page, nullptr);
  const size_t windows = Windows(doc).size();
  EXPECT_EQ(doc->OpenAppWindow(KIND_BROWSE_THESAURUS_EDIT, nullptr, APPWINDOWPARAM()), page);
  EXPECT_EQ(Windows(doc).size(), windows);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(doc->GetActiveView()), KIND_BROWSE_THESAURUS_EDIT);  // the page's frame came forward
  EXPECT_EQ(doc->GetActiveView(), page);

  // An address given replaces the entry's.
  const std::string address = "other.htm";
  doc->OpenAppWindow(ID_APPLICATION_FIRST + 1, &address, APPWINDOWPARAM());
  EXPECT_EQ(doc->AppList().Entry(1).address, "other.htm");
  EXPECT_EQ(doc->OpenAppWindow(ID_APPLICATION_FIRST + 9, nullptr, APPWINDOWPARAM())->GetDocument(), doc);
  EXPECT_EQ(doc->OpenAppWindow(KIND_DISPLAY, nullptr, APPWINDOWPARAM()), nullptr);
}

TEST_F(AppWindows, FindingActivatingAndForgettingWindows) {
  CView* app = doc->OpenAppWindow(ID_APPLICATION_FIRST, nullptr, APPWINDOWPARAM());
  CView* service = doc->OpenAppWindow(KIND_WEB_SERVICE, nullptr, APPWINDOWPARAM());
  ASSERT_NE(service, nullptr);
  EXPECT_EQ(doc->FindAppWindow(KIND_WEB_SERVICE, true), service);
  EXPECT_EQ(doc->FindAppWindow(KIND_CATALOG_WEB_PAGES, false), nullptr);
  // The HTML application window's entry allows several: skipped when asked.
  CView* html = doc->OpenAppWindow(KIND_HTML_APPLICATION, nullptr, APPWINDOWPARAM());
  EXPECT_EQ(doc->FindAppWindow(KIND_HTML_APPLICATION, false), html);
  EXPECT_EQ(doc->FindAppWindow(KIND_HTML_APPLICATION, true), nullptr);

  // Activate: 3 maximises; 1 restores; a minimised one is restored otherwise.
  WINDOWPLACEMENT placement;
  const auto shown = [&] {
    Frame(service)->GetWindowPlacement(&placement);
    return placement.showCmd;
  };
  EXPECT_EQ(doc->ActivateAppWindow(KIND_WEB_SERVICE, APPWIN_MAXIMIZE), 1);
  EXPECT_EQ(shown(), SW_SHOWMAXIMIZED);
  EXPECT_EQ(doc->ActivateAppWindow(KIND_WEB_SERVICE, 0), 1);
  EXPECT_EQ(shown(), SW_SHOWMAXIMIZED) << "left as it is";
  EXPECT_EQ(doc->ActivateAppWindow(KIND_WEB_SERVICE, APPWIN_RESTORE), 1);
  EXPECT_EQ(shown(), SW_SHOWNORMAL);
  Frame(service)->ShowWindow(SW_MINIMIZE);
  EXPECT_EQ(doc->ActivateAppWindow(KIND_WEB_SERVICE, 0), 1);
  EXPECT_EQ(shown(), SW_SHOWNORMAL);
  EXPECT_EQ(doc->GetActiveView(), service);
  EXPECT_EQ(doc->ActivateAppWindow(KIND_CATALOG_WEB_PAGES, 0), 0);

  // A window that went is no longer its entry's.
  doc->UnregisterAppView(service);
  EXPECT_EQ(doc->FindAppWindow(KIND_WEB_SERVICE, false), nullptr);
  Frame(app)->DestroyWindow();
  Pump();
  EXPECT_TRUE(doc->AppList().Entry(0).windows.empty());
}

TEST_F(AppWindows, ScriptMenuFunctionsOpenTheirWindowsWhenEnabled) {
  Function html(FUNCTION_HTML_APPLICATION, false);
  Function service(FUNCTION_WEB_SERVICE, false);
  Function catalog(FUNCTION_CATALOG, true);
  Function separator(1, false);
  const std::pair<Function*, UINT> opens[] = {
      {&html, KIND_HTML_APPLICATION}, {&service, KIND_WEB_SERVICE}, {&catalog, KIND_CATALOG_WEB_PAGES}};
  for (const auto& [function, kind] : opens) {
    CView* view = doc->OpenFunctionDescriptorWindow(*function);
    ASSERT_NE(view, nullptr) << kind;
    EXPECT_EQ(CFvarTNGDoc::WindowKindOf(view), kind);
  }
  EXPECT_EQ(doc->OpenFunctionDescriptorWindow(separator), nullptr);

  const auto enabled = [&](UINT id) {
    CCmdUI state;
    state.m_nID = id;
    state.DoUpdate(doc, true);
    return state.m_bEnabled;
  };
  EXPECT_FALSE(enabled(ID_SCRIPT_MENU_FIRST));  // no scripting yet
  docSetMenuFunctionFinder([&](UINT id) -> CFunctionDescriptor* {
    return id == ID_SCRIPT_MENU_FIRST ? &html : id == ID_SCRIPT_MENU_FIRST + 1 ? &catalog : nullptr;
  });
  EXPECT_TRUE(enabled(ID_SCRIPT_MENU_FIRST));
  EXPECT_FALSE(enabled(ID_SCRIPT_MENU_FIRST + 1));  // disabled
  EXPECT_FALSE(enabled(ID_SCRIPT_MENU_FIRST + 2));  // none
  // The command hands its function to what scripting installs, which
  // asks for the page before it opens the window.
  std::vector<CFunctionDescriptor*> ran;
  docSetMenuFunctionRunner([&](CFvarTNGDoc& document, CFunctionDescriptor& function) {
    EXPECT_EQ(&document, doc);
    ran.push_back(&function);
  });
  Main()->SendMessage(WM_COMMAND, ID_SCRIPT_MENU_FIRST);
  Pump();
  EXPECT_EQ(ran, std::vector<CFunctionDescriptor*>{&html});
}

TEST_F(AppWindows, TheApplicationsMenuOpensItsItems) {
  QMenu* applications = Main()->GetMenus().FindSubmenu(IDR_FLVR_SUBM_APPLICATIONS);
  ASSERT_NE(applications, nullptr);
  ASSERT_EQ(applications->actions().size(), 2);
  ASSERT_TRUE(fwCommandBuilt(ID_APPLICATION_FIRST));
  Main()->SendMessage(WM_COMMAND, ID_APPLICATION_FIRST + 1);
  Pump();
  EXPECT_EQ(doc->AppList().Entry(1).windows.size(), 1u);
  // Reloading reads the file again.
  testing_support::writeFile(tb.folder() + "books.ini", "[FLVR_Apps]\nAppCnt=1\nappName0=Only\nappFSpec0=o.htm\n");
  doc->ReloadAppList();
  EXPECT_EQ(doc->AppList().Names(), QStringList{"Only"});
  EXPECT_EQ(Main()->GetMenus().FindSubmenu(IDR_FLVR_SUBM_APPLICATIONS)->actions().size(), 1);
}

}  // namespace
}  // namespace doctest
