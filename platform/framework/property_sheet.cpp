// CPropertySheet: tabs over a stack of page containers, page activation
// with the pages' consent, and the sheet's buttons.
#include "platform/framework/modal_refusal.h"
#include "platform/framework/property_sheet.h"

#include <QDialogButtonBox>
#include <QLayout>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>
#include <algorithm>

#include "platform/framework/control_notify.h"
#include "platform/framework/dialog_template.h"
#include "platform/framework/dialog_widget.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/modal_loop.h"
#include "platform/framework/string_lookup.h"
#include "platform/framework/win_app.h"

namespace {

// A tab's place in the stack. A page is made only when first shown, but
// the sheet must open as wide and as tall as its largest page, or a later
// page is squeezed into the first one's room: each place asks from the
// start for the size its page's template wants.
class PageContainer : public QWidget {
 public:
  // A template id of 0 or a template that fails to load leaves reserved_ invalid (-1 by -1), and
  // the container then asks only for its ordinary size hint.
  PageContainer(QWidget* parent, UINT templateId) : QWidget(parent) {
    // The page's template, built once aside to be measured.
    QWidget probe(this);
    if (templateId != 0 && framework::LoadDialogTemplate(templateId, &probe))
      reserved_ = probe.layout() ? probe.sizeHint() : probe.size();
  }
  // Takes the larger value in each direction: a hint of 200x300 with 400x150 reserved gives
  // 400x300.
  QSize sizeHint() const override { return QWidget::sizeHint().expandedTo(reserved_); }

 private:
  QSize reserved_;
};

}  // namespace

BEGIN_MESSAGE_MAP(CPropertySheet, CWnd)
  ON_COMMAND(IDOK, &CPropertySheet::OnOK)
  ON_COMMAND(IDCANCEL, &CPropertySheet::OnCancel)
  ON_COMMAND(ID_DIALOG_HELP, &CPropertySheet::OnHelp)
END_MESSAGE_MAP()

CPropertySheet::CPropertySheet(UINT nIDCaption, CWnd* pParentWnd, UINT iSelectPage)
    : m_pParentWnd(pParentWnd), m_nStartPage(static_cast<int>(iSelectPage)) {
  if (nIDCaption != 0) AfxLoadString(nIDCaption, m_strCaption);
}

CPropertySheet::CPropertySheet(const QString& caption, CWnd* pParentWnd, UINT iSelectPage)
    : m_strCaption(caption), m_pParentWnd(pParentWnd), m_nStartPage(static_cast<int>(iSelectPage)) {}

void CPropertySheet::AddPage(CPropertyPage* pPage) {
  m_pages.push_back(pPage);
  // Before the window exists the page is only listed; MakeWindow adds the tabs later. Either way
  // m_pages, m_containers, the tab bar and the stack keep the same order, so one index serves all
  // four.
  if (m_tabs) AddTab(pPage);
}

void CPropertySheet::RemovePage(int nPage) {
  CPropertyPage* page = GetPage(nPage);
  if (!page) return;
  const bool active = nPage == m_nActive;
  if (page->GetWidget()) page->DestroyWindow();
  page->m_pSheet = nullptr;
  page->m_container = nullptr;
  // Clearing the sheet, the container and this flag returns the page to its unmade state, so that
  // it can be added again.
  page->m_bFirstSetActive = true;
  m_pages.erase(m_pages.begin() + nPage);
  if (m_tabs) {
    QWidget* container = m_containers[static_cast<size_t>(nPage)];
    m_containers.erase(m_containers.begin() + nPage);
    {
      // Removing the current tab makes QTabBar select another and emit currentChanged, which would
      // run Activate while m_nActive still holds the old numbering.
      const QSignalBlocker quiet(m_tabs);
      m_tabs->removeTab(nPage);
    }
    if (container) {
      m_stack->removeWidget(container);
      container->deleteLater();
    }
  }
  // No page is active yet, so only the opening page needs care: an index now past the end falls
  // back to 0.
  if (m_nActive < 0) {
    if (m_nStartPage >= GetPageCount()) m_nStartPage = 0;
    return;
  }
  if (!active) {
    // The pages behind the removed one move down: with page 3 active, removing page 1 makes the
    // same page number 2.
    if (nPage < m_nActive) --m_nActive;
    ShowTab(m_nActive);
    return;
  }
  // With no active page recorded, ShowPage cannot try to go back to the page that is gone. The
  // removed page is not asked through OnKillActive.
  m_nActive = -1;
  if (m_pages.empty()) return;
  // The next page has moved into nPage; when the last one was removed the index is capped, so
  // removing page 2 of three shows page 1.
  ShowPage(std::min(nPage, GetPageCount() - 1));
}

