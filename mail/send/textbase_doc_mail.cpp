// Send Report as Mail: the document's command and its run
// (mail/send/doc_mail.h). The report of the current set
// (or of one record, or of one address's records) is written by the
// write-job writers into a temporary file, which becomes the body or an
// attachment of a message sent over the options' SMTP client. Everything
// runs on the user-interface thread; a per-record run of several records
// not started by a script is paced by its status dialog, one record a
// tick.
#include <QString>
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/application.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "mail/datasource.h"
#include "mail/errors.h"
#include "mail/message.h"
#include "mail/send/ask_send_mail_dlg.h"
#include "mail/send/send_mail_report.h"
#include "mail/send/send_mail_status_dlg.h"
#include "mail/send/doc_mail.h"
#include "output/doc_output.h"
#include "output/write_desc.h"
#include "output/write_to_file_helper.h"
#include "platform/framework/wait_cursor.h"
#include "textbase/doc_commands.h"
#include "textbase/textbase_doc.h"
#include "textbase/work_status_dlg.h"

namespace {

constexpr uint16_t IDS_SMTP_CONNECT_FAILED = 16909;  // "Failed to establish SMTP connection to mail server: '%s'."
constexpr uint16_t IDS_SMTP_SEND_FAILED = 16910;     // "Failed to send message to '%s' using SMTP: '%s'."
constexpr uint16_t IDS_MAIL_FIELD_EMPTY = 16916;     // "Failed to send mail message because e-mail field is empty."
constexpr uint16_t IDS_MAIL_DONE_WITH_FAILURES = 21382;
constexpr uint16_t IDS_MAIL_DONE = 21383;
constexpr uint16_t IDS_MAIL_DONE_WITH_FAILURES_LOG = 21403;
constexpr uint16_t IDS_MAIL_NOTHING_SENT = 64200;  // the connection failed: nothing was sent
constexpr uint16_t IDS_MAIL_REFUSED = 64201;       // the summary, then the refused recipients
constexpr uint16_t IDS_MAIL_NOT_VERIFIED = 64202;  // the server's certificate did not verify: server, why
constexpr uint16_t IDS_MAIL_TLS_FAILED = 64203;    // the encrypted connection failed: server, why
constexpr uint16_t IDS_MAIL_NOT_ENCRYPTED = 64204; // the log-in withheld over an unencrypted connection: server
constexpr uint16_t IDS_MAIL_SENT_REFUSED = 64205;      // one message: to whom it went, who refused it
constexpr uint16_t IDS_MAIL_NOT_SENT_REFUSED = 64206;  // one message every recipient refused
constexpr uint16_t IDS_MAIL_MORE_REFUSED = 64207;      // the messages beyond the box's list
constexpr uint16_t IDS_MAIL_SERVER_AT = 64208;         // why, the server and its port
constexpr size_t kRefusedMessagesShown = 20;            // the box lists this many; the log has them all
constexpr uint16_t IDS_NO_MAIL_SERVER = 16868;  // "You must use Tools>Options>E-mail to specify an SMTP mail server ..."
constexpr UINT ID_SEND_REPORT_AS_MAIL = 57612;
constexpr int kBodyTooLong = 79;  // the stack's "Message body exceeds maximum length."
// The client's codes of a connection that was not made safe (mail/smtp.h).
constexpr int kTlsFailed = 126;
constexpr int kTlsNotVerified = 129;
constexpr int kNotEncrypted = 145;

// The stack's codes after which the connection is made anew before the
// next recipient: the connection, the server's answer or a command lost.
bool NeedsReconnect(int code) {
  switch (code) {
    case 6: case 12: case 22: case 35: case 52: case 67: case 98: return true;
    default: return false;
  }
}

struct MailFormat {
  uint32_t writerKind;
  uint8_t outputKind;
  int tempKind;
  bool body;
  const char* attachmentName;
  const char* contentType;  // of the report as an attachment
};

MailFormat FormatOf(int32_t format) {
  switch (format) {
    case MAILFMT_BODY_TEXT: return {156, OUTKIND_TEXT, 123, true, nullptr, nullptr};
    case MAILFMT_ATT_TEXT: return {156, OUTKIND_TEXT, 123, false, "Report.txt", "text/plain"};
    case MAILFMT_ATT_RTF: return {156, OUTKIND_RTF, 124, false, "Report.rtf", "application/rtf"};
    case MAILFMT_ATT_HTML: return {159, OUTKIND_HTML, 125, false, "Report.htm", "text/html"};
    case MAILFMT_BODY_HTML: return {159, OUTKIND_HTML, 125, true, nullptr, nullptr};
    case MAILFMT_ATT_POSITIONED_HTML: return {159, OUTKIND_POSITIONED_HTML, 125, false, "Report.htm", "text/html"};
    default: return {159, OUTKIND_HTML, 125, false, "Report.htm", "text/html"};
  }
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

std::string Lower(const std::string& text) { return QString::fromStdString(text).toLower().toStdString(); }

SENDMAILREPORT* OptionsOf(WRITEDESC* job) { return static_cast<SENDMAILREPORT*>(job->mailOptions); }

// The job starts a fresh output: the next write is a whole new file.
void FreshOutput(WRITEDESC& job, int32_t recno) {
  job.recno = recno;
  job.atStart = 1;
  job.done = 0;
  job.failed = 0;
  job.seamNumber = 0;
  job.seamsOfLastRecord = 0;
  job.positionedOffset = 0;
  job.positionedBlockOpen = 0;
}

// Closes the job's temporary file (if still open) and deletes it.
void DropTempFile(CTX& ctx, WRITEDESC& job) {
  if (job.outputFile) tclose(job.outputFile);
  job.outputFile = nullptr;
  if (!job.outputFileName.empty()) tdelete(ctx, job.outputFileName);
  job.outputFileName.clear();
}

// The job lets go of the run's file, which the options keep.
void ReleaseRunFile(WRITEDESC& job) {
  job.outputFile = nullptr;
  job.outputFileName.clear();
}

// The next message's report goes into the run's one temporary file, which
// the options keep, emptied back to what its opening wrote (the text mark of
// a format that has one): making and deleting a file for every message cost
// a per-record run more than writing its reports. A handle that failed a
// write keeps failing: a new file replaces it. The job holds the file only
// while its message is written and sent (ReleaseRunFile), so nothing that
// ends the writer's job between two messages closes it.
int ReadyRunFile(CFvarTNGDoc& doc, WRITEDESC& job, int kind) {
  SENDMAILREPORT& options = *OptionsOf(&job);
  if (tagTFILE* file = options.reportFile;
      file && !(tflush(file) == ST_OK && ttruncate(file, options.reportStart) == ST_OK &&
                tseek(file, options.reportStart, SEEK_SET) == ST_OK))
    options.DropReportFile();
  if (!options.reportFile) {
    ReleaseRunFile(job);
    if (outputdoc::OpenMailTempFile(doc, &job, kind, options.Format) != 0) return -1;
    options.reportFile = job.outputFile;
    options.reportStart = tflush(job.outputFile) == ST_OK ? tlength(job.outputFile) : -1;
    if (options.reportStart < 0) {
      fwCheckCtxError(*doc.GetDBCtx()->Ctx());
      options.DropReportFile();
      ReleaseRunFile(job);
      return -1;
    }
  }
  job.outputFile = options.reportFile;
  job.outputFileName = options.reportFile->path;
  return 0;
}

// The written report, the whole file: through the job's handle while it is
// open, else by its name.
std::string ReadReport(const WRITEDESC& job) {
  std::string text;
  if (tagTFILE* file = job.outputFile) {
    const int64_t length = tlength(file);
    if (length > 0 && tseek(file, 0, SEEK_SET) == ST_OK) {
      text.resize(static_cast<size_t>(length));
      const int64_t got = tread(file, text.data(), text.size());
      text.resize(got > 0 ? static_cast<size_t>(got) : 0);
    }
    return text;
  }
  std::ifstream in(job.outputFileName, std::ios::binary);
  std::ostringstream whole;
  whole << in.rdbuf();
  return whole.str();
}

// The body of formats 0 and 4: the report with the added text before it
// and the signature after it.
std::string AssembleBody(const SENDMAILREPORT& options, std::string report) {
  const bool html = options.Format == MAILFMT_BODY_HTML;
  std::string body = report;
  if (!options.AddedText.empty()) {
    if (html) {
      const size_t open = report.find("<body");
      const size_t close = open == std::string::npos ? std::string::npos : report.find('>', open);
      if (close != std::string::npos)
        body = report.substr(0, close + 1) + ReplaceAll(options.AddedText, "\r\n", "<br />") + "<hr/><br />" +
               report.substr(close + 1);
    } else {
      body = options.AddedText + "\r\n" + std::string(52, '-') + "\r\n" + report;
    }
  }
  if (!options.Signature.empty()) {
    if (html)
      body = ReplaceAll(body, "</body>", "<br />" + ReplaceAll(options.Signature, "\r\n", "<br />") + "</body>");
    else
      body += "\r\n" + options.Signature;
  }
  return body;
}

// A connection that failed: logged at once; the summary says that nothing
// was sent and why (a silent run has only the log).
// Why no connection was made: the server is named where the connection
// could not be made safe; otherwise the stack's own text.
std::string ConnectFailureReason(CTX& ctx, const SENDMAILREPORT& options, int code) {
  const CUT_SMTPClient& smtp = options.smtp;
  std::string text;
  switch (code) {
    case kTlsNotVerified:
      wuLoadString(ctx, text, IDS_MAIL_NOT_VERIFIED, smtp.ServerName(), smtp.TlsFailure());
      return text;
    case kTlsFailed:
      wuLoadString(ctx, text, IDS_MAIL_TLS_FAILED, smtp.ServerName(), smtp.TlsFailure());
      return text;
    case kNotEncrypted:
      wuLoadString(ctx, text, IDS_MAIL_NOT_ENCRYPTED, smtp.ServerName());
      return text;
    default:
      // The server as the user gave it, and the port it was tried on: the
      // stack's own words name neither.
      wuLoadString(ctx, text, IDS_MAIL_SERVER_AT, CUT_ERR::GetErrorString(code), smtp.ServerName(),
                   static_cast<int>(smtp.Port()));
      return text;
  }
}

void NoteConnectFailure(CTX& ctx, SENDMAILREPORT& options, int code) {
  const std::string reason = ConnectFailureReason(ctx, options, code);
  std::string text;
  wuLoadString(ctx, text, IDS_SMTP_CONNECT_FAILED, reason);
  {
    CMsgOutGuard scope(ctx, MSGOUT_LOG);
    fwReportMessage(ctx, FWMB_ERROR, IDS_SMTP_CONNECT_FAILED, reason);
  }
  if (options.connectFailure.empty()) options.connectFailure = text;
}

}  // namespace

void maildoc::OnSendReportAsMail(CFvarTNGDoc& document) {
  const UINT previous = CFvarTNGDoc::WindowKindOf(document.GetActiveRecordView());
  CTX& ctx = *document.GetDBCtx()->Ctx();
  if (!SENDMAILREPORT::ServerConfigured()) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NO_MAIL_SERVER);
    return;
  }
  auto options = std::make_unique<SENDMAILREPORT>();
  options->Bind(*document.GetDBCtx());
  options->LoadOptions(*document.GetDBCtx(), kSendMailSection);
  CAskSendMailDlg dialog(*options, *document.GetDBCtx(), fwGetMainFrame());
  if (dialog.DoModal() == IDOK) {
    options->Save(*document.GetDBCtx(), kSendMailSection);
    options->PrepareRun(&document, false);
    SendReportAsMail(document, options.get());
  }
  options.reset();
  if (previous) document.ActivateView(previous);
}

