// "Save Element As".
#include "app/dialogs/save_object_dlg.h"

#include "app/app_context.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/util.h"
#include "platform/framework/control_notify.h"

namespace {

// Edits a working copy of a saved element's information and puts it back into the selection once
// the checks in OnOK have passed. This variable is shared by all the dialogs and read by the
// constructor, so SetTemplateId must come before construction; SetObjectInfo must come before the
// dialog runs, because OnInitDialog fills the controls from the copy. The click handlers change
// only the flags and leave it to ShowPlace to settle the dependent ones and redraw the boxes.
UINT g_nextTemplate = 2818;

constexpr int IDC_NAME = 3078;
constexpr int IDC_DESCRIPTION = 3119;
constexpr int IDC_PUBLIC = 3157;
constexpr int IDC_PRIVATE = 3158;
constexpr int IDC_BROWSE = 3683;
// The window uses of template 2817, each with its usage flag.
constexpr int IDC_DISPLAY = 3441;
constexpr int IDC_WEB_ONLY = 3446;
// OnUse and ShowPlace both walk this table. The ids must stay consecutive, 3441 to 3446, because
// the message map routes the clicks as one range from IDC_DISPLAY to IDC_WEB_ONLY.
constexpr struct {
  int id;
  uint16_t flag;
} kUses[] = {{IDC_DISPLAY, OBJF_DISPLAY}, {3442, OBJF_EDIT}, {3443, OBJF_REPORT},
             {3444, OBJF_REPORT_PRINT}, {3445, OBJF_WEB}, {IDC_WEB_ONLY, OBJF_WEB_ONLY}};
constexpr UINT kFormTemplate = 2817;
constexpr uint16_t kWindowUses = OBJF_DISPLAY | OBJF_EDIT | OBJF_REPORT;
// The web flags are left out because they cannot stand alone: ShowPlace clears them when no window
// use is set.
constexpr uint16_t kAnyUse = kWindowUses | OBJF_REPORT_PRINT;
constexpr uint16_t kTabularSelection = 0x0100;  // TBSELOBJ option of a tabular form
constexpr uint16_t IDS_NO_USE = 16810;          // "You must specify how this form is to be used."
constexpr uint16_t IDS_NOTHING_TYPED = 16755;   // "You have not typed anything in this box yet."
constexpr uint16_t IDS_BRACE_IN_NAME = 16555;   // "Set name cannot contain '{' or '}'."
constexpr uint16_t IDS_RESERVED_NAME = 16640;   // "The Basic names are reserved and cannot be used."
constexpr uint16_t IDS_NAME_TAKEN = 16995;      // "'%s' already exists. Please use a different name."
constexpr UINT kHelpForms = 2046;
constexpr UINT kHelpOthers = 2085;

// The standard object names no saved element may take.
constexpr size_t kReservedSlots[] = {1, 3, 4, 5};

// Titles by object kind: form, query screen, set, record skeleton.
constexpr uint16_t kTitles[] = {17584, 17585, 17587, 17586};

// The pointer is not tested here, so callers need g_engineCtx to be set.
CTX& Ctx() { return *g_engineCtx; }

}  // namespace

bool fwIsReservedObjectName(const CTX& ctx, std::string_view name) {
  const std::string folded = intlLowerCase(name);
  for (const size_t slot : kReservedSlots) {
    const std::string& reserved = ctx.stdObjectNames[slot];
    // A slot with no name is skipped; it would otherwise match an empty name.
    if (!reserved.empty() && intlLowerCase(reserved) == folded) return true;
  }
  return false;
}