void CPropertySheet::RemovePage(CPropertyPage* pPage) { RemovePage(GetPageIndex(pPage)); }

CPropertyPage* CPropertySheet::GetPage(int nPage) const {
  return nPage >= 0 && nPage < GetPageCount() ? m_pages[nPage] : nullptr;
}

int CPropertySheet::GetPageIndex(const CPropertyPage* pPage) const {
  for (int i = 0; i < GetPageCount(); ++i) {
    if (m_pages[i] == pPage) return i;
  }
  return -1;
}

int CPropertySheet::GetActiveIndex() const { return m_nActive >= 0 ? m_nActive : m_nStartPage; }

CPropertyPage* CPropertySheet::GetActivePage() const { return GetPage(GetActiveIndex()); }

bool CPropertySheet::SetActivePage(int nPage) {
  if (!GetPage(nPage)) return false;
  if (!m_tabs) {
    m_nStartPage = nPage;
    return true;
  }
  return Activate(nPage, true);
}

bool CPropertySheet::SetActivePage(CPropertyPage* pPage) { return SetActivePage(GetPageIndex(pPage)); }

QTabBar* CPropertySheet::GetTabControl() const { return m_tabs; }

void CPropertySheet::SetTitle(const QString& caption) {
  m_strCaption = caption;
  SetWindowText(caption);
}

QWidget* CPropertySheet::CreateWidget(QWidget* parent) {
  QWidget* widget = m_bChild ? new QWidget(parent) : new framework::DialogWidget(parent);
  widget->setWindowTitle(m_strCaption);
  auto* layout = new QVBoxLayout(widget);
  if (m_bChild) layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  m_tabs = new QTabBar(widget);
  m_tabs->setDrawBase(false);
  // Every tab shows whole: the sheet is never narrower than its tabs, on
  // a small screen too (where the dialog is shrunk to its minimum width).
  m_tabs->setUsesScrollButtons(false);
  m_tabs->setElideMode(Qt::ElideNone);
  m_stack = new QStackedWidget(widget);
  m_stack->setFrameShape(QFrame::StyledPanel);
  layout->addWidget(m_tabs);
  layout->addWidget(m_stack, 1);
  // The modal state must be set before the window is made, since it decides here whether the
  // buttons exist.
  if (m_modal.IsModal()) {
    // The buttons carry the ids of the standard buttons, so that they reach
    // the sheet's map and GetDlgItem(IDOK) finds them.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Help,
                                         widget);
    buttons->button(QDialogButtonBox::Ok)->setProperty(framework::kControlIdProperty, IDOK);
    buttons->button(QDialogButtonBox::Cancel)->setProperty(framework::kControlIdProperty, IDCANCEL);
    buttons->button(QDialogButtonBox::Help)->setProperty(framework::kControlIdProperty, ID_DIALOG_HELP);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    layout->addSpacing(8);
    layout->addWidget(buttons);
    framework::ConnectControlNotifications(widget);
  }
  QObject::connect(m_tabs, &QTabBar::currentChanged, widget, [this](int index) { OnTabChosen(index); });
  auto* next = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Tab), widget);
  // Qt reports Shift+Tab as Key_Backtab, so the backward shortcut has to name that key.
  auto* previous = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), widget);
  next->setContext(Qt::WidgetWithChildrenShortcut);
  previous->setContext(Qt::WidgetWithChildrenShortcut);
  QObject::connect(next, &QShortcut::activated, widget, [this] { OnTabChosen((m_nActive + 1) % GetPageCount()); });
  // Adding the count before subtracting keeps the index from going negative: from page 0 of three,
  // (0 + 3 - 1) % 3 gives page 2.
  QObject::connect(previous, &QShortcut::activated, widget,
                   [this] { OnTabChosen((m_nActive + GetPageCount() - 1) % GetPageCount()); });
  return widget;
}

