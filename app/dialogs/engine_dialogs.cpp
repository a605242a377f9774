// Dialogs by code: the table, the run, and the run-record helpers.
#include "app/dialogs/engine_dialogs.h"

#include <QWidget>
#include <map>

#include "app/app_context.h"
#include "app/dialogs/colour_chooser_dlg.h"
#include "app/dialogs/insert_series_dlg.h"
#include "platform/framework/win_app.h"

namespace {

// Runs modal dialogs picked by a numeric code. A constant table turns the code into a template id,
// and a map holds the function that makes the dialog, so other code can add dialogs while the
// program runs. fwRunEngineDialog fills a run record, makes the dialog from it and waits in
// DoModal. The dialog binds itself to the record in OnInitDialog and leaves through End, which
// unbinds it. It holds the record by reference, so the record has to outlive it.
constexpr char kDefaultSeparator[] = ": ";

struct EngineDialogRow {
  uint16_t code;
  uint16_t templateId;
};

constexpr EngineDialogRow kEngineDialogs[] = {
    {DLGCODE_REBUILD_FIELD, 2040},     {DLGCODE_INSERT_SERIES, 2028},   {DLGCODE_REFRESH_SETS, 2441},
    {DLGCODE_FOREGROUND_COLOUR, 2472}, {DLGCODE_BACKGROUND_COLOUR, 2472}, {DLGCODE_PASSWORD, 2016},
    {DLGCODE_MASTER_PASSWORD, 2018},   {DLGCODE_BROWSE_ELEMENTS, 2428}, {DLGCODE_DUMP_FIELD, 2447},
};

template <class D>
ENGINEDLGPROC Make() {
  return [](DLGRUNDESC& run, CWnd* owner) -> std::unique_ptr<CDialog> { return std::make_unique<D>(run, owner); };
}

// The dialogs of this subsystem, and those other subsystems installed.
std::map<uint16_t, ENGINEDLGPROC>& Procs() {
  // Built on the first call, so an installer that runs during static initialisation still finds a
  // complete map.
  static std::map<uint16_t, ENGINEDLGPROC> procs = {
      {DLGCODE_INSERT_SERIES, Make<CInsertSeriesDlg>()},
      {DLGCODE_FOREGROUND_COLOUR, Make<CColourChooserDlg>()},
      {DLGCODE_BACKGROUND_COLOUR, Make<CColourChooserDlg>()},
  };
  return procs;
}

void FocusMainWindowIfNone() {
  if (CWnd::GetFocus()) return;
  if (CWnd* main = AfxGetMainWnd()) main->SetFocus();
}

}  // namespace

// Installing a code again replaces its earlier entry, the built-in ones included.
void fwSetEngineDialogProc(uint16_t code, ENGINEDLGPROC proc) { Procs()[code] = std::move(proc); }

void fwGetEngineDialogProc(DLGRUNDESC& run, uint16_t code) {
  // Zero stands for an unknown code until a row matches.
  run.templateId = 0;
  for (const EngineDialogRow& row : kEngineDialogs) {
    if (row.code != code) continue;
    run.templateId = row.templateId;
    run.helpId = row.templateId;
    auto proc = Procs().find(code);
    // A template with an empty function tells the caller that the code is known but not installed.
    run.dialogProc = proc == Procs().end() ? ENGINEDLGPROC() : proc->second;
  }
}

int fwRunEngineDialog(CTX& ctx, CWnd* owner, uint16_t code, void* data) {
  // The record is new for each call, so a position saved in it is not carried over to the next
  // call.
  DLGRUNDESC run;
  run.dialogCode = code;
  run.data = data;
  run.ctx = &ctx;
  fwGetEngineDialogProc(run, code);
  if (run.templateId != 0 && !run.dialogProc)
    qWarning("Dialog code %u: its dialog is not installed yet", code);
  if (run.templateId == 0 || !run.dialogProc) {
    FocusMainWindowIfNone();
    return -1;
  }
  std::unique_ptr<CDialog> dialog = run.dialogProc(run, owner);
  const int result = static_cast<int>(dialog->DoModal());
  // The dialog goes before the focus is looked at, and while the record it refers to is still
  // alive.
  dialog.reset();
  FocusMainWindowIfNone();
  return result;
}

void fwInitDialogKeepPos(DLGRUNDESC& run, CDialog* dialog) {
  run.hWnd = dialog;
  if (run.positionKnown && dialog && dialog->GetWidget()) dialog->GetWidget()->move(run.left, run.top);
}

void fwEndDialogKeepPos(DLGRUNDESC& run, int result) {
  // A second end of the same run finds no dialog and does nothing.
  if (!run.hWnd) return;
  if (QWidget* widget = run.hWnd->GetWidget()) {
    run.left = widget->x();
    run.top = widget->y();
    run.positionKnown = true;
  }
  run.hWnd->EndDialog(result);
  run.hWnd = nullptr;
}

void fwSaveDialogTitle(DLGRUNDESC& run) {
  // Taking the caption just once keeps suffixes from piling up: "Find" with "a" and then "b"
  // becomes "Find: b", not "Find: a: b".
  if (run.hWnd && !run.savedTitle) run.savedTitle = run.hWnd->GetWindowText();
}

void fwSetDialogTitleSuffix(DLGRUNDESC& run, const QString* text) {
  fwSaveDialogTitle(run);
  if (!run.hWnd) return;
  QString caption = run.savedTitle.value_or(QString());
  // A null text adds nothing, which brings back the first caption.
  if (text) caption += (run.titleSeparator.isEmpty() ? QString::fromLatin1(kDefaultSeparator) : run.titleSeparator) + *text;
  run.hWnd->SetWindowText(caption);
}

bool CEngineDialog::OnInitDialog() {
  CDialog::OnInitDialog();
  fwInitDialogKeepPos(m_run, this);
  return true;
}

void CEngineDialog::OnHelp() {
  if (CWinApp* app = AfxGetApp()) app->WinHelp(m_run.helpId);
}

CTX& CEngineDialog::Ctx() { return m_run.ctx ? *m_run.ctx : *g_engineCtx; }
