// CEditingViewHelper: the commands that work on the current box: new
// entries and entry marks, the current date and time, a series, and the
// spelling check of the whole form.
#include "app/app_context.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/dialogs/insert_series_dlg.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "editing/editing_view_helper.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "forms/boxes/edit_box.h"
#include "platform/framework/message_box.h"
#include "platform/spelling/spelling_service.h"

namespace {

constexpr uint16_t IDS_FORM_END_REACHED = 17235;  // "%p has reached the end of the form. Do you want to continue ..."
constexpr uint16_t IDS_SPELL_TOTALS = 16928;      // "Spell Check made %lu changes in %d fields."
constexpr char kSpellingGroup[] = "Software\\Trellic\\Wintertree\\SSCE";

}  // namespace

// Null both when there is no current box and when it is of another class, so each caller tests the
// result before using it.
CEditBox* CEditingViewHelper::CurrentEditBox() { return dynamic_cast<CEditBox*>(GetCurrentBox(true, true)); }

int CEditingViewHelper::CanAddEntry(int flag) {
  CBox* box = GetCurrentBox(false, true);
  return box ? box->CanAddEntry(flag, 1) : 0;
}

void CEditingViewHelper::InsertCurrentDate() {
  if (CEditBox* box = CurrentEditBox()) box->InsertDateTime(1);
}

void CEditingViewHelper::InsertCurrentTime() {
  if (CEditBox* box = CurrentEditBox()) box->InsertDateTime(0);
}

int CEditingViewHelper::InsertEntryMark() {
  CEditBox* box = CurrentEditBox();
  if (!box) {
    MessageBeep(MB_ICONEXCLAMATION);
    return -1;
  }
  box->InsertEntrySeparator();
  return 0;
}

int CEditingViewHelper::InsertSeries(const CDBHeader& header) {
  CEditBox* box = CurrentEditBox();
  if (!box || !m_ctx) {
    MessageBeep(MB_ICONEXCLAMATION);
    return -1;
  }
  // A box whose present value fails validation gets no series; this stops before the dialog opens.
  if (box->ValidateValue(0, 0) == -1) return -1;
  const FBOXITEM* item = nullptr;
  // The first field item of the box decides which field the series is for; a box without one is
  // left alone.
  for (const FBOXITEM& i : box->m_items)
    if (i.IsFieldItem()) {
      item = &i;
      break;
    }
  if (!item) return -1;
  const FLDDEF* field = header.Field(item->field);
  SERIESDESC series;
  series.fieldNo = item->field;
  series.dateMode = field && field->type == FT_DATE ? 1 : 0;
  series.unit = series.dateMode ? uint8_t{SERIES_DAYS} : uint8_t{SERIES_NUMBERS};
  // A cancelled dialog and a count of zero or less end alike: -1, with the box untouched.
  if (fwRunEngineDialog(*m_ctx, fwGetMainFrame(), DLGCODE_INSERT_SERIES, &series) != IDOK || series.count <= 0)
    return -1;
  box->InsertSeries(header, series);
  return 0;
}

void CEditingViewHelper::SpellCheckForm() {
  spelling::CSpellingService& service = spelling::CSpellingService::Instance();
  service.SetSettingsGroup(kSpellingGroup);
  CDBHeader* header = EditHeader();
  if (header && !header->SCSettingsRead()) header->ReadSCSettings();
  CBox* start = m_currentBox ? m_currentBox : GetFirstTabBox(false);
  if (!start || !m_ctx) return;
  // Decided once, from the starting box: with a selection there, that box alone is checked and the
  // walk below ends after one pass.
  const bool selectionMode = start->IsEditableNow() && start->HasSelection();
  int selectionStart = 0, selectionEnd = 0;
  if (selectionMode) start->GetSel(selectionStart, selectionEnd);
  // Tells whether a box is to be checked. A selection skips the tests for field, text and SC_SKIP,
  // but never those for an editable CEditBox without a forced value.
  const auto checked = [&](CBox& box) {
    if (!box.IsEditableNow() || box.HasForcedValue() || !dynamic_cast<CEditBox*>(&box)) return false;
    if (selectionMode) return true;
    const int field = box.GetEditFieldNumber();
    if (field <= 0 || !box.HasText()) return false;
    const std::vector<uint8_t>& settings = header ? header->spelling : std::vector<uint8_t>();
    // Field numbers start at 1 and the settings at 0, so field 3 reads settings[2]; a field past
    // the end of the list has no setting and is checked.
    return !(static_cast<size_t>(field) <= settings.size() && (settings[static_cast<size_t>(field) - 1] & SC_SKIP));
  };
  CBox* first = GetFirstTabBox(false);
  bool wrapped = false;
  bool asked = false;
  uint32_t total = 0;
  int fields = 0;
  CBox* box = start;
  for (;;) {
    bool goOn = true;
    if (checked(*box)) {
      // Asked once at most, and only when a box past the form's end really needs checking.
      if (wrapped && !asked) {
        asked = true;
        if (fwAskQuestion(*m_ctx, IDS_FORM_END_REACHED) != IDYES) break;
      }
      int changes = 0;
      // The cast relies on checked() having tested the class. Changes are counted even when a zero
      // result ends the walk.
      goOn = static_cast<CEditBox*>(box)->SpellCheck(changes) != 0;
      total += static_cast<uint32_t>(changes);
      if (changes > 0) ++fields;
    }
    if (selectionMode) {
      // Only the selection: it is put back, from its start to the caret.
      start->SetSel(selectionStart, start->GetCaretIndex(), false);
      break;
    }
    if (!goOn) break;
    CBox* next = GetNextTabBox(box, true, false);
    if (!next || next == start) break;
    // Starting at box 3 of 5, the walk goes 3, 4, 5, then wraps to 1 and 2. Starting at the first
    // box, it ends above before this can be set.
    if (next == first && start != first) wrapped = true;
    // Focus may not move, for instance when the box being left keeps it; the walk then stops.
    // Boxes with a forced value are passed over without taking focus.
    if (!next->HasForcedValue()) {
      next->OnGotFocus();
      if (CurrentBox() != next) break;
    }
    box = next;
  }
  start->OnGotFocus();
  fwReportMessage(*m_ctx, FWMB_INFORMATION, IDS_SPELL_TOTALS, total, fields);
  // The service is a shared instance, so the ignored words are dropped here lest they carry over
  // into the next check.
  service.ResetIgnoreList();
}