void CPropertySheet::AddTab(CPropertyPage* page) {
  auto* container = new PageContainer(m_stack, page->GetTemplateId());
  auto* layout = new QVBoxLayout(container);
  layout->setContentsMargins(0, 0, 0, 0);
  m_stack->addWidget(container);
  m_containers.emplace_back(container);
  // The first tab added becomes current and would emit currentChanged, activating page 0 before
  // MakeWindow has chosen the opening page.
  const QSignalBlocker quiet(m_tabs);
  m_tabs->addTab(page->GetCaption());
}

bool CPropertySheet::MakeWindow(CWnd* parent) {
  m_nActive = -1;
  m_containers.clear();
  if (m_pages.empty() || !CWnd::Create(parent)) return false;
  for (CPropertyPage* page : m_pages) AddTab(page);
  const int first = GetPage(m_nStartPage) ? m_nStartPage : 0;
  // Nothing is active yet, so no page is asked to leave. The opening fails if the page's window
  // cannot be made or its OnSetActive refuses, and the half-made sheet is then taken down.
  if (!Activate(first, false)) {
    DestroyWindow();
    return false;
  }
  OnInitDialog();
  return true;
}

INT_PTR CPropertySheet::DoModal() {
  if (platform::ModalRefusal::Refuse()) return IDCANCEL;
  m_modal.Begin(true);
  m_bChild = false;
  if (!MakeWindow(m_pParentWnd ? m_pParentWnd : AfxGetMainWnd())) {
    m_modal.Begin(false);
    return -1;
  }
  return m_modal.Run(*this);
}

bool CPropertySheet::Create(CWnd* pParentWnd) {
  // A null argument keeps the parent given to the constructor, and the sheet is then still made as
  // its child.
  if (pParentWnd) m_pParentWnd = pParentWnd;
  m_modal.Begin(false);
  m_bChild = m_pParentWnd != nullptr;
  return MakeWindow(m_pParentWnd);
}

void CPropertySheet::EndDialog(int nResult) { m_modal.End(*this, nResult); }

void CPropertySheet::PostNcDestroy() {
  m_nActive = -1;
  m_containers.clear();
}

bool CPropertySheet::Activate(int index, bool leaving) {
  if (!GetPage(index)) return false;
  const int from = m_nActive;
  // Choosing the active page again only sets the tab right; the page gets neither OnKillActive nor
  // OnSetActive.
  if (index == from) {
    ShowTab(index);
    return true;
  }
  if (from >= 0 && leaving && !m_pages[from]->OnKillActive()) {
    // After a click the tab bar has already moved to the new tab, so the refusal must move it
    // back.
    ShowTab(from);
    return false;
  }
  if (ShowPage(index)) return true;
  // The old page has already agreed to leave, so it is shown again through ShowPage, which also
  // calls its OnSetActive.
  if (from >= 0) ShowPage(from);
  return false;
}

