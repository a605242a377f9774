// The hosted-browser windows over the books textbase with local page
// files: where a window's page comes from, the program's objects on its
// page, the page's context menu and help, a function's window, the HTML
// preview's file, and the web-service and catalog windows.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QPrinter>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <QWebEngineView>
#include <filesystem>
#include <functional>

#include "app/consent_gate.h"
#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "automation/form_script_host.h"
#include "automation/script_stores.h"
#include "automation/store_objects.h"
#include "automation/web_views.h"
#include "output/doc_output.h"
#include "output/display_view.h"
#include "output/html_preview_view.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/messages.h"
#include "tests/support/loopback_http.h"
#include "tests/support/pdf_tools.h"
#include "tests/support/temp_dir.h"
#include "tests/textbase/document_fixture.h"

namespace {

using doctest::DocumentTest;
using testing_support::writeFile;

bool Until(const std::function<bool()>& condition) {
  QEventLoop loop;
  QTimer poll;
  QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
    if (condition()) loop.quit();
  });
  QTimer::singleShot(30000, &loop, &QEventLoop::quit);
  poll.start(20);
  if (!condition()) loop.exec();
  return condition();
}

QVariant Js(CHTMLAppView* view, const QString& script) {
  QVariant result;
  bool done = false;
  view->Browser()->page()->runJavaScript(script, [&](const QVariant& value) {
    result = value;
    done = true;
  });
  EXPECT_TRUE(Until([&] { return done; })) << script.toStdString();
  return result;
}

// Whether the view shows the page (its address ending so) with its
// scripts run to the end (the page sets `ready`).
bool Shows(CHTMLAppView* view, const QString& ending) {
  // The address changes as soon as a new page is asked for, while the old
  // page's scripts still answer; so the page itself is asked where it is.
  const QString script =
      "typeof ready !== 'undefined' && ready === true && location.href.endsWith('" + ending + "')";
  bool shown = false;
  Until([&] {
    shown = view->Browser()->url().toString().endsWith(ending) && Js(view, script).toBool();
    return shown;
  });
  return shown;
}

QString Page(const QString& body) {
  return "<html><head><title>Page</title></head><body><p>Some text to find.</p><script>" + body +
         "\nvar ready = true;</script></body></html>";
}

bool Enabled(CCmdTarget* target, UINT id) {
  CCmdUI state;
  state.m_nID = id;
  state.DoUpdate(target, true);
  return state.m_bEnabled;
}

class HostedPages : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    writeFile(tb.folder() + "books.ini",
              "[FLVR_Apps]\nAppCnt=1\nappName0=&Catalogue...\nappFSpec0=catalogue.htm\n");
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  // A page file in the textbase's folder.
  std::string WritePage(const std::string& name, const QString& script) {
    const std::string path = tb.folder() + name;
    writeFile(path, Page(script).toStdString());
    return path;
  }
  CHTMLAppView* OpenCatalogue(const QString& script) {
    WritePage("catalogue.htm", script);
    Main()->SendMessage(WM_COMMAND, ID_APPLICATION_FIRST);
    Pump();
    const auto& windows = doc->AppList().Entry(0).windows;
    if (windows.empty()) return nullptr;
    auto* view = dynamic_cast<CHTMLAppView*>(windows.back());
    return view && Shows(view, "catalogue.htm") ? view : nullptr;
  }
  static void Command(CHTMLAppView* view, UINT id) { view->GetParentFrame()->SendMessage(WM_COMMAND, id); }

  CFvarTNGDoc* doc = nullptr;
};

