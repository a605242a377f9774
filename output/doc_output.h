// The textbase document's output commands: printing and print preview,
// Write Report to File, the clipboard copies, the write jobs other
// subsystems run (the designers' web export, Send Report as Mail), the
// HTML preview, and output's part of the document's idle slices and of
// stopping output. They work on a document; outInstallDocumentCommands
// registers the commands and services into the document's routing
// (textbase/doc_commands.h), as the program starts.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/framework/types.h"

class CCmdUI;
class CFvarTNGDoc;
class CRefreshSetsPrinter;
class CView;
class CWriteToFileViewHelper;
struct PREVIEWJOB;
struct WRITEDESC;

namespace outputdoc {

// File > Print (57607) and Print Direct (57608), Print Preview (57609),
// and their enabling.
void OnFilePrint(CFvarTNGDoc& document, UINT id);
void OnFilePrintPreview(CFvarTNGDoc& document);
void OnUpdateFilePrint(CFvarTNGDoc& document, CCmdUI* pCmdUI);
// File > Write Report to File (32784), Edit > Copy Report (32788), and the
// enabling of the write commands (Send Report as Mail's too).
void OnWriteReportToFile(CFvarTNGDoc& document);
void OnCopyReport(CFvarTNGDoc& document);
void OnUpdateWriteCommand(CFvarTNGDoc& document, CCmdUI* pCmdUI);

// Runs a write job through the write window of its kind; the job is the
// writer's from here on when it owns itself (freed also on failure). 0,
// -20 when no writer could be made or bound or the writer is busy with
// another job, -1 when there was nothing to write. With `prepareOnly` the
// job is only bound.
int RunWriteJob(CFvarTNGDoc& document, WRITEDESC* job, bool prepareOnly);
// Opens the window of a hosted-browser kind on a page: the HTML preview
// (175) shows a file written for it, which goes with the window. The view,
// or null.
CView* OpenAppWindow(CFvarTNGDoc& document, UINT kind, const std::string& file);
// Copies the record (or with 0 the whole set) through the form of the
// class (1 display, 2 edit, 3 report) as plain text: 0, or -1/-20.
int CopyToClipboard(CFvarTNGDoc& document, int formClass, int32_t recno);
// The temporary file of one mail message, encoded by the mail format (0 to
// 5), made the job's output: 0 or -1 (said).
int OpenMailTempFile(CFvarTNGDoc& document, WRITEDESC* job, int kind, int mailFormat);
// The write window's helper; null when it is not open.
CWriteToFileViewHelper* WriteHelper(const CFvarTNGDoc& document);
// Whether a write job is running (the write commands wait for it).
bool IsWriting(const CFvarTNGDoc& document);
// Stops the running write job, with `confirm` asking first (17263): 1
// stopped, 0 declined, -1 when no job runs (the document then stops the
// report window's formatting).
int StopWriting(CFvarTNGDoc& document, bool confirm);
// One idle slice: a write window takes every slice alone until it is
// done; then each form window gets its slice. True when they want more.
bool DoIdleWork(CFvarTNGDoc& document);

// Prints the record (0: the current set; below 0: a record window's record
// not saved, nothing to print, said) through the printing window, from the
// active record window; `direct` on the default printer without the print
// dialog. 0 when printed; -1 when stopped, refused or failed.
int PrintReport(CFvarTNGDoc& document, int32_t recno, bool direct = false);
// Prints what a preview showed (its Print button): its record, from its
// source window, through its form, the print dialog asked.
int PrintPreviewJob(CFvarTNGDoc& document, const PREVIEWJOB& job);
// Shows the print preview of the same (window kind 164): the pages Print
// makes. -1 when it cannot start or there is nothing to print.
int PrintPreview(CFvarTNGDoc& document, int32_t recno);
// Tells the user that the window has no saved record to print.
void SayNothingToPrint();
// Prints the current set with the named report printing form, without
// asking (scripts): false when output is not possible now or the print
// failed.
bool printReport(CFvarTNGDoc& document, const std::string& formName);
// Print, Print Direct and Print Preview are offered: a printer is set up,
// no state forbids output, a textbase (not a menu screen) is open.
bool CanPrint(const CFvarTNGDoc& document);
// The printer of Refresh Sets' refreshed sets on the printing window made
// for them; null when `view` is none.
std::unique_ptr<CRefreshSetsPrinter> RefreshedSetsPrinter(CView* view);

}  // namespace outputdoc

// Registers the commands above and output's services to the document
// (stopping writing, idle slices, the view helpers of its windows, the
// printer of refreshed sets), and takes them away again.
void outInstallDocumentCommands();
void outRemoveDocumentCommands();
