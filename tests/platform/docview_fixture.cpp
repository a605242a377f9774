/*
 * Builds the small application that the document and view tests run against, and takes it down
 * again. SetUp creates an App named after the running test, registers one template per window kind
 * and loads the main frame, whose OnCreate makes the bars; OpenWindow then puts further child
 * frames on a document. The StringTable member is constructed before SetUp runs, so the lookup is
 * in place when templates and frames are made by id. Steps that open or destroy windows are
 * followed by PumpEvents, which lets posted work and deferred deletes finish first.
 */
#include "tests/platform/docview_fixture.h"

#include <QCoreApplication>
#include <QMainWindow>
#include <map>

#include "platform/framework/command_ids.h"
#include "platform/framework/command_items.h"
#include "platform/framework/string_lookup.h"

namespace dvtest {

StringTable::StringTable() {
  static const std::map<UINT, QString> table = {
      {kDisplayKind, "Display\nDisplay\n\n\n\nQuillon.Textbase\nFolivar Textbase"},
      {kQueryKind, "Query\nQuery\n\nTextbases (*.cba)\n.cba\nQuillon.Textbase\nFolivar Textbase"},
      {kMainFrameId, "Quillon"},
      {AFX_IDS_IDLEMESSAGE, "Ready"},
      {kRecordNext, "Go to the next record in the set\nNext Record"},
      {kQueryRun, "Run the query\nExecute Query"},
      {ID_INDICATOR_CAPS, "CAP"},
      {kOverIndicator, "0 Updates Pending"},
      {ID_WINDOW_CASCADE, "Arrange windows so they overlap\nCascade Windows"},
  };
  // The table is a function-local static, so the lambda needs no capture and stays valid after
  // this object is gone. An id without an entry, such as 131, gives a null QString.
  framework::SetStringLookup([](UINT id) {
    auto it = table.find(id);
    return it == table.end() ? QString() : it->second;
  });
}

StringTable::~StringTable() { framework::SetStringLookup({}); }

int TextDoc::alive = 0;

TextDoc::~TextDoc() { --alive; }

// Only the text of the path counts and no file is touched, so "/tb/boats.cba" opens although
// nothing need exist there. The match is case-sensitive.
bool TextDoc::OnOpenDocument(const QString& path) {
  return !path.contains(QStringLiteral("missing"));
}

BEGIN_MESSAGE_MAP(DisplayView, CView)
  ON_COMMAND(kRecordNext, &DisplayView::OnRecordNext)
END_MESSAGE_MAP()

void DisplayView::OnInitialUpdate() {
  ++initialUpdates;
  CView::OnInitialUpdate();
}

void DisplayView::OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) {
  hints.push_back(hint);
  CView::OnUpdate(sender, hint, hintObject);
}

// Naming DisplayView as the base map lets a query window handle kRecordNext as well as kQueryRun.
BEGIN_MESSAGE_MAP(QueryView, DisplayView)
  ON_COMMAND(kQueryRun, &QueryView::OnQueryRun)
END_MESSAGE_MAP()

BEGIN_MESSAGE_MAP(MainFrame, CMDIFrameWnd)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int MainFrame::OnCreate() {
  if (CMDIFrameWnd::OnCreate() == -1) return -1;
  // Separators take up an index: kRecordNext is item 0, the separator 1 and kQueryRun 2. In the
  // status bar the leading separator is pane 0, where messages appear. The counts passed below
  // must match these arrays.
  static const UINT buttons[] = {kRecordNext, ID_SEPARATOR, kQueryRun};
  static const UINT panes[] = {ID_SEPARATOR, kOverIndicator, ID_INDICATOR_CAPS};
  if (!m_wndToolBar.Create(this) || !m_wndToolBar.SetButtons(buttons, 3)) return -1;
  if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(panes, 3)) return -1;
  GetMainWindow()->resize(900, 700);
  return 0;
}

App::App(const QString& profile) {
  SetRegistryKey(QStringLiteral("Trellic"));
  m_strProfileName = profile;
}

MainFrame* App::MakeMainFrame() {
  auto* frame = new MainFrame;
  if (!frame->LoadFrame(kMainFrameId)) {
    delete frame;
    return nullptr;
  }
  m_pMainWnd = frame;
  // Away from the pointer at the screen's corner, which would hover a button.
  frame->GetWidget()->move(300, 300);
  frame->ShowWindow(SW_SHOW);
  frame->GetWidget()->activateWindow();
  return frame;
}

QMenu* MakeMenu(QObject* owner, const std::vector<std::pair<QString, std::vector<UINT>>>& popups) {
  auto* bar = new QMenu;
  // The owner may be any QObject, so it cannot always be the menu's parent; its destroyed signal
  // deletes the menu instead. With bar as the context object, the connection goes away if the menu
  // is deleted first.
  QObject::connect(owner, &QObject::destroyed, bar, [bar] { delete bar; });
  for (const auto& [title, ids] : popups) {
    QMenu* popup = bar->addMenu(title);
    for (UINT id : ids) {
      if (id == ID_SEPARATOR) {
        popup->addSeparator();
      } else {
        framework::AddCommand(popup, id, QStringLiteral("item %1").arg(id));
      }
    }
  }
  return bar;
}

std::vector<QString> Texts(const QMenu* menu) {
  std::vector<QString> texts;
  for (QAction* action : menu->actions()) texts.push_back(action->isSeparator() ? QStringLiteral("-") : action->text());
  return texts;
}

void PumpEvents(int rounds) {
  for (int i = 0; i < rounds; ++i) {
    QCoreApplication::processEvents();
    // processEvents can leave deferred deletes pending when no outer event loop runs, so they are
    // sent explicitly. One round may post work for the next, hence the repetition.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

void DocViewTest::SetUp() {
  TextDoc::alive = 0;
  app = std::make_unique<App>(QString::fromStdString(
      ::testing::UnitTest::GetInstance()->current_test_info()->name()));
  app->AddDocTemplate(new CMultiDocTemplate(kDisplayKind, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ChildFrame),
                                            RUNTIME_CLASS(DisplayView)));
  app->AddDocTemplate(new CMultiDocTemplate(kQueryKind, RUNTIME_CLASS(TextDoc), RUNTIME_CLASS(ChildFrame),
                                            RUNTIME_CLASS(QueryView)));
  main = app->MakeMainFrame();
  ASSERT_NE(main, nullptr);
  PumpEvents();
}

void DocViewTest::TearDown() {
  // The window is destroyed while the application still exists. The pointer is null if SetUp
  // failed to make the frame, since TearDown runs even then.
  if (app->m_pMainWnd) app->m_pMainWnd->DestroyWindow();
  PumpEvents();
  app.reset();
  PumpEvents();
}

CMultiDocTemplate* DocViewTest::Template(UINT kind) const {
  for (const auto& docTemplate : app->GetDocTemplates()) {
    if (docTemplate->GetResourceId() == kind) return static_cast<CMultiDocTemplate*>(docTemplate.get());
  }
  return nullptr;
}

// The kind must have a registered template: 131 works only once a test has added one. A frame that
// could not be created is returned as null, without an initial update.
CFrameWnd* DocViewTest::OpenWindow(UINT kind, CDocument* document) {
  CFrameWnd* frame = Template(kind)->CreateNewFrame(document, nullptr);
  if (frame) Template(kind)->InitialUpdateFrame(frame, document, true);
  PumpEvents();
  return frame;
}

}  // namespace dvtest
