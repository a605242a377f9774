// The stores' lifecycle in the running program: the user store loaded
// after the main window shows and saved at exit, its menu functions on the
// menus opening their windows (a page on the network only after the
// consent question), and the textbase store loaded and saved with its
// textbase.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMenu>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/application.h"
#include "app/consent_gate.h"
#include "app/frames/main_frame.h"
#include "app/frames/menu_bars.h"
#include "app/window_kind_ids.h"
#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/script_stores.h"
#include "automation/store_objects.h"
#include "output/html_preview_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/command_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/view.h"
#include "platform/registry/registry_store.h"
#include "tests/app/app_environment.h"
#include "tests/automation/page_script.h"
#include "tests/engine/textbase_fixture.h"
#include "tests/support/loopback_http.h"
#include "textbase/textbase_doc.h"

namespace {

using testing_support::readFile;

class ScriptStores : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    std::filesystem::create_directories(UserFiles());
    platform::RegistryStore::currentUser().setValue("SOFTWARE\\Trellic", "UserFilePath", UserFiles() + "/");
  }
  void TearDown() override { Stop(); }

  std::string UserFiles() const { return tb.dir().file("user"); }
  void Start() {
    app = std::make_unique<CFvarTNGApp>();
    app->SetArguments({});
    ASSERT_TRUE(app->InitInstance());
    app->Context().appOptions->InitialWindow = 0;
    app->Context().appOptions->EmptyTBNotify = 0;
  }
  void Stop() {
    if (!app) return;
    if (auto* current = dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument())) current->OnFileClose();
    if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
    Pump();
    app->ExitInstance();
    app.reset();
  }
  static void Pump() {
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
  }
  CUserStore* User() { return dynamic_cast<CUserStore*>(app->GetUserStore()); }
  // Opens the textbase as File > Open does, or in another open mode.
  CFvarTNGDoc* Open(int mode = OPENMODE_FILE_OPEN) {
    const QString path = QString::fromStdString(tb.path());
    auto* doc = dynamic_cast<CFvarTNGDoc*>(mode == OPENMODE_FILE_OPEN ? app->OpenDocumentFile(path)
                                                                      : app->OpenTextbaseMode(path, mode));
    Pump();
    for (const auto& box : boxes.boxes()) ADD_FAILURE() << box.text.toStdString();
    return doc;
  }
  static CTextbaseStore* StoreOf(CFvarTNGDoc* doc) { return dynamic_cast<CTextbaseStore*>(doc->GetScriptStore()); }

  testing_support::AppEnvironment env;
  testing_support::TextbaseFixture tb;
  platform::MessageBoxResponder boxes;
  std::unique_ptr<CFvarTNGApp> app;
};

TEST_F(ScriptStores, UserValuesAndMenuFunctionsSurviveARestart) {
  Start();
  ASSERT_NE(User(), nullptr);
  EXPECT_TRUE(User()->DictUser()->empty());
  CDictionaryObject dict(User()->DictUser());
  dict.value("Colour", "green");
  CFunctionDescriptorObject function;
  function.setFunctionCode(2);
  function.setMenuText("Orders");
  function.setAction("orders.htm");
  function.setMenuID(MENUID_TOOLS);
  User()->MenuArray()->add(QVariant::fromValue<QObject*>(&function));
  (*app->SessionStore())["run"] = "this one";
  Stop();
  EXPECT_TRUE(std::filesystem::exists(UserFiles() + "/trellic.idi"));

  Start();
  ASSERT_NE(User(), nullptr);
  EXPECT_EQ(CDictionaryObject(User()->DictUser()).value("Colour"), "green");
  EXPECT_TRUE(app->SessionStore()->empty());
  ASSERT_EQ(User()->MenuArray()->itemCount(), 1);
  const auto& item = User()->MenuArray()->Items()[0];
  EXPECT_EQ(item->menuText, "Orders");
  // On its menu with the first script command, which the function keeps.
  EXPECT_EQ(item->commandId, ID_SCRIPT_MENU_FIRST);
  QMenu* tools = app->GetMainFrame()->GetMenus().FindSubmenu(IDR_FLVR_SUBM_TOOLS);
  ASSERT_NE(tools, nullptr);
  QAction* entry = tools->actions().last();
  EXPECT_EQ(entry->text(), "Orders");
  EXPECT_EQ(framework::GetCommandId(entry), ID_SCRIPT_MENU_FIRST);

  // The command opens the function's window in the open textbase: a page
  // of the textbase's folder, so nothing is asked.
  testing_support::writeFile(tb.folder() + "orders.htm", "<html><body>Orders</body></html>");
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  CCmdUI state;
  state.m_nID = ID_SCRIPT_MENU_FIRST;
  state.DoUpdate(doc, true);
  EXPECT_TRUE(state.m_bEnabled);
  app->GetMainFrame()->SendMessage(WM_COMMAND, ID_SCRIPT_MENU_FIRST);
  Pump();
  bool opened = false;
  for (const CView* view : doc->GetViews()) opened |= CFvarTNGDoc::WindowKindOf(view) == KIND_HTML_APPLICATION;
  EXPECT_TRUE(opened);
  EXPECT_TRUE(boxes.boxes().empty());
}

