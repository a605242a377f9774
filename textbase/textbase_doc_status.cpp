// CFvarTNGDoc: the texts the document puts on the main frame's status bar,
// and what scripts read of the document.
#include "app/app_context.h"
#include "app/application.h"
#include "app/frames/main_frame.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "textbase/admin_services.h"
#include "textbase/status_texts.h"
#include "textbase/textbase_doc.h"

namespace {

// The designers' readouts of the selected box (STATUS_SLOT_MIN_LINES is
// 11, STATUS_SLOT_BOX_KIND 16).
constexpr int kSlotMax = 12;
constexpr int kSlotSection = 13;
constexpr int kSlotX = 14;
constexpr int kSlotY = 15;

void SetSlot(int slot, const std::string& text) {
  if (CMainFrame* main = fwGetMainFrame()) main->SetStatusText(slot, QString::fromStdString(text));
}

}  // namespace

void docShowStatusSlot1(const std::string& text) { SetSlot(STATUS_SLOT_SET, text); }

void CFvarTNGDoc::ShowValidationStatus(uint16_t field, int entry) {
  (void)entry;  // every entry of a field is validated alike
  const CDBHeader* header = m_db.engPrimaryDBh();
  if (!header || !g_engineCtx) return;
  // Unserved: the summary of a field's validation is administration's
  // (admDescribeFieldValidation, "Textbase administration"); until it is
  // installed nothing can be said of the field, so nothing is shown.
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

void CFvarTNGDoc::ShowDesignMinStatus(int32_t value) {
  if (g_engineCtx) SetSlot(STATUS_SLOT_MIN_LINES, docDesignMinText(*g_engineCtx, value));
}

void CFvarTNGDoc::ShowDesignMaxStatus(int32_t value) {
  if (g_engineCtx) SetSlot(kSlotMax, docDesignMaxText(*g_engineCtx, value));
}

void CFvarTNGDoc::ShowDesignBoxStatus(uint16_t kindTextId, uint16_t sectionId, int number) {
  if (!g_engineCtx) return;
  std::string kind;
  if (kindTextId) wuLoadString(*g_engineCtx, kind, kindTextId);
  SetSlot(STATUS_SLOT_BOX_KIND, kind);
  SetSlot(kSlotSection, docDesignSectionText(*g_engineCtx, sectionId, number));
}

void CFvarTNGDoc::ShowDesignXStatus(double value) {
  if (g_engineCtx) SetSlot(kSlotX, docDesignXText(*g_engineCtx, value));
}

void CFvarTNGDoc::ShowDesignYStatus(double value) {
  if (g_engineCtx) SetSlot(kSlotY, docDesignYText(*g_engineCtx, value));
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
