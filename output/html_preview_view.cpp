// The hosted browser view and the HTML preview window.
#include "output/html_preview_view.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <filesystem>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/gdi_utils.h"
#include "app/frames/child_frame.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "app/window_kinds.h"
#include "engine/files.h"
#include "output/record_commands.h"
#include "platform/framework/cmd_ui.h"

namespace {

constexpr uint16_t IDS_PAGE_PROCESS_ENDED = 62450;  // "The page %s could not be shown: ... The window closes."
constexpr UINT ID_HELP_ON_THIS_WINDOW = 32915;
// The entry index that OpenApplication compares: this entry shows the file handed over with the
// call instead of an address of its own.
constexpr size_t kPreviewEntry = 17;

// One maker serves the whole program. As a local static it exists at the first call, however early
// that comes. While it is empty, CreatePage gives no page and the browser keeps its default one.
HOSTEDPAGEMAKER& PageMaker() {
  static HOSTEDPAGEMAKER maker;
  return maker;
}

// Whether the text is an address with a scheme ("qrc:", "http:", "about:"),
// not a path (a drive letter is no scheme).
bool IsAddress(const QString& text) {
  const int colon = text.indexOf(u':');
  // Rules out a missing colon (-1), a leading one, and a drive letter, whose colon is at 1.
  // "qrc:/a" has it at 3 and passes; "/tmp/a:b.htm" gets past here but fails at its first slash.
  if (colon < 2) return false;
  for (int i = 0; i < colon; ++i) {
    const QChar c = text[i];
    if (!(c.isLetterOrNumber() || c == u'+' || c == u'-' || c == u'.')) return false;
  }
  return text[0].isLetter();
}

}  // namespace

// Takes effect for windows created afterwards, since CreateWidget asks for the page once.
void outSetHostedPageMaker(HOSTEDPAGEMAKER maker) { PageMaker() = std::move(maker); }

std::string outResolveAppPage(const std::string& page, const std::string& textbaseFolder) {
  const QString text = QString::fromStdString(page);
  // This function reports no failure: an address, an empty page or a file found nowhere comes back
  // as given, and the browser then deals with it.
  if (page.empty() || IsAddress(text)) return page;
  std::string folder;
  std::string name;
  tGetPath(page, folder, name);
  if (folder.empty()) {
    // A bare name: the current folder, the program's, then the PATH.
    QStringList places{QDir::currentPath(), QCoreApplication::applicationDirPath()};
    places += QString::fromLocal8Bit(qgetenv("PATH")).split(u':', Qt::SkipEmptyParts);
    for (const QString& place : places) {
      const QFileInfo found(QDir(place), text);
      // The first place that has it wins, as an absolute path. Testing for a file keeps a folder
      // of the same name from being taken.
      if (found.isFile()) return found.absoluteFilePath().toStdString();
    }
  } else if (texist(page)) {
    return page;
  }
  // The textbase's folder comes last, for bare names as well as for paths that do not exist as
  // given.
  std::string inTextbase;
  if (!textbaseFolder.empty() && tcatfname(page, textbaseFolder, FK_AS_GIVEN, inTextbase) == ST_OK &&
      texist(inTextbase))
    return inTextbase;
  return page;
}

BEGIN_MESSAGE_MAP(CHTMLAppView, CView)
  ON_COMMAND(ID_FIND, &CHTMLAppView::OnEditFind)
  ON_COMMAND(ID_HELP_ON_THIS_WINDOW, &CHTMLAppView::OnHelpOnThisWindow)
  ON_UPDATE_COMMAND_UI(ID_HELP_ON_THIS_WINDOW, &CHTMLAppView::OnUpdateHelpOnThisWindow)
  ON_COMMAND_RANGE(CHTMLAppView::kFirstContextCommand,
                   CHTMLAppView::kFirstContextCommand + CHTMLAppView::kMostContextItems - 1,
                   &CHTMLAppView::OnContextMenuCommand)
END_MESSAGE_MAP()

CHTMLAppView::CHTMLAppView(unsigned windowKind) : m_windowKind(windowKind) {}