TEST_F(HostedPages, APageIsAFileOnTheSearchPathOrInTheTextbaseFolderOrAnAddress) {
  testing_support::TempDir dir;
  const std::string onPath = dir.file("onpath");
  std::filesystem::create_directories(onPath);
  writeFile(onPath + "/help.htm", "x");
  writeFile(dir.file("here.htm"), "x");
  writeFile(tb.folder() + "local.htm", "x");
  const QString savedPath = QString::fromLocal8Bit(qgetenv("PATH"));
  const QString savedFolder = QDir::currentPath();
  qputenv("PATH", (QString::fromStdString(onPath) + ":" + savedPath).toLocal8Bit());
  QDir::setCurrent(QString::fromStdString(dir.path().string()));
  const std::string folder = tb.folder();
  const struct {
    std::string page;
    std::string opened;
  } cases[] = {
      {"here.htm", dir.file("here.htm")},                 // the current folder
      {"help.htm", onPath + "/help.htm"},                 // the PATH
      {dir.file("here.htm"), dir.file("here.htm")},       // an existing file
      {"local.htm", folder + "local.htm"},                // the textbase's folder
      {"missing.htm", "missing.htm"},                     // nothing: as given
      {"qrc:/pages/bridge.js", "qrc:/pages/bridge.js"},   // addresses as given
      {"http://example.invalid/a.htm", "http://example.invalid/a.htm"},
  };
  for (const auto& c : cases) EXPECT_EQ(outResolveAppPage(c.page, folder), c.opened) << c.page;
  QDir::setCurrent(savedFolder);
  qputenv("PATH", savedPath.toLocal8Bit());
}

TEST_F(HostedPages, AnApplicationsItemsPageReachesTheProgramAtOnce) {
  CHTMLAppView* view = OpenCatalogue("var version = window.external.Application.applicationVersion;");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(CFvarTNGDoc::WindowKindOf(view), KIND_HTML_APPLICATION);
  EXPECT_EQ(view->Address(), tb.folder() + "catalogue.htm");
  EXPECT_EQ(Js(view, "version").toString(), "16.00");
  EXPECT_TRUE(view->GetParentFrame()->GetWindowText().endsWith(": Catalogue")) << view->GetParentFrame()->GetWindowText().toStdString();
  EXPECT_EQ(Js(view, "window.external.Window.type").toString(), "HTMLApplication");
}

// The page's alert and confirm are the program's message boxes, under the
// name every other box bears, not the browser's boxes titled with the page's
// address.
TEST_F(HostedPages, AnApplicationsAlertAndConfirmAreTheProgramsMessageBoxes) {
  CHTMLAppView* view = OpenCatalogue("");
  ASSERT_NE(view, nullptr);
  const size_t before = boxes.boxes().size();
  boxes.answer(IDOK).answer(IDCANCEL);
  EXPECT_EQ(Js(view, "alert('Saved.'); confirm('Go on?')").toBool(), false) << "Cancel answers false";
  ASSERT_EQ(boxes.boxes().size(), before + 2);
  EXPECT_EQ(boxes.boxes()[before].text, "Saved.");
  EXPECT_EQ(boxes.boxes()[before + 1].text, "Go on?");
  for (size_t i = before; i < boxes.boxes().size(); ++i) EXPECT_EQ(boxes.boxes()[i].caption, "Folivar");
}

TEST_F(HostedPages, TheContextMenuHoldsThePagesItemsOnly) {
  CHTMLAppView* view = OpenCatalogue(
      "var got = '';\n"
      "function onContextMenuCommand(n, text) { got = n + ' ' + text; }\n");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->MakeContextMenu(), nullptr) << "no items, no menu";
  Js(view, "['One', 'Two', 'Three'].forEach(function (t) { window.external.Window.addContextMenuItem(t); })");
  std::unique_ptr<QMenu> menu = view->MakeContextMenu();
  ASSERT_NE(menu, nullptr);
  ASSERT_EQ(menu->actions().size(), 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(menu->actions()[i]->text(), (QStringList{"One", "Two", "Three"})[i]);
    EXPECT_EQ(menu->actions()[i]->data().toUInt(), 33085u + static_cast<unsigned>(i));
  }
  Command(view, 33087);
  EXPECT_TRUE(Until([&] { return Js(view, "got").toString() == "2 Three"; })) << Js(view, "got").toString().toStdString();
  // Past 50 items the commands would be the script menus': not shown.
  Js(view, "for (var i = 3; i < 51; ++i) window.external.Window.addContextMenuItem('Item ' + i);");
  EXPECT_EQ(view->MakeContextMenu()->actions().size(), 50);
}

TEST_F(HostedPages, HelpOnThisWindowWaitsForThePage) {
  CHTMLAppView* view = OpenCatalogue("var helped = 0;\nfunction onWindowHelp() { helped++; }\n");
  ASSERT_NE(view, nullptr);
  EXPECT_FALSE(Enabled(view, 32915));
  Js(view, "window.external.Window.helpEnabled = true;");
  EXPECT_TRUE(Enabled(view, 32915));
  Command(view, 32915);
  EXPECT_TRUE(Until([&] { return Js(view, "helped").toInt() == 1; }));
}

