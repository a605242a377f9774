// The write-job record WRITEDESC: one run of a report into a text or RTF
// file, the clipboard, a mail message or the designer's HTML preview. The
// caller makes it, fills it and hands it to the writer window of its kind
// (the document's RunWriteJob); the writer binds it, writes the records
// and, when it owns the job, ends it (the job's destructor closes the file
// and ends the progress display). Plain data with a few operations; no
// window needed.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/objinfo.h"

class CDBCtx;
class CTX;
class CFormWindowViewHelper;
struct tagTFILE;

// Commands that start a job (the command id field).
enum : uint32_t {
  JOBCMD_WRITE_TO_FILE = 32784,
  JOBCMD_COPY_RECORD = 32787,   // through the display form
  JOBCMD_COPY_REPORT = 32788,   // through the report form
  JOBCMD_HTML_PREVIEW = 32960,
  JOBCMD_MAIL = 57612,
};

// Output kinds.
enum : uint8_t {
  OUTKIND_TEXT = 1,
  OUTKIND_RTF = 2,
  OUTKIND_HTML = 3,             // flowing HTML
  OUTKIND_CLIPBOARD = 4,        // plain text kept in memory for the clipboard
  OUTKIND_POSITIONED_HTML = 5,
};

// The most characters a clipboard job keeps; the writer stops past 65535.
constexpr size_t kClipboardChars = 65536;

// Deletes the file a failed job wrote, but only a plain file: a device or
// a folder given as the output stays. Not for a file written aside
// (tWritesAside): its failure left the older file, which stays.
void outDeleteFailedOutput(CTX& ctx, const std::string& path);

struct WRITEDESC {
  WRITEDESC();
  ~WRITEDESC();
  WRITEDESC(const WRITEDESC&) = delete;
  WRITEDESC& operator=(const WRITEDESC&) = delete;

  CDBCtx* dbctx = nullptr;                 // the textbase written; set by BindJob
  uint32_t command = 0;                    // JOBCMD_*
  uint32_t writerKind = 0;                 // 156 text and RTF, 159 HTML
  CFormWindowViewHelper* writer = nullptr; // the helper bound; cleared when the caller keeps the job
  uint32_t writerOwnsJob = 1;              // 1: the writer closes the file and deletes the job
  uint8_t outputKind = 0;                  // OUTKIND_*
  tagTFILE* outputFile = nullptr;          // none for the clipboard
  std::string outputFileName;              // a temporary file's name (mail), to delete it
  int32_t recno = 0;                       // 0: the whole current set
  uint16_t seamNumber = 0;                 // HTML: the next seam include
  uint16_t seamsOfLastRecord = 0;          // HTML: added to seamNumber after each record
  int32_t positionedOffset = 0;            // positioned HTML: where the next record starts
  uint32_t positionedBlockOpen = 0;        // positioned HTML: the enclosing block is written
  uint32_t editFormMode = 0;               // HTML: writing an edit form's hidden inputs
  void* mailOptions = nullptr;             // mail: the mail option record (its form choice)
  const TBOBJINFO* mailForm = nullptr;     // mail: the report form the mail options chose
  uint32_t callerEndsJob = 0;              // 1: the run leaves the writer open for the caller
  const TBOBJINFO* suppliedForm = nullptr; // HTML preview: the form being designed
  std::unique_ptr<std::string> clipboardText;  // clipboard: UTF-8, at most kClipboardChars characters
  uint32_t progressShown = 0;              // the status bar shows this job's progress
  uint32_t atStart = 1;                    // no record written yet: the head is due
  uint32_t done = 0;                       // the last record has been written
  float progress = 0.0f;                   // 0.0 to 1.0
  int16_t result = 0;                      // of the last WriteReport run
  uint32_t failed = 0;                     // a write to the file failed (its error is pending)
  TBOBJINFO form;                          // the form the job was bound to

  void SetJob(uint32_t commandId, uint32_t writerWindowKind, uint8_t kind);
  // Closes the output file. When the progress showed, the file is reported
  // (17201 "Successfully created file %s.") unless a write to it failed:
  // then the engine's error is reported instead and `failed` is set. 0, or
  // the close's failure.
  int CloseOutput();
  // Shows 21036 "Writing to file..." in the status bar with a Stop button,
  // once per job.
  void ShowProgress();
};