void maildoc::SendReportAsMail(CFvarTNGDoc& document, SENDMAILREPORT* options) {
  if (!options) return;
  CTX& ctx = *document.GetDBCtx()->Ctx();
  options->Bind(*document.GetDBCtx());
  options->document = &document;
  options->abort = 0;
  const MailFormat format = FormatOf(options->Format);
  auto job = std::make_unique<WRITEDESC>();
  job->SetJob(JOBCMD_MAIL, format.writerKind, format.outputKind);
  job->writerOwnsJob = 0;
  job->callerEndsJob = 1;
  job->mailOptions = options;
  job->mailForm = &options->form;
  options->attempted = options->failed = options->blank = 0;
  options->refused.clear();
  options->refusedMessages.clear();
  options->connectFailure.clear();

  if (options->IndividualMailing) {
    SendIndividualMessages(document, job.get(), format.tempKind);
    options->DropReportFile();
  } else if (outputdoc::OpenMailTempFile(document, job.get(), format.tempKind, options->Format) == 0) {
    FreshOutput(*job, 0);
    if (outputdoc::RunWriteJob(document, job.get(), false) == 0) {
      CWaitCursor wait;
      SendReportMailMessage(document, job.get());
    }
    DropTempFile(ctx, *job);
  }

  if (!options->silent) {
    const int32_t sent = options->attempted - options->failed;
    const int32_t others = options->failed - options->blank;
    if (!options->connectFailure.empty() && sent == 0) {
      // No count of nothing: the user learns that no message left, and why.
      CMsgOutGuard scope(ctx, MSGOUT_LOG_AND_BOX);
      fwReportMessage(ctx, FWMB_WARNING, IDS_MAIL_NOTHING_SENT, options->connectFailure);
    } else if (!options->refusedMessages.empty()) {
      // The counts, then each message that a recipient refused: to whom it
      // went and who refused it (the box lists the first ones; the log
      // has every one).
      std::string summary, list, shown;
      if (options->failed == 0) wuLoadString(ctx, summary, IDS_MAIL_DONE, sent);
      else wuLoadString(ctx, summary, IDS_MAIL_DONE_WITH_FAILURES, sent, options->failed, options->blank, others);
      const std::vector<std::string>& lines = options->refusedMessages;
      for (size_t i = 0; i < lines.size(); ++i) {
        list += "\r\n  " + lines[i];
        if (i < kRefusedMessagesShown) shown += "\r\n  " + lines[i];
      }
      if (lines.size() > kRefusedMessagesShown) {
        std::string more;
        wuLoadString(ctx, more, IDS_MAIL_MORE_REFUSED, static_cast<int>(lines.size() - kRefusedMessagesShown));
        shown += "\r\n  " + more;
      }
      {
        CMsgOutGuard scope(ctx, MSGOUT_LOG);
        fwReportMessage(ctx, FWMB_WARNING, IDS_MAIL_REFUSED, summary, list);
      }
      CMsgOutGuard scope(ctx, MSGOUT_BOX);
      fwReportMessage(ctx, FWMB_WARNING, IDS_MAIL_REFUSED, summary, shown);
    } else if (options->failed == 0) {
      CMsgOutGuard scope(ctx, MSGOUT_LOG_AND_BOX);
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_MAIL_DONE, sent);
    } else {
      {
        CMsgOutGuard scope(ctx, MSGOUT_LOG);
        fwReportMessage(ctx, FWMB_INFORMATION, IDS_MAIL_DONE_WITH_FAILURES_LOG, sent, options->failed,
                        options->blank, others);
      }
      CMsgOutGuard scope(ctx, MSGOUT_BOX);
      fwReportMessage(ctx, FWMB_WARNING, IDS_MAIL_DONE_WITH_FAILURES, sent, options->failed, options->blank, others);
    }
  }
  if (job->writer) {
    if (CWriteToFileViewHelper* writer = outputdoc::WriteHelper(document); writer && writer->Job() == job.get()) writer->EndJob();
  }
  DropTempFile(ctx, *job);
}

