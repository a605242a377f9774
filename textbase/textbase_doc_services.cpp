// CFvarTNGDoc: where the document's own work needs what the subsystems
// above it registered (textbase/doc_commands.h): the routing of their
// commands, stopping output, the idle slices, the view helpers of their
// windows, and File > New's part of the document.
#include "platform/framework/cmd_target.h"
#include "textbase/doc_commands.h"
#include "textbase/report_window.h"
#include "textbase/sets/refresh_sets.h"
#include "textbase/textbase_doc.h"
#include "textbase/view_helpers.h"

bool CFvarTNGDoc::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  // A registered command comes before the message maps, as the handlers
  // of the document's own map would.
  if (docRouteCommand(*this, id, code, cmdUI, info)) return true;
  return CTextbaseDocBase::OnCmdMsg(id, code, cmdUI, info);
}

int CFvarTNGDoc::StopReportOutput(bool confirm) {
  // A write job first (the writer asks), then the report window.
  if (const auto& stopWriting = docServices().stopWriting) {
    const int stopped = stopWriting(*this, confirm);
    if (stopped >= 0) return stopped;
  }
  // Report formatting stops without a question, and the window stays with
  // what it has formatted.
  if (CReportWindow* report = ReportWindow()) return report->StopFormatting(false, true);
  return 1;
}

bool CFvarTNGDoc::DoIdleWork() {
  const auto& idleWork = docServices().idleWork;
  return idleWork && idleWork(*this);
}

CPersistentViewHelper* CFvarTNGDoc::GetPreviewSourceView() const {
  return m_nPreviewSourceKind ? GetViewHelperOfKind(m_nPreviewSourceKind) : nullptr;
}

std::unique_ptr<DBEDIT> CFvarTNGDoc::DefineNewTextbase(const std::string& server, int32_t databaseId,
                                                       bool definitionFile) {
  const auto& define = docServices().defineNewTextbase;
  return define ? define(*this, server, databaseId, definitionFile) : nullptr;
}

int16_t CFvarTNGDoc::CreateTextbaseFiles(DBEDIT& request) {
  const auto& create = docServices().createTextbaseFiles;
  return create ? create(*this, request) : -1;
}

CPersistentViewHelper* docViewHelperOf(CView* view) {
  const auto& helperOf = docServices().viewHelperOf;
  return helperOf ? helperOf(view) : nullptr;
}

std::unique_ptr<CRefreshSetsPrinter> docRefreshedSetsPrinter(CView* view) {
  const auto& printer = docServices().refreshedSetsPrinter;
  return printer ? printer(view) : nullptr;
}
