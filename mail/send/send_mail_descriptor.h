// The send-mail descriptor of scripts: the options of a Send Report as
// Mail run as plain values (format, mode, address field, header texts,
// report form, attachments), copied into an option record before the run
// and given the run's counts afterwards. It reads and writes no profile,
// and a script run has no added text and no signature. Its script object
// is automation/send_mail_descriptor_object.h.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CDBCtx;
class SENDMAILREPORT;

class CSendMailDescriptor {
 public:
  static constexpr int16_t FormatOptBODYTEXT = 0;
  static constexpr int16_t FormatOptATTTEXT = 1;
  static constexpr int16_t FormatOptATTRTF = 2;
  static constexpr int16_t FormatOptATTHTML = 3;
  static constexpr int16_t FormatOptBODYHTML = 4;
  static constexpr int16_t ReportFormFlagPUBLIC = 1;
  static constexpr int16_t ReportFormFlagPRIVATE = 2;

  // The defaults of a fresh option record of the current textbase (none:
  // no textbase, no form): format 0, neither mode, empty texts, the
  // current report form's name and flags, counts 0, no attachments.
  explicit CSendMailDescriptor(CDBCtx* current);

  // Fills the record for a run: its defaults, then the descriptor's values
  // (per record wins when both modes are set; a format the descriptor does
  // not offer becomes plain text in the body; the form name cut to the 50
  // characters the engine keeps).
  void FillSendMailReport(SENDMAILREPORT& options) const;
  // The run's counts: sent (attempted - failed), failed, blank addresses.
  void TakeResultCounts(const SENDMAILREPORT& options);

  // Reads "field" or "field@link" of the current textbase into both field
  // numbers (both 0 when it names no field the user may read).
  void SetEmailAddressField(const std::string& reference);
  const std::string& EmailAddressField() const { return m_addressField; }
  // Appends a path; a path longer than an option record keeps is refused (false)
  // rather than cut to name another file.
  bool AddAttachment(const std::string& path);
  const std::vector<std::string>& Attachments() const { return m_attachments; }

  int16_t SpamAddressFldNo = 0;
  int16_t SpamAddressLnkFldNo = 0;
  int32_t SendCnt = 0;
  int32_t SendFailCnt = 0;
  int32_t SendEmptyCnt = 0;
  bool sendMessagePerGroup = false;
  bool sendMessagePerRecord = false;
  std::string emailBCC;
  std::string emailCC;
  std::string emailFrom;
  std::string emailSubject;
  std::string emailTo;
  int16_t formatOpt = FormatOptBODYTEXT;
  int16_t reportFormFlag = 0;
  std::string reportFormName;

 private:
  CDBCtx* m_dbctx = nullptr;
  std::string m_addressField;
  std::vector<std::string> m_attachments;
};
