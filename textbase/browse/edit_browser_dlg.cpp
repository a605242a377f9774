// CEditBrowserDlg: the choices browser.
#include "textbase/browse/edit_browser_dlg.h"

#include <QLineEdit>
#include <QWheelEvent>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/thesaurus.h"
#include "forms/browser_target.h"
#include "forms/form_document.h"
#include "forms/form_view_helper.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/browse/query_browser_dlg.h"

namespace {

constexpr int IDC_FIND = 3206;
constexpr int IDC_LIST = 3205;
constexpr int IDC_PASTE = 3121;
constexpr int IDC_REPLACE = 3077;
constexpr int IDC_PROPERTIES = 3122;
constexpr int IDC_SEARCH = 3123;
constexpr int IDC_PRINT_LIST = 3129;
constexpr int IDC_CLOSE = 3070;
constexpr int IDC_PASTED = 3261;
constexpr UINT kHelpTopic = 2045;
constexpr uint16_t IDS_EDITING_BROWSER = 32860;     // "Editing Choices Browser"
constexpr uint16_t IDS_VALIDATION_BROWSER = 32914;  // "Validation Choices Browser"
constexpr uint16_t IDS_THESAURUS_MISSING = 16510;   // "Field '%s' uses a thesaurus as a validation list, ..."
using Dlg = CEditBrowserDlg;
constexpr int kSourceButtons[] = {Dlg::SOURCE_VALIDATION, Dlg::SOURCE_SUBSTITUTION, Dlg::SOURCE_THESAURUS,
                                  Dlg::SOURCE_LINKS};

// The button a source is shown on.
int ButtonOf(int source) {
  // A thesaurus serving as the validation list has no button of its own; OnSourceButton maps the
  // Validation button back the other way.
  return source == Dlg::SOURCE_VALIDATION_THESAURUS ? Dlg::SOURCE_VALIDATION : source;
}

// A term of a list that ignores leading articles keeps "a " as a word of
// its own: "a Tale" is pasted as "a. Tale".
void GuardLeadingArticle(std::string& term) {
  if (term.size() >= 2 && (term[0] == 'a' || term[0] == 'A') && term[1] == ' ') term = term.substr(0, 1) + "." + term.substr(1);
}

}  // namespace

BEGIN_MESSAGE_MAP(CEditBrowserDlg, CDialog)
  ON_WM_DESTROY()
  ON_EN_CHANGE(IDC_FIND, &CEditBrowserDlg::OnFindChanged)
  ON_BN_CLICKED(IDC_PASTE, &CEditBrowserDlg::OnPaste)
  ON_BN_CLICKED(IDC_REPLACE, &CEditBrowserDlg::OnReplace)
  ON_LBN_DBLCLK(IDC_LIST, &CEditBrowserDlg::OnDoubleClick)
  ON_CONTROL_RANGE(BN_CLICKED, Dlg::SOURCE_LINKS, Dlg::SOURCE_THESAURUS, &CEditBrowserDlg::OnSourceButton)
  ON_CONTROL_RANGE(BN_CLICKED, Dlg::SOURCE_SUBSTITUTION, Dlg::SOURCE_VALIDATION, &CEditBrowserDlg::OnSourceButton)
  ON_BN_CLICKED(IDC_PROPERTIES, &CEditBrowserDlg::OnProperties)
  ON_BN_CLICKED(IDC_SEARCH, &CEditBrowserDlg::OnSearch)
  ON_BN_CLICKED(IDC_PRINT_LIST, &CEditBrowserDlg::OnPrintList)
  ON_BN_CLICKED(IDC_CLOSE, &CEditBrowserDlg::OnClose)
  ON_MESSAGE(CEditBrowserDlg::WM_TAKE_FOCUS, &CEditBrowserDlg::OnTakeFocus)
END_MESSAGE_MAP()

CEditBrowserDlg::CEditBrowserDlg(CFormDocument& document, CDBCtx& db) : m_document(document), m_db(db) {
  SetTemplateId(IDD_EDITING);
  m_nIDHelp = kHelpTopic;
  // Single shot, so a run of keystrokes gives one search: OnFindChanged restarts the interval
  // while the user types and the search runs kFindDelay after the last change.
  m_findTimer.setSingleShot(true);
  m_findTimer.setInterval(kFindDelay);
  QObject::connect(&m_findTimer, &QTimer::timeout, [this] { FindNow(); });
}

CEditBrowserDlg::~CEditBrowserDlg() {
  if (IsOpen()) DestroyWindow();
}