CHTMLAppView::~CHTMLAppView() {
  // The browser may outlive the view by a moment: its title goes nowhere.
  QObject::disconnect(m_titleConnection);
  // The page goes before the window's objects behind window.external: no
  // script of it can call them once they are freed.
  delete m_ownPage.data();
  // The previewed page was written for this window alone.
  if (!m_previewFile.empty()) {
    // PostNcDestroy clears the name once it has removed the file, so this serves a view that never
    // got that far with a document. The error code keeps remove from throwing inside a destructor.
    std::error_code ignored;
    std::filesystem::remove(m_previewFile, ignored);
  }
}

QWidget* CHTMLAppView::CreateWidget(QWidget* parent) {
  m_browser = new QWebEngineView(parent);
  m_browser->setFocusPolicy(Qt::StrongFocus);
  // Put in before the signals are connected: renderProcessTerminated belongs to the page, and a
  // page set later would leave that connection on the old one.
  if (QWebEnginePage* page = CreatePage(m_browser)) m_browser->setPage(page);
  // Only the page's own items make a context menu; the browser's is never
  // shown.
  m_browser->setContextMenuPolicy(Qt::CustomContextMenu);
  QObject::connect(m_browser, &QWidget::customContextMenuRequested, m_browser, [this](const QPoint& at) {
    if (std::unique_ptr<QMenu> menu = MakeContextMenu()) {
      // exec runs until the menu closes and gives null when nothing was chosen. The command is
      // called directly, without going through the message map.
      if (QAction* chosen = menu->exec(m_browser->mapToGlobal(at)))
        OnContextMenuCommand(chosen->data().toUInt());
    }
  });
  // A browser process that cannot start or ends (no sandbox, no memory, a
  // crash) leaves a page that never answers: the user is told, and the
  // window goes, rather than the program.
  QObject::connect(m_browser->page(), &QWebEnginePage::renderProcessTerminated, m_browser,
                   [this](QWebEnginePage::RenderProcessTerminationStatus status, int) {
                     if (status == QWebEnginePage::NormalTerminationStatus) return;
                     QPointer<QWebEngineView> browser = m_browser;
                     // Waits for the next turn of the event loop, so that the message and the
                     // closing do not run inside the page's own signal. The browser may be gone by
                     // then, hence the guarded pointer.
                     QTimer::singleShot(0, browser.data(), [this, browser] {
                       if (!browser || m_pageFailed) return;
                       // Set before the message, which can let further events in: a second failure
                       // then neither speaks nor closes again.
                       m_pageFailed = true;
                       const std::string address = browser->url().toString().toStdString();
                       if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_ERROR, IDS_PAGE_PROCESS_ENDED, address);
                       // Posted, so that this code has returned before the window is taken down.
                       if (CFrameWnd* frame = GetParentFrame()) frame->PostMessage(WM_CLOSE);
                     });
                   });
  PlaceInFrame(m_browser, parent);
  // The frame carries the page's title.
  m_titleConnection = QObject::connect(m_browser, &QWebEngineView::titleChanged, m_browser, [this](const QString& title) {
    // Once OpenApplication or SetTitle has named the window, the page's titles no longer reach the
    // frame.
    if (CFrameWnd* frame = GetParentFrame(); frame && !m_ownTitle) frame->SetWindowText(title);
  });
  return m_browser;
}

QWebEnginePage* CHTMLAppView::CreatePage(QWebEngineView* browser) {
  if (!PageMaker()) return nullptr;
  // Remembered so that the destructor can delete the page ahead of the browser.
  m_ownPage = PageMaker()(*this, browser);
  return m_ownPage;
}

void CHTMLAppView::SetUpFrame(bool hideToolbar) {
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  if (!frame) return;
  frame->SetWindowKind(m_windowKind);
  // A kind without a row leaves the frame's menu and status layout as they were.
  if (const WindowKindRow* row = fwFindWindowKind(m_windowKind)) {
    frame->SetMenuId(row->menuBar);
    frame->SetStatusMode(row->statusLayout);
  }
  frame->SetFindReplaceHandler(this);
  if (hideToolbar) frame->HideToolbar();
}

