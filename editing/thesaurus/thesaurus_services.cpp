// Installing the thesaurus's commands and dialogs.
#include "editing/thesaurus/thesaurus_services.h"

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "editing/thesaurus/thesaurus_dialogs.h"
#include "editing/thesaurus/thesaurus_maint.h"
#include "editing/thesaurus/thesaurus_setup_dlg.h"
#include "textbase/browse/query_browser_dlg.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

// OK only ends the dialog. The bindings are stored afterwards from its working list, and a failure
// to store them is reported here.
void SetUpThesaurus(CFvarTNGDoc& document) {
  CLinkThesaurusDlg dialog(fwGetMainFrame());
  dialog.Init(*document.GetDBCtx());
  if (dialog.DoModal() != IDOK) return;
  if (dialog.ApplyBindings() != ST_OK) fwCheckDbError(document.GetDBCtx(), 0, nullptr, 1);
}

// An empty result means that the dialog ended without a choice, so the caller can tell this from a
// chosen term.
std::optional<std::string> ShowProperties(CWnd* owner, CFldThesCtx& thesaurus, const std::string& term) {
  CThesEntryPropDlg dialog(owner);
  dialog.Init(thesaurus, term);
  if (dialog.DoModal() != IDOK) return std::nullopt;
  return dialog.ChosenTerm();
}

// True means that the dialog was shown, not that a term was pasted.
bool Search(CWnd* owner, CFldThesCtx& thesaurus, CSearchThesTarget& target, const std::string& fieldName) {
  CSearchThesaurusDlg dialog(owner);
  // An owner that is not a dialog is passed on as caller id 0.
  const auto* caller = dynamic_cast<const CDialog*>(owner);
  if (!dialog.Init(caller ? caller->GetTemplateId() : 0, thesaurus, target, fieldName)) return false;
  dialog.DoModal();
  return true;
}

}  // namespace

// Only hands over functions; each dialog is built when its command or browser asks for it.
void edtInstallThesaurus() {
  BROWSERTHESAURUSDIALOGS dialogs;
  dialogs.properties = ShowProperties;
  dialogs.search = Search;
  docSetBrowserThesaurusDialogs(std::move(dialogs));
  docSetToolEntry(ID_TOOL_SET_UP_THESAURUS, [](CFvarTNGDoc& document, UINT) { SetUpThesaurus(document); });
  docSetToolEntry(ID_TOOL_MAINTAIN_THESAURUS, [](CFvarTNGDoc& document, UINT) { edtMaintainThesaurus(document); });
}