// The first check that fails decides the message, and on a refusal the caller's name is left as it
// was. The checks see the whole typed name; it is cut to length only afterwards.
bool fwCheckObjectName(CWnd* dialog, int nameId, uint8_t kind, std::string& name) {
  std::string typed = dialog->GetDlgItemText(nameId).toStdString();
  uKillBlanks(typed);
  uint16_t refusal = 0;
  if (typed.empty())
    refusal = IDS_NOTHING_TYPED;
  else if (kind == OBJ_SET && typed.find_first_of("{}") != std::string::npos)
    refusal = IDS_BRACE_IN_NAME;
  else if (fwIsReservedObjectName(Ctx(), typed))
    refusal = IDS_RESERVED_NAME;
  if (refusal != 0) {
    fwReportMessage(Ctx(), FWMB_ERROR, refusal);
    fwFocusDlgItem(dialog, nameId);
    return false;
  }
  name = TBOBJINFO::FitName(typed);
  return true;
}

BEGIN_MESSAGE_MAP(CSaveObjectDlg, CDialog)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_PUBLIC, IDC_PRIVATE, &CSaveObjectDlg::OnPlace)
  ON_BN_CLICKED(IDC_BROWSE, &CSaveObjectDlg::OnBrowse)
  ON_CONTROL_RANGE(BN_CLICKED, IDC_DISPLAY, IDC_WEB_ONLY, &CSaveObjectDlg::OnUse)
END_MESSAGE_MAP()

void CSaveObjectDlg::SetTemplateId(UINT templateId) { g_nextTemplate = templateId; }

CSaveObjectDlg::CSaveObjectDlg(CWnd* parent) : CDialog(g_nextTemplate, parent) {}

// The pointers are kept, so the textbase and the selection must outlive the dialog. Without a
// textbase there is no header: the public place is then disabled and OnOK does not look for an
// element of the same name.
void CSaveObjectDlg::SetObjectInfo(CDBCtx* db, TBSELOBJ* selection) {
  m_db = db;
  m_header = db ? db->engPrimaryDBh() : nullptr;
  m_selection = selection;
  m_kind = selection ? selection->kind : 0;
  m_info = selection ? selection->choice : TBOBJINFO();
  m_original = m_info;
  m_nIDHelp = m_kind == OBJ_FORM ? kHelpForms : kHelpOthers;
}

bool CSaveObjectDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  // The titles are indexed by kind less one, so their order must follow the kind values. A kind
  // outside the range keeps the title it has.
  if (m_kind >= OBJ_FORM && m_kind <= OBJ_SKELETON) {
    const QString title = fwStringText(kTitles[m_kind - 1]);
    if (!title.isEmpty()) SetWindowText(title);
  }
  SetDlgItemText(IDC_NAME, QString::fromStdString(m_info.name));
  SetDlgItemText(IDC_DESCRIPTION, QString::fromStdString(m_info.description));
  const bool publicOK = m_header && tbfPublicOK(*m_header);
  // An empty name means there is no place chosen earlier to respect, so a default is set. Public
  // needs both the user's option and a textbase that allows it: with the option on but publicOK
  // false, the element starts as private. A named element keeps its flags.
  if (m_info.name.empty()) {
    const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
    const bool makePublic = options && options->SaveElementsPublic != 0 && publicOK;
    m_info.flags = static_cast<uint16_t>((m_info.flags & ~(OBJF_PUBLIC | OBJF_PRIVATE)) |
                                         (makePublic ? OBJF_PUBLIC : OBJF_PRIVATE));
  }
  fwEnableDlgItems(this, publicOK, {IDC_PUBLIC});
  // Browse lists the saved elements through the element dialog (code
  // 4761), which administration installs at start-up; a program without it
  // does not offer the button.
  DLGRUNDESC browse;
  fwGetEngineDialogProc(browse, DLGCODE_BROWSE_ELEMENTS);
  fwEnableDlgItems(this, browse.dialogProc != nullptr, {IDC_BROWSE});
  ShowPlace();
  return true;
}

