// CFvarTNGDoc: the HTML application windows: the Applications items, the
// fixed HTML windows and the script menu commands that open them.
#include "app/application.h"
#include "app/frames/child_frame.h"
#include "app/frames/main_frame.h"
#include "app/window_kinds.h"
#include "platform/framework/cmd_ui.h"
#include "platform/framework/view.h"
#include "textbase/html_apps.h"
#include "textbase/textbase_doc.h"

namespace {

// The web-service commands and the window kind each opens.
struct WebServiceCommand {
  UINT command;
  UINT kind;
};
constexpr WebServiceCommand kWebServiceCommands[] = {
    {33072, KIND_WEB_SERVICE},        // TrellicNet > Place Order
    {33076, KIND_WEB_SERVICE_SETUP},  // TrellicNet > Configure...
    {33083, KIND_CATALOG_WEB_PAGES},  // TrellicNet > Catalog Web Pages...
};

CChildFrame* FrameOf(CView* view) { return view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr; }

}  // namespace

// Loads the list for this textbase's folder and name first, because the Applications menu is then
// built from the names just read. Without a main frame the list is still loaded.
void CFvarTNGDoc::ReloadAppList() {
  m_appList.Load(m_db.TextbaseFolder(), m_db.TextbaseName());
  if (CMainFrame* main = fwGetMainFrame()) main->GetMenus().BuildApplicationsMenu(m_appList.Names());
}

// Accepts a window kind or an Applications command id; docAppEntryOfKind turns either into a list
// index, and a negative index opens nothing.
CView* CFvarTNGDoc::OpenAppWindow(UINT kindOrCommand, const std::string* address, const APPWINDOWPARAM& parameter) {
  const int index = docAppEntryOfKind(kindOrCommand);
  if (index < 0) return nullptr;
  // The list is matched against the document's present views before entry.windows is read, since
  // the code below uses the front pointer as a live view.
  m_appList.KeepOnly(GetViews());
  HTMLAPPENTRY& entry = m_appList.Entry(static_cast<size_t>(index));
  // An entry limited to one window gets its open window back, restored and brought forward. The
  // address and parameter of this call are not applied to it.
  if (!entry.windows.empty() && !entry.several) {
    CView* view = entry.windows.front();
    if (CChildFrame* frame = FrameOf(view)) {
      frame->RestoreIfIconic();
      frame->MDIActivate();
    }
    return view;
  }
  // An entry with kind 0 opens as a general HTML application. The setup window's kind goes to
  // CreateViewOfKind as it is; other kinds are first mapped to their template.
  const UINT kind = entry.kind ? entry.kind : KIND_HTML_APPLICATION;
  CView* view = CreateViewOfKind(kind == KIND_WEB_SERVICE_SETUP ? kind : docAppTemplateOfKind(kind));
  if (!view) return nullptr;
  // Registered before OpenApplication runs, so the entry handed to the window already lists it.
  entry.windows.push_back(view);
  // A given address replaces the one kept in the entry and so outlasts this call; null leaves the
  // kept one in place.
  if (address) entry.address = *address;
  if (auto* window = dynamic_cast<CHTMLAppWindow*>(view)) window->OpenApplication(*this, entry, parameter);
  return view;
}

// With skipSeveral, an entry that allows several windows gives null even when some are open, as
// the front one would be an arbitrary pick.
CView* CFvarTNGDoc::FindAppWindow(UINT kind, bool skipSeveral) {
  const int index = docAppEntryOfKind(kind);
  if (index < 0) return nullptr;
  m_appList.KeepOnly(GetViews());
  const HTMLAPPENTRY& entry = m_appList.Entry(static_cast<size_t>(index));
  if (entry.windows.empty() || (skipSeveral && entry.several)) return nullptr;
  return entry.windows.front();
}

int CFvarTNGDoc::ActivateAppWindow(UINT kind, int how) {
  CView* view = FindAppWindow(kind, false);
  CChildFrame* frame = FrameOf(view);
  if (!frame) return 0;
  // A minimized window is restored for any value of `how` except maximize. One that is not
  // minimized keeps its size unless maximize or restore is asked for.
  if (IsViewIconic(view))
    frame->ShowWindow(how == APPWIN_MAXIMIZE ? SW_SHOWMAXIMIZED : SW_RESTORE);
  else if (how == APPWIN_MAXIMIZE)
    frame->ShowWindow(SW_SHOWMAXIMIZED);
  else if (how == APPWIN_RESTORE)
    frame->ShowWindow(SW_RESTORE);
  frame->MDIActivate();
  return 1;
}

void CFvarTNGDoc::UnregisterAppView(CView* view) { m_appList.Unregister(view); }

CView* CFvarTNGDoc::OpenFunctionDescriptorWindow(CFunctionDescriptor& function) {
  APPWINDOWPARAM parameter;
  // Only the address is passed on, so the descriptor stays the caller's and must live at least
  // through the call.
  parameter.function = &function;
  switch (function.FunctionCode()) {
    case FUNCTION_HTML_APPLICATION: return OpenAppWindow(KIND_HTML_APPLICATION, nullptr, parameter);
    case FUNCTION_WEB_SERVICE: return OpenAppWindow(KIND_WEB_SERVICE, nullptr, parameter);
    case FUNCTION_CATALOG: return OpenAppWindow(KIND_CATALOG_WEB_PAGES, nullptr, parameter);
    default: return nullptr;
  }
}

// --- the commands ---

void CFvarTNGDoc::OnApplication(UINT id) { OpenAppWindow(id, nullptr, APPWINDOWPARAM()); }

void CFvarTNGDoc::OnWebService(UINT id) {
  for (const WebServiceCommand& command : kWebServiceCommands) {
    if (command.command != id) continue;
    APPWINDOWPARAM parameter;
    parameter.command = id;
    OpenAppWindow(command.kind, nullptr, parameter);
  }
}

void CFvarTNGDoc::OnUpdateWebService(CCmdUI* pCmdUI) {
  pCmdUI->Enable(TestState(COND_TEXTBASE_OPEN) && !TestState(STATE_READ_ONLY));
}

void CFvarTNGDoc::OnScriptCommand(UINT id) {
  if (CFunctionDescriptor* function = docFindMenuFunction(id)) docRunMenuFunction(*this, *function);
}

void CFvarTNGDoc::OnUpdateScriptCommand(CCmdUI* pCmdUI) {
  const CFunctionDescriptor* function = docFindMenuFunction(pCmdUI->m_nID);
  pCmdUI->Enable(function && !function->IsDisabled());
}