TEST_F(HostedPages, AFunctionOpensItsActionUnderItsTitle) {
  const std::string page = WritePage("loans.htm", "");
  CFunctionDescriptorObject function;
  function.setFunctionCode(2);
  function.setWindowTitle("Loans desk");
  function.setAction(QString::fromStdString(page));
  auto* view = dynamic_cast<CHTMLAppView*>(doc->OpenFunctionDescriptorWindow(function));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "loans.htm"));
  EXPECT_EQ(view->FunctionKind(), 2);
  EXPECT_EQ(view->Address(), page);
  EXPECT_EQ(view->GetParentFrame()->GetWindowText(), "Loans desk");
}

TEST_F(HostedPages, DoFunctionFromAPageOpensTheFunctionsActionUnderItsTitle) {
  const std::string page = WritePage("loans.htm", "var desk = 'loans';");
  CHTMLAppView* catalogue = OpenCatalogue("");
  ASSERT_NE(catalogue, nullptr);
  // The action names a page of the textbase's folder by its name alone.
  EXPECT_EQ(Js(catalogue,
               "var app = window.external.Application; var f = app.newFunctionDescriptor();"
               "f.functionCode = f.FunctionCodeAPPLICATIONVIEW; f.windowTitle = 'Loans desk';"
               "f.action = 'loans.htm'; app.doFunction(f); 'asked'")
                .toString(),
            "asked");
  Pump();
  CHTMLAppView* opened = nullptr;
  for (CView* view : doc->GetViews())
    if (auto* html = dynamic_cast<CHTMLAppView*>(view); html && html != catalogue) opened = html;
  ASSERT_NE(opened, nullptr);
  ASSERT_TRUE(Shows(opened, "loans.htm"));
  EXPECT_EQ(opened->Address(), page);
  EXPECT_EQ(opened->GetParentFrame()->GetWindowText(), "Loans desk");
  EXPECT_EQ(Js(opened, "desk").toString(), "loans");
  // The page that asked goes on.
  EXPECT_EQ(Js(catalogue, "f.windowTitle").toString(), "Loans desk");
}

TEST_F(HostedPages, ClosingThePreviewDeletesItsFileAndLeavesItsEntry) {
  const std::string first = WritePage("preview1.htm", "");
  const std::string second = WritePage("preview2.htm", "");
  auto* view = dynamic_cast<CHtmlPrevView*>(outputdoc::OpenAppWindow(*doc, KIND_HTML_PREVIEW, first));
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(Shows(view, "preview1.htm"));
  // A second preview in the same window: the first page goes.
  EXPECT_EQ(outputdoc::OpenAppWindow(*doc, KIND_HTML_PREVIEW, second), view);
  EXPECT_FALSE(std::filesystem::exists(first));
  ASSERT_TRUE(Shows(view, "preview2.htm"));
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  Pump();
  EXPECT_FALSE(std::filesystem::exists(second));
  EXPECT_TRUE(doc->AppList().Entry(17).windows.empty());
}

class WebServiceWindows : public HostedPages {};