void CHTMLAppView::OnInitialUpdate() {
  SetUpFrame(true);
  // A page the document already opened stays.
  if (m_browser && m_address.empty()) m_browser->setUrl(QUrl(QStringLiteral("about:blank")));
  CView::OnInitialUpdate();
}

void CHTMLAppView::Navigate(const std::string& address) {
  // Remembered even without a browser; a non-empty address also keeps OnInitialUpdate from
  // replacing the page with a blank one.
  m_address = address;
  if (!m_browser) return;
  const QString text = QString::fromStdString(address);
  m_browser->setUrl(IsAddress(text) ? QUrl(text) : QUrl::fromLocalFile(text));
}

void CHTMLAppView::OpenApplication(CFvarTNGDoc& document, HTMLAPPENTRY& entry, const APPWINDOWPARAM& source) {
  // The page comes from one of three places: the preview file, the action of a function, or the
  // entry's own address. All three then go through outResolveAppPage and Navigate.
  RememberDocument(document, entry);
  if (entry.kind == KIND_WEB_SERVICE_SETUP) {
    // The setup page is the web-service window under a kind of its own.
    m_windowKind = entry.kind;
    if (auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame())) frame->SetWindowKind(m_windowKind);
  }
  auto* frame = dynamic_cast<CChildFrame*>(GetParentFrame());
  const auto nameAndFileSpec = [&] {
    // A window used again may still carry the kind of an earlier function. An entry without a name
    // leaves m_ownTitle alone.
    m_functionKind = 0;
    const QString name = fwStripMenuText(QString::fromStdString(entry.name));
    if (frame && !name.isEmpty()) {
      m_ownTitle = true;
      frame->SetTitleSuffix(name);
    }
    if (CMainFrame* main = fwGetMainFrame(); main && !entry.address.empty()) {
      const QString fileSpec = QString::fromStdString(entry.address);
      main->SetIdleMessage(&fileSpec);
    }
  };
  std::string page;
  if (entry.index == kPreviewEntry) {
    nameAndFileSpec();
    page = source.file;
    // A new preview in the same window: the page before it goes now.
    if (!m_previewFile.empty() && m_previewFile != page) {
      // The names are compared first because a new preview may reuse the old name, and removing it
      // would then delete the page about to be shown.
      std::error_code ignored;
      std::filesystem::remove(m_previewFile, ignored);
    }
    // From here on the file is this view's to delete: at the next preview, in PostNcDestroy or in
    // the destructor.
    m_previewFile = page;
  } else if (source.function) {
    m_functionKind = source.function->FunctionCode();
    if (frame) frame->SetWindowText(QString::fromStdString(source.function->WindowTitle()));
    m_ownTitle = true;
    page = source.function->Action();
  } else {
    nameAndFileSpec();
    page = entry.address;
  }
  // The web-service commands name no page: the window stays blank.
  if (page.empty()) return;
  const CDBCtx* db = document.GetDBCtx();
  // An empty folder tells outResolveAppPage that there is no textbase folder to try.
  Navigate(outResolveAppPage(page, db ? db->TextbaseFolder() : std::string()));
}

void CHTMLAppView::PostNcDestroy() {
  if (m_document) {
    if (!m_previewFile.empty()) {
      std::error_code ignored;
      std::filesystem::remove(m_previewFile, ignored);
      // Cleared so that the destructor does not remove a file of that name a second time.
      m_previewFile.clear();
    }
    // The document must drop its pointer while the view still exists. Nothing here touches the
    // view after the base call.
    m_document->UnregisterAppView(this);
    m_document = nullptr;
  }
  CView::PostNcDestroy();
}

// --- the page's commands ----------------------------------------------------------------

