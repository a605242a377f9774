// CFormWindowViewHelper: the form-script events and the prompted texts.
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_view_helper.h"

namespace {

// Being 0, this mask matches no bit in AreFormEventsEnabled, so record and form events have no
// switch of their own there, unlike the box events with DISP_BOX_EVENTS.
constexpr uint16_t kFormEvents = 0;  // mask of the record and form events

// The function-local static is built on the first call, so the asker can be set from other
// start-up code without depending on initialisation order.
FORMPROMPTASKER& PromptAsker() {
  static FORMPROMPTASKER asker;
  return asker;
}

}  // namespace

void frmSetPromptAsker(FORMPROMPTASKER asker) { PromptAsker() = std::move(asker); }

// A bit of the mask that is set in the display options turns the event off, not on. A running
// write job or an empty script also disables events.
int CFormWindowViewHelper::AreFormEventsEnabled(uint16_t mask) const {
  if (m_displayOptions & DISP_NO_FORM_EVENTS) return 0;
  if (m_context->writeJob) return 0;
  if (m_displayOptions & mask) return 0;
  return m_context->scriptText.empty() ? 0 : 1;
}

int CFormWindowViewHelper::RunFormScript(const std::string& procedure) {
  CScriptHost* host = m_context->scriptHost.get();
  // A script that never started runs nothing: the action goes on.
  if (!host || host->State() == CScriptHost::HOST_IDLE) return 1;
  return host->RunProcedure(procedure);
}

// A disabled event answers 1, the same as a script that was never started, so callers go on with
// their action.
int CFormWindowViewHelper::FireEvent(const char* procedure, uint16_t mask) {
  if (!AreFormEventsEnabled(mask)) return 1;
  return RunFormScript(procedure);
}

// A host that has left the idle state means that the form was opened before, so onFormOpen is not
// run a second time. StartScript has to come first, because RunFormScript runs nothing on an idle
// host; if it fails, the answer is 0.
int CFormWindowViewHelper::FireFormOpen() {
  const CScriptHost* host = m_context->scriptHost.get();
  if (!AreFormEventsEnabled(kFormEvents) || (host && host->State() != CScriptHost::HOST_IDLE)) return 1;
  if (!m_context->StartScript()) return 0;
  return RunFormScript("onFormOpen");
}

int CFormWindowViewHelper::FireFormClose() {
  if (!AreFormEventsEnabled(kFormEvents) || !m_context->namedObjectsAdded) return 1;
  return RunFormScript("onFormClose");
}

int CFormWindowViewHelper::QueryCloseForm() { return FireFormClose() ? 1 : 0; }

int CFormWindowViewHelper::FireRecordOpen() {
  // The record was laid out when it was loaded: only a procedure that ran
  // can have changed what the boxes show.
  const CScriptHost* host = m_context->scriptHost.get();
  if (!AreFormEventsEnabled(kFormEvents) || !host || host->State() == CScriptHost::HOST_IDLE) return 1;
  // The answer is kept across the layout, which is done whatever the procedure answered.
  const int answer = RunFormScript("onRecordOpen");
  Relayout(0);
  return answer;
}

int CFormWindowViewHelper::FireRecordSave() { return FireEvent("onRecordSave", kFormEvents); }
int CFormWindowViewHelper::FireRecordSaved() { return FireEvent("onRecordSaved", kFormEvents); }
int CFormWindowViewHelper::FireRecordNew() { return FireEvent("onRecordNew", kFormEvents); }
int CFormWindowViewHelper::FireRecordDelete() { return FireEvent("onRecordDelete", kFormEvents); }
int CFormWindowViewHelper::FireRecordOmit() { return FireEvent("onRecordOmit", kFormEvents); }
int CFormWindowViewHelper::FireRecordDuplicate() { return FireEvent("onRecordDuplicate", kFormEvents); }
int CFormWindowViewHelper::FireQueryExecute() { return FireEvent("onQueryExecute", kFormEvents); }
int CFormWindowViewHelper::FireQueryExecuted() { return FireEvent("onQueryExecuted", kFormEvents); }
int CFormWindowViewHelper::FireFormClear() { return FireEvent("onFormClear", kFormEvents); }

// Box procedures are named by the box: no length limit applies to the name.
int CFormWindowViewHelper::FireBoxFocus(const CBox& box) {
  if (box.m_name.empty()) return 1;
  // The joined name is a temporary that lives until the end of this full expression, so the
  // pointer is valid for the whole FireEvent call. A box named "Title" runs "Title_onFocus".
  return FireEvent((box.m_name + "_onFocus").c_str(), DISP_BOX_EVENTS);
}

int CFormWindowViewHelper::FireBoxBlur(const CBox& box) {
  if (box.m_name.empty()) return 1;
  return FireEvent((box.m_name + "_onBlur").c_str(), DISP_BOX_EVENTS);
}

int CFormWindowViewHelper::AskPromptedText() {
  // These are addresses of items inside the boxes, so items must not be added or removed until the
  // last question has been answered.
  std::vector<FBOXITEM*> prompts;
  auto collect = [&](CBoxList* list) {
    for (const auto& box : list->Boxes())
      for (FBOXITEM& item : box->m_items)
        if (item.type == ITEM_PROMPT) prompts.push_back(&item);
  };
  collect(GetBoxList(BOXLIST_RECORD));
  if (m_windowKind == KIND_PRINTING) collect(GetBoxList(BOXLIST_MARGIN));
  // Run numbers count from 1 and answers from 0: the prompt with run number 1 has its answer at
  // index 0. Record boxes come before margin boxes.
  for (size_t i = 0; i < prompts.size(); ++i) prompts[i]->runNumber = static_cast<uint8_t>(i + 1);
  // The answers are resized and blanked before the early return, so that a form without prompts
  // keeps none from an earlier run.
  m_context->promptAnswers.assign(prompts.size(), std::string());
  if (prompts.empty()) return 0;
  for (size_t i = 0; i < prompts.size(); ++i) {
    // A designer asks nothing and shows the prompt's own text in angle brackets as its answer.
    if (m_windowKind == KIND_FORM_DESIGNER) {
      m_context->promptAnswers[i] = "<" + prompts[i]->text + ">";
      continue;
    }
    // Cancel Report: the form does not start, nothing is output.
    if (PromptAsker() && !PromptAsker()(m_windowKind, prompts[i]->text, m_context->promptAnswers[i])) return -1;
  }
  return 0;
}