TEST_F(WebServiceWindows, GoesBackForwardReloadsAndPrints) {
  const std::string one = WritePage("one.htm", "");
  const std::string two = WritePage("two.htm", "");
  auto* view = dynamic_cast<CTrellicNETView*>(doc->OpenAppWindow(KIND_WEB_SERVICE, nullptr, APPWINDOWPARAM()));
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(dynamic_cast<CChildFrame*>(view->GetParentFrame())->GetMenuId(), 228u);
  for (UINT id : {33073u, 33074u, 33075u, 33081u, 57607u, 32792u}) EXPECT_TRUE(Enabled(view, id)) << id;
  view->Navigate(one);
  ASSERT_TRUE(Shows(view, "one.htm"));
  view->Navigate(two);
  ASSERT_TRUE(Shows(view, "two.htm"));
  Command(view, 33073);
  EXPECT_TRUE(Shows(view, "one.htm"));
  Command(view, 33074);
  EXPECT_TRUE(Shows(view, "two.htm"));
  Js(view, "window.marked = 1;");
  Command(view, 33081);
  EXPECT_TRUE(Until([&] { return Js(view, "typeof ready !== 'undefined' && typeof window.marked === 'undefined'").toBool(); }));
  // Help and the page's items go to the empty script control first.
  Js(view, "window.external.Window.addContextMenuItem('Only');");
  Command(view, 33085);
  EXPECT_EQ(view->ProcedureName(), "onContextMenuCommand");

  testing_support::TempDir dir;
  QPrinter printer;
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(dir.file("page.pdf")));
  bool printed = false;
  QObject::connect(view->Browser(), &QWebEngineView::printFinished, [&](bool success) { printed = success; });
  view->Print(&printer);
  ASSERT_TRUE(Until([&] { return printed; }));
  const QString info = testing_support::PdfInfo(QString::fromStdString(dir.file("page.pdf")));
  EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+1\\b"))) << info.toStdString();
}

TEST_F(WebServiceWindows, TheCatalogWindowGoesWhereTheAddressBoxSays) {
  const std::string one = WritePage("one.htm", "");
  const std::string two = WritePage("two.htm", "");
  auto* view = dynamic_cast<CCatalogURLView*>(doc->OpenAppWindow(KIND_CATALOG_WEB_PAGES, nullptr, APPWINDOWPARAM()));
  ASSERT_NE(view, nullptr);
  auto* frame = dynamic_cast<CCatalogURLChildFrame*>(view->GetParentFrame());
  ASSERT_NE(frame, nullptr);
  QComboBox* address = frame->AddressBox();
  ASSERT_NE(address, nullptr);
  EXPECT_EQ(address->width(), 200);
  address->lineEdit()->setText(QUrl::fromLocalFile(QString::fromStdString(one)).toString());
  QTest::keyClick(address->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(Shows(view, "one.htm"));
  address->lineEdit()->setText(QString::fromStdString(two));
  QTest::keyClick(address->lineEdit(), Qt::Key_Return);
  EXPECT_TRUE(Shows(view, "two.htm"));
  ASSERT_EQ(address->count(), 2);
  // Choosing from the list goes there.
  emit address->activated(0);
  EXPECT_TRUE(Shows(view, "one.htm"));
  Command(view, 33084);
  EXPECT_EQ(view->ProcedureName(), "onCatalogWebPage") << "the empty script control is asked, quietly";
}

// --- who a page is to the consent gate ---------------------------------------------------------

// What a page finds of the program: window.external's Application, and the
// answer to a bridge request it writes itself.
const QString kProbe =
    "var probe = { app: typeof (window.external && window.external.Application),"
    "              forged: prompt('\\u0001quillon-bridge', '{}') };";

class HostedPageConsent : public HostedPages {
 protected:
  // The textbase's Applications: its own page, and an address of the
  // loopback server.
  void SetUp() override {
    DocumentTest::SetUp();
    writeFile(tb.folder() + "books.ini", "[FLVR_Apps]\nAppCnt=2\nappName0=&Catalogue...\nappFSpec0=catalogue.htm\n"
                                         "appName1=&Evil...\nappFSpec1=" + server.url("/evil") + "\n");
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  // A page of the textbase's folder that starts a shell writing the file
  // named by run()'s argument, and answers what shellExecute answered.
  static QString Starter() {
    return "function run(marker) {"
           "  return window.external.Application.shellExecute('/bin/sh', '-c \"echo started > ' + marker + '\"');"
           "}";
  }
  // Whether a started shell has written the file (it runs on its own).
  static bool Started(const std::string& marker) {
    QTest::qWait(300);
    return std::filesystem::exists(marker);
  }
  std::string Key() const { return CConsentAsker::Script(tb.folder(), "books").textbase; }

  testing_support::LoopbackHttp server{Page(kProbe).toStdString()};
};

TEST_F(HostedPageConsent, APageFromTheNetworkOrAnotherFolderGetsNoProgram) {
  testing_support::TempDir elsewhere;
  const std::string other = elsewhere.file("other.htm");
  writeFile(other, Page(kProbe).toStdString());
  // The textbase's own page, for contrast, and the pages it may not give
  // the program to: an address of the loopback server (in a web-service
  // window and as an Applications item), a file of another folder.
  const std::string own = WritePage("own.htm", kProbe);
  auto* view = dynamic_cast<CTrellicNETView*>(doc->OpenAppWindow(KIND_WEB_SERVICE, nullptr, APPWINDOWPARAM()));
  ASSERT_NE(view, nullptr);
  view->Navigate(own);
  ASSERT_TRUE(Shows(view, "own.htm"));
  EXPECT_NE(Js(view, "probe.app").toString().toStdString(), "undefined") << "the textbase's own page reaches the program";
  EXPECT_FALSE(Js(view, "probe.forged === null").toBool());

  for (const std::string& page : {server.url("/evil"), other}) {
    view->Navigate(page);
    const QString ending = page == other ? "other.htm" : "/evil";
    ASSERT_TRUE(Shows(view, ending)) << page;
    EXPECT_EQ(Js(view, "probe.app").toString().toStdString(), "undefined") << page;
    EXPECT_TRUE(Js(view, "probe.forged === null").toBool()) << page << ": a request the page writes is not answered";
  }
  Main()->SendMessage(WM_COMMAND, ID_APPLICATION_FIRST + 1);
  Pump();
  const auto& windows = doc->AppList().Entry(1).windows;
  ASSERT_FALSE(windows.empty());
  auto* item = dynamic_cast<CHTMLAppView*>(windows.back());
  ASSERT_TRUE(item && Shows(item, "/evil"));
  EXPECT_EQ(Js(item, "probe.app").toString().toStdString(), "undefined");
  EXPECT_TRUE(Js(item, "probe.forged === null").toBool());
  EXPECT_GE(server.requests().size(), 2u);
}

TEST_F(HostedPageConsent, ALocalPageOfTheTextbaseAsksBeforeStartingAProgram) {
  CHTMLAppView* view = OpenCatalogue(Starter());
  ASSERT_NE(view, nullptr);
  const std::string marker = tb.folder() + "marker";
  const size_t before = Boxes().size();
  boxes.answer(IDNO);
  EXPECT_FALSE(Js(view, QString::fromStdString("run('" + marker + "')")).toBool());
  ASSERT_EQ(Boxes().size(), before + 1);
  const std::string question = Boxes().back();
  EXPECT_NE(question.find("catalogue.htm"), std::string::npos) << question;
  EXPECT_NE(question.find("'books'"), std::string::npos) << question;
  EXPECT_NE(question.find("/bin/sh"), std::string::npos) << question;
  // Kept for the textbase: asked no more, and still nothing starts.
  EXPECT_FALSE(Js(view, QString::fromStdString("run('" + marker + "')")).toBool());
  EXPECT_EQ(Boxes().size(), before + 1);
  EXPECT_FALSE(Started(marker));
  const auto kept = CConsentGate::KeptAnswers();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].textbase, Key());
  EXPECT_FALSE(kept[0].allowed);
}

