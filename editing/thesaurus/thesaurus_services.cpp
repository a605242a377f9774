// Installing the thesaurus's commands and dialogs.
#include "editing/thesaurus/thesaurus_services.h"

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "editing/thesaurus/thesaurus_maint.h"
#include "editing/thesaurus/thesaurus_setup_dlg.h"
#include "textbase/textbase_doc.h"
#include "textbase/tool_services.h"

namespace {

void SetUpThesaurus(CFvarTNGDoc& document) {
  CLinkThesaurusDlg dialog(fwGetMainFrame());
  dialog.Init(*document.GetDBCtx());
  if (dialog.DoModal() != IDOK) return;
  if (dialog.ApplyBindings() != ST_OK) fwCheckDbError(document.GetDBCtx(), 0, nullptr, 1);
}

}  // namespace

void edtInstallThesaurus() {
  docSetToolEntry(ID_TOOL_SET_UP_THESAURUS, [](CFvarTNGDoc& document, UINT) { SetUpThesaurus(document); });
  docSetToolEntry(ID_TOOL_MAINTAIN_THESAURUS, [](CFvarTNGDoc& document, UINT) { edtMaintainThesaurus(document); });
}
