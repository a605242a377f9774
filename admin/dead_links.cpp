// The link checkers' run record: the settings, the walk over the records,
// one record checked and written, and the check of one entry.
#include "admin/dead_links.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>

#include "admin/dead_links_requests.h"
#include "app/dialogs/profile_store.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "engine/values.h"
#include "platform/http/http_session.h"
#include "platform/profile/private_profile.h"

namespace {

constexpr uint16_t IDS_NO_WRITE_ACCESS = 16954;   // "Record not changed because you do not have write access to it."
constexpr uint16_t IDS_DEFERRED_DELETED = 16956;  // "Record not changed because it has been deleted using Deferred ..."
constexpr uint16_t IDS_LOCKED = 16957;            // "Record not changed because it was locked by another user."

// The result lines of an answer with a status code.
constexpr uint16_t IDS_URL_200 = 21437;
constexpr uint16_t IDS_URL_400 = 21438;
constexpr uint16_t IDS_URL_401 = 21439;
constexpr uint16_t IDS_URL_404 = 21440;
constexpr uint16_t IDS_URL_500 = 21441;
constexpr uint16_t IDS_URL_2XX = 21442;  // with the code and the reason phrase
constexpr uint16_t IDS_URL_3XX = 21443;
constexpr uint16_t IDS_URL_4XX = 21444;
constexpr uint16_t IDS_URL_5XX = 21445;
constexpr uint16_t IDS_URL_OTHER = 21446;  // with the code
constexpr uint16_t IDS_URL_403 = 21452;
constexpr uint16_t IDS_URL_405 = 21453;
constexpr uint16_t IDS_URL_302 = 21454;
constexpr uint16_t IDS_URL_406 = 21456;
// The result lines of a request that brought no status code, by how far it got.
constexpr uint16_t IDS_URL_NO_CONNECTION = 21447;
constexpr uint16_t IDS_URL_NOT_REQUESTED = 21448;
constexpr uint16_t IDS_URL_NOT_SENT = 21449;
constexpr uint16_t IDS_URL_NOTHING_RECEIVED = 21450;
constexpr uint16_t IDS_URL_NO_STATUS = 21451;
constexpr uint16_t IDS_URL_TIMED_OUT = 64210;   // with the seconds waited
// The result lines of a local file named where an address was expected.
constexpr uint16_t IDS_URL_FILE_FOUND = 64211;
constexpr uint16_t IDS_URL_FILE_NOT_FOUND = 64212;
// The result line of a web address that cannot be taken apart ("http://[::1").
constexpr uint16_t IDS_URL_MALFORMED = 64214;

// The dead-link run reads records ahead while their addresses are asked
// about: at most this many addresses wait for their answers (enough to
// keep every request thread busy while the first record waits).
constexpr size_t kAddressesAhead = 4 * CLinkRequests::kThreads;
// And at most this many records are read ahead (those without addresses too).
constexpr size_t kRecordsAhead = 64;

constexpr char kAgent[] = "Trellic Dead Links Checker";
constexpr char kFound[] = "Found: ";
constexpr char kNotFound[] = "NOT found: ";

// Fields a stored setting may not name: hidden for the password, or a
// deleted entry or field.
constexpr uint32_t kUnusableField = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;  // 0x181

// The settings of one checker in the textbase's settings file.
struct SettingsKeys {
  const char* section;
  const char* checked;
  const char* status;
  const char* replace;
};
constexpr SettingsKeys kKeys[] = {
    {"Dead_URL_Links", "URLField", "StatusField", "URLStatusReplace"},
    {"File_Checker", "FileField", "FileStatus", "FileStatusReplace"},
};
// The dead-link checker's time-out of each address, in seconds.
constexpr char kTimeOutKey[] = "TimeOut";

const SettingsKeys& KeysOf(int32_t mode) { return kKeys[mode == LINKCHECK_FILE ? 1 : 0]; }

std::string Trimmed(std::string_view text) {
  const size_t first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  return std::string(text.substr(first, text.find_last_not_of(' ') - first + 1));
}

// A name that says where it is by itself: absolute, or written with a
// drive letter or as a network name (tested as written).
bool NamesItsPlace(const std::string& name) {
  if (name.empty()) return false;
  if (name[0] == '/' || name[0] == '\\') return true;
  return name.size() >= 2 && name[1] == ':' && std::isalpha(static_cast<unsigned char>(name[0]));
}

uint16_t LineOfCode(long code) {
  switch (code) {
    case 200: return IDS_URL_200;
    case 302: return IDS_URL_302;
    case 400: return IDS_URL_400;
    case 401: return IDS_URL_401;
    case 403: return IDS_URL_403;
    case 404: return IDS_URL_404;
    case 405: return IDS_URL_405;
    case 406: return IDS_URL_406;
    case 500: return IDS_URL_500;
    default: break;
  }
  if (code >= 200 && code <= 299) return IDS_URL_2XX;
  if (code >= 300 && code <= 399) return IDS_URL_3XX;
  if (code >= 400 && code <= 499) return IDS_URL_4XX;
  if (code >= 500 && code <= 599) return IDS_URL_5XX;
  return IDS_URL_OTHER;
}

uint16_t LineOfFailure(HttpFailure failure) {
  switch (failure) {
    case HttpFailure::BadUrl: return IDS_URL_NOT_REQUESTED;
    case HttpFailure::Connect: return IDS_URL_NO_CONNECTION;
    case HttpFailure::Send: return IDS_URL_NOT_SENT;
    case HttpFailure::Receive: return IDS_URL_NOTHING_RECEIVED;
    case HttpFailure::TimedOut: return IDS_URL_TIMED_OUT;
    case HttpFailure::NoStatus:
    case HttpFailure::Stopped:
    case HttpFailure::None: break;
  }
  return IDS_URL_NO_STATUS;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The path of a local file an address field names: a "file:" address
// (its %-escapes decoded), or a name that says where it is by itself (an
// absolute path, a drive letter, a network name). "" for anything else,
// which is an address to ask a server about.
std::string LocalFileOf(const std::string& entry) {
  if (entry.size() >= 5 && std::equal(entry.begin(), entry.begin() + 5, "file:",
                                      [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; })) {
    std::string rest = entry.substr(5);
    if (rest.rfind("//", 0) == 0) {
      rest.erase(0, 2);
      // "file://localhost/path" and "file:///path" name this machine.
      if (rest.rfind("localhost/", 0) == 0) rest.erase(0, 9);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
      if (rest[i] == '%' && i + 2 < rest.size() && HexValue(rest[i + 1]) >= 0 && HexValue(rest[i + 2]) >= 0) {
        path += static_cast<char>(HexValue(rest[i + 1]) * 16 + HexValue(rest[i + 2]));
        i += 2;
      } else {
        path += rest[i];
      }
    }
    return path.empty() ? std::string("/") : path;
  }
  const bool drive = entry.size() >= 3 && std::isalpha(static_cast<unsigned char>(entry[0])) && entry[1] == ':' &&
                     (entry[2] == '\\' || entry[2] == '/');
  if (drive || (!entry.empty() && (entry[0] == '/' || entry[0] == '\\'))) return entry;
  return {};
}

// Whether an address begins with a scheme ("http:", "mailto:"): letters,
// then letters, digits, '+', '-' or '.', then ':'.
bool HasScheme(const std::string& address) {
  if (address.empty() || !std::isalpha(static_cast<unsigned char>(address[0]))) return false;
  for (size_t i = 1; i < address.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(address[i]);
    if (c == ':') return true;
    if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
  }
  return false;
}

// Whether an address the HTTP layer would not request was meant for the
// web: it names http or https, or no scheme at all. Such an address is
// malformed; any other is of a scheme that is never checked.
bool MeantForTheWeb(const std::string& address) {
  if (!CHttpSession::HasScheme(address)) return true;
  std::string scheme = address.substr(0, address.find(':'));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(), [](unsigned char c) { return std::tolower(c); });
  return scheme == "http" || scheme == "https";
}

void AppendLine(std::string& result, const std::string& line) {
  if (!result.empty()) result += "\r\n";
  result += line;
}

}  // namespace

