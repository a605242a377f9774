// CQueryBrowserDlg: the index browser.
#include "textbase/browse/query_browser_dlg.h"

#include <QComboBox>
#include <QLineEdit>

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/text_print_job.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "engine/textfile.h"
#include "engine/thesaurus.h"
#include "forms/browser_target.h"
#include "forms/form_document.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/sets/saved_sets.h"

namespace {

constexpr int IDC_FIND = 3206;
constexpr int IDC_LIST = 3205;
constexpr int IDC_LIST_LABEL = 3207;
constexpr int IDC_FIELD = 3202;
constexpr int IDC_FIELD_LABEL = 3203;
constexpr int IDC_LIST_SHOWS = 3591;
constexpr int IDC_PASTE = 3121;
constexpr int IDC_PROPERTIES = 3122;
constexpr int IDC_SEARCH = 3123;
constexpr int IDC_PRINT_LIST = 3129;
constexpr int IDC_CLOSE = 3070;
constexpr int IDC_PASTED = 3261;
constexpr UINT kHelpTopic = 2031;
// OnPaste puts this in place of a plain blank. In UTF-8 it takes two bytes where the blank took
// one, so the pasted term is a byte longer than the indexed one.
constexpr const char* kNoBreakSpace = "\u00A0";

// Word lists of these types start at the first letter: the words of
// numbers, codes and names would fill the top of the list with digits and
// marks.
bool WordsFromFirstLetter(uint8_t type) {
  switch (type) {
    case FT_TEXT: case FT_IMAGE: case FT_UDC: case FT_LINK: case FT_CODE: case FT_AUTO_ID: case FT_CALL_NUMBER:
    case FT_RICH_TEXT:
      return true;
    default:
      return false;
  }
}

// The exact-term paste keeps a term's words together, except in
// classification and code fields, whose blanks are their own.
bool JoinsFirstBlank(uint8_t type) { return type != FT_UDC && type != FT_CODE; }

// The function-local static is built on first use, so installing the dialogs works however early
// it is called. Both members start empty, which callers read as "not offered".
BROWSERTHESAURUSDIALOGS& ThesaurusDialogs() {
  static BROWSERTHESAURUSDIALOGS dialogs;
  return dialogs;
}

// Focusing the Find edit selects its whole text.
class SelectAllOnFocus : public QObject {
 public:
  // The edit is the filter's Qt parent and deletes it along with itself, so nobody keeps or frees
  // the pointer made in OnInitDialog.
  explicit SelectAllOnFocus(QLineEdit* edit) : QObject(edit), edit_(edit) { edit->installEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The selection waits for the next turn of the event loop: a mouse click that brings the focus
    // sets the cursor after FocusIn and would undo a selection made here. With the edit as
    // context, the call is dropped if the edit is destroyed first.
    if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, edit_, [edit = edit_] { edit->selectAll(); });
    return false;
  }

 private:
  QLineEdit* edit_;
};

}  // namespace

// Replaces both dialogs at once. A browser already open enables or disables its buttons by the new
// pair only when it next shows a list, but OnProperties and OnSearch look the pair up on each
// click.
void docSetBrowserThesaurusDialogs(BROWSERTHESAURUSDIALOGS dialogs) { ThesaurusDialogs() = std::move(dialogs); }

const BROWSERTHESAURUSDIALOGS& docBrowserThesaurusDialogs() { return ThesaurusDialogs(); }

// Terms and words have neighbouring ids (3051 and 3052) and share one range. The thesaurus button
// is 1014, so it gets a range of its own, which still hands its id to OnListKind as the kind of
// list.
BEGIN_MESSAGE_MAP(CQueryBrowserDlg, CDialog)
  ON_WM_DESTROY()
  ON_EN_CHANGE(IDC_FIND, &CQueryBrowserDlg::OnFindChanged)
  ON_BN_CLICKED(IDC_PASTE, &CQueryBrowserDlg::OnPaste)
  ON_LBN_DBLCLK(IDC_LIST, &CQueryBrowserDlg::OnPaste)
  ON_CBN_SELCHANGE(IDC_FIELD, &CQueryBrowserDlg::OnFieldChanged)
  ON_CONTROL_RANGE(BN_CLICKED, BROWSE_TERMS, BROWSE_WORDS, &CQueryBrowserDlg::OnListKind)
  ON_CONTROL_RANGE(BN_CLICKED, BROWSE_THESAURUS, BROWSE_THESAURUS, &CQueryBrowserDlg::OnListKind)
  ON_BN_CLICKED(IDC_PROPERTIES, &CQueryBrowserDlg::OnProperties)
  ON_BN_CLICKED(IDC_SEARCH, &CQueryBrowserDlg::OnSearch)
  ON_BN_CLICKED(IDC_PRINT_LIST, &CQueryBrowserDlg::OnPrintList)
  ON_BN_CLICKED(IDC_CLOSE, &CQueryBrowserDlg::OnClose)