// Picks the dialog template, so it must run before the window is created. The default command is
// what OnOK and a double click transfer with.
void CEditBrowserDlg::SetMode(int mode) {
  m_mode = mode;
  SetTemplateId(mode == CHOICES_EDITING ? IDD_EDITING : IDD_VALIDATION);
  m_defaultCommand = mode == CHOICES_EDITING ? IDC_PASTE : IDC_REPLACE;
}

// Call it before SetTarget: it sets the header that Retarget looks the field up in, but does not
// refresh an open browser itself. A view without a header falls back on the primary textbase.
void CEditBrowserDlg::SetOwnerView(CFormWindowViewHelper* helper) {
  m_helper = helper;
  m_header = helper && helper->GetHeader() ? const_cast<CDBHeader*>(helper->GetHeader()) : m_db.engPrimaryDBh();
  m_defaultCommand = m_mode == CHOICES_EDITING ? IDC_PASTE : IDC_REPLACE;
}

bool CEditBrowserDlg::Create() { return CDialog::Create(GetTemplateId(), nullptr); }

INT_PTR CEditBrowserDlg::DoModal() {
  SetMode(CHOICES_MODAL);
  return CDialog::DoModal();
}

// Retargeting needs the window's controls, so on a closed browser it is left pending for
// OnInitDialog. Setting the same target again changes nothing, which keeps the list position and
// the pasted count.
void CEditBrowserDlg::SetTarget(CBrowserTarget* target) {
  if (target == m_target) return;
  m_target = target;
  if (IsOpen())
    Retarget();
  else
    m_retargetPending = true;
}

void CEditBrowserDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_FIND, m_find);
}

bool CEditBrowserDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  m_list.Attach(this, CBigListBox::BLB_COPY_TO_FIND, &m_find);
  std::string caption;
  if (CTX* ctx = m_db.Ctx())
    wuLoadString(*ctx, caption, m_mode == CHOICES_MODAL ? IDS_VALIDATION_BROWSER : IDS_EDITING_BROWSER);
  m_caption = caption.empty() ? GetWindowText() : QString::fromStdString(caption);
  SetWindowText(m_caption);
  if (GetDlgItem(IDC_PASTE)) fwShowDlgItems(this, m_mode != CHOICES_MODAL, {IDC_PASTE});
  m_bindFailed = false;
  // Without a target set since the window was last closed, leftover view and target pointers are
  // dropped and the browser opens with no list.
  if (m_retargetPending) {
    m_retargetPending = false;
    Retarget();
  } else {
    m_helper = nullptr;
    m_target = nullptr;
  }
  m_sizer.Init(this, GetTemplateId(), 0);
  m_sizer.AddControls(true, {IDC_PASTE, IDC_REPLACE, IDC_PROPERTIES, IDC_SEARCH, IDC_PRINT_LIST, IDC_CLOSE,
                             ID_DIALOG_HELP});
  m_sizer.AddControls(false, {IDC_FIND, IDC_LIST});
  m_sizer.RestorePlacement();
  return true;
}

void CEditBrowserDlg::OnDestroy() {
  m_findTimer.stop();
  m_sizer.SavePlacement();
  // The list box drops its source before the source object is freed; the other order would leave
  // it with a dangling pointer.
  m_list.SetList(nullptr);
  m_xlist.RedirectList(nullptr, XLIST_NONE, 0);
  m_listSource.reset();
  ReleaseThesaurus();
  m_source = SOURCE_NONE;
  m_target = nullptr;
  m_helper = nullptr;
  m_retargetPending = false;
}

const FLDDEF* CEditBrowserDlg::Field() const { return m_header ? m_header->Field(m_field) : nullptr; }