CDeadLinksCtx::CDeadLinksCtx()
    : clock([](VDATE& date, VTIME& time) {
        date = intlCurrentDate();
        time = intlCurrentTime();
      }) {}

CDeadLinksCtx::~CDeadLinksCtx() = default;

void CDeadLinksCtx::Init(CFvarTNGDoc* doc, CDBCtx& ctx, int32_t mode) {
  document = doc;
  context = &ctx;
  header = ctx.engPrimaryDBh();
  fileMode = mode;
  ClearSettings();
}

void CDeadLinksCtx::ClearSettings() {
  checkedField = 0;
  statusField = 0;
  replace = 0;
}

void CDeadLinksCtx::LoadSettings() {
  ClearSettings();
  if (!context || !header) return;
  const SettingsKeys& keys = KeysOf(fileMode);
  const platform::ProfileFile file = LoadPrivateProfile(fwTextbaseSettingsFile(*context));
  const auto usable = [&](int fno) -> uint16_t {
    if (fno <= 0 || fno > header->FieldCount()) return 0;
    const FLDDEF* field = header->Field(static_cast<uint16_t>(fno));
    return field && !(field->flags & kUnusableField) ? static_cast<uint16_t>(fno) : 0;
  };
  const int checked = file.readInt(keys.section, keys.checked, 0);
  if (checked == 0) return;
  checkedField = usable(checked);
  statusField = usable(file.readInt(keys.section, keys.status, 0));
  replace = file.readInt(keys.section, keys.replace, 0) ? 1 : 0;
}