END_MESSAGE_MAP()

CQueryBrowserDlg::CQueryBrowserDlg(CFormDocument& document, CDBCtx& db) : m_document(document), m_db(db) {
  SetTemplateId(IDD);
  m_nIDHelp = kHelpTopic;
  m_findTimer.setSingleShot(true);
  m_findTimer.setInterval(kFindDelay);
  // Starting a running single-shot timer begins its interval again, so a burst of typing ends in
  // one search. The timer is a member, so the connection cannot outlive the browser that the
  // lambda captures.
  QObject::connect(&m_findTimer, &QTimer::timeout, [this] { FindNow(); });
}

CQueryBrowserDlg::~CQueryBrowserDlg() {
  // The window has to go while the members still exist, because OnDestroy works on the list, the
  // sizer and the timer.
  if (IsOpen()) DestroyWindow();
}

bool CQueryBrowserDlg::Create() { return CDialog::Create(IDD, nullptr); }

void CQueryBrowserDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Control(pDX, IDC_LIST, m_list);
  DDX_Control(pDX, IDC_FIND, m_find);
}

bool CQueryBrowserDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The template's caption is kept so that SetTarget builds each title from it; appending to the
  // current title would pile up the names of earlier targets.
  m_caption = GetWindowText();
  m_list.Attach(this, CBigListBox::BLB_COPY_TO_FIND, &m_find);
  if (auto* edit = qobject_cast<QLineEdit*>(m_find.GetWidget())) new SelectAllOnFocus(edit);
  m_sizer.Init(this, IDD, 0);
  m_sizer.AddControls(true, {IDC_PASTE, IDC_PROPERTIES, IDC_SEARCH, IDC_PRINT_LIST, IDC_CLOSE, ID_DIALOG_HELP});
  m_sizer.AddControls(false, {IDC_FIND, IDC_LIST, IDC_FIELD});
  m_sizer.RestorePlacement();
  EnableThesaurusButtons(false);
  ShowPasted();
  return true;
}

// The list lets go of its source before the source's scroller is emptied and the thesaurus lines
// are freed, since it was given plain pointers to them. Clearing the target matters too: SetTarget
// ignores an unchanged target, so a reopened window would otherwise stay empty for the same box.
void CQueryBrowserDlg::OnDestroy() {
  m_findTimer.stop();
  m_sizer.SavePlacement();
  m_list.SetList(nullptr);
  m_xlist.RedirectList(nullptr, XLIST_NONE, 0);
  if (m_thesaurus) m_thesaurus->unbindThesaurusField();
  m_thesaurus = nullptr;
  m_thesaurusLines.reset();
  m_target = nullptr;
  m_owner = nullptr;
  m_header = nullptr;
}

// Create the window first. A target taken while it is closed is only stored, and passing the same
// pointer again later returns at the first test without filling the lists.
void CQueryBrowserDlg::SetTarget(CBrowserTarget* target) {
  if (target == m_target) return;
  m_target = target;
  if (!IsOpen() || !target) return;
  QString title = m_caption;
  if (const std::optional<std::string> name = target->GetTargetName())
    title += QStringLiteral(": ") + QString::fromStdString(*name);
  SetWindowText(title);
  const uint8_t kind = target->GetTargetKind();
  m_setsMode = kind == TARGET_SETS_BOX;
  if (QComboBox* combo = fwComboOf(this, IDC_FIELD)) {
    if (kind == TARGET_QUERY_BOX || kind == TARGET_COMMAND_QUERY)
      target->FillFieldList(*combo);
    else
      combo->clear();
  }
  m_pasted = 0;
  m_first = true;
  ShowPasted();
  Refill();
}

