// CHelpTopicWindow: the help window.
#include "app/help/help_topic_window.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QScreen>
#include <QTextBrowser>
#include <QToolBar>
#include <QVBoxLayout>
#include <algorithm>

#include "app/help/help_request.h"
#include "platform/framework/command_items.h"
#include "platform/framework/message_box.h"
#include "platform/framework/print_dialog.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/win_app.h"

namespace {

constexpr char kPagesRoot[] = ":/help/";
constexpr char kHelpSuffix[] = " - Help";

std::unique_ptr<CHelpTopicWindow>& TheWindow() {
  static std::unique_ptr<CHelpTopicWindow> window;
  return window;
}

// The URL of a page compiled into the program, or an empty one.
QUrl PageUrl(const QString& relative) {
  if (!QFile::exists(kPagesRoot + relative)) return {};
  return QUrl(QStringLiteral("qrc:/help/") + relative);
}

// A text browser that loads nothing but the program's own pages and
// pictures: a link or a picture elsewhere is not followed.
class HelpBrowser : public QTextBrowser {
 public:
  explicit HelpBrowser(QWidget* parent) : QTextBrowser(parent) {
    setOpenLinks(false);
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl& link) {
      const QUrl target = source().resolved(link);
      if (target.scheme() == QLatin1String("qrc")) setSource(target);
    });
  }

  QVariant loadResource(int type, const QUrl& name) override {
    const QUrl url = source().resolved(name);
    if (url.scheme() != QLatin1String("qrc")) return {};
    return QTextBrowser::loadResource(type, url);
  }
};

// A toolbar button of a command: its text is the command's tooltip, its
// status tip the prompt ("prompt\ntooltip").
QAction* AddButton(QToolBar* bar, UINT id) {
  QString text;
  AfxLoadString(id, text);
  QAction* action = bar->addAction(text.section('\n', 1));
  action->setStatusTip(text.section('\n', 0, 0));
  framework::SetCommandId(action, id);
  return action;
}

// Puts a window with its frame's top left corner at `frameAt` and a
// client area of `size`. A window placed by its client area (setGeometry)
// has its title bar above that place: at the top of the screen, above
// the screen, out of reach.
void PlaceFrame(QWidget* widget, const QPoint& frameAt, const QSize& size) {
  widget->resize(size);
  widget->move(frameAt);
}

// After the window is shown, and its frame known: the whole frame on the
// screen's work area, moved in and, where larger, made smaller.
void KeepFrameOn(QWidget* widget, const QRect& workArea) {
  const QRect frame = widget->frameGeometry();
  if (workArea.isEmpty() || workArea.contains(frame)) return;
  const QSize size = frame.size().boundedTo(workArea.size());
  QRect inside(frame.topLeft(), size);
  inside.moveLeft(std::clamp(inside.left(), workArea.left(), workArea.right() + 1 - size.width()));
  inside.moveTop(std::clamp(inside.top(), workArea.top(), workArea.bottom() + 1 - size.height()));
  PlaceFrame(widget, inside.topLeft(), widget->size() - (frame.size() - size));
}

}  // namespace

// Follows the modal dialog the window is shown over: when the dialog hides
// (before it is destroyed, with its windows), the help window becomes a
// window of its own again.
class CHelpTopicWindow::ModalWatch : public QObject {
 public:
  ModalWatch(CHelpTopicWindow* window, QWidget* dialog) : window_(window), dialog_(dialog) {
    dialog->installEventFilter(this);
  }
  ~ModalWatch() override {
    if (dialog_) dialog_->removeEventFilter(this);
  }
  QWidget* dialog() const { return dialog_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == dialog_ && event->type() == QEvent::Hide) window_->LeaveModal();
    return false;
  }

 private:
  CHelpTopicWindow* window_;
  QPointer<QWidget> dialog_;
};

BEGIN_MESSAGE_MAP(CHelpTopicWindow, CWnd)
  ON_COMMAND(ID_HELP_BACK, &CHelpTopicWindow::OnBack)
  ON_COMMAND(ID_HELP_FORWARD, &CHelpTopicWindow::OnForward)
  ON_COMMAND(ID_HELP_PRINT, &CHelpTopicWindow::OnPrint)
END_MESSAGE_MAP()

CHelpTopicWindow::CHelpTopicWindow() = default;

CHelpTopicWindow::~CHelpTopicWindow() { m_watch.reset(); }

CHelpTopicWindow* CHelpTopicWindow::Get(bool create) {
  std::unique_ptr<CHelpTopicWindow>& window = TheWindow();
  // A window the user closed is made anew.
  if (window && !window->GetWidget()) window.reset();
  if (!window && create && qobject_cast<QApplication*>(QCoreApplication::instance())) {
    window.reset(new CHelpTopicWindow);
    if (!window->Create(nullptr)) window.reset();
  }
  return window.get();
}

