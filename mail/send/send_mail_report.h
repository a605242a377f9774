// The option record of Send Report as Mail, SENDMAILREPORT: what to send
// (format, the whole set or one message per record or per address, the
// header texts, the report form, the attachments), the SMTP client of the
// run and the run's counts. The options dialog, a named profile or a
// script descriptor fills it; the document's mail run (textbase_doc_mail.cpp)
// sends with it. Kept in the textbase's settings file under section
// "Send_Mail_as_Report_Desc" or a profile's section.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/dialogs/profile_store.h"
#include "engine/objinfo.h"
#include "mail/smtp.h"

class CDBCtx;
class CFvarTNGDoc;
struct tagTFILE;

// The section of the options last used, also the profiles' prefix.
inline constexpr char kSendMailSection[] = "Send_Mail_as_Report_Desc";

// Message formats (Format); the values are also the script constants.
enum : int32_t {
  MAILFMT_BODY_TEXT = 0,
  MAILFMT_ATT_TEXT = 1,
  MAILFMT_ATT_RTF = 2,
  MAILFMT_ATT_HTML = 3,
  MAILFMT_BODY_HTML = 4,
  MAILFMT_ATT_POSITIONED_HTML = 5,  // sent by the run, offered by no dialog
};

class SENDMAILREPORT : public CParamManager {
 public:
  static constexpr size_t kMaxTextChars = 2999;      // a stored header text or body text
  static constexpr size_t kMaxAddressChars = 250;    // a per-address entry is cut here
  static constexpr size_t kMaxPathChars = 519;       // an attachment path
  static constexpr int kDefaultPort = 25;

  // Empty texts, no attachments; the client's time-out and port from the
  // program's mail options ("SMTPTimeOut", 0 keeping the client's own;
  // "SMTPPort", 25 when absent), which Options > E-mail shows.
  SENDMAILREPORT();
  ~SENDMAILREPORT() override;

  // Binds the textbase the defaults and the address field are read from;
  // set before SetDefaults (the document's context, or a descriptor's).
  void Bind(CDBCtx& dbctx) { m_dbctx = &dbctx; }
  CDBCtx* DbCtx() const { return m_dbctx; }

  void SetDefaults() override;
  void Load(CDBCtx& ctx, const std::string& section) override { LoadOptions(ctx, section); }
  void Save(CDBCtx& ctx, const std::string& section) override;
  // Load with its answer: -1 when the section holds no options (the
  // defaults stay), else 0.
  int LoadOptions(CDBCtx& ctx, const std::string& section);

  // The run's document and whether it runs silently (from a script: no
  // status dialog, no summary).
  void PrepareRun(CFvarTNGDoc* document, bool silent);
  // Connects the client to the configured server (the server name, else
  // the four octets), with the configured credentials: the stack's code,
  // 0 on success.
  int ConnectSMTP();
  void DisconnectSMTP();
  // Whether a server name or a non-zero address is configured.
  static bool ServerConfigured();

  // The address field's entries of a record, split at 0x1F (an empty
  // entry ends the list); `cut` shortens each to kMaxAddressChars. Empty
  // when the field is empty or cannot be read; `fieldEmpty` tells which.
  std::vector<std::string> AddressEntries(int32_t recno, bool cut, bool* fieldEmpty = nullptr) const;

  // The sending mode.
  bool PerRecord() const { return IndividualMailing && SingleMailing; }
  bool PerAddress() const { return IndividualMailing && !SingleMailing; }

  // The options.
  int32_t Format = MAILFMT_BODY_TEXT;
  int32_t IndividualMailing = 0;
  int32_t SingleMailing = 0;
  uint16_t FldNo = 0;
  uint16_t LnkFldNo = 0;
  std::string To, From, CC, BCC, Subject, AddedText, Signature;
  TBOBJINFO form;                         // the report form (name and flags)
  std::vector<std::string> attachments;   // paths; AttCnt is their number
  std::string LastProfileName;

  // The run.
  CFvarTNGDoc* document = nullptr;
  int32_t silent = 0;
  int32_t abort = 0;
  std::vector<std::string> addresses;     // per address: distinct, lower-cased, first-seen order
  size_t position = 0;                    // per address: the next one to mail
  std::string currentAddress;             // per address: the one being mailed
  std::vector<int32_t> addressSet;        // per address: the records with an address
  // Per record or per address: the run's temporary file, which each
  // message's report is written into after it is emptied back to
  // `reportStart` bytes (its text mark); closed and deleted by
  // DropReportFile, at the latest with the options.
  tagTFILE* reportFile = nullptr;
  int64_t reportStart = 0;
  void DropReportFile();
  CUT_SMTPClient smtp;
  int32_t timeOut = 0;                    // the client's time-out in seconds
  int32_t attempted = 0;                  // sends tried, and records without an address
  int32_t failed = 0;                     // sends failed, and records without an address
  int32_t blank = 0;                      // records whose address field was empty
  std::vector<std::string> refused;       // "address: the server's reply" of each refused recipient
  // One line per message some recipient refused: to whom it went and who
  // refused it, for the summary.
  std::vector<std::string> refusedMessages;
  std::string connectFailure;             // why no connection was made; "" when one was

 private:
  CDBCtx* m_dbctx = nullptr;
};

// The settings' texts keep a line break as this marker.
std::string mailEncodeNewlines(const std::string& text);
std::string mailDecodeNewlines(const std::string& text);