TEST_F(HostedPageConsent, APageAFormScriptOpensIsGatedTheSame) {
  const std::string page = WritePage("app.htm", Starter());
  auto* display = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  Pump();
  CScriptCtlCtx host;
  const std::string script = "function local() { Application.appWindow('" + page + "'); return 7; }\n"
                             "function remote() { Application.appWindow('" + server.url("/evil") + "'); return 7; }\n";
  ASSERT_EQ(host.Start(display->DisplayHelper(), 1, script), 0);
  ASSERT_EQ(host.AddScriptCode(script), 0);
  ASSERT_EQ(host.AddNamedObject("Application", display->DisplayHelper()), 0);

  // The textbase's own page opens without a question; what it starts is
  // asked for as the textbase's.
  const size_t before = Boxes().size();
  EXPECT_EQ(host.RunProcedure("local"), 7);
  Pump();
  EXPECT_EQ(Boxes().size(), before);
  auto* view = dynamic_cast<CHTMLAppView*>(doc->FindViewOfKind(KIND_HTML_APPLICATION));
  ASSERT_TRUE(view && Shows(view, "app.htm"));
  const std::string marker = tb.folder() + "marker";
  boxes.answer(IDNO);
  EXPECT_FALSE(Js(view, QString::fromStdString("run('" + marker + "')")).toBool());
  ASSERT_EQ(Boxes().size(), before + 1);
  EXPECT_NE(Boxes().back().find("app.htm"), std::string::npos) << Boxes().back();
  EXPECT_FALSE(Started(marker));

  // A page from the network, once the user lets the script open it, shows
  // without the program.
  view->GetParentFrame()->SendMessage(WM_CLOSE);
  Pump();
  boxes.answer(IDYES);
  EXPECT_EQ(host.RunProcedure("remote"), 7);
  ASSERT_EQ(Boxes().size(), before + 2);
  EXPECT_NE(Boxes().back().find("127.0.0.1:" + std::to_string(server.port())), std::string::npos) << Boxes().back();
  Pump();
  view = dynamic_cast<CHTMLAppView*>(doc->FindViewOfKind(KIND_HTML_APPLICATION));
  ASSERT_TRUE(view && Shows(view, "/evil"));
  EXPECT_EQ(Js(view, "probe.app").toString().toStdString(), "undefined");
  EXPECT_TRUE(Js(view, "probe.forged === null").toBool());
  host.Shutdown();
}

