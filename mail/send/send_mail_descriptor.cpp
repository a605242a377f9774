// The send-mail descriptor of scripts.
#include "mail/send/send_mail_descriptor.h"

#include "engine/dbctx.h"
#include "engine/objinfo.h"
#include "engine/util.h"
#include "forms/definition_text.h"
#include "mail/send/send_mail_report.h"

CSendMailDescriptor::CSendMailDescriptor(CDBCtx* current) : m_dbctx(current) {
  SENDMAILREPORT defaults;
  if (current) defaults.Bind(*current);
  defaults.SetDefaults();
  formatOpt = static_cast<int16_t>(defaults.Format);
  reportFormName = defaults.form.name;
  reportFormFlag = static_cast<int16_t>(defaults.form.flags);
}

void CSendMailDescriptor::FillSendMailReport(SENDMAILREPORT& options) const {
  options.SetDefaults();
  options.Format = formatOpt >= FormatOptBODYTEXT && formatOpt <= FormatOptBODYHTML ? formatOpt : FormatOptBODYTEXT;
  // One message per record implies individual mailing: per group alone gives 1 and 0, per record
  // gives 1 and 1, neither gives 0 and 0.
  options.IndividualMailing = sendMessagePerGroup || sendMessagePerRecord ? 1 : 0;
  options.SingleMailing = sendMessagePerRecord ? 1 : 0;
  // The descriptor holds these as signed 16-bit numbers; the cast restores the value, so field
  // 40000, kept as -25536, comes back as 40000.
  options.FldNo = static_cast<uint16_t>(SpamAddressFldNo);
  options.LnkFldNo = static_cast<uint16_t>(SpamAddressLnkFldNo);
  options.To = emailTo;
  options.From = emailFrom;
  options.CC = emailCC;
  options.BCC = emailBCC;
  options.Subject = emailSubject;
  options.Signature.clear();
  options.AddedText.clear();
  options.form.name = TBOBJINFO::FitName(reportFormName);
  options.form.flags = static_cast<uint16_t>(reportFormFlag);
  options.attachments = m_attachments;
}

void CSendMailDescriptor::TakeResultCounts(const SENDMAILREPORT& options) {
  // With 10 attempted and 2 failed, SendCnt is 8; blank ones are reported apart.
  SendCnt = options.attempted - options.failed;
  SendFailCnt = options.failed;
  SendEmptyCnt = options.blank;
}

void CSendMailDescriptor::SetEmailAddressField(const std::string& reference) {
  m_addressField = reference;
  // Both start at zero, so without a context the field stays unset; zero is how the options say
  // that no address field is chosen.
  uint16_t field = 0, link = 0;
  if (m_dbctx) desParseFieldRef(*m_dbctx, reference, field, link);
  SpamAddressFldNo = static_cast<int16_t>(field);
  SpamAddressLnkFldNo = static_cast<int16_t>(link);
}

bool CSendMailDescriptor::AddAttachment(const std::string& path) {
  // The same limit as in the dialog; a longer path is refused and the list stays as it was.
  if (uCharCount(path) > SENDMAILREPORT::kMaxPathChars) return false;
  m_attachments.push_back(path);
  return true;
}
