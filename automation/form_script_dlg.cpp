// The Form Script dialog.
#include "automation/form_script_dlg.h"

#include <QComboBox>
#include <QFont>
#include <QJSEngine>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/embedded_sheets.h"
#include "app/line_ends.h"
#include "app/messages.h"
#include "app/window_kind_ids.h"
#include "designer/designer_installers.h"
#include "designer/form_design_view_helper.h"
#include "engine/strings.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/box_list.h"
#include "forms/form_obj_ctx.h"
#include "forms/form_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/message_box.h"

namespace {

enum : int {
  IDC_PLACEHOLDER = 1003,
  IDC_LANGUAGE = 1134,
  IDC_SCRIPT = 1126,
  IDC_BOX_NAME = 1137,
  IDC_BOXES = 1138,
  IDC_NAMES = 1139,
  IDC_CHANGE = 3177,
  IDC_NAMES_FRAME = 3290,
  IDC_BOX_NAME_LABEL = 3291,
  IDC_BOXES_LABEL = 3410,
  IDC_NAMES_LABEL = 3411,
  IDC_EVENTS = 1142,
};

constexpr uint16_t IDS_CONFIRM_DISCARD = 16832;  // "Please confirm discarding the changes you made in this dialog box."
constexpr int kScriptLimit = 64000;
constexpr uint16_t IDS_SCRIPT_ERROR = 63088;  // "The script has an error at line %d:\n\n%s"
// A script checked at OK is only read, never run; the code of one that
// leaves the function it is read as can run in the checking engine (which
// holds nothing of the program), and is stopped after this long.
constexpr auto kCheckLimit = std::chrono::seconds(2);

// The events a form's script may handle: the form's, then each named
// box's (a button's click too).
const char* const kFormEvents[] = {
    "onFormOpen",     "onFormClose",      "onFormClear",       "onRecordOpen",   "onRecordSave",
    "onRecordSaved",  "onRecordNew",      "onRecordDelete",    "onRecordOmit",   "onRecordDuplicate",
    "onQueryExecute", "onQueryExecuted",  "onReportInitialize",
};

// The script's first syntax error: false with its line in the script and
// the engine's text.
bool CheckSyntax(const QString& script, int& line, QString& error) {
  QJSEngine engine;
  std::mutex mutex;
  std::condition_variable wake;
  bool done = false;
  std::thread watch([&] {
    std::unique_lock<std::mutex> lock(mutex);
    if (!wake.wait_for(lock, kCheckLimit, [&] { return done; })) engine.setInterrupted(true);
  });
  // Read as a function that is never called: its code does not run.
  const QJSValue result =
      engine.evaluate(QStringLiteral("(function () {\n") + script + QStringLiteral("\n})"), QStringLiteral("script"));
  {
    std::lock_guard<std::mutex> lock(mutex);
    done = true;
  }
  wake.notify_all();
  watch.join();
  const QJSValue failure = engine.hasError() ? engine.catchError() : result;
  if (!failure.isError() || failure.property(QStringLiteral("name")).toString() != QLatin1String("SyntaxError"))
    return true;
  const QJSValue at = failure.property(QStringLiteral("lineNumber"));
  line = at.isNumber() ? std::max(1, at.toInt() - 1) : 1;
  error = failure.toString();
  return false;
}

QListWidget* List(const CWnd& page, int id) {
  CWnd* item = page.GetDlgItem(id);
  return item ? qobject_cast<QListWidget*>(item->GetWidget()) : nullptr;
}

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// --- the Script page ------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesFormScriptScriptPage, CPropertyPage)
  ON_EN_CHANGE(IDC_SCRIPT, &CDesFormScriptScriptPage::OnScriptChange)
  ON_CBN_SELCHANGE(IDC_LANGUAGE, &CDesFormScriptScriptPage::OnLanguageChange)
END_MESSAGE_MAP()

bool CDesFormScriptScriptPage::OnInitDialog() {
  m_loading = true;
  if (CWnd* item = GetDlgItem(IDC_LANGUAGE))
    if (auto* combo = qobject_cast<QComboBox*>(item->GetWidget())) {
      combo->clear();
      // Only JScript runs here; a VBScript form's language is shown, so
      // that it can be seen and changed.
      combo->addItem(QStringLiteral("JScript"));
      if (m_languageIndex == 1) combo->addItem(QStringLiteral("VBScript"));
    }
  if (CWnd* item = GetDlgItem(IDC_SCRIPT))
    if (auto* edit = qobject_cast<QPlainTextEdit*>(item->GetWidget())) {
      QFont font(QStringLiteral("Courier"), 10);
      font.setStyleHint(QFont::TypeWriter);
      edit->setFont(font);
    }
  FillEvents();
  CPropertyPage::OnInitDialog();
  // The limit holds as the user types and pastes, not only at OK.
  fwLimitEditChars(this, IDC_SCRIPT, kScriptLimit);
  m_loading = false;
  return true;
}

void CDesFormScriptScriptPage::FillEvents() {
  CWnd* item = GetDlgItem(IDC_EVENTS);
  auto* list = item ? qobject_cast<QListWidget*>(item->GetWidget()) : nullptr;
  if (!list) return;
  list->clear();
  for (const char* event : kFormEvents) list->addItem(QString::fromLatin1(event));
  if (!m_dialog) return;
  for (const BOXNAMEINFO& info : m_dialog->Sheet().m_namesPage.m_boxes) {
    if (info.name.empty()) continue;
    const QString name = Text(info.name);
    list->addItem(name + QStringLiteral("_onFocus"));
    list->addItem(name + QStringLiteral("_onBlur"));
    if (info.box->m_type == BOXT_BUTTON) list->addItem(name + QStringLiteral("_onClick"));
  }
}

bool CDesFormScriptScriptPage::CheckScript() {
  // Only JScript has an engine here to read it with.
  if (m_languageIndex != 0 || m_script.trimmed().isEmpty()) return true;
  int line = 0;
  QString error;
  if (CheckSyntax(m_script, line, error)) return true;
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, IDS_SCRIPT_ERROR, line, error.toStdString());
  AfxMessageBox(Text(text), MB_OK | MB_ICONEXCLAMATION);
  // The page comes forward with the caret on the line, for the user to
  // mend it.
  if (m_dialog) m_dialog->Sheet().SetActivePage(this);
  if (CWnd* item = GetDlgItem(IDC_SCRIPT))
    if (auto* edit = qobject_cast<QPlainTextEdit*>(item->GetWidget())) {
      const QTextBlock block = edit->document()->findBlockByNumber(line - 1);
      if (block.isValid()) {
        QTextCursor cursor(block);
        edit->setTextCursor(cursor);
      }
      edit->setFocus();
    }
  return false;
}