void CQueryBrowserDlg::Refill() {
  m_findTimer.stop();
  // What Find holds is looked for in the new list; showing the list puts
  // its first entry into Find, so it is taken first.
  const QString pending = GetDlgItemText(IDC_FIND).trimmed();
  if (m_setsMode) {
    RefillSets();
  } else {
    ChooseField();
    const FLDDEF* field = m_header ? m_header->Field(m_field) : nullptr;
    const bool terms = field && (field->indexFlags & IF_TERM);
    const bool words = field && (field->indexFlags & IF_WORD);
    // The thesaurus is offered only for a field that also has a term index. A true terms flag also
    // proves that m_header is not null, so the order of this test must stay.
    const bool thesaurus = terms && m_header->getFldThesaurus(m_field).has_value();
    fwEnableDlgItems(this, 1, {IDC_LIST_LABEL, IDC_FIELD_LABEL, IDC_FIELD, IDC_LIST_SHOWS});
    fwEnableDlgItems(this, terms, {BROWSE_TERMS});
    fwEnableDlgItems(this, words, {BROWSE_WORDS});
    fwEnableDlgItems(this, thesaurus, {BROWSE_THESAURUS});
    fwCheckDlgButtons(this, 0, {BROWSE_TERMS, BROWSE_WORDS, BROWSE_THESAURUS});
    // Terms win when a field has both indexes. The thesaurus is not shown by itself; it takes a
    // click on its button.
    if (terms)
      ShowList(BROWSE_TERMS);
    else if (words)
      ShowList(BROWSE_WORDS);
  }
  FindPending(pending);
}

void CQueryBrowserDlg::FindPending(const QString& text) {
  if (!text.isEmpty() && m_list.FindTyped(&text) < 0) MessageBeep(MB_ICONEXCLAMATION);
}

void CQueryBrowserDlg::RefillSets() {
  fwEnableDlgItems(this, 0, {IDC_LIST_LABEL, IDC_FIELD_LABEL, IDC_FIELD, IDC_LIST_SHOWS, BROWSE_TERMS, BROWSE_WORDS,
                             BROWSE_THESAURUS});
  fwCheckDlgButtons(this, 0, {BROWSE_TERMS, BROWSE_WORDS, BROWSE_THESAURUS});
  EnableThesaurusButtons(false);
  if (m_thesaurus) m_thesaurus->unbindThesaurusField();
  m_thesaurus = nullptr;
  m_thesaurusLines.reset();
  m_list.SetList(nullptr);
  m_xlist.RedirectList(nullptr, XLIST_NONE, 0);
  m_list.Attach(this, CBigListBox::BLB_PLAIN, &m_find);
  TBSELOBJ sets;
  sets.kind = OBJ_SET;
  if (CDBHeader* header = m_db.engPrimaryDBh(); header && tbfGetSelectableObjects(*header, sets, SELOBJ_ANY) != ST_OK)
    m_db.ErrorDesc().Clear();  // none: an empty list says so
  m_sets.clear();
  // OnPaste uses the list's row number as an index into m_sets, so this vector must hold the same
  // sets in the same order as the rows shown.
  for (const TBOBJINFO& set : sets.entries)
    if (!set.name.empty()) m_sets.push_back(set);
  m_list.FillObjectList(sets);
  m_listKind = BROWSE_SETS;
  m_list.SelectFirstIfNone();
}

void CQueryBrowserDlg::ChooseField() {
  const QComboBox* combo = fwComboOf(this, IDC_FIELD);
  const int index = combo && combo->currentIndex() >= 0 ? combo->currentIndex() : 0;
  const uint32_t data = combo && index < combo->count() ? combo->itemData(index).toUInt() : 0;
  // Each combo entry packs two numbers: the field in the low 16 bits, the link field in the high
  // 16. For example, 0x0003000C gives field 12 reached through link field 3. A link field of 0
  // means the primary textbase, which is also the result for an empty combo.
  m_field = static_cast<uint16_t>(data & 0xFFFF);
  m_linkField = static_cast<uint16_t>(data >> 16);
  m_header = m_linkField ? lnkGetLinkedTB(m_db, m_linkField) : m_db.engPrimaryDBh();
  if (!m_header) fwCheckDbError(&m_db, 0, nullptr, 1);  // a linked textbase out of reach
}

