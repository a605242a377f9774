/*
 * Runs the application's real frames against a document that mostly just notes what it was asked.
 * SetUp resets the static switches and the log, starts the application and builds a template per
 * window kind. OpenBooks then opens the textbase, and OpenWindow makes a child frame whose
 * FormView passes its settings to the frame in OnInitialUpdate. FrameDoc keeps its log, answers
 * and placements in statics, so they outlive each document and would carry over from test to test
 * without the reset.
 */
#include "tests/app/frames_fixture.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QVBoxLayout>

namespace frametest {

// --- FrameDoc ---

BEGIN_MESSAGE_MAP(FrameDoc, CTextbaseDocBase)
  ON_COMMAND(32971, &FrameDoc::OnClosePreview)
END_MESSAGE_MAP()

bool FrameDoc::OnOpenDocument(const QString& path) {
  // A failed open records nothing. completeBaseName drops the folder and the last suffix only, so
  // a.b.tba would be logged as "open a.b".
  if (!testing_support::OpenAsTextbaseDocument(*this, dbctx, path)) return false;
  Record("open " + QFileInfo(path).completeBaseName().toStdString());
  return true;
}

// The application forgets the document and the engine closes dbctx before the base call, which, as
// in MFC, may delete this object once m_bAutoDelete is set.
void FrameDoc::OnCloseDocument() {
  fwGetApp()->ClearCurrentDocument(this);
  dbCloseTextbase(dbctx);
  CTextbaseDocBase::OnCloseDocument();
}

// The front view is fetched anew each round because destroying its frame changes the list; the
// loop ends only when that takes the view off it.
void FrameDoc::CloseAllWindows() {
  while (!GetViews().empty()) GetViews().front()->GetParentFrame()->DestroyWindow();
  if (CMainFrame* main = fwGetApp()->GetMainFrame()) main->SetNoDocumentMenu();
}

bool FrameDoc::CanCloseAll() {
  Record(canCloseAll ? "can close: yes" : "can close: no");
  return canCloseAll;
}

void FrameDoc::OnFileClose() {
  Record("file close");
  m_bAutoDelete = true;
  OnCloseDocument();
}

bool FrameDoc::ConfirmLeaveRecord(UINT kind) {
  Record("confirm leave " + std::to_string(kind));
  return confirmLeave;
}

void FrameDoc::CloseOnRequest() {
  Record("close on request");
  m_bAutoDelete = true;
  OnCloseDocument();
}

namespace {
// Load, save and bar-state key all ask here, so a kind without a placement has no bar-state key
// either: 131 passes, 155 does not.
bool KeepsPlacement(UINT kind) { return kind != 129 && kind != 155 && kind != 156 && kind != 159; }
}  // namespace

bool FrameDoc::LoadWindowPlacement(WINDOWPLACEMENT& placement, UINT kind) {
  const auto it = placements.find(kind);
  if (!KeepsPlacement(kind) || it == placements.end()) return false;
  placement = it->second;
  return true;
}

void FrameDoc::SaveWindowPlacement(const WINDOWPLACEMENT& placement, UINT kind) {
  if (KeepsPlacement(kind)) placements[kind] = placement;
}

bool FrameDoc::GetBarStateKey(QString& key, UINT kind) {
  if (!KeepsPlacement(kind)) return false;
  key = QStringLiteral("BarState\\BarID%1").arg(kind);
  return true;
}

// --- FormView ---

BEGIN_MESSAGE_MAP(FormView, CView)
  ON_MESSAGE(WM_FV_RELOADQUERY, &FormView::OnReloadQuery)
  ON_MESSAGE(WM_FV_SIZECHANGED, &FormView::OnSizeChanged)
  ON_COMMAND(57634, &FormView::OnEditCopy)
END_MESSAGE_MAP()

QWidget* FormView::CreateWidget(QWidget* parent) {
  // A form of two boxes, for the eye.
  QWidget* widget = CView::CreateWidget(parent);
  widget->setAutoFillBackground(true);
  auto* layout = new QVBoxLayout(widget);
  QString title;
  if (const auto* frame = dynamic_cast<CFrameWnd*>(CWnd::FromWidget(parent))) title = frame->m_strTitle;
  layout->addWidget(new QLabel(QStringLiteral("<b>%1</b>").arg(title), widget));
  layout->addWidget(new QLabel(QStringLiteral("Title: ______________________"), widget));
  layout->addWidget(new QLabel(QStringLiteral("Author: _____________________"), widget));
  layout->addStretch();
  return widget;
}

void FormView::OnInitialUpdate() {
  const KindSettings settings = Settings();
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  ASSERT_NE(frame, nullptr);
  frame->SetMenuId(settings.menu);
  frame->SetStatusMode(settings.statusMode);
  frame->SetHelpId(settings.help);
  frame->SetFindReplaceHandler(settings.handler ? this : nullptr);
  // Kind 0, as DisplayView gives, leaves the frame the kind it already has.
  if (settings.kind) frame->SetWindowKind(settings.kind);
  frame->SetHidden(settings.hidden);
  m_bFindOnly = settings.kind == 131 ? 0 : 1;
  CView::OnInitialUpdate();
}

void FormView::DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& find, const QString& replace) {
  SetSearchDirection(flags & 1);
  requests.push_back({fromFindDialog, flags, find, replace});
}