// --- a script's menu items -----------------------------------------------------------------------

using ScriptMenuItems = ScriptStores;

// Runs the event loop until `done`, for `most` milliseconds at most.
bool PumpUntil(const std::function<bool()>& done, int most = 20000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < most) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  return done();
}

TEST_F(ScriptMenuItems, AnItemOpensItsPagesAddressAfterTheConsentQuestionAndNoSendsNothing) {
  testing_support::LoopbackHttp server{"<html><head><title>Served</title></head><body>orders</body></html>"};
  const std::string address = server.url("/orders?title=Dune");
  Start();
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  const CDBCtx* db = doc->GetDBCtx();
  const CConsentAsker textbase = CConsentAsker::Script(db->TextbaseFolder(), db->TextbaseName());

  // A script of the textbase puts its function on the Tools menu.
  CExternalObject external;
  external.SetObjects(new CApplicationObject([&] { return textbase; }), nullptr, nullptr, nullptr);
  PageScript script(&external);
  std::string error;
  script.Run(QString::fromStdString(
                 "var a = window.external.Application, f = a.newFunctionDescriptor();"
                 "f.functionCode = f.FunctionCodeAPPLICATIONVIEW; f.menuID = f.MenuIDTOOLS; f.menuText = 'Orders';"
                 "f.windowTitle = 'Orders of the day'; f.action = '" + address + "';"
                 "a.menuArray.add(f); a.refreshMenus();"),
             error);
  ASSERT_EQ(error, "");
  QMenu* tools = app->GetMainFrame()->GetMenus().FindSubmenu(IDR_FLVR_SUBM_TOOLS);
  ASSERT_NE(tools, nullptr);
  ASSERT_EQ(tools->actions().last()->text(), "Orders");
  const UINT command = framework::GetCommandId(tools->actions().last());
  const auto window = [&]() -> CHTMLAppView* {
    for (CView* view : doc->GetViews())
      if (CFvarTNGDoc::WindowKindOf(view) == KIND_HTML_APPLICATION) return dynamic_cast<CHTMLAppView*>(view);
    return nullptr;
  };

  // Asked for, naming where the page is; No opens no window and sends
  // nothing, and is kept for that place.
  boxes.answer(IDNO);
  app->GetMainFrame()->SendMessage(WM_COMMAND, command);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  const std::string question = boxes.boxes()[0].text.toStdString();
  EXPECT_NE(question.find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << question;
  app->GetMainFrame()->SendMessage(WM_COMMAND, command);
  EXPECT_EQ(boxes.boxes().size(), 1u);
  PumpUntil([] { return false; }, 500);  // time for a stray request to arrive
  EXPECT_EQ(window(), nullptr);
  EXPECT_TRUE(server.requests().empty());

  // Taken back and allowed: the window opens on the function's page,
  // titled by the function, and the page is fetched.
  ASSERT_TRUE(CConsentGate::Forget(ConsentAct::OpenPage, textbase.textbase, CConsentGate::OriginOf(address)));
  boxes.answer(IDYES);
  app->GetMainFrame()->SendMessage(WM_COMMAND, command);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  CHTMLAppView* view = window();
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->Address(), address);
  ASSERT_NE(view->GetParentFrame(), nullptr);
  EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Orders of the day");
  EXPECT_TRUE(PumpUntil([&] { return !server.requests().empty(); }));
  EXPECT_EQ(server.requests().at(0), "GET /orders?title=Dune HTTP/1.1");
}

TEST_F(ScriptStores, ATextbaseStoreIsSavedWhenItsTextbaseClosesAfterAPlainOpen) {
  Start();
  CFvarTNGDoc* doc = Open();
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(StoreOf(doc), nullptr);
  CDictionaryObject kept(StoreOf(doc)->DictTextbase());
  kept.value("Last", "Dogs");
  doc->OnFileClose();
  Pump();
  // A dictionary kept after its textbase closed answers empty.
  EXPECT_EQ(kept.value("Last"), "");
  const std::string file = UserFiles() + "/books.idi";
  const std::string saved = readFile(file);
  EXPECT_NE(saved.find("Dogs"), std::string::npos);

  // Opened again, the value is back; an open for checking saves nothing.
  doc = Open();
  ASSERT_NE(doc, nullptr);
  EXPECT_EQ(CDictionaryObject(StoreOf(doc)->DictTextbase()).value("Last"), "Dogs");
  doc->OnFileClose();
  Pump();
  doc = Open(5);
  ASSERT_NE(doc, nullptr);
  ASSERT_NE(StoreOf(doc), nullptr);
  (*StoreOf(doc)->DictTextbase())["Last"] = "Cats";
  doc->OnFileClose();
  Pump();
  EXPECT_EQ(readFile(file), saved);
}

}  // namespace
