// The image windows' services, installed by the program at start-up.
#include "image_windows/image_windows_services.h"

#include "app/dialogs/file_dialogs.h"
#include "image_windows/annotation_manager_dlg.h"
#include "image_windows/image_edit_view_helper.h"
#include "textbase/tool_services.h"

void imgInstallImageWindowCommands() {
  fwSetDefaultAnnotationFileName(imgDefaultAnnotationFileName);
  docSetToolEntry(ID_TOOL_MANAGE_ANNOTATIONS, [](CFvarTNGDoc& document, UINT) { imgManageAnnotations(document); });
}

void imgRemoveImageWindowCommands() {
  fwSetDefaultAnnotationFileName({});
  docSetToolEntry(ID_TOOL_MANAGE_ANNOTATIONS, {});
}
