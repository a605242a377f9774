// CFvarTNGDoc: the texts the document puts on the main frame's status bar,
// and what scripts read of the document.
#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "forms/surface/design_util_view_helper.h"
#include "forms/surface/position_status.h"
#include "textbase/admin_services.h"
#include "textbase/status_texts.h"
#include "textbase/textbase_doc.h"

namespace {

// The slots of the designers' readouts, by POSSTAT_* part.
constexpr int kDesignSlots[] = {16, 13, 11, 12, 14, 15};

void SetSlot(int slot, const std::string& text) {
  if (CMainFrame* main = fwGetMainFrame()) main->SetStatusText(slot, QString::fromStdString(text));
}

}  // namespace

void docShowStatusSlot1(const std::string& text) { SetSlot(STATUS_SLOT_SET, text); }

// The image windows' slot of status layout 7.
void CFvarTNGDoc::ShowImageStatus(const QString& text) { SetSlot(6, text.toStdString()); }

void CFvarTNGDoc::ShowValidationStatus(uint16_t field, int entry) {
  (void)entry;  // every entry of a field is validated alike
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !g_engineCtx) return;
  // The summary of a field's validation is administration's
  // (admDescribeFieldValidation, installed at start-up); without it nothing
  // can be said of the field, so nothing is shown.
  if (!docHasValidationDescriber()) {
    SetSlot(STATUS_SLOT_VALIDATION, std::string());
    return;
  }
  std::string text;
  if (!docDescribeFieldValidation(*header, field, text) || text.empty()) text = docNoValidationText(*g_engineCtx);
  SetSlot(STATUS_SLOT_VALIDATION, text);
}

void CFvarTNGDoc::ShowMenuBoxStatus(const QString& text) {
  if (CMainFrame* main = fwGetMainFrame()) main->SetStatusText(STATUS_SLOT_MENU_BOX, text);
}

// The designers' readouts of the selected box, one at a time: the layout
// surface formats them.
void CFvarTNGDoc::ShowDesignStatus(const POSITIONSTATUS& status, std::initializer_list<int> parts) {
  CMainFrame* main = fwGetMainFrame();
  if (!main || !g_engineCtx) return;
  const std::array<QString, 6> texts = desPositionStatusTexts(*g_engineCtx, status);
  for (int part : parts) main->SetStatusText(kDesignSlots[part], texts[static_cast<size_t>(part)]);
}

void CFvarTNGDoc::ShowDesignMinStatus(int32_t value) {
  POSITIONSTATUS status;
  status.minLines = value;
  ShowDesignStatus(status, {POSSTAT_MIN});
}

void CFvarTNGDoc::ShowDesignMaxStatus(int32_t value) {
  POSITIONSTATUS status;
  status.maxLines = value;
  ShowDesignStatus(status, {POSSTAT_MAX});
}

void CFvarTNGDoc::ShowDesignBoxStatus(uint16_t kindTextId, uint16_t sectionId, int number) {
  POSITIONSTATUS status;
  status.kindNameId = kindTextId;
  status.areaNameId = sectionId;
  status.areaLevel = number;
  ShowDesignStatus(status, {POSSTAT_KIND, POSSTAT_AREA});
}

void CFvarTNGDoc::ShowDesignXStatus(double value) {
  POSITIONSTATUS status;
  status.x = value;
  ShowDesignStatus(status, {POSSTAT_X});
}

void CFvarTNGDoc::ShowDesignYStatus(double value) {
  POSITIONSTATUS status;
  status.y = value;
  ShowDesignStatus(status, {POSSTAT_Y});
}

void CFvarTNGDoc::ShowPrintFormStatus(const TBOBJINFO* form) {
  CMainFrame* main = fwGetMainFrame();
  if (!main || !g_engineCtx) return;
  const QString text = QString::fromStdString(docPrintFormText(*g_engineCtx, form));
  main->SetIdleMessage(&text);
}

// --- what scripts read ---

int32_t CFvarTNGDoc::recordCount() {
  CDBHeader* header = m_db.engPrimaryDBh();
  if (!header) return 0;
  header->Database().TotRecs();
  return header->Database().getRecordTotal(1);
}

bool CFvarTNGDoc::isThesaurus() const {
  const CDBHeader* header = m_db.engPrimaryDBh();
  return header && (header->options & TBOPT_THESAURUS);
}