int maildoc::SendIndividualMessages(CFvarTNGDoc& document, WRITEDESC* job, int kind) {
  SENDMAILREPORT* options = OptionsOf(job);
  CTX& ctx = *document.GetDBCtx()->Ctx();
  if (outputdoc::RunWriteJob(document, job, true) != 0) return -1;
  if (const int code = options->ConnectSMTP(); code != 0) {
    NoteConnectFailure(ctx, *options, code);
    return -1;
  }
  CTBRSet* current = document.GetCurrentSet();
  const int32_t count = current && current->getRecSet() ? current->getRecSet()->getSetCount() : 0;
  if (options->SingleMailing) {
    if (!options->silent && count > 1) {
      CSendMailStatusDlg status(nullptr);
      status.Init(job, kind, count);
      status.DoModal();
    } else {
      for (int32_t i = 0; i < count && !options->abort; ++i) MailRecord(document, job, kind, i);
    }
  } else if (current && current->getRecSet()) {
    // Collect the records with an address and the distinct addresses.
    options->addressSet.clear();
    options->addresses.clear();
    CFVDatabase& database = document.GetDBCtx()->engPrimaryDBh()->Database();
    std::string emptyText;
    wuLoadString(ctx, emptyText, IDS_MAIL_FIELD_EMPTY);
    std::vector<int32_t> order;
    for (int32_t i = 0; i < count; ++i) {
      int32_t position = i;
      const int32_t recno = current->getSetRecno(MOVE_AT, position);
      if (recno < 0) continue;
      order.push_back(recno);
    }
    for (const int32_t recno : order) {
      bool fieldEmpty = false;
      const std::vector<std::string> entries = options->AddressEntries(recno, true, &fieldEmpty);
      if (fieldEmpty) {
        database.LogEvent(LOG_MAIL_FAILED, recno, emptyText.c_str());
        ++options->blank;
        ++options->failed;
        ++options->attempted;
        continue;
      }
      options->addressSet.push_back(recno);
      for (const std::string& entry : entries) {
        const std::string lower = Lower(entry);
        if (std::find(options->addresses.begin(), options->addresses.end(), lower) == options->addresses.end())
          options->addresses.push_back(lower);
      }
    }
    // Each group replaces the set's records; the set comes back after.
    std::unique_ptr<CRecSet> kept = current->getRecSet()->CopySet();
    std::unique_ptr<CRecSet> keptSort = current->takeSortSet();
    options->position = 0;
    while (options->position < options->addresses.size() && !options->abort) MailRecordGroup(document, job, kind);
    if (document.GetCurrentSet() == current) {
      current->setRecSet(std::move(kept));
      current->setSortSet(std::move(keptSort));
    }
    options->addressSet.clear();
  }
  options->DisconnectSMTP();
  return 0;
}