// Rebuilds the browser for m_target in fixed steps: caption, buttons, the first source, the list,
// then the entry to find. Buttons must be set before BindList, since its fallback after a failed
// thesaurus presses a button that is enabled.
void CEditBrowserDlg::Retarget() {
  m_findTimer.stop();
  // 1. The field, its definition and its thesaurus.
  m_field = m_target ? m_target->GetFieldNumber() : 0;
  if (!m_header) m_header = m_db.engPrimaryDBh();
  const FLDDEF* field = Field();
  const bool thesaurusBound = m_header && field && m_header->getFldThesaurus(m_field).has_value();
  // 2. The caption.
  QString title = m_caption;
  if (const std::optional<std::string> name = m_target ? m_target->GetTargetName() : std::nullopt)
    title += QStringLiteral(": ") + QString::fromStdString(*name);
  SetWindowText(title);
  // 3. No source yet.
  fwEnableDlgItems(this, 0, {SOURCE_VALIDATION, SOURCE_SUBSTITUTION, SOURCE_THESAURUS, SOURCE_LINKS});
  fwCheckDlgButtons(this, 0, {SOURCE_VALIDATION, SOURCE_SUBSTITUTION, SOURCE_THESAURUS, SOURCE_LINKS});
  m_source = SOURCE_NONE;
  m_displayField = 0;
  // Holds the preferred source for opening: validation list, then substitution list, then
  // thesaurus. A field with a substitution list and a thesaurus but no validation list enables
  // both buttons and opens on substitution.
  int first = SOURCE_NONE;
  if (field) {
    const uint16_t valid = field->valid ? field->valid->flags : 0;
    if (field->type == FT_LINK) {
      // 4. A Link field: the linked textbase's keys.
      fwEnableDlgItems(this, 1, {SOURCE_LINKS});
      first = SOURCE_LINKS;
      // m_displayField stays 0 with a substitution list or another kind of target, and BindList
      // then lists the linked key field.
      if (field->flags & FF_SUBSTITUTION)
        fwEnableDlgItems(this, 1, {SOURCE_SUBSTITUTION});
      else if (m_target->GetTargetKind() == TARGET_LINK_EDIT_BOX)
        m_displayField = m_target->GetLinkDisplayField();
    } else {
      // 5. Its lists, and its thesaurus unless that is the validation list.
      if (valid & VF_USEVLIST) {
        fwEnableDlgItems(this, 1, {SOURCE_VALIDATION});
        first = (valid & VF_THESLIST) ? SOURCE_VALIDATION_THESAURUS : SOURCE_VALIDATION;
      }
      if (field->flags & FF_SUBSTITUTION) {
        fwEnableDlgItems(this, 1, {SOURCE_SUBSTITUTION});
        if (first == SOURCE_NONE) first = SOURCE_SUBSTITUTION;
      }
      if (thesaurusBound && !((valid & VF_USEVLIST) && (valid & VF_THESLIST))) {
        fwEnableDlgItems(this, 1, {SOURCE_THESAURUS});
        if (first == SOURCE_NONE) first = SOURCE_THESAURUS;
      }
    }
  }
  // 6. The list.
  m_bindFailed = false;
  BindList(first);
  // 7. and 8. The entry being edited, found at once; no pastes yet.
  if (!m_bindFailed && m_target && m_mode != CHOICES_EDITING) {
    const QString entry = QString::fromStdString(m_target->GetCurrentEntryText());
    // Writing Find through SetFindText starts no timer, so the search is started directly.
    SetFindText(entry);
    if (!entry.isEmpty()) {
      FindNow();
      m_list.SetFocus();
    } else if (CWnd* find = GetDlgItem(IDC_FIND)) {
      find->SetFocus();
    }
  }
  m_pasted = 0;
  ShowPasted();
  if (!GetDlgItemText(IDC_FIND).trimmed().isEmpty()) FindNow();
}

// The thesaurus comes from the header and is merely bound here, so it is unbound, not deleted; the
// line provider made for it goes too. With none bound it just clears the members.
void CEditBrowserDlg::ReleaseThesaurus() {
  if (m_thesaurus) m_thesaurus->unbindThesaurusField();
  m_thesaurus = nullptr;
  m_thesaurusLines.reset();
}