void CDeadLinksCtx::LoadTimeOut() {
  timeOutSeconds = kDefaultTimeOutSeconds;
  if (!context || fileMode != LINKCHECK_URL) return;
  const platform::ProfileFile file = LoadPrivateProfile(fwTextbaseSettingsFile(*context));
  const int seconds = file.readInt(KeysOf(fileMode).section, kTimeOutKey, kDefaultTimeOutSeconds);
  timeOutSeconds = seconds >= kMinTimeOutSeconds && seconds <= kMaxTimeOutSeconds ? seconds : kDefaultTimeOutSeconds;
}

void CDeadLinksCtx::UseTimeOut() {
  totalTimeoutMs = static_cast<long>(timeOutSeconds) * 1000;
  connectTimeoutMs = std::min(connectTimeoutMs, totalTimeoutMs);
}

void CDeadLinksCtx::SaveSettings() {
  if (!context) return;
  const SettingsKeys& keys = KeysOf(fileMode);
  const std::string path = fwTextbaseSettingsFile(*context);
  ModifyPrivateProfile(path, [&](platform::ProfileFile& file) {
    file.writeString(keys.section, keys.checked, std::to_string(checkedField));
    file.writeString(keys.section, keys.status, std::to_string(statusField));
    file.writeString(keys.section, keys.replace, std::to_string(replace));
    if (fileMode == LINKCHECK_URL) file.writeString(keys.section, kTimeOutKey, std::to_string(timeOutSeconds));
    return true;
  });
}

std::string CDeadLinksCtx::CheckedWhen() const {
  VDATE date;
  VTIME time;
  clock(date, time);
  std::string dateText, timeText;
  if (const CTX* ctx = context ? context->Ctx() : nullptr) {
    intlFormatDate(*ctx, date, DATEFMT_SHORT, dateText);
    intlFormatTime(*ctx, time, 0, timeText);
  }
  return dateText + " " + timeText;
}

int CDeadLinksCtx::CheckFileEntry(const std::string& entry, std::string& result) {
  entriesChecked.fetch_add(1, std::memory_order_relaxed);
  const std::string name = Trimmed(entry);
  const std::string when = CheckedWhen();
  // A name without a folder means the textbase's folder to the user who
  // typed it, not the program's working folder.
  std::string path = name;
  if (!NamesItsPlace(name) && context) path = (std::filesystem::path(context->TextbaseFolder()) / name).string();
  AppendLine(result, (texist(path) ? kFound : kNotFound) + name + " on " + when);
  return 0;
}

int CDeadLinksCtx::CheckURLEntry(const std::string& entry, std::string& result) {
  std::vector<std::string> lines = CheckURLEntries({entry});
  AppendLine(result, lines.front());
  return 0;
}

CLinkRequests& CDeadLinksCtx::Requests() {
  if (!requests)
    requests = std::make_unique<CLinkRequests>(kAgent, connectTimeoutMs, totalTimeoutMs, status.state);
  return *requests;
}