// Scripts are kept with CR LF line ends, as stored forms have them; the
// control shows lines whatever their ends.
QString CDesFormScriptScriptPage::Normalized(const QString& text) {
  const std::optional<std::string> normal = fwNormalizeLineEnds(text.toStdString());
  return normal ? Text(*normal) : text;
}

void CDesFormScriptScriptPage::DoDataExchange(CDataExchange* pDX) {
  CPropertyPage::DoDataExchange(pDX);
  DDX_CBIndex(pDX, IDC_LANGUAGE, m_languageIndex);
  DDX_Text(pDX, IDC_SCRIPT, m_script);
  DDV_MaxChars(pDX, m_script, kScriptLimit);
  if (pDX->m_bSaveAndValidate) m_script = Normalized(m_script);
}

bool CDesFormScriptScriptPage::OnSetActive() {
  // Showing the members again is no change of the user's; the boxes'
  // events follow the names given meanwhile.
  m_loading = true;
  FillEvents();
  const bool active = CPropertyPage::OnSetActive();
  m_loading = false;
  return active;
}

void CDesFormScriptScriptPage::TakeControls() {
  if (GetWidget()) UpdateData(true);
}

void CDesFormScriptScriptPage::OnScriptChange() {
  if (m_loading) return;
  m_changed = true;
  if (m_dialog) m_dialog->MarkChanged();
  m_script = Normalized(GetDlgItemText(IDC_SCRIPT));
}

void CDesFormScriptScriptPage::OnLanguageChange() {
  if (m_loading) return;
  m_changed = true;
  if (m_dialog) m_dialog->MarkChanged();
}

// --- the Names page -------------------------------------------------------------------

BEGIN_MESSAGE_MAP(CDesFormScriptNamesPage, CPropertyPage)
  ON_LBN_SELCHANGE(IDC_BOXES, &CDesFormScriptNamesPage::OnBoxSelect)
  ON_LBN_SELCHANGE(IDC_NAMES, &CDesFormScriptNamesPage::OnNameSelect)
  ON_EN_CHANGE(IDC_BOX_NAME, &CDesFormScriptNamesPage::OnNameEdit)
  ON_BN_CLICKED(IDC_CHANGE, &CDesFormScriptNamesPage::OnChange)