// Lets go of the old source first, then attaches the new one. m_source is set early and put back
// to SOURCE_NONE on failure, which turns off finding, transfer, printing and wheel paging until
// another source is bound. m_bindFailed is set just when the browser is about to close itself.
void CEditBrowserDlg::BindList(int source) {
  m_findTimer.stop();
  // 1. Properties and Search are for thesaurus lists only.
  fwEnableDlgItems(this, 0, {IDC_PROPERTIES, IDC_SEARCH});
  ReleaseThesaurus();
  m_list.SetList(nullptr);
  m_xlist.RedirectList(nullptr, XLIST_NONE, 0);
  m_listSource.reset();
  m_source = source;
  fwCheckDlgButtons(this, 0, {SOURCE_VALIDATION, SOURCE_SUBSTITUTION, SOURCE_THESAURUS, SOURCE_LINKS});
  const FLDDEF* field = Field();
  if (source == SOURCE_NONE || !field || !m_header) return;
  fwCheckDlgButtons(this, 1, {ButtonOf(source)});
  uint16_t listFlags = CBigListBox::BLB_COPY_TO_FIND;
  m_listHeader = m_header;
  STATUS status = ST_OK;
  if (source == SOURCE_SUBSTITUTION || source == SOURCE_VALIDATION) {
    // 2. The field's own lists.
    status = m_xlist.RedirectList(m_header, source == SOURCE_SUBSTITUTION ? XLIST_SUBSTITUTION : XLIST_VALIDATION,
                                  m_field);
  } else if (source == SOURCE_LINKS) {
    // 3. The linked textbase's key field, or its display field in key mode.
    CDBCtx& owner = m_header->DBCtx() ? *m_header->DBCtx() : m_db;
    m_listHeader = lnkGetLinkedTB(owner, m_field);
    const auto* link = std::get_if<LinkInfoEx>(&field->typeInfo);
    if (!m_listHeader || !link) {
      // Reported here against the textbase that owns the link; the general report below leaves
      // links out.
      fwCheckDbError(&owner, 0, nullptr, 1);
      status = ST_FAIL;
    } else if (m_displayField) {
      listFlags |= CBigListBox::BLB_LINKED;
      status = m_xlist.RedirectList(m_listHeader, XLIST_TERMS, m_displayField);
    } else {
      status = m_xlist.RedirectList(m_listHeader, XLIST_TERMS, link->field);
    }
    if (status == ST_OK) m_list.SetLinkField(link->field);
  } else {
    // 4. A thesaurus, the field's own or its validation list.
    CFldThesCtx* thesaurus = m_header->getThesCtx();
    CDBCtx& owner = m_header->DBCtx() ? *m_header->DBCtx() : m_db;
    status = thesaurus ? thesaurus->bindThesaurusField(owner, *m_header, m_field) : STATUS{ST_FAIL};
    if (status != ST_OK) {
      m_source = SOURCE_NONE;
      fwCheckDlgButtons(this, 0, {ButtonOf(source)});
      // A missing validation thesaurus has a message of its own that names the field; the stored
      // error is cleared after it instead of being reported as well.
      if (status == ST_NO_THESAURUS && source == SOURCE_VALIDATION_THESAURUS) {
        if (CTX* ctx = m_db.Ctx()) fwReportMessage(*ctx, FWMB_ERROR, IDS_THESAURUS_MISSING, field->name);
        if (CDBCtx* errors = m_header->getThesErrorDBCtx()) errors->ErrorDesc().Clear();
      } else {
        fwCheckDbError(thesaurus ? thesaurus->ErrorCtx() : m_header->getThesErrorDBCtx(), 0, nullptr, 1);
        // The field's other lists instead, pressed as the user would.
        if (source != SOURCE_VALIDATION_THESAURUS) {
          // Validation is tried before substitution, and a disabled button is passed over.
          // m_source is already SOURCE_NONE, so OnSourceButton will not dismiss the posted command
          // as a repeat. m_bindFailed stays false and the browser stays open.
          for (const int fallback : {SOURCE_VALIDATION, SOURCE_SUBSTITUTION}) {
            CWnd* button = GetDlgItem(fallback);
            if (button && button->IsWindowEnabled()) {
              PostMessage(WM_COMMAND, fallback);
              button->SetFocus();
              return;
            }
          }
        }
      }
      // Closing is posted because BindList may still be running inside Retarget and OnInitDialog;
      // the flag keeps Retarget from searching for the entry meanwhile.
      m_bindFailed = true;
      PostMessage(WM_COMMAND, IDC_CLOSE);
      return;
    }
    // Set after the binding succeeded, so ReleaseThesaurus unbinds what was really bound.
    m_thesaurus = thesaurus;
    m_thesaurusLines = std::make_unique<CThesaurusLines>(*thesaurus);
    status = m_xlist.RedirectList(thesaurus);
    // Unserved: Thesaurus Entry Properties and Search Thesaurus come with
    // the thesaurus windows (docSetBrowserThesaurusDialogs); until they are
    // installed the buttons are not offered.
    const BROWSERTHESAURUSDIALOGS& dialogs = docBrowserThesaurusDialogs();
    fwEnableDlgItems(this, dialogs.properties != nullptr, {IDC_PROPERTIES});
    fwEnableDlgItems(this, dialogs.search != nullptr, {IDC_SEARCH});
  }
  if (status != ST_OK) {
    if (source != SOURCE_LINKS) fwCheckDbError(m_header->DBCtx() ? m_header->DBCtx() : &m_db, 0, nullptr, 1);
    m_source = SOURCE_NONE;
    return;
  }
  // 5. The list, from its top.
  {
    CWaitCursor wait;
    if (m_xlist.Kind() == XLIST_SUBSTITUTION || m_xlist.Kind() == XLIST_VALIDATION)
      m_xlist.FileToList(1, 0);
    else
      m_xlist.LoadFromStart();
    m_listSource = std::make_unique<CXlistSource>(m_xlist, m_listHeader ? m_listHeader->DBCtx() : nullptr);
    // Attached again because the flags differ by source: a linked display field adds BLB_LINKED to
    // what OnInitDialog set.
    m_list.Attach(this, listFlags, &m_find);
    m_list.SetList(m_listSource.get(), m_thesaurusLines.get());
    m_xlist.SetFlags(XLF_REFRESH, true);
    m_list.ScrollToTop(0);
    m_list.SelectEntry(0);
    m_xlist.SetFlags(XLF_REFRESH, false);
  }
  // 6. What Find holds, found.
  if (!GetDlgItemText(IDC_FIND).trimmed().isEmpty()) FindNow();
}