bool CDeadLinksCtx::BeginURLEntry(const std::string& entry, const std::string& when, std::string& line,
                                  size_t& ticket) {
  const std::string address = Trimmed(entry);
  std::string file = LocalFileOf(address);
  // A name without a scheme that is a file beside the textbase is that
  // file, as the File Existence Checker reads the same name; any other is
  // an address on the web.
  if (file.empty() && !HasScheme(address) && !address.empty() && context) {
    const std::string beside = (std::filesystem::path(context->TextbaseFolder()) / address).string();
    if (texist(beside)) file = beside;
  }
  if (file.empty()) {
    ticket = Requests().Ask(address);
    return false;
  }
  line.clear();
  if (const CTX* ctx = context ? context->Ctx() : nullptr)
    wuLoadString(*ctx, line, texist(file) ? IDS_URL_FILE_FOUND : IDS_URL_FILE_NOT_FOUND, address, when);
  return true;
}

std::string CDeadLinksCtx::LineOfAnswer(const HttpHeadResult& answer, const std::string& address,
                                        const std::string& when) const {
  const CTX* ctx = context ? context->Ctx() : nullptr;
  std::string line;
  if (!ctx || answer.failure == HttpFailure::Stopped) return line;
  if (answer.failure == HttpFailure::TimedOut) {
    const int32_t seconds = static_cast<int32_t>((totalTimeoutMs + 999) / 1000);
    wuLoadString(*ctx, line, IDS_URL_TIMED_OUT, answer.url, when, seconds);
  } else if (answer.failure == HttpFailure::BadUrl && MeantForTheWeb(Trimmed(address))) {
    wuLoadString(*ctx, line, IDS_URL_MALFORMED, answer.url, when);
  } else if (answer.failure != HttpFailure::None) {
    wuLoadString(*ctx, line, LineOfFailure(answer.failure), answer.url, when);
  } else {
    const uint16_t id = LineOfCode(answer.code);
    const int32_t code = static_cast<int32_t>(answer.code);
    if (id == IDS_URL_OTHER) wuLoadString(*ctx, line, id, answer.url, when, code);
    else if (id >= IDS_URL_2XX && id <= IDS_URL_5XX) wuLoadString(*ctx, line, id, answer.url, when, code, answer.reason);
    else wuLoadString(*ctx, line, id, answer.url, when);
  }
  return line;
}

std::vector<std::string> CDeadLinksCtx::CheckURLEntries(const std::vector<std::string>& entries) {
  const std::string when = CheckedWhen();
  std::vector<std::string> lines(entries.size());
  std::vector<std::pair<size_t, size_t>> asked;  // entry, ticket
  for (size_t i = 0; i < entries.size(); ++i) {
    size_t ticket = 0;
    if (!BeginURLEntry(entries[i], when, lines[i], ticket)) asked.emplace_back(i, ticket);
  }
  for (const auto& [i, ticket] : asked) lines[i] = LineOfAnswer(Requests().Take(ticket), entries[i], when);
  CountChecked(lines);
  return lines;
}

void CDeadLinksCtx::LoadFullValue(CFormattedValue& value) {
  value.freeRaw();
  CFldVal reader;
  reader.Initialize(*context);
  if (reader.InitField(currentRecord, value.FieldNo()) == ST_OK) {
    value.appendData(std::string_view(reader.data, reader.len));
    while (reader.continued && reader.MoreField() == 0) value.appendData(std::string_view(reader.data, reader.len));
  }
  value.ClearModified();
}

void CDeadLinksCtx::LogRecordError() {
  ERRORDESC& error = context->ErrorDesc();
  if (!error.Pending()) return;
  const CTX* ctx = context->Ctx();
  const std::string text = ctx ? uErrorText(*ctx, error) : std::string();
  CFVDatabase& database = header->Database();
  database.ResetLogFieldCache();
  database.LogEvent(LOG_RECORD_NOTE, currentRecord, text.c_str());
  // A write that did not reach the disk ends the run; its error stays for
  // the report after the run.
  if (error.errType == ERRT_WRITE || error.severity == ERRSEV_FATAL) {
    failed.store(1, std::memory_order_release);
    return;
  }
  error.Clear();
}