END_MESSAGE_MAP()

bool CDesFormScriptNamesPage::OnInitDialog() {
  CPropertyPage::OnInitDialog();
  m_loading = true;
  if (QListWidget* boxes = List(*this, IDC_BOXES)) {
    boxes->clear();
    for (const BOXNAMEINFO& info : m_boxes) {
      std::string description;
      info.box->GetDescription(description);
      QString text = Text(description);
      if (text.size() > static_cast<qsizetype>(kDescriptionChars)) text.truncate(kDescriptionChars);
      boxes->addItem(text);
    }
  }
  FillNames();
  if (m_boxes.empty()) {
    for (const int id : {IDC_NAMES_FRAME, IDC_BOX_NAME_LABEL, IDC_BOX_NAME, IDC_CHANGE, IDC_BOXES_LABEL, IDC_BOXES,
                         IDC_NAMES_LABEL, IDC_NAMES})
      if (CWnd* item = GetDlgItem(id)) item->EnableWindow(false);
  } else {
    Select(0);
  }
  m_loading = false;
  m_nameEdited = false;
  return true;
}

void CDesFormScriptNamesPage::FillNames() {
  QListWidget* names = List(*this, IDC_NAMES);
  if (!names) return;
  names->clear();
  for (const BOXNAMEINFO& info : m_boxes) names->addItem(Text(info.name));
}

void CDesFormScriptNamesPage::Select(int index) {
  if (index < 0 || index >= static_cast<int>(m_boxes.size())) return;
  m_selected = index;
  const bool loading = m_loading;
  m_loading = true;
  for (const int id : {IDC_BOXES, IDC_NAMES})
    if (QListWidget* list = List(*this, id)) list->setCurrentRow(index);
  SetDlgItemText(IDC_BOX_NAME, Text(m_boxes[static_cast<size_t>(index)].name));
  m_loading = loading;
  m_nameEdited = false;
}

void CDesFormScriptNamesPage::OnBoxSelect() {
  if (m_loading) return;
  if (QListWidget* list = List(*this, IDC_BOXES)) Select(list->currentRow());
}

void CDesFormScriptNamesPage::OnNameSelect() {
  if (m_loading) return;
  if (QListWidget* list = List(*this, IDC_NAMES)) Select(list->currentRow());
}

void CDesFormScriptNamesPage::OnNameEdit() {
  if (!m_loading) m_nameEdited = true;
}

bool CDesFormScriptNamesPage::ApplyPendingName() {
  if (!m_nameEdited || !GetWidget() || m_selected < 0 || m_selected >= static_cast<int>(m_boxes.size()))
    return true;
  // The name is checked as the data exchange checks it: a longer one is
  // refused with the framework's message, the edit keeping it.
  QString name = GetDlgItemText(IDC_BOX_NAME);
  try {
    CDataExchange dx(this, true);
    DDX_Text(&dx, IDC_BOX_NAME, name);
    DDV_MaxChars(&dx, name, kNameChars);
  } catch (const framework::DataExchangeFailure&) {
    return false;
  }
  m_boxes[static_cast<size_t>(m_selected)].name = name.toStdString();
  const int selected = m_selected;
  m_loading = true;
  FillNames();
  m_loading = false;
  Select(selected);
  if (m_dialog) m_dialog->MarkChanged();
  return true;
}

void CDesFormScriptNamesPage::OnChange() { ApplyPendingName(); }

bool CDesFormScriptNamesPage::OnKillActive() { return ApplyPendingName(); }

// --- the sheet and the dialog ---------------------------------------------------------

CDesFormScriptSheet::CDesFormScriptSheet() {
  AddPage(&m_scriptPage);
  AddPage(&m_namesPage);
}

BEGIN_MESSAGE_MAP(CDesFormScriptDlg, CDialog)
  ON_WM_DESTROY()
END_MESSAGE_MAP()

CDesFormScriptDlg::CDesFormScriptDlg(CWnd* parent) : CDialog(IDD, parent) {
  m_sheet.m_scriptPage.m_dialog = this;
  m_sheet.m_namesPage.m_dialog = this;
  m_nIDHelp = 2728;
}

CDesFormScriptDlg::~CDesFormScriptDlg() = default;