void CHelpTopicWindow::Close() {
  std::unique_ptr<CHelpTopicWindow>& window = TheWindow();
  if (!window) return;
  window->m_watch.reset();
  window->DestroyWindow();
  window.reset();
}

QWidget* CHelpTopicWindow::CreateWidget(QWidget* parent) {
  auto* widget = new QWidget(parent, Qt::Window);
  auto* layout = new QVBoxLayout(widget);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  auto* bar = new QToolBar(widget);
  bar->setProperty("ctrlId", ID_HELP_TOOLBAR);
  m_back = AddButton(bar, ID_HELP_BACK);
  m_forward = AddButton(bar, ID_HELP_FORWARD);
  AddButton(bar, ID_HELP_PRINT);
  m_back->setShortcut(QKeySequence::Back);
  m_forward->setShortcut(QKeySequence::Forward);
  m_back->setEnabled(false);
  m_forward->setEnabled(false);
  framework::ConnectToolBar(bar, widget);
  layout->addWidget(bar);
  m_browser = new HelpBrowser(widget);
  QObject::connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
  QObject::connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
  layout->addWidget(m_browser);
  return widget;
}

bool CHelpTopicWindow::Navigate(const HelpAddress& address) {
  const QString page = QFileInfo(address.page).fileName();
  const QUrl start = PageUrl(page);
  if (start.isEmpty() || !m_browser) return false;
  QUrl url = start;
  if (address.request.startsWith(QLatin1String("<id="))) {
    const uint id = address.request.mid(4).toUInt();
    if (id != 0) {
      if (QUrl topic = PageUrl(QStringLiteral("topics/%1.htm").arg(id)); !topic.isEmpty()) url = topic;
    }
  }
  ShowOverModal();
  m_browser->setSource(url);
  return true;
}

void CHelpTopicWindow::TakeCaptionFrom(QWidget* reference) {
  QWidget* widget = GetWidget();
  if (!widget || !reference || reference->window() == widget) return;
  reference = reference->window();
  widget->setWindowIcon(reference->windowIcon());
  if (const QString title = reference->windowTitle(); !title.isEmpty()) widget->setWindowTitle(title + kHelpSuffix);
}

QUrl CHelpTopicWindow::CurrentPage() const { return m_browser ? m_browser->source() : QUrl(); }

QString CHelpTopicWindow::CurrentTitle() const { return m_browser ? m_browser->documentTitle() : QString(); }

void CHelpTopicWindow::ShowOverModal() {
  QWidget* widget = GetWidget();
  QWidget* modal = QApplication::activeModalWidget();
  if (modal && (modal == widget || modal->window() == widget)) modal = nullptr;
  const QPoint frameAt = widget->pos();
  const QSize size = widget->size();
  if (modal && (!m_watch || m_watch->dialog() != modal)) {
    widget->setParent(modal, Qt::Window);
    m_watch = std::make_unique<ModalWatch>(this, modal);
    if (m_placed) PlaceFrame(widget, frameAt, size);
  }
  QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
  const bool first = !m_placed;
  if (first) {
    if (screen) {
      const QRect where = fwDefaultHelpWindowRect(screen->availableGeometry());
      PlaceFrame(widget, where.topLeft(), where.size());
    }
    m_placed = true;
  }
  widget->show();
  widget->raise();
  if (first && screen) KeepFrameOn(widget, screen->availableGeometry());
}

void CHelpTopicWindow::LeaveModal() {
  QWidget* widget = GetWidget();
  if (!widget) return;
  const QPoint frameAt = widget->pos();
  const QSize size = widget->size();
  const bool visible = widget->isVisible();
  widget->setParent(nullptr, Qt::Window);
  PlaceFrame(widget, frameAt, size);
  if (visible) widget->show();
  // The watch is dropped once this event is over: it is the caller.
  QObject* watch = m_watch.release();
  watch->deleteLater();
}

void CHelpTopicWindow::OnBack() {
  if (m_browser) m_browser->backward();
}

void CHelpTopicWindow::OnForward() {
  if (m_browser) m_browser->forward();
}

void CHelpTopicWindow::OnPrint() {
  if (!m_browser) return;
  CPrintDialog dialog(false, PD_ALLPAGES | PD_USEDEVMODECOPIES | PD_NOPAGENUMS | PD_NOSELECTION, this);
  CWinApp* app = AfxGetApp();
  const INT_PTR answer = app ? app->DoPrintDialog(&dialog) : dialog.DoModal();
  if (answer != IDOK) return;
  m_browser->document()->print(dialog.GetPrinter());
}

QRect fwDefaultHelpWindowRect(const QRect& workArea) {
  const int width = workArea.width() / 2;
  const int height = workArea.height() / 2;
  return QRect(workArea.x() + width, workArea.y(), width, height);
}