// --- a page's own navigations and the consent gate --------------------------------------------

// Two loopback servers: the source, whose pages the textbase may open, and
// the target, another origin. The source's page goes to the target the way
// its path says; "/moved" is a redirect to it.
class PageNavigationConsent : public HostedPages {
 protected:
  void SetUp() override {
    HostedPages::SetUp();
    source.redirect("/moved", target.url("/from-redirect"));
  }
  static QString Goer(const std::string& to) {
    return "var to = '" + QString::fromStdString(to) + "';"
           "if (location.pathname == '/self') location.href = to + '/from-self';"
           "if (location.pathname == '/link') {"
           "  var a = document.createElement('a'); a.href = to + '/from-link'; document.body.appendChild(a); a.click();"
           "}"
           "if (location.pathname == '/post') {"
           "  var f = document.createElement('form'); f.method = 'post'; f.action = to + '/from-post';"
           "  var q = document.createElement('input'); q.name = 'q'; q.value = '1'; f.appendChild(q);"
           "  document.body.appendChild(f); f.submit();"
           "}";
  }
  static std::string Origin(const testing_support::LoopbackHttp& server) {
    return "http://127.0.0.1:" + std::to_string(server.port());
  }
  static bool Received(const testing_support::LoopbackHttp& server, const std::string& line) {
    for (const std::string& request : server.requests())
      if (request.rfind(line + " ", 0) == 0) return true;
    return false;
  }
  // The requests a navigation made: the browser fetches a page's icon on
  // its own, after the page it was allowed has shown, and that may arrive
  // while the next way is tried.
  static size_t Navigations(const testing_support::LoopbackHttp& server) {
    size_t count = 0;
    for (const std::string& request : server.requests())
      if (request.rfind("GET /favicon.ico ", 0) != 0) ++count;
    return count;
  }
  CConsentAsker Books() const { return CConsentAsker::Script(tb.folder(), "books"); }

  testing_support::LoopbackHttp target{Page("").toStdString()};
  testing_support::LoopbackHttp source{Page(Goer(target.url(""))).toStdString()};
};