void CDeadLinksCtx::LogRecordStatus(STATUS read) {
  uint16_t id = 0;
  switch (read) {
    case ST_DEFERRED_DELETED:
    case ST_FIELD_KILLED: id = IDS_DEFERRED_DELETED; break;
    case ST_NO_WRITE_ACCESS: id = IDS_NO_WRITE_ACCESS; break;
    case ST_LOCKED: id = IDS_LOCKED; break;
    default: LogRecordError(); return;
  }
  CFVDatabase& database = header->Database();
  std::string text;
  if (const CTX* ctx = context->Ctx()) wuLoadString(*ctx, text, id);
  database.ResetLogFieldCache();
  database.LogEvent(LOG_RECORD_NOTE, currentRecord, text.c_str());
  // The record was left alone: nothing of it is pending for the next one.
  context->ErrorDesc().Clear();
}

STATUS CDeadLinksCtx::ReadValues() {
  CFVDatabase& database = header->Database();
  values->SetRecordNumber(currentRecord);
  const STATUS read = database.GetRecord(currentRecord, GETREC_ALL, *values);
  if (read != ST_OK) {
    LogRecordStatus(read);
    return read;
  }
  values->ClearAllCompStgs();
  values->LoadCompStgs(currentRecord);
  LoadFullValue(*m_checked);
  LoadFullValue(*m_result);
  return read;
}

STATUS CDeadLinksCtx::ReadEntries(std::vector<std::string>& entries) {
  const STATUS read = ReadValues();
  if (read != ST_OK) return read;
  for (const std::string_view entry : entriesOf(m_checked->getData())) {
    // An empty entry ends the record's entries.
    if (Trimmed(entry).empty()) break;
    entries.emplace_back(entry);
  }
  return read;
}

void CDeadLinksCtx::WriteLines(const std::vector<std::string>& lines) {
  std::string result;
  for (const std::string& line : lines) AppendLine(result, line);
  if (result.empty()) return;
  if (replace || m_result->getData().empty()) m_result->setData(result);
  else m_result->setData(result + kEntrySeparator + m_result->getData());
  values->ForceRecalc();
  int32_t recno = currentRecord;
  const STATUS write = header->Database().WriteRecord(*values, recno, 0, 1);
  values->ClearModified();
  // A record another user holds (or deleted meanwhile) is left as it was.
  if (write != ST_OK) LogRecordStatus(write);
}

STATUS CDeadLinksCtx::CheckRecord() {
  std::vector<std::string> entries;
  status.processed.fetch_add(1, std::memory_order_relaxed);
  const STATUS read = ReadEntries(entries);
  if (read != ST_OK) return read;
  std::vector<std::string> lines;
  if (fileMode == LINKCHECK_FILE) {
    for (const std::string& entry : entries) {
      std::string line;
      CheckFileEntry(entry, line);
      lines.push_back(line);
    }
  } else {
    lines = CheckURLEntries(entries);
    // A stop before every answer came leaves the record as it was.
    if (std::find(lines.begin(), lines.end(), std::string()) != lines.end()) return read;
  }
  WriteLines(lines);
  return read;
}

void CDeadLinksCtx::CountChecked(const std::vector<std::string>& lines) {
  const auto checked = std::count_if(lines.begin(), lines.end(), [](const std::string& line) { return !line.empty(); });
  entriesChecked.fetch_add(static_cast<uint32_t>(checked), std::memory_order_relaxed);
}

