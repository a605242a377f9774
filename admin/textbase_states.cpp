// The Change Indexing Mode dialog and Dump Textbase States.
#include "admin/textbase_states.h"

#include <cstdio>

#include "app/application.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/textbase_doc_base.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/maintenance.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "textbase/admin_services.h"

namespace {

constexpr uint8_t kImmediate = 4, kShared = 8, kDeferred = 1;
constexpr uint16_t kDefaultModeChangeable = 0x1;  // the header's default-options bit

// The engine states the dump lists, in its order.
constexpr uint32_t kEnablingStates[] = {0x80000001, 0x80000002, 0x80000003, 0x80000004, 0x80000005, 0x80000007,
                                        0x80000008, 0x80000009, 0x8000000A, 0x8000000F, 0x80000011, 0x80000012};
constexpr uint32_t kDisablingStates[] = {0x1,      0x2,      0x8,       0x10,      0x40,      0x80,       0x200,
                                         0x400,    0x800,    0x8000,    0x40000,   0x80000,   0x100000,   0x800000,
                                         0x1000000, 0x2000000, 0x10000000, 0x20000000, 0x40000000};
struct Semaphore {
  int number;
  const char* name;
};
constexpr Semaphore kSemaphores[] = {{SEM_SLOTUSED, "SLOTUSED"}, {SEM_EXCLUSIVE, "EXCLUSIVE"}, {SEM_DBDEF, "DBDEF"},
                                     {SEM_RECDATA, "RECDATA"},   {SEM_INDEX, "INDEX"},         {SEM_XLISTS, "XLISTS"},
                                     {SEM_TBOBJ, "TBOBJ"},       {SEM_POSTDEFER, "POSTDEFER"}};
// The element kinds whose locks are listed (sets are never locked).
constexpr uint8_t kLockedKinds[] = {OBJ_FORM, OBJ_QUERY_SCREEN, OBJ_SKELETON};

std::string Line(const char* format, auto... args) {
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, args...);
  return buffer;
}

}  // namespace

// --- Change Indexing Mode ---

CAskIndexModeDlg::CAskIndexModeDlg(CWnd* parent) : CDialog(IDD, parent) { m_nIDHelp = kHelpTopic; }

void CAskIndexModeDlg::SetTextbase(CDBCtx* dbctx, CDBHeader* header, INDEXMODECHOICE* choice) {
  m_dbctx = dbctx;
  m_header = header;
  m_choice = choice;
}

bool CAskIndexModeDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  if (!m_choice) return true;
  const uint8_t mode = m_choice->mode;
  CheckDlgButton(mode == kImmediate ? IDC_IMMEDIATE : mode == kShared ? IDC_SHARED : IDC_DEFERRED, 1);
  CheckDlgButton(IDC_DEFAULT, m_choice->makeDefault ? 1 : 0);
  SetDlgItemText(IDC_NOTE, QString());
  const bool primary = m_header && m_header->primary;
  // The engine gives full access (no master password, or the master
  // password) no rights bits: it may do all a password permits. Exclusive
  // access must also be allowed by the textbase.
  const bool fullAccess = m_header && (m_header->accessLevel == PWL_NO_MASTER || m_header->accessLevel == PWL_MASTER);
  const bool exclusive = primary && (m_header->options & TBOPT_EXCLUSIVE_OK) &&
                         (fullAccess || (m_header->rights & PWR_EXCLUSIVE));
  const bool defaultChangeable = primary && (m_header->defaultOptions & kDefaultModeChangeable);
  fwEnableDlgItems(this, exclusive ? 1 : 0, {IDC_IMMEDIATE});
  fwEnableDlgItems(this, defaultChangeable ? 1 : 0, {IDC_DEFAULT});
  return true;
}

void CAskIndexModeDlg::OnOK() {
  if (m_choice) {
    m_choice->mode = IsDlgButtonChecked(IDC_IMMEDIATE) ? kImmediate : IsDlgButtonChecked(IDC_SHARED) ? kShared : kDeferred;
    m_choice->makeDefault = IsDlgButtonChecked(IDC_DEFAULT) != 0;
  }
  CDialog::OnOK();
}

int admPromptIndexMode(CDBCtx& dbctx, CDBHeader& header, INDEXMODECHOICE& choice) {
  CAskIndexModeDlg dialog;
  dialog.SetTextbase(&dbctx, &header, &choice);
  return static_cast<int>(dialog.DoModal());
}

// --- Dump Textbase States ---

std::string admTextbaseStatesText(CFvarTNGApp& app, CDBCtx* dbctx) {
  CDBHeader* header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  std::string text;
  // The embedded store numbers no users: the count of sessions stands in.
  const int32_t users = header ? acfGetUserCount(header->Database()) : 0;
  text += Line("User ID:%d\r\n", static_cast<int>(static_cast<int16_t>(users)));
  text += "Enabling states:\r\n";
  for (uint32_t state : kEnablingStates)
    text += Line("%#0lx %d\r\n", static_cast<unsigned long>(state), static_cast<int>(app.TestCurrentState(state)));
  text += "Disabling states:\r\n";
  for (uint32_t state : kDisablingStates)
    text += Line("%#0lx %d\r\n", static_cast<unsigned long>(state), static_cast<int>(app.TestCurrentState(state)));
  if (!header) {
    text += "Primary DB semaphores\r\nNone\r\n";
    return text;
  }
  text += Line("bLnkSwitchPrimary=%d\r\n", dbctx->SecondaryActive() ? 1 : 0);
  text += "Primary DB semaphores\r\n";
  text += dbctx->TestAbortFlag() ? "Abort flag: ON\r\n" : "Abort flag: OFF\r\n";
  CFVDatabase& db = header->Database();
  for (const Semaphore& sem : kSemaphores) {
    SEMSTATE state;
    if (acfGetSemaphoreState(db, sem.number, state) != ST_OK) {
      dbctx->ErrorDesc().Clear();
      continue;
    }
    if (!state.holder.empty())
      text += Line("%s LOCKED\r\n", sem.name);
    else
      text += Line("%s UNLOCKED %d\r\n", sem.name, static_cast<int>(state.useCount));
  }
  std::vector<LOCKEDRECORD> locks;
  if (db.GetLockedRecords(locks) == ST_OK) {
    for (const LOCKEDRECORD& lock : locks) text += Line("Record %ld LOCKED\r\n", static_cast<long>(lock.recno));
  } else {
    dbctx->ErrorDesc().Clear();
  }
  for (uint8_t kind : kLockedKinds) {
    TBSELOBJ objects;
    objects.kind = kind;
    if (tbfGetSelectableObjects(*header, objects, SELOBJ_ALL) != ST_OK) {
      dbctx->ErrorDesc().Clear();
      continue;
    }
    for (const TBOBJINFO& info : objects.entries)
      if (acfIsLockedObject(*header, info))
        text += Line("objID=%d '%s' LOCKED\r\n", static_cast<int>(info.objectId), info.name.c_str());
  }
  return text;
}

CDumpTBStates::CDumpTBStates(std::string text, CWnd* parent) : CDialog(IDD, parent), m_text(std::move(text)) {}

bool CDumpTBStates::OnInitDialog() {
  CDialog::OnInitDialog();
  QString shown = QString::fromStdString(m_text);
  shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  SetDlgItemText(IDC_TEXT, shown);
  return true;
}

void admOnDumpTextbaseStates(CFvarTNGApp& app) {
  CTextbaseDocBase* document = app.GetCurrentDocument();
  CDumpTBStates dialog(admTextbaseStatesText(app, document ? document->GetDBCtx() : nullptr));
  dialog.DoModal();
}
