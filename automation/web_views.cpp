// The hosted-browser windows of scripting and their page.
#include "automation/web_views.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPrinter>
#include <QToolBar>
#include <QUrl>
#include <QWebEngineView>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "automation/application_object.h"
#include "automation/bridge_page.h"
#include "automation/external_object.h"
#include "engine/strings.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/message_box.h"
#include "platform/framework/messages.h"
#include "platform/framework/print_dialog.h"

namespace {

enum : UINT {
  ID_FILE_PRINT = 57607,
  ID_BACK = 33073,
  ID_FORWARD = 33074,
  ID_STOP = 33075,
  ID_RELOAD = 33081,
  ID_CATALOG_CURRENT_WEB_PAGE = 33084,
  ID_FIND = 32792,
};

constexpr uint16_t IDS_ADDRESS = 21380;  // "Address"
constexpr int kAddressWidth = 200;

// Calls back on Enter in the watched line and takes the key.
class EnterFilter : public QObject {
 public:
  EnterFilter(QObject* parent, std::function<void()> onEnter) : QObject(parent), m_onEnter(std::move(onEnter)) {}
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    m_onEnter();
    return true;
  }

 private:
  std::function<void()> m_onEnter;
};

QString LoadText(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return QString::fromStdString(text);
}

}  // namespace

// --- the page of every hosted-browser window -----------------------------------------

void autInstallHostedPages() {
  outSetHostedPageMaker([](CHTMLAppView& view, QWebEngineView* browser) -> QWebEnginePage* {
    CHTMLAppView* owner = &view;
    // A page of the window is the program's own, a local page of the
    // window's textbase, or nobody (and then gets no objects).
    auto askers = std::make_shared<CPageAskers>();
    const auto textbase = [owner]() -> const CDBCtx* {
      const CFvarTNGDoc* document = owner->Document();
      return document ? const_cast<CFvarTNGDoc*>(document)->GetDBCtx() : nullptr;
    };
    askers->of = [textbase](const QUrl& url) {
      const CDBCtx* db = textbase();
      return db ? CConsentGate::PageAsker(url, db->TextbaseFolder(), db->TextbaseName())
                : CConsentGate::PageAsker(url, std::string(), std::string());
    };
    // A page of the window goes elsewhere for the window's textbase: a page
    // from the network too, which it opened for that textbase.
    askers->navigator = [textbase, of = askers->of](const QUrl& from) {
      CConsentAsker asker = of(from);
      const CDBCtx* db = textbase();
      if (asker.kind != CConsentAsker::Kind::Nobody || !db) return asker;
      asker = CConsentAsker::Script(db->TextbaseFolder(), db->TextbaseName());
      asker.page = from.toString();
      return asker;
    };
    auto* external = new CExternalObject;
    // The window closes once the page's call has returned.
    auto* command = new CCommandObject(
        [owner] {
          if (CFrameWnd* frame = owner->GetParentFrame()) frame->PostMessage(WM_CLOSE);
        },
        [askers] { return askers->current; });
    external->SetObjects(new CApplicationObject([askers] { return askers->current; }),
                         new CFormObject(std::function<CBox*()>()), command, new CWindowObject(owner));
    auto* page = new CBridgePage(external, askers, browser);
    // The objects go with the page, after its bridge.
    external->setParent(page);
    return page;
  });
}

// --- the HTML application window ------------------------------------------------------

CHTMLApplicationView::CHTMLApplicationView() : CHTMLAppView(KIND_HTML_APPLICATION) {}

// --- the web-service windows ----------------------------------------------------------

BEGIN_MESSAGE_MAP(CWebPageView, CHTMLAppView)
  ON_COMMAND(ID_FILE_PRINT, &CWebPageView::OnFilePrint)
  ON_UPDATE_COMMAND_UI(ID_FILE_PRINT, &CWebPageView::OnUpdateAlways)
  ON_UPDATE_COMMAND_UI(ID_FIND, &CWebPageView::OnUpdateAlways)
  ON_COMMAND(ID_BACK, &CWebPageView::OnBack)
  ON_UPDATE_COMMAND_UI(ID_BACK, &CWebPageView::OnUpdateAlways)
  ON_COMMAND(ID_FORWARD, &CWebPageView::OnForward)
  ON_UPDATE_COMMAND_UI(ID_FORWARD, &CWebPageView::OnUpdateAlways)
  ON_COMMAND(ID_STOP, &CWebPageView::OnStop)
  ON_UPDATE_COMMAND_UI(ID_STOP, &CWebPageView::OnUpdateAlways)
  ON_COMMAND(ID_RELOAD, &CWebPageView::OnReload)
  ON_UPDATE_COMMAND_UI(ID_RELOAD, &CWebPageView::OnUpdateAlways)
END_MESSAGE_MAP()