void CQueryBrowserDlg::ShowList(int kind) {
  EnableThesaurusButtons(false);
  if (m_thesaurus) m_thesaurus->unbindThesaurusField();
  m_thesaurus = nullptr;
  m_thesaurusLines.reset();
  if (!m_header) return;
  m_listKind = kind;
  fwCheckDlgButtons(this, 0, {BROWSE_TERMS, BROWSE_WORDS, BROWSE_THESAURUS});
  fwCheckDlgButtons(this, 1, {kind});
  std::optional<QString> fromLetter;
  if (kind == BROWSE_THESAURUS) {
    CFldThesCtx* thesaurus = m_header->getThesCtx();
    CDBCtx& owner = m_header->DBCtx() ? *m_header->DBCtx() : m_db;
    if (!thesaurus || thesaurus->bindThesaurusField(owner, *m_header, m_field) != ST_OK) {
      // Reported, then the terms or the words instead; with neither the
      // browser has nothing to show and closes.
      if (thesaurus) fwCheckDbError(thesaurus->ErrorCtx(), 0, nullptr, 1);
      fwCheckDlgButtons(this, 0, {BROWSE_TERMS, BROWSE_WORDS, BROWSE_THESAURUS});
      // The buttons' enabled state, set by Refill, tells which indexes the field has. The fallback
      // goes one level deep, as only the thesaurus branch calls ShowList again. Closing is posted,
      // not done here, because the callers still search the list after this returns.
      if (GetDlgItem(BROWSE_TERMS)->IsWindowEnabled())
        ShowList(BROWSE_TERMS);
      else if (GetDlgItem(BROWSE_WORDS)->IsWindowEnabled())
        ShowList(BROWSE_WORDS);
      else
        PostMessage(WM_COMMAND, IDC_CLOSE);
      return;
    }
    if (m_xlist.RedirectList(thesaurus) != ST_OK) return;  // bound, but no list: the list stays
    m_thesaurus = thesaurus;
    m_thesaurusLines = std::make_unique<CThesaurusLines>(*thesaurus);
    EnableThesaurusButtons(true);
    m_xlist.LoadFromStart();
  } else {
    if (m_xlist.RedirectList(m_header, kind == BROWSE_TERMS ? XLIST_TERMS : XLIST_WORDS, m_field) != ST_OK) {
      fwCheckDbError(&m_db, 0, nullptr, 1);
      return;
    }
    const FLDDEF* field = m_header->Field(m_field);
    if (kind == BROWSE_WORDS && field && WordsFromFirstLetter(field->type) && m_db.Ctx()) {
      const char32_t letter = intlLeastAlpha(*m_db.Ctx());
      fromLetter = QString::fromUcs4(&letter, 1);
      // This loads the rows around the letter; the FindTyped call at the end then selects the
      // entry. Without a letter the list opens at its first row.
      m_xlist.LoadAround(fromLetter->toStdString());
    } else {
      m_xlist.LoadFromStart();
    }
  }
  CWaitCursor wait;
  m_list.Attach(this, CBigListBox::BLB_COPY_TO_FIND, &m_find);
  m_list.SetList(&m_source, m_thesaurusLines.get());
  if (fromLetter) {
    m_list.FindTyped(&*fromLetter);
  } else {
    m_list.ScrollToTop(0);
    m_list.SelectEntry(0);
  }
}

std::string CQueryBrowserDlg::FindText() const { return GetDlgItemText(IDC_FIND).trimmed().toStdString(); }

void CQueryBrowserDlg::OnFindChanged() {
  // Stopping first means that emptying Find also cancels a search still waiting. With "c", "a",
  // "t" typed 300 ms apart, one search runs, 1000 ms after the "t".
  m_findTimer.stop();
  // The list writes its current entry into Find: that is no typing.
  if ((m_list.GetFlags() & CBigListBox::BLB_BUSY) || FindText().empty()) return;
  m_findTimer.start();
}

void CQueryBrowserDlg::FindNow() {
  m_findTimer.stop();
  FindPending(GetDlgItemText(IDC_FIND).trimmed());
}

void CQueryBrowserDlg::OnFieldChanged() { Refill(); }

void CQueryBrowserDlg::OnListKind(UINT id) {
  const QString pending = GetDlgItemText(IDC_FIND).trimmed();
  ShowList(static_cast<int>(id));
  FindPending(pending);
}

void CQueryBrowserDlg::OnOK() { OnPaste(); }

void CQueryBrowserDlg::OnCancel() { OnClose(); }

void CQueryBrowserDlg::OnClose() { m_document.CloseIndexBrowser(nullptr); }

