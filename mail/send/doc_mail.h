// Send Report as Mail, the textbase document's command (57612) and its
// run: the options asked, the report of the current set written by
// output's write jobs into a temporary file, and the messages sent.
// mailInstallDocumentCommands registers the command into the document's
// routing (textbase/doc_commands.h) as the program starts.
#pragma once

#include <cstdint>

class CFvarTNGDoc;
class SENDMAILREPORT;
struct WRITEDESC;

namespace maildoc {

// File > Send Report as Mail (57612): the options asked over the last ones
// used, saved, and sent; nothing without a mail server set up (16868).
void OnSendReportAsMail(CFvarTNGDoc& document);
// Sends the current set through the report form of the options: one
// message, or one per record or per address of the options' address
// field; the counts go into the options, and unless silent a summary is
// shown and logged.
void SendReportAsMail(CFvarTNGDoc& document, SENDMAILREPORT* options);
// The per-record and per-address run of a prepared job: 0, or -1 when it
// cannot start (no writer, no connection: said).
int SendIndividualMessages(CFvarTNGDoc& document, WRITEDESC* job, int kind);
// One record of the set (by index) and one address group: 0, or -18 with
// the options' abort flag set when the run ends.
int MailRecord(CFvarTNGDoc& document, WRITEDESC* job, int kind, int32_t index);
int MailRecordGroup(CFvarTNGDoc& document, WRITEDESC* job, int kind);
// Builds the message of the written temporary file and sends it to each
// recipient of the mode.
void SendReportMailMessage(CFvarTNGDoc& document, WRITEDESC* job);

}  // namespace maildoc

void mailInstallDocumentCommands();
void mailRemoveDocumentCommands();