void CEditBrowserDlg::RefreshSelection() {
  if (IsOpen()) m_list.SelectFirstIfNone();
}

void CEditBrowserDlg::SetFindText(const QString& text) {
  // Setting the text raises a change notification; the flag lets OnFindChanged tell it from
  // typing.
  m_settingFind = true;
  SetDlgItemText(IDC_FIND, text);
  m_settingFind = false;
}

void CEditBrowserDlg::OnFindChanged() {
  m_findTimer.stop();
  // The browser's own writes into Find (its list's, the target's entry)
  // are no typing.
  if (m_settingFind || (m_list.GetFlags() & CBigListBox::BLB_BUSY)) return;
  // Clearing Find leaves the list where it is, and the stop above has already dropped a search
  // still waiting.
  if (GetDlgItemText(IDC_FIND).trimmed().isEmpty()) return;
  m_findTimer.start();
}

void CEditBrowserDlg::FindNow() {
  m_findTimer.stop();
  FindPending(GetDlgItemText(IDC_FIND).trimmed());
}

void CEditBrowserDlg::FindPending(const QString& text) {
  if (text.isEmpty() || m_source == SOURCE_NONE) return;
  // A negative result is a failed find, told by a beep alone so typing can go on.
  if (m_list.FindTyped(&text) < 0) MessageBeep(MB_ICONEXCLAMATION);
}

void CEditBrowserDlg::OnOK() { Transfer(m_defaultCommand); }

void CEditBrowserDlg::OnCancel() { OnClose(); }

void CEditBrowserDlg::OnPaste() { Transfer(IDC_PASTE); }

void CEditBrowserDlg::OnReplace() { Transfer(IDC_REPLACE); }

void CEditBrowserDlg::OnDoubleClick() { Transfer(m_defaultCommand); }

// Shared by OK, double click, Paste and Replace, which differ in the command. A search still
// waiting must run first: with a term typed and Enter pressed within the delay, the selected row
// is still the earlier one and the wrong term would go into the target.
void CEditBrowserDlg::Transfer(unsigned command) {
  // 1. A find still waiting runs first.
  if (m_findTimer.isActive()) FindNow();
  if (!m_target || m_source == SOURCE_NONE) return;
  // 2. A paste needs a box whose entries are in order.
  if (command == IDC_PASTE && !m_target->CanReceiveTerm()) return;
  // 3. and 4. The term of the selected row.
  if (m_source == SOURCE_VALIDATION) m_list.SyncFromSelection();
  if (!m_list.SelectVisibleRow()) return;
  std::string term;
  // An empty term ends the transfer, so a Replace from here cannot blank the entry.
  if (m_list.GetSelectedTerm(m_source, term) < 0 || term.empty()) return;
  // 5. A list that ignores leading articles keeps the article apart.
  const FLDDEF* field = Field();
  if (m_source == SOURCE_LINKS && field && (field->indexFlags & IF_LEADING_ARTICLES)) GuardLeadingArticle(term);
  // 6. Into the target; only a term really put there counts.
  const int pasted = m_target->PasteTerm(term, command);
  m_list.SyncFromSelection();
  if (pasted) {
    ++m_pasted;
    ShowPasted();
  }
  if (command == IDC_PASTE)
    m_list.SetFocus();
  else if (CWnd* replace = GetDlgItem(IDC_REPLACE))
    replace->SetFocus();
}

