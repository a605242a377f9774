// SENDMAILREPORT: defaults, the settings section, the connection of a run
// and the reading of the address field.
#include "mail/send/send_mail_report.h"

#include <QString>
#include <filesystem>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "engine/util.h"
#include "engine/values.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr char kNewlineMarker[] = "~!newline!~";
constexpr size_t kMaxProfileChars = 2999;

// The search resumes after the inserted text, so a replacement that contained the searched text
// would not be replaced again. The searched text must not be empty: an empty one matches
// everywhere and the loop would never end.
std::string Replace(std::string text, std::string_view from, std::string_view to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// A text read back from the settings: cut at its room, at a whole character.
std::string Bounded(const std::string& text, size_t chars) { return uCopyChars(text, chars); }

}  // namespace

// Only the pair CR LF becomes the marker, so "a\r\nb" is stored as "a~!newline!~b" on a single
// settings line; a lone CR or LF passes through unchanged.
std::string mailEncodeNewlines(const std::string& text) { return Replace(text, "\r\n", kNewlineMarker); }
std::string mailDecodeNewlines(const std::string& text) { return Replace(text, kNewlineMarker, "\r\n"); }

SENDMAILREPORT::SENDMAILREPORT() {
  int seconds = 0;
  int port = kDefaultPort;
  // The program's mail settings, as Options > E-mail shows them.
  if (g_engineCtx && g_engineCtx->appOptions) {
    seconds = g_engineCtx->appOptions->SMTPTimeOut;
    port = g_engineCtx->appOptions->SMTPPort;
  }
  // A time-out of 0 or less leaves the client's own value in force; the field below is read back
  // from the client, so it holds the value in effect either way.
  if (seconds > 0) smtp.SetTimeOut(seconds);
  timeOut = smtp.GetTimeOut();
  // The bounds are checked before the cast, since a negative port would turn into a huge unsigned
  // number.
  if (port > 0 && port < 65536) smtp.SetPort(static_cast<unsigned>(port));
}

// Resets the options only: the run's counts, the SMTP client and LastProfileName keep their
// values. The report form is looked up through the bound textbase, so without a Bind, or without
// an open primary textbase, it stays cleared.
void SENDMAILREPORT::SetDefaults() {
  Format = MAILFMT_BODY_TEXT;
  IndividualMailing = 0;
  SingleMailing = 0;
  FldNo = 0;
  LnkFldNo = 0;
  To.clear();
  From.clear();
  CC.clear();
  BCC.clear();
  Subject.clear();
  AddedText.clear();
  Signature.clear();
  attachments.clear();
  form.Clear();
  if (m_dbctx) {
    if (CDBHeader* header = m_dbctx->engPrimaryDBh()) {
      tbGetCurrentFormName(*header, CUR_REPORT, form, CURLOOKUP_CHECK_EXISTS);
      // Whatever error the form lookup left in the context is dropped here, so it does not linger
      // for a later caller to find.
      m_dbctx->ErrorDesc().Clear();
    }
  }
}

// A context bound earlier is kept; ctx is bound only when there is none. The defaults are set
// before the section is read, so the record is complete on the -1 return too.
int SENDMAILREPORT::LoadOptions(CDBCtx& ctx, const std::string& section) {
  if (!m_dbctx) m_dbctx = &ctx;
  SetDefaults();
  if (const CTX* engine = ctx.Ctx()) form.SetFromFlags(*engine, CUR_REPORT);
  const platform::ProfileFile profile = platform::ProfileFile::load(fwTextbaseSettingsFile(ctx));
  const auto number = [&](const char* key, int def) { return profile.readInt(section, key, def); };
  const auto text = [&](const std::string& key) { return Bounded(profile.readString(section, key), kMaxTextChars); };
  // The message formats run from 0 to 5, so -1 can stand for a missing key; a section without
  // Format counts as holding no options.
  if (number("Format", -1) == -1) return -1;
  Format = number("Format", 0);
  IndividualMailing = number("IndividualMailing", 0);
  SingleMailing = number("SingleMailing", 0);
  To = text("To");
  From = text("From");
  CC = text("CC");
  BCC = text("BCC");
  Subject = text("Subject");
  // The length limit applies before decoding: a line break takes the marker's 11 characters of the
  // 2999 here, not 2.
  Signature = mailDecodeNewlines(text("Signature"));
  AddedText = mailDecodeNewlines(text("AddedText"));
  // The field numbers are read only in the individual modes, as Save writes them only then;
  // otherwise both stay 0 from the defaults.
  if (IndividualMailing) {
    FldNo = static_cast<uint16_t>(number("FldNo", 0));
    LnkFldNo = static_cast<uint16_t>(number("LnkFldNo", 0));
    // A field gone or hidden since: only the address field is dropped (the
    // dialog proposes one); the form and the attachments still load.
    if (FldNo != 0 && !lnkTestFieldAccess(ctx, FldNo, LnkFldNo)) {
      FldNo = 0;
      LnkFldNo = 0;
    }
    ctx.ErrorDesc().Clear();
  }
  // The default "\x01" tells a missing key from a stored one, including a stored 0. Without the
  // key, the form chosen above stays.
  if (profile.readString(section, "FormFlags", "\x01") != "\x01") {
    form.name = TBOBJINFO::FitName(profile.readString(section, "FormName"));
    form.flags = static_cast<uint16_t>(number("FormFlags", 0));
  }
  // A negative stored count becomes 0, so the loop does not run.
  const int count = std::max(0, number("AttCnt", 0));
  for (int i = 0; i < count; ++i)
    attachments.push_back(Bounded(profile.readString(section, "Att_" + std::to_string(i)), SENDMAILREPORT::kMaxPathChars));
  LastProfileName = Bounded(profile.readString(section, "LastProfileName"), kMaxProfileChars);
  return 0;
}