void CSaveObjectDlg::ShowPlace() {
  // Only the public flag is read, so information with neither flag shows as private.
  const bool isPublic = (m_info.flags & OBJF_PUBLIC) != 0;
  CheckDlgButton(IDC_PUBLIC, isPublic ? 1 : 0);
  CheckDlgButton(IDC_PRIVATE, isPublic ? 0 : 1);
  if (GetTemplateId() != kFormTemplate) return;
  // The web uses need a window use, web only needs web, and a form only
  // for the web prints no reports.
  uint16_t& flags = m_info.flags;
  // The order matters, as each line relies on the one before. Take edit, web and web only set, and
  // the user clears edit: no window use is left, so this line drops both web flags, the third line
  // finds no web only and report printing is kept. Report printing dropped by web only does not
  // come back when web only is cleared.
  if (!(flags & kWindowUses)) flags &= static_cast<uint16_t>(~(OBJF_WEB | OBJF_WEB_ONLY));
  if (!(flags & OBJF_WEB)) flags &= static_cast<uint16_t>(~OBJF_WEB_ONLY);
  if (flags & OBJF_WEB_ONLY) flags &= static_cast<uint16_t>(~OBJF_REPORT_PRINT);
  for (const auto& use : kUses) CheckDlgButton(use.id, (flags & use.flag) ? 1 : 0);
  const bool tabular = m_selection && (m_selection->option & kTabularSelection);
  fwEnableDlgItems(this, !tabular, {IDC_DISPLAY, 3442});
  fwEnableDlgItems(this, !(flags & OBJF_WEB_ONLY), {3444});
  fwEnableDlgItems(this, (flags & kWindowUses) != 0, {3445});
  fwEnableDlgItems(this, (flags & OBJF_WEB) != 0, {IDC_WEB_ONLY});
}

void CSaveObjectDlg::OnUse(UINT id) {
  for (const auto& use : kUses) {
    if (static_cast<int>(id) != use.id) continue;
    // The flag follows the state of the box instead of being flipped, so the two agree whatever
    // the flag was before.
    if (IsDlgButtonChecked(use.id))
      m_info.flags |= use.flag;
    else
      m_info.flags &= static_cast<uint16_t>(~use.flag);
  }
  ShowPlace();
}

void CSaveObjectDlg::OnPlace(UINT id) {
  const uint16_t owner = id == IDC_PUBLIC ? OBJF_PUBLIC : OBJF_PRIVATE;
  // Both bits are cleared before one is set, so that an element is never public and private at
  // once.
  m_info.flags = static_cast<uint16_t>((m_info.flags & ~(OBJF_PUBLIC | OBJF_PRIVATE)) | owner);
  ShowPlace();
}

void CSaveObjectDlg::OnBrowse() {
  // The element dialog is given the selection itself, not the working copy; the name and
  // description typed here stay as they are.
  if (m_selection) fwRunEngineDialog(Ctx(), this, DLGCODE_BROWSE_ELEMENTS, m_selection);
  fwFocusDlgItem(this, IDC_NAME);
}

void CSaveObjectDlg::OnOK() {
  // The name goes into the working copy before the later checks. A refusal further down keeps the
  // dialog open, and the next OK reads both boxes again.
  if (!fwCheckObjectName(this, IDC_NAME, m_kind, m_info.name)) return;
  std::string description = GetDlgItemText(IDC_DESCRIPTION).toStdString();
  uKillBlanks(description);
  m_info.description = TBOBJINFO::FitName(description, TBOBJINFO::kDescriptionChars);
  // Unchanged information skips the search for an existing element; an element saved again as it
  // was would otherwise find itself and be refused as taken. The comparison needs m_original,
  // which no handler changes.
  const bool same = m_info.Equal(m_original);
  if (!same && m_header && tbfObjectExists(*m_header, m_kind, m_info)) {
    if (m_selection) m_selection->ClearObjList();
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NAME_TAKEN, m_info.name);
    fwFocusDlgItem(this, IDC_NAME);
    return;
  }
  if (GetTemplateId() == kFormTemplate && !(m_info.flags & kAnyUse)) {
    fwReportMessage(Ctx(), FWMB_ERROR, IDS_NO_USE);
    fwFocusDlgItem(this, IDC_DISPLAY);
    return;
  }
  if (m_selection) m_selection->choice = m_info;
  EndDialog(IDOK);
}