void CWebPageView::OnInitialUpdate() {
  // The web menu and its toolbar; the page opens when the document says.
  SetUpFrame(false);
  CView::OnInitialUpdate();
}

void CWebPageView::RunScriptProcedure(const QString& name, const QJsonArray&) {
  // Nothing ever loads a script into the window's control: the procedure
  // is asked for by name and the call ends quietly.
  m_procedureName = name;
}

void CWebPageView::CallPageFunction(const QString& name, const QJsonArray& arguments) {
  RunScriptProcedure(name, arguments);
  CHTMLAppView::CallPageFunction(name, arguments);
}

void CWebPageView::Print(QPrinter* printer) {
  if (QWebEngineView* browser = Browser()) browser->print(printer);
}

void CWebPageView::OnFilePrint() {
  CPrintDialog dialog(false);
  if (dialog.DoModal() != IDOK || !dialog.GetPrinter()) return;
  // The browser prints after the call returns: the printer stays with the
  // window until it has.
  m_printer = std::make_unique<QPrinter>();
  framework::ApplyPrinterSettings(framework::CapturePrinterSettings(*dialog.GetPrinter()), m_printer.get());
  Print(m_printer.get());
}

void CWebPageView::OnBack() {
  if (QWebEngineView* browser = Browser()) browser->back();
}

void CWebPageView::OnForward() {
  if (QWebEngineView* browser = Browser()) browser->forward();
}

void CWebPageView::OnStop() {
  if (QWebEngineView* browser = Browser()) browser->stop();
}

void CWebPageView::OnReload() {
  if (QWebEngineView* browser = Browser()) browser->reload();
}

void CWebPageView::OnUpdateAlways(CCmdUI* pCmdUI) { pCmdUI->Enable(true); }

CTrellicNETView::CTrellicNETView() : CWebPageView(KIND_WEB_SERVICE) {}

// --- the catalog window -----------------------------------------------------------------

BEGIN_MESSAGE_MAP(CCatalogURLView, CWebPageView)
  ON_COMMAND(ID_CATALOG_CURRENT_WEB_PAGE, &CCatalogURLView::OnCatalogCurrentWebPage)
  ON_UPDATE_COMMAND_UI(ID_CATALOG_CURRENT_WEB_PAGE, &CCatalogURLView::OnUpdateAlways)
END_MESSAGE_MAP()

CCatalogURLView::CCatalogURLView() : CWebPageView(KIND_CATALOG_WEB_PAGES) {}

void CCatalogURLView::OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) {
  static_cast<void>(source);
  // Remembered so that the window leaves its entry when it closes.
  RememberDocument(document, entry);
}

void CCatalogURLView::NavigateTo(const QString& address) { Navigate(address.toStdString()); }

void CCatalogURLView::OnCatalogCurrentWebPage() { RunScriptProcedure(QStringLiteral("onCatalogWebPage")); }

BEGIN_MESSAGE_MAP(CCatalogURLChildFrame, CChildFrame)
  ON_WM_CREATE()
END_MESSAGE_MAP()

int CCatalogURLChildFrame::OnCreate() {
  if (CChildFrame::OnCreate() == -1) return -1;
  QMainWindow* window = GetMainWindow();
  if (!window) return -1;
  // The address box on a row of its own below the toolbar.
  window->addToolBarBreak();
  auto* bar = new QToolBar(window);
  bar->setObjectName(QStringLiteral("addressBar"));
  bar->setMovable(false);
  auto* label = new QLabel(LoadText(IDS_ADDRESS), bar);
  m_address = new QComboBox(bar);
  m_address->setEditable(true);
  m_address->setInsertPolicy(QComboBox::NoInsert);
  m_address->setFixedWidth(kAddressWidth);
  m_address->setProperty("ctrlId", IDC_ADDRESS);
  label->setBuddy(m_address);
  bar->addWidget(label);
  bar->addWidget(m_address);
  window->addToolBar(Qt::TopToolBarArea, bar);
  QObject::connect(m_address, &QComboBox::activated, m_address, [this](int row) {
    if (m_address) Go(m_address->itemText(row), false);
  });
  // Enter is taken where it is typed: the combo box would hand the key to
  // its line a second time.
  m_address->lineEdit()->installEventFilter(new EnterFilter(m_address, [this] {
    if (m_address) Go(m_address->currentText(), true);
  }));
  return 0;
}

CCatalogURLView* CCatalogURLChildFrame::CatalogView() const { return dynamic_cast<CCatalogURLView*>(GetActiveView()); }

void CCatalogURLChildFrame::Go(const QString& address, bool append) {
  const QString text = address.trimmed();
  if (text.isEmpty()) return;
  if (CCatalogURLView* view = CatalogView()) view->NavigateTo(text);
  if (append && m_address) m_address->addItem(text);
}