bool CPropertySheet::ShowPage(int index) {
  CPropertyPage* page = m_pages[index];
  QWidget* container = m_containers[index];
  // If the window cannot be made, the stack and m_nActive are still untouched and only the tab has
  // to be put back.
  if (!page->GetWidget() && !page->CreateIn(this, container)) {
    ShowTab(m_nActive);
    return false;
  }
  const int from = m_nActive;
  m_stack->setCurrentWidget(container);
  ShowTab(index);
  // Set before OnSetActive runs, so that an override asking the sheet for its active page gets
  // this one.
  m_nActive = index;
  if (page->OnSetActive()) return true;
  // The page would not be shown: back to where the sheet came from.
  if (from >= 0 && from != index) {
    m_stack->setCurrentWidget(m_containers[from]);
    ShowTab(from);
    m_nActive = from;
    // The answer is ignored, so two pages that both refuse cannot send the sheet back and forth.
    m_pages[from]->OnSetActive();
  }
  return false;
}

void CPropertySheet::ShowTab(int index) {
  if (!m_tabs || index < 0) return;
  // Without the blocker, setting the tab from code would come back through OnTabChosen as if the
  // user had chosen it.
  const QSignalBlocker quiet(m_tabs);
  m_tabs->setCurrentIndex(index);
}

void CPropertySheet::OnTabChosen(int index) {
  OnTabClicked(index);
  Activate(index, true);
}

void CPropertySheet::OnTabClicked(int) {}

void CPropertySheet::OnOK() {
  if (m_nActive >= 0 && !m_pages[m_nActive]->OnKillActive()) return;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* page = m_pages[i];
    // Pages never shown have no window and are skipped. If page 1 of three made pages refuses,
    // page 0 has already applied and page 2 has not; the next OK starts again at page 0, so
    // OnApply can run more than once.
    if (!page->GetWidget() || page->OnApply()) continue;
    // ShowPage is used rather than Activate because the active page has already passed
    // OnKillActive above.
    if (i != m_nActive) ShowPage(i);
    return;
  }
  EndDialog(IDOK);
}

void CPropertySheet::OnCancel() {
  for (CPropertyPage* page : m_pages) {
    if (page->GetWidget()) page->OnCancel();
  }
  EndDialog(IDCANCEL);
}

bool CPropertySheet::PreTranslateMessage(MSG* msg) {
  if (!framework::IsHelpKey(msg)) return false;
  OnHelp();
  return true;
}

void CPropertySheet::OnHelp() {
  // GetPage answers null for -1, so help does nothing while no page is active.
  if (CPropertyPage* page = GetPage(m_nActive)) page->OnHelp();
}

LRESULT CPropertySheet::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_CLOSE && !m_bChild) {
    // Closing goes through the command map, so an overridden OnCancel runs as it does for the
    // button. Returning 0 keeps the base class from handling the close as well.
    SendMessage(WM_COMMAND, IDCANCEL);
    return 0;
  }
  return CWnd::DefWindowProc(message, wParam, lParam);
}

namespace framework {

bool PlaceOverDlgItem(CWnd* dialog, CWnd* window, int placeholderId) {
  QWidget* placeholder = dialog ? FindControl(dialog->GetWidget(), placeholderId) : nullptr;
  QWidget* widget = window ? window->GetWidget() : nullptr;
  if (!placeholder || !widget) return false;
  QWidget* parent = placeholder->parentWidget();
  // Changing the parent hides a widget in Qt, which is one reason for the show() at the end.
  if (widget->parentWidget() != parent) widget->setParent(parent);
  QLayout* layout = parent->layout();
  // replaceWidget hands back the placeholder's layout item, which the caller must delete; the
  // placeholder widget itself lives on. A null result means it was in no layout, and its rectangle
  // is copied instead.
  if (QLayoutItem* old = layout ? layout->replaceWidget(placeholder, widget) : nullptr) {
    delete old;
  } else {
    widget->setGeometry(placeholder->geometry());
  }
  QWidget::setTabOrder(placeholder, widget);
  placeholder->hide();
  widget->show();
  return true;
}

}  // namespace framework
