// The thesaurus windows.
#include "automation/thesaurus_views.h"

#include <QUrl>
#include <QWebEngineView>

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "automation/application_object.h"
#include "automation/bridge_page.h"
#include "automation/external_object.h"
#include "editing/thesaurus/thesaurus_maint.h"
#include "engine/files.h"
#include "engine/header.h"
#include "forms/box.h"
#include "platform/framework/messages.h"

namespace {
// Shows a thesaurus page in a web view and connects it to the program's script objects. The
// constructor builds those objects, CreatePage ties them to the page, and ShowPage loads the
// address once there is a browser. The edit and query views share one page and differ in their
// window kind, while the maintenance view has its own page and loads it after receiving its
// THESMAINT.
constexpr char kBrowsePage[] = "browse.htm";
constexpr char kMaintainPage[] = "mbrowse.htm";
}  // namespace

CThesaurusView::CThesaurusView(UINT kind, const char* page)
    : CHTMLAppView(kind), m_external(std::make_unique<CExternalObject>()), m_pageName(page) {
  // The window object is the view's through window.external, which the view
  // owns: it never outlives the view.
  auto* window = new CWindowObject(static_cast<CHTMLAppView*>(this));
  // The thesaurus pages are the program's own (qrc:); any other page the
  // window is sent to gets no objects.
  m_askers = std::make_shared<CPageAskers>();
  // The asker is worked out from the page's address alone; the other two arguments stay empty.
  m_askers->of = [](const QUrl& url) { return CConsentGate::PageAsker(url, std::string(), std::string()); };
  // The window closes once the page's call has returned.
  auto* command = new CCommandObject(
      [this] {
        // Posting queues the close, whereas sending it would tear the window down while the page's
        // script is still inside this call.
        if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
      },
      [askers = m_askers] { return askers->current; });
  // The asker lambdas share ownership of m_askers and read the current asker at each call. The
  // form object likewise asks for the target box each time, so it follows later changes.
  m_external->SetObjects(new CApplicationObject([askers = m_askers] { return askers->current; }), new CFormObject([this] { return TargetBox(); }), command, window);
}

// Members are destroyed after this body, so m_external is still whole while the page goes.
// Deleting null does nothing, which covers a view without a page.
CThesaurusView::~CThesaurusView() {
  // The page goes before window.external and the objects behind it: no
  // script of it can call them once they are freed.
  delete m_page.data();
}

CBridgePage* CThesaurusView::Page() const { return m_page.data(); }

// Loads nothing yet; the page comes with SetTargetBox.
void CThesaurusView::OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM&) {
  RememberDocument(document, entry);
}

QString CThesaurusView::PageAddress(const char* name) {
  return QStringLiteral("qrc:/pages/thesaurus/") + QLatin1String(name);
}

QWebEnginePage* CThesaurusView::CreatePage(QWebEngineView* browser) {
  m_page = new CBridgePage(m_external.get(), m_askers, browser);
  return m_page;
}

void CThesaurusView::OnInitialUpdate() {
  CHTMLAppView::OnInitialUpdate();
  if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) {
    // A kind without a row keeps the frame's menu and status layout, but the toolbar is hidden
    // either way.
    if (const WindowKindRow* row = fwFindWindowKind(WindowKind())) {
      frame->SetMenuId(row->menuBar);
      frame->SetStatusMode(row->statusLayout);
    }
    frame->HideToolbar();
  }
}

CBox* CThesaurusView::TargetBox() const { return m_targetWidget ? m_target : nullptr; }

// Each call reloads the page, also when the box is null.
void CThesaurusView::SetTargetBox(CBox* box) {
  m_target = box;
  m_targetWidget = box ? box->GetWidget() : nullptr;
  ShowPage();
}

void CThesaurusView::ShowPage() {
  if (QWebEngineView* browser = Browser()) browser->setUrl(QUrl(PageAddress(m_pageName)));
}

CEditThesaurusView::CEditThesaurusView() : CThesaurusView(KIND_BROWSE_THESAURUS_EDIT, kBrowsePage) {}

CQueryThesaurusView::CQueryThesaurusView() : CThesaurusView(KIND_QUERY_THESAURUS, kBrowsePage) {}

CMaintainThesaurusView::CMaintainThesaurusView() : CThesaurusView(KIND_THESAURUS_MAINTENANCE, kMaintainPage) {}

CMaintainThesaurusView::~CMaintainThesaurusView() = default;

// Takes ownership; null drops the earlier maintenance and leaves title and page alone. Name and
// folder are set before ShowPage so that the page's scripts find them.
void CMaintainThesaurusView::OpenApplication(std::unique_ptr<THESMAINT> maintenance) {
  m_maintenance = std::move(maintenance);
  if (!m_maintenance) return;
  const QString name = QString::fromStdString(m_maintenance->ThesaurusName());
  External().SetThesaurus(name, QString::fromStdString(m_maintenance->ThesaurusFolder()));
  SetThesaurusTB(m_maintenance->ThesaurusName(), m_maintenance->ThesaurusFolder());
  QString title = name;
  if (!m_maintenance->IsOwnThesaurus()) {
    // A thesaurus "Colours" used by field "Subject" is titled "Colours (Subject)", its own just
    // "Colours". The field lookup may give null, hence the test.
    const FLDDEF* field = m_maintenance->Header().Field(m_maintenance->Field());
    title = QStringLiteral("%1 (%2)").arg(name, QString::fromStdString(field ? field->name : std::string()));
  }
  SetTitle(title);
  ShowPage();
}