int maildoc::MailRecord(CFvarTNGDoc& document, WRITEDESC* job, int kind, int32_t index) {
  SENDMAILREPORT* options = OptionsOf(job);
  CTBRSet* current = document.GetCurrentSet();
  int32_t position = index;
  const int32_t recno = current ? current->getSetRecno(MOVE_AT, position) : -1;
  if (recno < 0 || ReadyRunFile(document, *job, kind) != 0) {
    options->abort = 1;
    return -18;
  }
  FreshOutput(*job, recno);
  const int written = outputdoc::RunWriteJob(document, job, false);
  if (written == 0) {
    CWaitCursor wait;
    SendReportMailMessage(document, job);
  }
  ReleaseRunFile(*job);
  if (written == -20) {
    options->abort = 1;
    return -18;
  }
  return 0;
}

int maildoc::MailRecordGroup(CFvarTNGDoc& document, WRITEDESC* job, int kind) {
  SENDMAILREPORT* options = OptionsOf(job);
  CTX& ctx = *document.GetDBCtx()->Ctx();
  CMsgOutGuard scope(ctx, MSGOUT_LOG);
  CTBRSet* current = document.GetCurrentSet();
  if (!current || options->position >= options->addresses.size()) {
    options->abort = 1;
    return -18;
  }
  options->currentAddress = options->addresses[options->position++];
  auto group = std::make_unique<CRecSet>();
  for (const int32_t recno : options->addressSet) {
    for (const std::string& entry : options->AddressEntries(recno, true)) {
      if (Lower(entry) == options->currentAddress) {
        group->AddRecno(recno);
        break;
      }
    }
  }
  current->setRecSet(std::move(group));
  if (ReadyRunFile(document, *job, kind) != 0) {
    options->abort = 1;
    return -18;
  }
  FreshOutput(*job, 0);
  const int written = outputdoc::RunWriteJob(document, job, false);
  if (written == 0) {
    CWaitCursor wait;
    SendReportMailMessage(document, job);
  }
  ReleaseRunFile(*job);
  if (written == -20) {
    options->abort = 1;
    return -18;
  }
  return 0;
}

