// The table of window kinds and their templates' classes, and the
// subsystems' services and commands installed into the application: the
// composition of the program, handed to the application's floor
// (fwSetComposition) as the program starts.
#include "app/window_kinds.h"

#include "admin/admin_services.h"
#include "admin/maintenance_commands.h"
#include "admin/textbase_check.h"
#include "admin/textbase_files.h"
#include "admin/textbase_info_view.h"
#include "app/frames/child_frame.h"
#include "automation/dbus_automation.h"
#include "automation/script_stores.h"
#include "automation/form_script_dlg.h"
#include "automation/form_script_host.h"
#include "automation/web_views.h"
#include "designer/element_dialogs.h"
#include "designer/object_manager_dlg.h"
#include "designer/properties/box_properties_dlg.h"
#include "designer/properties/form_dialogs.h"
#include "designer/form_design_view.h"
#include "designer/menu_design_view.h"
#include "designer/query_design_view.h"
#include "editing/batch/batch_commands.h"
#include "exchange/export_commands.h"
#include "exchange/import_commands.h"
#include "exchange/exception_file_view.h"
#include "editing/edit_record_view.h"
#include "editing/skeleton/rec_skel_view.h"
#include "editing/thesaurus/thesaurus_services.h"
#include "automation/thesaurus_views.h"
#include "forms/form_window_view.h"
#include "image_windows/image_view.h"
#include "image_windows/image_edit_frame.h"
#include "image_windows/image_edit_view.h"
#include "image_windows/image_windows_services.h"
#include "image_windows/thumbnail_view.h"
#include "mail/send/doc_mail.h"
#include "output/ask_prompt_dlg.h"
#include "output/display_prev_view.h"
#include "output/display_view.h"
#include "output/doc_output.h"
#include "output/html_preview_view.h"
#include "output/printing_view.h"
#include "output/report_view.h"
#include "output/write_to_file_view.h"
#include "output/write_to_html_helper.h"
#include "textbase/container_view.h"
#include "textbase/log_file_view.h"
#include "textbase/menus/search_menu_view.h"
#include "textbase/placeholder_view.h"
#include "textbase/query/cmd_query_view.h"
#include "textbase/query/qbe_view.h"
#include "textbase/query/saved_query_view.h"
#include "textbase/textbase_doc.h"
#include "textbase/text_file_doc.h"