void SENDMAILREPORT::Save(CDBCtx& ctx, const std::string& section) {
  ModifyPrivateProfile(fwTextbaseSettingsFile(ctx), [&](platform::ProfileFile& profile) {
    // The old section goes first, because not every key is written each time. After a save with
    // three attachments, a save with one would otherwise leave Att_1 and Att_2 behind, and FldNo
    // and LnkFldNo would outlast a change to whole-set mailing.
    profile.removeSection(section);
    const auto put = [&](const std::string& key, const std::string& value) { profile.writeString(section, key, value); };
    put("Format", std::to_string(Format));
    put("SingleMailing", std::to_string(SingleMailing));
    put("IndividualMailing", std::to_string(IndividualMailing));
    put("To", To);
    put("From", From);
    put("CC", CC);
    put("BCC", BCC);
    put("Subject", Subject);
    put("Signature", mailEncodeNewlines(Signature));
    put("AddedText", mailEncodeNewlines(AddedText));
    if (IndividualMailing) {
      put("FldNo", std::to_string(FldNo));
      put("LnkFldNo", std::to_string(LnkFldNo));
    }
    put("FormName", form.name);
    put("FormFlags", std::to_string(form.flags));
    put("AttCnt", std::to_string(attachments.size()));
    for (size_t i = 0; i < attachments.size(); ++i) put("Att_" + std::to_string(i), attachments[i]);
    put("LastProfileName", LastProfileName);
    return true;
  });
}

void SENDMAILREPORT::PrepareRun(CFvarTNGDoc* doc, bool quiet) {
  document = doc;
  silent = quiet ? 1 : 0;
}

bool SENDMAILREPORT::ServerConfigured() {
  if (!g_engineCtx || !g_engineCtx->appOptions) return false;
  const CTrlAppOptions& options = *g_engineCtx->appOptions;
  uint8_t a = 0, b = 0, c = 0, d = 0;
  options.GetSMTPIPAddress(a, b, c, d);
  return !options.SMTPServerName.empty() || a || b || c || d;
}

// The program's options are read at each call, so a reconnect in the middle of a run uses the
// settings of that moment. The encryption and log-in settings must reach the client before
// SMTPConnect, which is the last step.
int SENDMAILREPORT::ConnectSMTP() {
  std::string server;
  std::string user, password;
  if (g_engineCtx && g_engineCtx->appOptions) {
    const CTrlAppOptions& options = *g_engineCtx->appOptions;
    server = options.SMTPServer();
    user = options.SMTPUsername;
    password = options.SMTPPassword;
    smtp.SetImplicitTls(options.SMTPImplicitTLS != 0);
    smtp.SetAllowPlainPassword(options.SMTPPlainPasswordAllowed());
  }
  // Authentication is turned on only when a user name is configured.
  if (!user.empty()) {
    smtp.SetUserName(user.c_str());
    smtp.SetPassword(password.c_str());
    smtp.SetUseAuthentication(true);
  }
  return smtp.SMTPConnect(server.c_str(), "localhost");
}

void SENDMAILREPORT::DisconnectSMTP() { smtp.SMTPClose(); }

SENDMAILREPORT::~SENDMAILREPORT() { DropReportFile(); }

void SENDMAILREPORT::DropReportFile() {
  if (!reportFile) return;
  // The path is copied out first because it belongs to the handle that tclose ends. Clearing the
  // pointer afterwards makes a second call, such as the destructor's, do nothing.
  const std::string path = reportFile->path;
  tclose(reportFile);
  reportFile = nullptr;
  // A scratch file: a failure to remove it is nobody's to hear about.
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
}

std::vector<std::string> SENDMAILREPORT::AddressEntries(int32_t recno, bool cut, bool* fieldEmpty) const {
  std::vector<std::string> entries;
  // Starts as true, so a missing textbase, field number 0 and a field that cannot be read all
  // report the same as an empty field. It turns false only once a value with text is loaded.
  if (fieldEmpty) *fieldEmpty = true;
  if (!m_dbctx || FldNo == 0) return entries;
  CFldVal reader;
  reader.Initialize(*m_dbctx);
  if (reader.InitField(recno, FldNo, LnkFldNo, nullptr) != ST_OK) {
    m_dbctx->ErrorDesc().Clear();
    return entries;
  }
  const std::string& value = reader.LoadField();
  if (fieldEmpty) *fieldEmpty = value.empty();
  size_t start = 0;
  // For "a\x1fb" (size 3) the first pass takes "a" and moves start to 2, the second takes "b" and
  // moves start to 4, which ends the loop. "a\x1f\x1fb" yields only "a", and a trailing separator
  // adds no entry.
  while (start <= value.size()) {
    const size_t end = std::min(value.find('\x1f', start), value.size());
    if (end == start) break;  // an empty entry ends the list
    std::string entry = value.substr(start, end - start);
    entries.push_back(cut ? uCopyChars(entry, kMaxAddressChars) : entry);
    start = end + 1;
  }
  return entries;
}