TEST_F(PageNavigationConsent, EachWayToAnotherOriginAsksAndAKeptNoHolds) {
  // The textbase may open the source's pages (a kept Yes).
  boxes.answer(IDYES);
  ASSERT_TRUE(CConsentGate::Allow(Books(), ConsentAct::OpenPage, source.url("/")));
  auto* view = dynamic_cast<CTrellicNETView*>(doc->OpenAppWindow(KIND_WEB_SERVICE, nullptr, APPWINDOWPARAM()));
  ASSERT_NE(view, nullptr);
  const struct {
    const char* path;     // of the source's page
    const char* reaches;  // the target's request line when allowed
  } ways[] = {
      {"/moved", "GET /from-redirect"},
      {"/self", "GET /from-self"},
      {"/link", "GET /from-link"},
      {"/post", "POST /from-post"},
  };
  // Each way is asked for, as the textbase's, naming the target's origin:
  // No leaves the target unreached, Yes lets the page go.
  for (const auto& way : ways) {
    for (const int answer : {IDNO, IDYES}) {
      CConsentGate::Forget(ConsentAct::OpenPage, Books().textbase, Origin(target));
      const size_t asked = Boxes().size();
      const size_t reached = Navigations(target);
      boxes.answer(answer);
      view->Navigate(source.url(way.path));
      ASSERT_TRUE(Until([&] { return Boxes().size() > asked; })) << way.path << ": not asked";
      const std::string question = Boxes()[asked];
      EXPECT_NE(question.find(Origin(target)), std::string::npos) << question;
      EXPECT_NE(question.find("'books'"), std::string::npos) << question;
      if (answer == IDYES) {
        EXPECT_TRUE(Until([&] { return Received(target, way.reaches); })) << way.path;
      } else {
        QTest::qWait(300);  // time for a stray request to arrive
        EXPECT_EQ(Navigations(target), reached) << way.path << ": the target was reached after No";
      }
      EXPECT_EQ(Boxes().size(), asked + 1) << way.path;
    }
  }
  // A kept No holds for every way, asking nobody.
  CConsentGate::Forget(ConsentAct::OpenPage, Books().textbase, Origin(target));
  boxes.answer(IDNO);
  ASSERT_FALSE(CConsentGate::Allow(Books(), ConsentAct::OpenPage, target.url("/")));
  const size_t asked = Boxes().size();
  const size_t reached = Navigations(target);
  for (const auto& way : ways) {
    const size_t fetched = source.requests().size();
    view->Navigate(source.url(way.path));
    EXPECT_TRUE(Until([&] { return source.requests().size() > fetched; })) << way.path;
    // The page stays where it was sent, its script run to the end (the
    // redirect leaves it nowhere to be).
    if (way.path != std::string("/moved")) EXPECT_TRUE(Shows(view, way.path)) << way.path;
    QTest::qWait(300);
  }
  EXPECT_EQ(Boxes().size(), asked);
  EXPECT_EQ(Navigations(target), reached);
}

TEST_F(PageNavigationConsent, AScriptsMenuItemAsksAsTheTextbaseWhoseScriptAddedIt) {
  // A form script of the books puts a page of the source on the Tools menu.
  auto* display = dynamic_cast<CDisplayView*>(doc->ShowWindowOfKind(KIND_DISPLAY));
  ASSERT_NE(display, nullptr);
  Pump();
  CScriptCtlCtx host;
  const std::string script =
      "function add() { var f = Application.newFunctionDescriptor();"
      "  f.functionCode = f.FunctionCodeAPPLICATIONVIEW; f.menuID = f.MenuIDTOOLS; f.menuText = 'Theirs';"
      "  f.action = '" + source.url("/theirs") + "'; Application.menuArray.add(f); Application.refreshMenus(); return 7; }\n";
  ASSERT_EQ(host.Start(display->DisplayHelper(), 1, script), 0);
  ASSERT_EQ(host.AddScriptCode(script), 0);
  ASSERT_EQ(host.AddNamedObject("Application", display->DisplayHelper()), 0);
  ASSERT_EQ(host.RunProcedure("add"), 7);
  auto* user = dynamic_cast<CUserStore*>(app.GetUserStore());
  ASSERT_TRUE(user && !user->MenuArray()->Items().empty());
  const UINT command = static_cast<UINT>(user->MenuArray()->Items().back()->commandId);
  ASSERT_NE(command, 0u);

  // Chosen while another textbase is the active one: asked for as the
  // books', which put it there; No opens nothing.
  ASSERT_TRUE(tb.Create("other"));
  CFvarTNGDoc* other = Open("other");
  ASSERT_NE(other, nullptr);
  ASSERT_EQ(Current(), other);
  const size_t asked = Boxes().size();
  boxes.answer(IDNO);
  Main()->SendMessage(WM_COMMAND, command);
  Pump();
  ASSERT_EQ(Boxes().size(), asked + 1);
  EXPECT_NE(Boxes().back().find("'books'"), std::string::npos) << Boxes().back();
  EXPECT_EQ(Boxes().back().find("'other'"), std::string::npos) << Boxes().back();
  EXPECT_EQ(other->FindViewOfKind(KIND_HTML_APPLICATION), nullptr);
  EXPECT_TRUE(source.requests().empty());
  host.Shutdown();
}

}  // namespace