// For terms that come from outside the list: it uses the default command of the mode, Paste while
// editing and Replace otherwise, counts a success as Transfer does, and returns what PasteTerm
// gave, or 0 without a target.
int CEditBrowserDlg::PasteThesaurusTerm(const std::string& term) {
  if (!m_target) return 0;
  const int pasted = m_target->PasteTerm(term, m_defaultCommand);
  if (pasted) {
    ++m_pasted;
    ShowPasted();
  }
  return pasted;
}

void CEditBrowserDlg::ShowPasted() { SetDlgItemText(IDC_PASTED, QString::number(m_pasted)); }

void CEditBrowserDlg::OnSourceButton(UINT id) {
  // SOURCE_ values double as control ids, so the id is the source, except that the Validation
  // button stands for two.
  int source = static_cast<int>(id);
  if (source == SOURCE_VALIDATION) {
    const FLDDEF* field = Field();
    if (field && field->valid && (field->valid->flags & VF_THESLIST)) source = SOURCE_VALIDATION_THESAURUS;
  }
  // Pressing the current source again would reload the list from its top. After a failed bind
  // m_source is SOURCE_NONE, so the button works as a retry.
  if (source == m_source) return;
  BindList(source);
}

void CEditBrowserDlg::OnProperties() {
  const BROWSERTHESAURUSDIALOGS& dialogs = docBrowserThesaurusDialogs();
  std::string term;
  if (!m_thesaurus || !dialogs.properties || m_list.GetSelectedTerm(m_source, term) < 0) return;
  if (const std::optional<std::string> chosen = dialogs.properties(this, *m_thesaurus, term)) {
    const QString text = QString::fromStdString(*chosen);
    m_list.FindTyped(&text);
  } else {
    m_list.SyncFromSelection();
  }
}

void CEditBrowserDlg::OnSearch() {
  const BROWSERTHESAURUSDIALOGS& dialogs = docBrowserThesaurusDialogs();
  if (!m_thesaurus || !dialogs.search) return;
  const std::optional<std::string> name = m_target ? m_target->GetTargetName() : std::nullopt;
  dialogs.search(this, *m_thesaurus, *this, name.value_or(std::string()));
}

void CEditBrowserDlg::OnPrintList() {
  m_findTimer.stop();
  CTX* ctx = m_db.Ctx();
  if (!ctx || m_source == SOURCE_NONE) return;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*ctx, this, nullptr);
  if (!job) return;
  {
    CWaitCursor wait;
    bool full = false;
    // The thesaurus is tested first because m_xlist is redirected to it too and would otherwise be
    // taken for the dump.
    if (m_thesaurus)
      full = m_thesaurus->DumpList(job->output) != ST_OK;
    else if (m_xlist.Kind() != XLIST_NONE)
      full = m_xlist.DumpList(job->output, 33, m_source == SOURCE_LINKS ? 1 : 0) != ST_OK;
    // full stands for whichever status other than ST_OK the dump gave, not just lack of space.
    if (full) fwCheckCtxError(*ctx);
  }
  // Runs after a failed dump too, so a job that was begun is ended.
  fwEndTextPrint(*job);
}

// Target and view are dropped before the window goes, so nothing is transferred to them during the
// closing. A modal browser ends its own loop; a modeless one is closed by the document.
void CEditBrowserDlg::OnClose() {
  m_findTimer.stop();
  m_helper = nullptr;
  m_target = nullptr;
  if (m_mode == CHOICES_MODAL)
    EndDialog(CHOICES_MODAL_END);
  else
    m_document.CloseChoicesBrowser(nullptr);
}

LRESULT CEditBrowserDlg::OnTakeFocus(WPARAM, LPARAM) {
  if (CWnd* list = GetDlgItem(IDC_LIST)) list->SetFocus();
  return 0;
}

bool CEditBrowserDlg::OnWidgetEvent(QEvent* event) {
  // The wheel pages the list wherever it turns over the browser.
  if (event->type() == QEvent::Wheel && m_source != SOURCE_NONE) {
    // One wheel event moves one page whatever its size: -120 and -240 both page down once. A
    // sideways turn has delta 0 and goes to the base class.
    const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
    if (delta != 0) {
      m_list.Scroll(delta < 0 ? SB_PAGEDOWN : SB_PAGEUP);
      return true;
    }
  }
  return CDialog::OnWidgetEvent(event);
}