STATUS CDeadLinksCtx::CheckURLRecords() {
  // A record read, and its addresses waiting for their answers. Records
  // are counted, and their entries, as they come to the front: a run
  // that ends early counts those it went through.
  struct Waiting {
    int32_t recno;
    STATUS read;
    std::string when;
    std::vector<std::string> entries, lines;
    std::vector<std::pair<size_t, size_t>> asked;  // entry, ticket
  };
  std::deque<Waiting> waiting;
  size_t addressesAsked = 0;
  STATUS ended = ST_OK;
  bool more = true;
  for (;;) {
    // Reads ahead while the requests have room.
    while (more && addressesAsked < kAddressesAhead && waiting.size() < kRecordsAhead) {
      if (status.WaitWhilePaused()) {
        more = false;
        break;
      }
      Waiting record{currentRecord, ST_OK, CheckedWhen(), {}, {}, {}};
      record.read = ReadEntries(record.entries);
      if (failed.load(std::memory_order_acquire) || record.read > 0) {
        if (record.read > 0) ended = record.read;
        status.processed.fetch_add(1, std::memory_order_relaxed);
        more = false;
        break;
      }
      record.lines.resize(record.entries.size());
      for (size_t i = 0; i < record.entries.size(); ++i) {
        size_t ticket = 0;
        if (!BeginURLEntry(record.entries[i], record.when, record.lines[i], ticket)) record.asked.emplace_back(i, ticket);
      }
      addressesAsked += record.asked.size();
      waiting.push_back(std::move(record));
      more = NextRecord() != 0;
    }
    if (waiting.empty()) break;
    // The first record waiting, once answered, is written. It is read again
    // for its write: it may have changed while its addresses were asked
    // about. The walk goes on from where it was.
    Waiting& first = waiting.front();
    for (const auto& [i, ticket] : first.asked)
      first.lines[i] = LineOfAnswer(Requests().Take(ticket), first.entries[i], first.when);
    addressesAsked -= first.asked.size();
    status.processed.fetch_add(1, std::memory_order_relaxed);
    CountChecked(first.lines);
    // A stop before every answer came leaves the record as it was.
    if (first.read == ST_OK && !first.lines.empty() &&
        std::find(first.lines.begin(), first.lines.end(), std::string()) == first.lines.end()) {
      const int32_t walkAt = currentRecord;
      currentRecord = first.recno;
      if (ReadValues() == ST_OK) WriteLines(first.lines);
      currentRecord = walkAt;
    }
    waiting.pop_front();
    if (failed.load(std::memory_order_acquire)) break;
    const uint32_t total = status.total.load(std::memory_order_relaxed);
    status.fraction.store(total ? static_cast<float>(status.processed.load()) / static_cast<float>(total) : 0.0f);
  }
  return ended;
}

int CDeadLinksCtx::NextRecord() {
  CFVDatabase& database = header->Database();
  for (;;) {
    if (recordSet) {
      if (++setIndex >= recordSet->getSetCount()) return 0;
      currentRecord = recordSet->getRecno(setIndex);
      if (currentRecord == -1) return 0;
    } else {
      if (currentRecord >= highestRecord) return 0;
      ++currentRecord;
    }
    uint8_t state = 0;
    if (!database.IsValidRecord(currentRecord) || database.GetRecordStatus(currentRecord, state) != ST_OK) {
      context->ErrorDesc().Clear();
      continue;
    }
    if (state & (RS_DEFERRED_DELETE | RS_GONE)) continue;
    if (database.GetRecordACLevel(currentRecord) == RAC_NONE) continue;
    return 1;
  }
}

void CDeadLinksCtx::Run() {
  if (!context || !header) return;
  CFVDatabase& database = header->Database();
  if (!recordSet) {
    database.TotRecs();
    status.total.store(static_cast<uint32_t>(database.getRecordTotal(0)));
    highestRecord = database.getHighestRecordID();
    currentRecord = 0;
  } else {
    status.total.store(static_cast<uint32_t>(recordSet->getSetCount()));
    setIndex = -1;
  }
  if (!NextRecord()) return;
  values = std::make_unique<CFValueList>();
  values->Initialize(*context);
  values->setUsage(VLU_BATCH);
  values->BindTextbase(header);
  m_checked = std::make_unique<CFormattedValue>();
  m_checked->BindField(header, checkedField);
  m_result = std::make_unique<CFormattedValue>();
  m_result->BindField(header, statusField);
  values->AppendDataObject(m_checked.get());
  values->AppendDataObject(m_result.get());
  database.InitReadRecord();
  const auto tellProgress = [this] {
    const uint32_t total = status.total.load(std::memory_order_relaxed);
    status.fraction.store(total ? static_cast<float>(status.processed.load()) / static_cast<float>(total) : 0.0f);
  };
  if (fileMode == LINKCHECK_URL) {
    CheckURLRecords();
  } else {
    do {
      if (status.WaitWhilePaused()) break;
      const STATUS read = CheckRecord();
      if (failed.load(std::memory_order_acquire)) break;
      if (read > 0) break;
      tellProgress();
    } while (NextRecord());
  }
  requests.reset();
  values->Clear(1);
  values.reset();
  m_checked.reset();
  m_result.reset();
}

int admDeadLinksThread(CDeadLinksCtx* run) {
  run->Run();
  run->status.Finish();
  return 0;
}
