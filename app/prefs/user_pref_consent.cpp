// CUserPrefConsent: the Scripts page.
#include "app/prefs/user_pref_consent.h"

#include <QHeaderView>
#include <QTreeWidget>

#include "app/app_context.h"
#include "engine/strings.h"
#include "platform/framework/control_notify.h"

namespace {

enum : uint16_t {
  IDS_TEXTBASE = 63145,
  IDS_ASKED_TO = 63146,
  IDS_ANSWER = 63147,
  IDS_START_PROGRAMS = 63148,
  IDS_OPEN_TEXTBASES = 63149,
  IDS_OPEN_PAGES = 63150,
  IDS_ALLOWED = 63151,
  IDS_REFUSED = 63152,
  IDS_USE_FILES = 63155,
  IDS_SEND_MAIL = 63156,
  IDS_OPEN_PAGES_ON = 63168,  // "open pages on %s": a page's answer, kept for its origin
};

// Gives an empty string when there is no engine context, so the page still opens, with blank
// labels.
QString Text(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return QString::fromStdString(text);
}

uint16_t ActText(ConsentAct act) {
  switch (act) {
    case ConsentAct::StartProgram: return IDS_START_PROGRAMS;
    case ConsentAct::OpenTextbase: return IDS_OPEN_TEXTBASES;
    case ConsentAct::OpenPage: return IDS_OPEN_PAGES;
    case ConsentAct::UseFile: return IDS_USE_FILES;
    case ConsentAct::SendMail: return IDS_SEND_MAIL;
  }
  // Reached only by a value outside the cases above. It keeps the function returning a usable
  // string id.
  return IDS_START_PROGRAMS;
}

// What a kept answer was asked for: a page's names the origin it holds for.
QString AskedTo(const CConsentGate::Kept& row) {
  // The origin decides the wording, not the act: a row with an origin gets the text that names it,
  // a row without one gets the plain text of its act.
  if (row.origin.empty() || !g_engineCtx) return Text(ActText(row.act));
  std::string text;
  wuLoadString(*g_engineCtx, text, IDS_OPEN_PAGES_ON, row.origin);
  return QString::fromStdString(text);
}

}  // namespace

// The page works on a copy of the kept answers. OnInitDialog fetches them, OnTakeBack moves rows
// from m_rows to m_takenBack, and OnOK alone makes the gate forget them, so leaving the page any
// other way changes nothing in the gate.
BEGIN_MESSAGE_MAP(CUserPrefConsent, CPropertyPage)
  ON_BN_CLICKED(IDC_TAKE_BACK, &CUserPrefConsent::OnTakeBack)
END_MESSAGE_MAP()

CUserPrefConsent::CUserPrefConsent() : CPropertyPage(IDD) {}

bool CUserPrefConsent::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_rows = CConsentGate::KeptAnswers();
  m_takenBack.clear();
  Fill();
  return true;
}

// Rebuilds the whole list from m_rows in the same order. List row i must stay m_rows[i], because
// OnTakeBack uses the list index directly as an index into the vector; sorting the list would take
// back the wrong answer.
void CUserPrefConsent::Fill() {
  CWnd* control = GetDlgItem(IDC_ANSWERS);
  auto* list = control ? qobject_cast<QTreeWidget*>(control->GetWidget()) : nullptr;
  if (!list) return;
  list->clear();
  list->setHeaderLabels({Text(IDS_TEXTBASE), Text(IDS_ASKED_TO), Text(IDS_ANSWER)});
  for (const CConsentGate::Kept& row : m_rows)
    list->addTopLevelItem(new QTreeWidgetItem(QStringList{QString::fromStdString(row.textbase), AskedTo(row),
                                                          Text(row.allowed ? IDS_ALLOWED : IDS_REFUSED)}));
  list->header()->resizeSections(QHeaderView::ResizeToContents);
  if (!m_rows.empty()) list->setCurrentItem(list->topLevelItem(0));
  if (CWnd* button = GetDlgItem(IDC_TAKE_BACK)) button->EnableWindow(!m_rows.empty());
}

void CUserPrefConsent::OnTakeBack() {
  CWnd* control = GetDlgItem(IDC_ANSWERS);
  auto* list = control ? qobject_cast<QTreeWidget*>(control->GetWidget()) : nullptr;
  if (!list) return;
  const int row = list->indexOfTopLevelItem(list->currentItem());
  // The index is -1 when no item is current.
  if (row < 0 || row >= static_cast<int>(m_rows.size())) return;
  // Copied before the erase, which destroys the element.
  m_takenBack.push_back(m_rows[row]);
  m_rows.erase(m_rows.begin() + row);
  Fill();
  // Fill has just selected the first row, so the place is restored here. Of rows 0 to 2, taking
  // back row 1 selects the former row 2, now at 1; taking back row 2 leaves two rows, and the
  // selection stays on the first.
  if (row < list->topLevelItemCount()) list->setCurrentItem(list->topLevelItem(row));
}

void CUserPrefConsent::OnOK() {
  // Act, textbase and origin together identify an answer. The row number would not do, since it
  // shifts with each removal.
  for (const CConsentGate::Kept& kept : m_takenBack) CConsentGate::Forget(kept.act, kept.textbase, kept.origin);
  m_takenBack.clear();
  CPropertyPage::OnOK();
}