void CDesFormScriptDlg::LoadFromForm(CFormWindowViewHelper& helper, UINT captionId) {
  m_helper = &helper;
  m_captionId = captionId;
  m_changed = false;
  switch (helper.WindowKind()) {
    case KIND_MENU_DESIGNER: m_nIDHelp = 2726; break;
    case KIND_QUERY_DESIGNER: m_nIDHelp = 2730; break;
    default: m_nIDHelp = 2728; break;
  }
  const CFormObjCtx& form = helper.Context();
  CDesFormScriptScriptPage& script = m_sheet.m_scriptPage;
  script.m_languageIndex = static_cast<int>(form.scriptLanguage) - 1;
  script.m_script = Text(form.scriptText);
  script.m_changed = false;
  CDesFormScriptNamesPage& names = m_sheet.m_namesPage;
  names.m_boxes.clear();
  names.m_selected = 0;
  names.m_nameEdited = false;
  for (const auto& box : form.recordBoxes.Boxes()) {
    // Literal and picture boxes have no script name.
    if ((box->m_state & BOXS_DELETED) || box->m_type == BOXT_LITERAL || box->m_type == BOXT_PICTURE) continue;
    names.m_boxes.push_back({box.get(), box->m_name});
  }
}

void CDesFormScriptDlg::ApplyToForm() {
  if (!m_helper) return;
  const CDesFormScriptScriptPage& script = m_sheet.m_scriptPage;
  m_helper->Context().scriptLanguage = static_cast<uint8_t>(script.m_languageIndex + 1);
  m_helper->SetScriptText(script.m_script.toStdString());
  for (const BOXNAMEINFO& info : m_sheet.m_namesPage.m_boxes) info.box->SetScriptName(info.name);
}

bool CDesFormScriptDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  fwInitEmbeddedSheet(this, &m_sheet);
  fwPlaceOverDlgItem(this, &m_sheet, IDC_PLACEHOLDER);
  std::string caption;
  if (g_engineCtx && wuLoadString(*g_engineCtx, caption, static_cast<uint16_t>(m_captionId)) == ST_OK &&
      !caption.empty())
    SetWindowText(Text(caption));
  m_sizer.Init(this, IDD, 0);
  m_sizer.AddControls(true, {IDOK, IDCANCEL, ID_DIALOG_HELP});
  m_sizer.RestorePlacement();
  return true;
}

void CDesFormScriptDlg::OnOK() {
  m_sheet.m_scriptPage.TakeControls();
  if (!m_sheet.m_namesPage.ApplyPendingName()) return;
  // A script that cannot be read is shown at its line, the dialog kept.
  if (!m_sheet.m_scriptPage.CheckScript()) return;
  EndDialog(IDOK);
}

void CDesFormScriptDlg::OnCancel() {
  if ((m_changed || m_sheet.m_scriptPage.m_changed) && g_engineCtx &&
      fwAskQuestion(*g_engineCtx, IDS_CONFIRM_DISCARD) != IDYES)
    return;
  EndDialog(IDCANCEL);
}

void CDesFormScriptDlg::OnDestroy() { m_sizer.SavePlacement(); }

int autRunFormScriptDialog(CFormWindowViewHelper& helper, UINT captionId, CWnd* parent) {
  CDesFormScriptDlg dialog(parent);
  dialog.LoadFromForm(helper, captionId);
  if (dialog.DoModal() != IDOK || !dialog.Changed()) return IDCANCEL;
  dialog.ApplyToForm();
  return IDOK;
}

UINT autFormScriptCaption(UINT designerKind) {
  switch (designerKind) {
    case KIND_MENU_DESIGNER: return CDesFormScriptDlg::IDS_MENU_SCREEN_SCRIPT;
    case KIND_QUERY_DESIGNER: return CDesFormScriptDlg::IDS_SCREEN_SCRIPT;
    default: return CDesFormScriptDlg::IDS_FORM_SCRIPT;
  }
}

void autInstallFormScriptDialog() {
  desInstallFormScriptDialog([](CFormDesignViewHelper& designer, std::string& script) {
    const int answer = autRunFormScriptDialog(designer, autFormScriptCaption(designer.WindowKind()));
    // The designer stores the text and marks its form changed.
    if (answer == IDOK) script = designer.Context().scriptText;
    return answer;
  });
  // Screen Script of the query-screen and menu-screen designers.
  desInstallScreenScriptDialog([](CFormWindowViewHelper& designer) {
    return autRunFormScriptDialog(designer, autFormScriptCaption(designer.WindowKind()));
  });
}

void autRemoveFormScriptDialog() {
  desInstallFormScriptDialog({});
  desInstallScreenScriptDialog({});
}