// --- FramesTest ---

void FramesTest::SetUp() {
  ASSERT_TRUE(tb.Create());
  FrameDoc::calls.clear();
  FrameDoc::canCloseAll = FrameDoc::confirmLeave = true;
  FrameDoc::menuScreen = FrameDoc::overstrike = false;
  FrameDoc::placements.clear();
  app.AddDocTemplate(
      new CMultiDocTemplate(129, RUNTIME_CLASS(FrameDoc), RUNTIME_CLASS(CChildFrame), RUNTIME_CLASS(CView)));
  app.SetArguments({});
  ASSERT_TRUE(app.InitInstance());
  const struct {
    UINT id;
    framework::RuntimeClass view;
  } kinds[] = {
      {130, RUNTIME_CLASS(DisplayView)}, {131, RUNTIME_CLASS(EditView)},     {133, RUNTIME_CLASS(QueryView)},
      {147, RUNTIME_CLASS(DesignerView)}, {153, RUNTIME_CLASS(PreviewView)}, {155, RUNTIME_CLASS(PrintingView)},
  };
  // These stay in the map and are not added to app, so they serve OpenWindow alone.
  for (const auto& kind : kinds) {
    templates[kind.id] =
        std::make_unique<CMultiDocTemplate>(kind.id, RUNTIME_CLASS(FrameDoc), RUNTIME_CLASS(CChildFrame), kind.view);
  }
}

void FramesTest::TearDown() {
  app.CloseAllDocuments(false);
  // Null when the test itself closed the main frame.
  if (CWnd* main = AfxGetMainWnd()) main->DestroyWindow();
  Pump();
  app.ExitInstance();
}

void FramesTest::Pump() {
  for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
}

FrameDoc* FramesTest::OpenBooks() {
  auto* doc = dynamic_cast<FrameDoc*>(app.OpenDocumentFile(Books()));
  Pump();
  return doc;
}

CChildFrame* FramesTest::OpenWindow(UINT templateId, FrameDoc* doc) {
  // at() throws for an id SetUp made no template for, such as 129.
  CDocTemplate* docTemplate = templates.at(templateId).get();
  auto* frame = dynamic_cast<CChildFrame*>(docTemplate->CreateNewFrame(doc, nullptr));
  if (!frame) return nullptr;
  const bool hidden = templateId == 155;
  docTemplate->InitialUpdateFrame(frame, doc, !hidden);
  // Asked not to show the frame, InitialUpdateFrame, as in MFC, sends no WM_INITIALUPDATE. Without
  // this step OnInitialUpdate would not run and the frame would miss kind 164 and its hidden flag.
  if (hidden) {
    frame->SendMessageToDescendants(WM_INITIALUPDATE);
    frame->ActivateFrame();
  }
  Pump();
  return frame;
}

}  // namespace frametest