void CQueryBrowserDlg::OnPaste() {
  // A search still waiting is run now; otherwise Paste within a second of typing would take the
  // row selected before.
  if (m_findTimer.isActive()) FindNow();
  if (!m_target || !m_list.SelectVisibleRow()) return;
  std::string term;
  if (m_setsMode) {
    // The name as the set has it, not as cut from its row.
    const int32_t row = m_list.GetCurrent();
    if (row < 0 || row >= static_cast<int32_t>(m_sets.size())) return;
    term = m_sets[static_cast<size_t>(row)].name;
  } else if (m_list.GetSelectedTerm(m_listKind, term) < 0 || term.empty()) {
    return;
  }
  if (m_listKind == BROWSE_TERMS) {
    const FLDDEF* field = m_header ? m_header->Field(m_field) : nullptr;
    const size_t blank = term.find(' ');
    // Only the first blank changes: in "heart attack rate" the one after "heart" is replaced and
    // the second stays. Thesaurus terms, words and set names skip this step.
    if (field && JoinsFirstBlank(field->type) && blank != std::string::npos) term.replace(blank, 1, kNoBreakSpace);
  }
  Paste(std::move(term), m_listKind == BROWSE_TERMS || m_listKind == BROWSE_THESAURUS);
  m_list.SetFocus();
}

int CQueryBrowserDlg::Paste(std::string term, bool equals) {
  // The count rises only when the target accepts the term, and the return value is the number
  // pasted, 0 or 1.
  if (!m_target || !m_target->PasteQueryTerm(term, equals, m_first, m_field, m_linkField)) return 0;
  ++m_pasted;
  ShowPasted();
  return 1;
}

int CQueryBrowserDlg::PasteThesaurusTerm(const std::string& term) { return Paste(term, true); }

void CQueryBrowserDlg::ShowPasted() { SetDlgItemText(IDC_PASTED, QString::number(m_pasted)); }

void CQueryBrowserDlg::EnableThesaurusButtons(bool on) {
  // Unserved: Thesaurus Entry Properties and Search Thesaurus come with the
  // thesaurus windows (docSetBrowserThesaurusDialogs); until they are
  // installed the buttons are not offered.
  const BROWSERTHESAURUSDIALOGS& dialogs = ThesaurusDialogs();
  fwEnableDlgItems(this, on && dialogs.properties != nullptr, {IDC_PROPERTIES});
  fwEnableDlgItems(this, on && dialogs.search != nullptr, {IDC_SEARCH});
}

void CQueryBrowserDlg::OnProperties() {
  const BROWSERTHESAURUSDIALOGS& dialogs = ThesaurusDialogs();
  std::string term;
  if (!m_thesaurus || !dialogs.properties || m_list.GetSelectedTerm(m_listKind, term) < 0) return;
  // A term chosen in the dialog is only looked up in the list; pasting it remains a separate step.
  if (const std::optional<std::string> chosen = dialogs.properties(this, *m_thesaurus, term)) {
    const QString text = QString::fromStdString(*chosen);
    m_list.FindTyped(&text);
  } else {
    m_list.SyncFromSelection();
  }
}

void CQueryBrowserDlg::OnSearch() {
  const BROWSERTHESAURUSDIALOGS& dialogs = ThesaurusDialogs();
  if (!m_thesaurus || !dialogs.search) return;
  const std::optional<std::string> name = m_target ? m_target->GetTargetName() : std::nullopt;
  // The browser passes itself as the target, so terms picked in the search dialog come back
  // through Paste as exact terms and are counted.
  dialogs.search(this, *m_thesaurus, *this, name.value_or(std::string()));
}

void CQueryBrowserDlg::OnPrintList() {
  m_findTimer.stop();
  CTX* ctx = m_db.Ctx();
  CDBHeader* primary = m_db.engPrimaryDBh();
  if (!ctx || !primary) return;
  std::unique_ptr<TEXTPRINTJOB> job = fwBeginTextPrint(*ctx, this, nullptr);
  if (!job) return;
  {
    CWaitCursor wait;
    bool full = false;
    if (m_setsMode) {
      txtfPutS("\r\n", job->output);
      for (const TBOBJINFO& set : m_sets) {
        docWriteSetDescription(*primary, set, job->output);
        // Output is checked after each set, so the loop ends at the first one that no longer fits.
        if ((full = tnospace(job->output))) break;
      }
    } else if (m_thesaurus) {
      full = m_thesaurus->DumpList(job->output) != ST_OK;
    } else if (m_xlist.Kind() != XLIST_NONE) {
      full = m_xlist.DumpList(job->output, 33, 1) != ST_OK;
    }
    // A failure is reported, but the job is still ended below, once the wait cursor's block has
    // closed.
    if (full) fwCheckCtxError(*ctx);
  }
  fwEndTextPrint(*job);
}