void maildoc::SendReportMailMessage(CFvarTNGDoc& document, WRITEDESC* job) {
  SENDMAILREPORT& options = *OptionsOf(job);
  CTX& ctx = *document.GetDBCtx()->Ctx();
  CMsgOutGuard scope(ctx, MSGOUT_LOG);
  const bool wholeSet = !options.IndividualMailing;
  const MailFormat format = FormatOf(options.Format);
  CFVDatabase& database = document.GetDBCtx()->engPrimaryDBh()->Database();
  const int32_t recno = job->recno;

  if (wholeSet) {
    if (const int code = options.ConnectSMTP(); code != 0) {
      if (job->outputFile) tclose(job->outputFile);
      job->outputFile = nullptr;
      NoteConnectFailure(ctx, options, code);
      // Nothing went: the message counts as not sent.
      ++options.attempted;
      ++options.failed;
      return;
    }
  }
  // The disconnect of a whole-set message, also on the early returns.
  struct Disconnect {
    SENDMAILREPORT& options;
    bool on;
    ~Disconnect() {
      if (on) options.DisconnectSMTP();
    }
  } disconnect{options, wholeSet};

  CUT_Msg message;
  for (auto it = options.attachments.rbegin(); it != options.attachments.rend(); ++it)
    message.AddAttachment(it->c_str());

  bool bodySet = false;
  if (!format.body) {
    // The attachment is read by its name: what was written must be there.
    if (job->outputFile) tflush(job->outputFile);
    std::string body = options.AddedText;
    if (!options.Signature.empty()) {
      if (!body.empty()) body += "\r\n";
      body += options.Signature;
    }
    bodySet = message.SetMessageBody(body.c_str()) != 0;
    CUT_FileDataSource report(job->outputFileName.c_str());
    // Base64, with its type; the text kinds are written as UTF-8.
    CUT_StringList params;
    params.AddString("1");
    params.AddString(format.contentType);
    params.AddString(std::string_view(format.contentType).rfind("text/", 0) == 0 ? "utf-8" : "");
    message.AddAttachmentSource(report, format.attachmentName, &params);
  } else {
    const std::string body = AssembleBody(options, ReadReport(*job));
    bodySet = options.Format == MAILFMT_BODY_HTML ? message.SetHtmlBody(body.c_str()) != 0
                                                  : message.SetMessageBody(body.c_str()) != 0;
  }
  if (!bodySet) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_SMTP_CONNECT_FAILED, CUT_ERR::GetErrorString(kBodyTooLong));
    // Not sent: counted as a failure, never as a success.
    ++options.attempted;
    ++options.failed;
    if (options.IndividualMailing) database.LogEvent(LOG_MAIL_FAILED, recno, nullptr);
    return;
  }

  std::vector<std::string> recipients;
  if (options.PerRecord()) {
    recipients = options.AddressEntries(recno, false);
    if (recipients.empty()) {
      std::string text;
      wuLoadString(ctx, text, IDS_MAIL_FIELD_EMPTY);
      database.LogEvent(LOG_MAIL_FAILED, recno, text.c_str());
      ++options.blank;
      ++options.failed;
      ++options.attempted;
      return;
    }
  } else if (options.PerAddress()) {
    recipients.push_back(options.currentAddress);
  } else {
    recipients.push_back(options.To);
  }
  if (!options.From.empty()) message.AddHeaderField(options.From.c_str(), kFieldFrom);
  if (wholeSet && !options.CC.empty()) message.AddHeaderField(options.CC.c_str(), kFieldCc);
  if (!options.BCC.empty()) message.AddHeaderField(options.BCC.c_str(), kFieldBcc);
  message.AddHeaderField(options.Subject.c_str(), kFieldSubject);

  for (const std::string& recipient : recipients) {
    message.ClearHeader(kFieldTo);
    message.AddHeaderField(recipient.c_str(), kFieldTo);
    const int code = options.smtp.SendMailMessage(message);
    ++options.attempted;
    // A message the server took for any recipient was sent: counting it as
    // not sent would have the user send it again. Each recipient that did
    // not get it is named, in the server's words where it refused (no such
    // user, mailbox full, ...), else in the stack's (a lost connection).
    std::vector<CUT_RecipientResult> results = options.smtp.RecipientResults();
    if (code != 0 && results.empty()) results.push_back({recipient, code, std::string()});
    std::string delivered, refusedBy;
    for (const CUT_RecipientResult& result : results) {
      if (result.code == 0) {
        delivered += (delivered.empty() ? "" : ", ") + result.recipient;
        continue;
      }
      const std::string reason = result.reply.empty() ? CUT_ERR::GetErrorString(result.code) : result.reply;
      options.refused.push_back(result.recipient + ": " + reason);
      refusedBy += (refusedBy.empty() ? "" : ", ") + result.recipient + " (" + reason + ")";
      fwReportMessage(ctx, FWMB_ERROR, IDS_SMTP_SEND_FAILED, result.recipient, reason);
    }
    if (!refusedBy.empty()) {
      std::string line;
      if (delivered.empty()) wuLoadString(ctx, line, IDS_MAIL_NOT_SENT_REFUSED, refusedBy);
      else wuLoadString(ctx, line, IDS_MAIL_SENT_REFUSED, delivered, refusedBy);
      options.refusedMessages.push_back(line);
    }
    if (delivered.empty()) {
      ++options.failed;
      if (options.IndividualMailing) database.LogEvent(LOG_MAIL_FAILED, recno, nullptr);
    }
    if (NeedsReconnect(code) && !options.smtp.InStep()) {
      options.DisconnectSMTP();
      options.ConnectSMTP();
    }
  }
}

void mailInstallDocumentCommands() {
  // Enabled as the other write commands are (output's rule).
  docSetCommand(
      ID_SEND_REPORT_AS_MAIL, ID_SEND_REPORT_AS_MAIL,
      [](CFvarTNGDoc& document, UINT) { maildoc::OnSendReportAsMail(document); }, outputdoc::OnUpdateWriteCommand);
}

void mailRemoveDocumentCommands() { docSetCommand(ID_SEND_REPORT_AS_MAIL, ID_SEND_REPORT_AS_MAIL, {}); }