std::unique_ptr<QMenu> CHTMLAppView::MakeContextMenu() {
  if (m_contextMenuItems.isEmpty()) return nullptr;
  auto menu = std::make_unique<QMenu>(m_browser);
  // Items beyond the limit are dropped, because their ids would fall outside the range in the
  // message map.
  const int count = std::min<int>(static_cast<int>(m_contextMenuItems.size()), kMostContextItems);
  for (int n = 0; n < count; ++n) {
    QAction* action = menu->addAction(m_contextMenuItems[n]);
    // The third item gets kFirstContextCommand + 2; OnContextMenuCommand subtracts the base to
    // find the item again.
    action->setData(kFirstContextCommand + static_cast<UINT>(n));
  }
  return menu;
}

void CHTMLAppView::CallPageFunction(const QString& name, const QJsonArray& arguments) {
  if (!m_browser) return;
  // The name is quoted by writing it as a one-element JSON array and cutting off the brackets:
  // ["onWindowHelp"] leaves "onWindowHelp" with its quotes and escapes. The arguments stay an
  // array, as apply expects. A page without the function does nothing.
  const QString call = QStringLiteral(
                           "(function () { var f = window[%1]; if (typeof f === 'function') f.apply(window, %2); })();")
                           .arg(QString::fromUtf8(QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact))
                                    .mid(1)
                                    .chopped(1),
                                QString::fromUtf8(QJsonDocument(arguments).toJson(QJsonDocument::Compact)));
  m_browser->page()->runJavaScript(call);
}

void CHTMLAppView::OnContextMenuCommand(UINT id) {
  const int n = static_cast<int>(id - kFirstContextCommand);
  // An id below the base turns negative in the cast. The list is checked as well, since the
  // message map can bring an id for which there is no item.
  if (n < 0 || n >= kMostContextItems || n >= m_contextMenuItems.size()) return;
  CallPageFunction(QStringLiteral("onContextMenuCommand"), QJsonArray{static_cast<int16_t>(n), m_contextMenuItems[n]});
}

void CHTMLAppView::OnHelpOnThisWindow() {
  // Asked again here, as the command can arrive without its enabling having been checked.
  if (m_helpEnabled) CallPageFunction(QStringLiteral("onWindowHelp"), QJsonArray());
}

void CHTMLAppView::OnUpdateHelpOnThisWindow(CCmdUI* pCmdUI) { pCmdUI->Enable(m_helpEnabled); }

void CHTMLAppView::OnEditFind() {
  // After a search the dialog opens with that search's options, before one with the direction
  // down. Whole-word is hidden because the browser's find has no such option.
  if (CMainFrame* main = fwGetMainFrame())
    main->ShowFindDialog(this, (m_bSearched ? m_nOptions : uint32_t{FR_DOWN}) | FR_HIDEWHOLEWORD);
}

void CHTMLAppView::DoFindReplace(bool, uint32_t flags, const QString& findText, const QString&) {
  // Direction and case are recorded before the browser is tested, so the dialog can offer them
  // again. Other bits of m_nOptions stay. Without FR_DOWN the search runs backward.
  SetSearchDirection((flags & FR_DOWN) != 0);
  m_nOptions = (m_nOptions & ~uint32_t{FR_MATCHCASE}) | (flags & FR_MATCHCASE);
  if (!m_browser) return;
  QWebEnginePage::FindFlags options;
  if (!(flags & FR_DOWN)) options |= QWebEnginePage::FindBackward;
  if (flags & FR_MATCHCASE) options |= QWebEnginePage::FindCaseSensitively;
  m_browser->page()->findText(findText, options);
}

void CHTMLAppView::SetTitle(const QString& title) {
  // Set even without a frame, and nothing here sets it back: later titles of the page are ignored
  // for the life of the view.
  m_ownTitle = true;
  if (CFrameWnd* frame = GetParentFrame()) frame->SetWindowText(title);
}

// The kind passed on is what SetUpFrame uses to look up the menu and status layout; the browsing
// itself is the base view's.
CHtmlPrevView::CHtmlPrevView() : CHTMLAppView(KIND_HTML_PREVIEW) {
  // The pages it shows work on no thesaurus.
  m_thesaurusTB.clear();
}
