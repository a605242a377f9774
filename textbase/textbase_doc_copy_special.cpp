// CFvarTNGDoc: Copy Special, the document's copy of a field of the
// current record or set to the clipboard with an application's settings.
#include <QString>
#include <algorithm>

#include "app/application.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/state.h"
#include "engine/values.h"
#include "forms/form_view_helper.h"
#include "platform/framework/cmd_ui.h"
#include "textbase/copy_special.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr UINT ID_COPY_SPECIAL_1 = 32918;
constexpr UINT ID_COPY_SPECIAL_2 = 32963;

// The application (0 or 1) of a Copy Special command.
size_t ApplicationOf(UINT command) { return command == ID_COPY_SPECIAL_2 ? 1 : 0; }

}  // namespace

// Odd operations load settings and even ones copy; 1 and 2 serve application 0, 3 and 4
// application 1. For example, 3 gives application 1 and a remainder of 1, so it calls
// LoadCopySpecial(1). The range check also keeps the index within the two applications.
int CFvarTNGDoc::RunCopySpecial(int operation) {
  if (operation < 1 || operation > 4) return -1;
  const size_t application = operation <= 2 ? 0 : 1;
  return operation % 2 == 1 ? LoadCopySpecial(application) : CopySpecialToClipboard(application);
}

int CFvarTNGDoc::LoadCopySpecial(size_t application) {
  const uint32_t condition = application == 0 ? COND_COPY_SPECIAL_1 : COND_COPY_SPECIAL_2;
  const UINT command = application == 0 ? ID_COPY_SPECIAL_1 : ID_COPY_SPECIAL_2;
  // The state and the old settings go first, so every early return below leaves the command
  // disabled. A return of 0 does not mean settings were loaded: it also covers a textbase without
  // an INI file and a positive read result.
  SetState(condition, false);
  m_copySpecial[application].reset();
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return -1;
  std::string textbaseIni, programIni;
  if (taccess(TACC_EXISTS, m_db.TextbaseName(), m_db.TextbaseFolder(), FK_INI) != ST_OK) return 0;
  tcatfname(m_db.TextbaseName(), m_db.TextbaseFolder(), FK_INI, textbaseIni);
  tcatfname("quillon", g_engineCtx ? g_engineCtx->programIniDir : std::string(), FK_INI, programIni);
  auto settings = std::make_unique<COPYSPECIAL>();
  // The reader counts applications from 1, the array from 0.
  const int read = docReadCopySpecial(static_cast<int>(application) + 1, textbaseIni, programIni, *header, *settings);
  if (read != 0) return read < 0 ? -1 : 0;
  // Taken before the settings are moved into the member, after which the local pointer is empty.
  const QString menu = QString::fromStdString(settings->menuText);
  m_copySpecial[application] = std::move(settings);
  SetState(condition, true);
  SetMenuItemText(command, 1, menu.isEmpty() ? nullptr : &menu);
  return 0;
}

int CFvarTNGDoc::CopySpecialToClipboard(size_t application) {
  const COPYSPECIAL* settings = m_copySpecial[application].get();
  if (!settings) return -1;
  CCopySpecialText text(*settings);
  CFldVal reader;
  reader.Initialize(m_db);
  // The record's value as the window holds it (unsaved changes count),
  // else as stored; a record that cannot be read adds nothing.
  const auto add = [&](int32_t recno, const CFValueList* pending) {
    // A failed read clears its error and returns true, so a loop over the set goes on with the
    // next record. Only AddValue can return false and end it.
    if (reader.InitField(recno, settings->field, pending) != ST_OK) {
      m_db.ErrorDesc().Clear();
      return true;
    }
    return text.AddValue(reader.LoadField());
  };

  const UINT activeKind = WindowKindOf(GetActiveView());
  CFormWindowViewHelper* active = FormHelperOfKind(activeKind);
  if (active && (activeKind == KIND_DISPLAY || activeKind == KIND_EDIT)) {
    // Boxes that fail their check stop the copy before the clipboard is touched.
    if (activeKind == KIND_EDIT && active->CheckBoxesBeforeSave() != 0) return -1;
    // From a display or edit window just its own record is copied, whatever scope the settings
    // name.
    add(active->GetRecno(), active->GetValueList());
  } else {
    const CTBRSet* set = GetCurrentSet();
    const CRecSet* records = set ? set->getRecSet() : nullptr;
    if (!records || records->getSetCount() == 0) return -1;
    const CFValueList* pending = active ? active->GetValueList() : nullptr;
    if (settings->scope == COPYSCOPE_RECORD) {
      // A negative position, from a window without a place in the set, becomes 0, the first
      // record.
      int32_t position = std::max<int32_t>(0, GetActiveRecordPosition());
      const int32_t recno = set->getSetRecno(MOVE_AT, position);
      if (recno < 0) return -1;
      add(recno, pending);
    } else {
      // Sorted order needs both the sorted scope and an existing sort set; otherwise the records
      // come in the set's own order.
      const CRecSet* order = settings->scope == COPYSCOPE_SORTED && set->getSortSet() ? set->getSortSet() : records;
      for (int32_t i = 0; i < order->getSetCount(); ++i)
        if (!add(order->getRecno(i), pending)) break;
    }
  }
  if (CFvarTNGApp* app = fwGetApp()) app->CopyTextToClipboard(QString::fromStdString(text.Finish()));
  return 0;
}

// Menu commands map to the even, copying operations: 32918 gives 2 and 32963 gives 4.
void CFvarTNGDoc::OnCopySpecial(UINT id) { RunCopySpecial(ApplicationOf(id) == 0 ? 2 : 4); }

void CFvarTNGDoc::OnUpdateCopySpecial(CCmdUI* pCmdUI) {
  // LoadCopySpecial sets these conditions only once settings are stored, so an enabled item has
  // something to copy with.
  pCmdUI->Enable(TestState(ApplicationOf(pCmdUI->m_nID) == 0 ? COND_COPY_SPECIAL_1 : COND_COPY_SPECIAL_2) != 0);
}