namespace {

constexpr framework::RuntimeClass kDoc = RUNTIME_CLASS(CFvarTNGDoc);
constexpr framework::RuntimeClass kFrame = RUNTIME_CLASS(CChildFrame);
constexpr int kNone = -1;  // no status layout of its own

// CPlaceholderViewOf<kind> stands in for a kind's view until its subsystem
// builds it. Kind 145 (the check report) has the text-file document.
const WindowKindRow kWindowKinds[] = {
    {129, kDoc, kFrame, RUNTIME_CLASS(CFvarTNGView), 0, kNone, 0, KINDF_NO_PLACEMENT, nullptr},
    {138, kDoc, kFrame, RUNTIME_CLASS(CLogFileView), 153, 1, 4485, 0, "log"},  // log file
    {146, kDoc, kFrame, RUNTIME_CLASS(CExcpFileView), 153, 1, 4493, 0, "import"},  // exception file
    {139, kDoc, kFrame, RUNTIME_CLASS(CTBInfoView), 153, 1, 4486, 0, "information"},  // textbase information
    {145, RUNTIME_CLASS(CViewTextFileDoc), kFrame, RUNTIME_CLASS(CCheckTBFileView), 188, 0, 4492, 0, "check-report"},  // check textbase report file
    {130, kDoc, kFrame, RUNTIME_CLASS(CDisplayView), 153, 1, 4471, 0, "display-record"},          // display
    {131, kDoc, kFrame, RUNTIME_CLASS(CEditRecordView), 153, 5, 4472, 0, "edit-record"},  // edit
    {132, kDoc, kFrame, RUNTIME_CLASS(CReportView), 153, 1, 4473, 0, "display-report"},  // report
    {155, kDoc, kFrame, RUNTIME_CLASS(CPrintingView), 153, 1, 0, KINDF_INVISIBLE | KINDF_NO_PLACEMENT, "print"},
    {133, kDoc, kFrame, RUNTIME_CLASS(CQBEView), 156, 6, 4460, 0, "query-screen"},  // query screen
    {142, kDoc, kFrame, RUNTIME_CLASS(CEditLinkedRecordView), 159, 5, 4489, 0, "edit-secondary"},  // edit secondary record
    {134, kDoc, kFrame, RUNTIME_CLASS(CRecSkelView), 162, 2, 4479, 0, "skeleton"},  // record skeleton
    {135, kDoc, kFrame, RUNTIME_CLASS(CCmdQueryView), 153, 1, 4461, 0, "command-query"},  // command query
    {143, kDoc, kFrame, RUNTIME_CLASS(CSavedQueryView), 153, 1, 4462, 0, "saved-queries"},  // saved queries
    {136, kDoc, kFrame, RUNTIME_CLASS(CImageView), 161, 7, 4483, 0, "show-image"},  // images
    {137, kDoc, kFrame, RUNTIME_CLASS(CThumbnailView), 164, 7, 4484, 0, "thumbnails"},  // thumbnails
    {144, kDoc, RUNTIME_CLASS(CImageEditChildFrame), RUNTIME_CLASS(CImageEditView), 160, 7, 4491, 0, "annotate"},  // image annotation
    {140, kDoc, kFrame, RUNTIME_CLASS(CSearchMenu), 188, 0, 4464, 0, "menu-screen"},  // menu screen (and 163)
    {147, kDoc, kFrame, RUNTIME_CLASS(CFormDesignView), 178, 3, 4476, 0, "design-form"},  // form designer
    {148, kDoc, kFrame, RUNTIME_CLASS(CQBEDesignView), 179, 8, 4482, 0, "design-query"},  // query screen designer
    {141, kDoc, kFrame, RUNTIME_CLASS(CSearchMenuDesignView), 180, 9, 4488, 0, "design-menu"},  // menu screen designer
    {153, kDoc, kFrame, RUNTIME_CLASS(CDisplayPrevView), 158, 1, 4480, 0, "print-preview"},  // preview
    {156, kDoc, kFrame, RUNTIME_CLASS(CWriteToFileView), 0, kNone, 0, KINDF_INVISIBLE | KINDF_NO_PLACEMENT, "write-file"},
    {159, kDoc, kFrame, RUNTIME_CLASS(CWriteToHTMLView), 0, kNone, 0, KINDF_INVISIBLE | KINDF_NO_PLACEMENT, "export-html"},
    {152, kDoc, kFrame, RUNTIME_CLASS(CHTMLApplicationView), 153, 1, 0, 0, "web-home"},     // HTML application
    {166, kDoc, kFrame, RUNTIME_CLASS(CEditThesaurusView), 153, 1, 0, 0, "thesaurus"},     // browse thesaurus (edit)
    {167, kDoc, kFrame, RUNTIME_CLASS(CQueryThesaurusView), 153, 1, 0, 0, "thesaurus"},     // browse thesaurus (query)
    {168, kDoc, kFrame, RUNTIME_CLASS(CMaintainThesaurusView), 153, 1, 0, 0, "thesaurus-setup"},     // thesaurus maintenance
    {170, kDoc, kFrame, RUNTIME_CLASS(CTrellicNETView), 228, 1, 0, 0, "web-home"},     // web service (and 173)
    {171, kDoc, RUNTIME_CLASS(CCatalogURLChildFrame), RUNTIME_CLASS(CCatalogURLView), 228, 1, 0, 0, "web-knowledge"},     // catalog web pages
    {174, kDoc, kFrame, RUNTIME_CLASS(CTBListView), 188, 0, 4494, 0, "list-textbases"},  // textbase list
    {175, kDoc, kFrame, RUNTIME_CLASS(CHtmlPrevView), 153, 1, 0, 0, "html-preview"},     // HTML preview
};

std::span<const WindowKindRow> WindowKinds() { return kWindowKinds; }

// Administration's dialogs serve the codes other subsystems run; the
// script stores are loaded and saved by the application and the document.
void InstallServices() {
  edtInstallThesaurus();
  admInstallDialogs();
  autInstallScriptStores();
  autInstallFormScriptHost();
  autInstallHostedPages();
}

// The document's printing and write commands are output's, Send Report as
// Mail mail's; its batch runs are record editing's; the forms of its windows
// ask their prompted texts in output's Information Needed; its form
// selection and initial elements are chosen in the designers' dialogs.
void InstallCommands() {
  outInstallDocumentCommands();
  mailInstallDocumentCommands();
  edtInstallBatchCommands();
  outInstallPromptDialog();
  imxInstallExportCommand();
  imxInstallImportCommands();
  desInstallElementDialogs();
  desInstallObjectManager();
  desInstallPropertyDialogs();
  desInstallFormDialogs();
  autInstallFormScriptDialog();
  imgInstallImageWindowCommands();
  admInstallMaintenanceCommands();
  autInstallDBusAutomation();
}
void RemoveCommands() {
  outRemoveDocumentCommands();
  mailRemoveDocumentCommands();
  edtRemoveBatchCommands();
  imxRemoveExportCommand();
  imxRemoveImportCommands();
  desRemoveElementDialogs();
  desRemoveObjectManager();
  desRemovePropertyDialogs();
  desRemoveFormDialogs();
  autRemoveFormScriptDialog();
  imgRemoveImageWindowCommands();
  admRemoveMaintenanceCommands();
  autRemoveDBusAutomation();
}

// Installed while the program's objects are initialised, before main and
// before any test makes the application object: every program built with
// this folder (the executable, the tests) is the whole program.
const bool g_composed = [] {
  fwSetComposition({WindowKinds, InstallServices, InstallCommands, RemoveCommands});
  return true;
}();

}  // namespace
