// Recordsets of scripts and pages, their fields, errors and textbase.
#include "automation/recordset.h"

#include <filesystem>

#include "app/app_context.h"
#include "app/application.h"
#include "app/textbase_doc_base.h"
#include "automation/script_bridge.h"
#include "automation/script_stores.h"
#include "automation/sort_descriptor_object.h"
#include "automation/store_objects.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/query.h"
#include "engine/query_eval.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/sort.h"
#include "engine/strings.h"
#include "engine/textbase.h"
#include "engine/thesaurus.h"
#include "engine/valid.h"
#include "engine/values.h"
#include "output/doc_output.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/win_app.h"
#include "textbase/records_changed.h"
#include "textbase/textbase_doc.h"

namespace {

// Error numbers recorded, with their string-table texts.
enum : int32_t {
  // These numbers go through RecordError into the error list, and ErrorText later uses them as
  // string-table ids. That lookup takes 16 bits, so a new number has to stay within 1..65535, and
  // a text with a %s needs its insert recorded along with the number.
  ERR_OPEN_FAILED = 16409,         // "Failed to open textbase."
  ERR_PARSE = 16410,               // "Error parsing query."
  ERR_NO_RECORD = 16411,           // "No record found."
  ERR_ALREADY_OPEN = 16412,        // "Recordset is already open."
  ERR_NOT_OPEN = 16413,            // "Recordset is not open."
  ERR_CLOSE_CURRENT = 16414,       // "Cannot close current set."
  ERR_BAD_SORT_OBJECT = 16416,     // "Invalid Sort Descriptor Object."
  ERR_SORT_FAILED = 16424,         // "Sort operation failed."
  ERR_SORT_FIELD = 16425,          // "Invalid field name in sort descriptor."
  ERR_NO_TEXTBASE_SORT = 16426,    // "The textbase does not have a default sort descriptor."
  ERR_REQUIRED = 16500,            // "Required field '%s' cannot be empty."
  ERR_EDITED_ELSEWHERE = 16924,    // "The record cannot be edited or deleted at this time because ..."
  ERR_NO_DELETE_ACCESS = 16926,    // "The record cannot be edited or deleted because you do not have write access to it."
  ERR_DELETED = 16927,             // "The record has already been deleted using Deferred indexing."
  ERR_NO_WRITE_ACCESS = 16954,     // "Record not changed because you do not have write access to it."
  ERR_LOCKED = 16957,              // "Record not changed because it was locked by another user."
  ERR_ACCESS_DENIED = 17411,       // "Access denied"
  ERR_NO_NAME = 63342,             // "Argument 1 of newRecordset, the textbase's name, is empty."
  ERR_NO_FOLDER = 63343,           // "Argument 2 of newRecordset names no folder: %s"
  ERR_NO_TEXTBASE = 63344,         // "Argument 1 of newRecordset names no textbase: there is no file %s"
  ERR_READ_ONLY_FIELD = 18282,     // "Cannot update read-only field."
  ERR_NO_CURRENT_RECORD = 63700,   // "There is no current record to assign the field %s to: ..."
};
// Tested with a bitwise and, so either bit alone is enough to treat the record as gone.
constexpr uint8_t kRecordGone = 0x40 | 0x80;  // status bits of a record deleted or going
constexpr uint8_t kWriteLevel = 2;            // the record access level that may write
// Fields with any of these flags are passed over when fields are counted or picked by number.
// CTextbaseFields::Count and Item must use the same mask, or a loop from 0 to Count - 1 would miss
// fields or run past the end.
constexpr uint16_t kNotCounted = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;
constexpr uint16_t kNotAField = 21604;  // "'%s' is not a field of this textbase"

QString Text(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

// --- the recordset ------------------------------------------------------------

// Scripts and other programs keep the program running while they hold one.
CTextbaseRecordset::CTextbaseRecordset() { AfxOleLockApp(); }

CTextbaseRecordset::~CTextbaseRecordset() {
  // The fields and textbase objects go first: they read through the context.
  qDeleteAll(children());
  // Pending values and the set were built on m_db, so they are released while it still exists.
  m_pending.reset();
  m_set.reset();
  // Only a recordset that opened its own textbase has both a store and a context. An attached one
  // has neither, so the document's store is left to the document; after a failed OpenOwn there is
  // no store to save.
  if (m_store && m_ctx) autSaveStore(*m_ctx, m_storeName, *m_store);
  // The header exists only if the open got through. An attached recordset has no m_db, so the
  // document's textbase is not closed here.
  if (m_db && m_db->engPrimaryDBh()) dbCloseTextbase(*m_db);
  AfxOleUnlockApp();
}

// Opens a textbase that belongs to this recordset alone, on a copy of the application's context.
// It does not mark the recordset open: Open does that once the records are chosen. On false the
// reason is in the error list and m_store stays empty, which keeps the destructor from saving
// anything.
bool CTextbaseRecordset::OpenOwn(const CTX& appCtx, const std::string& folder, const std::string& name,
                                 const std::string& password) {
  m_ctx = std::make_unique<CTX>();
  m_ctx->Copy(appCtx);
  m_db = std::make_unique<CDBCtx>();
  m_db->Init(*m_ctx);
  // A program is told which argument names nothing, rather than that the
  // textbase did not open.
  std::error_code error;
  if (name.empty()) {
    RecordError(ERR_NO_NAME, "newRecordset");
    return false;
  }
  if (!folder.empty() && !std::filesystem::is_directory(folder, error)) {
    RecordError(ERR_NO_FOLDER, "newRecordset", 0, autEchoed(Text(folder)));
    return false;
  }
  std::string file;
  // When no file name can be built, this test is skipped and dbOpenTextbase below reports the
  // failure. The error_code overloads of the filesystem calls keep a disk error from throwing; it
  // then counts as a file or folder not found.
  if (tcatfname(name, folder, FK_TEXTBASE, file) == ST_OK && !std::filesystem::exists(file, error)) {
    RecordError(ERR_NO_TEXTBASE, "newRecordset", 0, autEchoed(Text(file)));
    return false;
  }
  // Set by the callback below, so that after a failed open a refused password can be told from any
  // other cause.
  bool refused = false;
  // A textbase with a master password opens with the password given: the
  // master's or an access password, and a wrong one is refused (not taken
  // for the silent password: the script asked for that access); without
  // one, only when no password is needed (a silent password). Nobody is
  // asked.
  const ACCESSPROC access = [&](CDBHeader& header, uint16_t, int32_t) {
    ASKPASSWD ask;
    ask.header = &header;
    if (!password.empty()) header.matchPsWd(1, password, ask);
    else header.matchPsWd(4, "", ask);
    if (ask.result != 0) {
      refused = true;
      return 0;
    }
    // The granted level and the index of the matching password are put in the header before the
    // open goes on; 1 lets it continue, 0 ends it.
    header.accessLevel = ask.level;
    header.passwordIndex = ask.index;
    return 1;
  };
  const STATUS status = dbOpenTextbase(*Db(), folder, name, 0, 0, OPENMODE_FILE_OPEN, {}, access, 0);
  if (status != ST_OK) {
    // A refusal is tested first because it has its own message. The engine's error is read before
    // uResetError wipes it.
    if (refused) RecordError(ERR_ACCESS_DENIED, "Recordset.Open");
    else RecordEngineError("Recordset.Open", ERR_OPEN_FAILED);
    uResetError(Ctx(), Db());
    return false;
  }
  m_storeName = name;
  // A textbase with no saved store gets a new one, so Store() is not null after a successful open
  // and the destructor has something to save.
  m_store = autLoadStore(Ctx(), name);
  if (!m_store) m_store = std::make_unique<CTextbaseStore>();
  return true;
}

// Null when there is no database context, as for a recordset never opened or one whose document
// has closed, and also when the context has no primary textbase. Callers test it unless
// RequireOpen has already passed.
CDBHeader* CTextbaseRecordset::Header() const { return Db() ? Db()->engPrimaryDBh() : nullptr; }

// Looks for the stored pointer among the documents the application has open, and uses m_document
// only once it is found there. A script may hold the recordset longer than the document lives, so
// the pointer must not be followed before this comparison. A document that is found but has no
// open textbase counts as gone.
bool CTextbaseRecordset::DocumentAlive() const {
  if (!m_document) return false;
  CFvarTNGApp* app = fwGetApp();
  if (!app) return false;
  for (const auto& docTemplate : app->GetDocTemplates())
    for (const CDocument* open : docTemplate->GetDocuments())
      if (open == m_document) return m_document->TestState(COND_TEXTBASE_OPEN) != 0;
  return false;
}

// For an attached recordset the context is asked of the document on every call and never kept,
// because it goes away with the document. For a recordset of its own this is m_db, even while the
// recordset is closed.
CDBCtx* CTextbaseRecordset::Db() const {
  if (!m_attached) return m_db.get();
  return DocumentAlive() ? m_document->GetDBCtx() : nullptr;
}

// Needs OpenOwn or AttachToDocument to have run first: with neither context set there is nothing
// to refer to. The methods here call it only after RequireOpen or a test of Header().
CTX& CTextbaseRecordset::Ctx() const { return m_ctx ? *m_ctx : *m_attachedCtx; }

// An attached recordset follows whatever set the document has now, so a new search in its window
// changes the records seen here. m_set serves only while the document has no current set. The
// result can be null and should not be kept across calls that may change the set.
CTBRSet* CTextbaseRecordset::Set() const {
  if (m_attached) {
    if (!DocumentAlive()) return nullptr;
    if (CTBRSet* current = m_document->GetCurrentSet()) return current;
  }
  return m_set.get();
}

// An attached recordset closes by itself when its document goes, although m_open stays true.
bool CTextbaseRecordset::isOpen() const { return m_open && (!m_attached || DocumentAlive()); }

CStoreBase* CTextbaseRecordset::Store() const {
  if (!m_attached) return m_store.get();
  return DocumentAlive() ? dynamic_cast<CStoreBase*>(m_document->GetScriptStore()) : nullptr;
}

// Ties the recordset to a document whose textbase is open; GetDBCtx() is used without a test, so
// the caller checks that first, as currentRecordset does. It is open at once, so Open on it is
// refused as already open. The position starts at none: MoveNext, MovePrevious and Move do nothing
// until MoveFirst, MoveLast or an absolute position has chosen a record.
void CTextbaseRecordset::AttachToDocument(CFvarTNGDoc& document) {
  m_attached = true;
  m_document = &document;
  m_attachedCtx = document.GetDBCtx()->Ctx();
  // The document's current set; a set of the recordset's own while it has none.
  if (!document.GetCurrentSet()) m_set = rsNewRSet(*document.GetDBCtx(), "", nullptr, nullptr, nullptr);
  m_open = true;
  m_position = RSPOS_NONE;
}

// With a field number that the header knows, the first insert is the field's name and the second
// is `text`; otherwise `text` itself is the first insert. So ERR_REQUIRED recorded for a field
// called Title reads "Required field 'Title' cannot be empty."
void CTextbaseRecordset::RecordError(int32_t number, const QString& source, uint16_t field, const QString& text) {
  ErrorRecord error;
  error.number = number;
  error.source = source;
  const FLDDEF* def = field && Header() ? Header()->Field(field) : nullptr;
  if (def) {
    error.first = Text(def->name);
    error.second = text;
  } else {
    error.first = text;
  }
  m_errors.push_back(std::move(error));
  // Scripts read the failure from Errors; another program's call is
  // answered as failed, with the same description.
  CScriptBridge::NoteFailure(
      QStringLiteral("%1 (%2): %3").arg(source).arg(number).arg(ErrorText(m_errors.back())));
}

// Moves the engine's pending error into the script's list. With no pending error, or one without a
// string number, the fallback number is used. The text is built before Clear, which empties the
// descriptor so that the same error is not reported again by a later call.
void CTextbaseRecordset::RecordEngineError(const char* source, int32_t fallback) {
  ERRORDESC* err = nullptr;
  uCheckError(Ctx(), Db(), &err);
  if (!err || !err->Pending()) {
    RecordError(fallback, source);
    return;
  }
  const int32_t number = err->stringId ? err->stringId : fallback;
  RecordError(number, source, err->fieldNo, Text(uErrorText(Ctx(), *err)));
  err->Clear();
}

// Gives the text for a recorded number: a fixed text for the three negative results, then the
// string table with both inserts, then whichever insert holds a text, and last "Unknown error.".
// For -1 the fixed text wins even if a text was recorded with it.
QString CTextbaseRecordset::ErrorText(const ErrorRecord& error) const {
  switch (error.number) {
    case -8: return QStringLiteral("Could not lock record.");
    case -2: return QStringLiteral("Record is empty.");
    case -1: return QStringLiteral("Operation failed.");
    default: break;
  }
  std::string text;
  // A recordset made by name and never opened has no context of its own:
  // its texts are the program's all the same.
  const CTX* ctx = m_ctx ? m_ctx.get() : m_attachedCtx ? m_attachedCtx : g_engineCtx;
  // The range is tested before the cast to 16 bits; without it 65537 would be looked up as 1 and
  // give an unrelated text.
  if (ctx && error.number >= 1 && error.number <= 0xFFFF)
    wuLoadString(*ctx, text, static_cast<uint16_t>(error.number), error.first.toStdString(),
                 error.second.toStdString());
  // An engine error recorded with its own text reads as that text.
  if (text.empty() && !error.first.isEmpty() && error.second.isEmpty()) return error.first;
  if (text.empty() && !error.second.isEmpty()) return error.second;
  return text.empty() ? QStringLiteral("Unknown error.") : Text(text);
}

// Begins most script calls: it empties the error list, so Errors describes the latest call only,
// then checks that the recordset is open. Reading EOF, BOF or RecordCount passes through here too,
// so a script has to read Errors before it asks for those. Errors() itself must not call this, or
// it would clear what it is about to show.
bool CTextbaseRecordset::RequireOpen(const char* source) {
  m_errors.clear();
  if (isOpen()) return true;
  RecordError(ERR_NOT_OPEN, source);
  return false;
}

// The sorted set, when there is one, is what the script walks through, so its count is preferred
// to that of the unsorted record set. Without either the count is 0.
int32_t CTextbaseRecordset::SetCount() const {
  if (!Set()) return 0;
  const CRecSet* set = Set()->getSortSet() ? Set()->getSortSet() : Set()->getRecSet();
  return set ? set->getSetCount() : 0;
}

// Made at the first request and kept. The constructor makes it a child of the recordset, so the
// destructor deletes it with the other children.
QObject* CTextbaseRecordset::Fields() {
  if (!m_fields) m_fields = new CTextbaseFields(*this);
  return m_fields;
}

bool CTextbaseRecordset::BOF() { return RequireOpen("Recordset.GetBOF") && m_position == RSPOS_BOF; }
bool CTextbaseRecordset::AtEnd() { return RequireOpen("Recordset.GetEOF") && m_position == RSPOS_EOF; }
int CTextbaseRecordset::RecordCount() { return RequireOpen("Recordset.GetRecordCount") ? SetCount() : 0; }
// Answers the 1-based position, or one of the RSPOS_ values when the recordset is before the first
// record, after the last or nowhere. While closed it answers 0 and records the error.
int CTextbaseRecordset::AbsolutePosition() { return RequireOpen("Recordset.GetAbsolutePosition") ? m_position : 0; }

void CTextbaseRecordset::SetAbsolutePosition(int position) {
  if (!RequireOpen("Recordset.SetAbsolutePosition")) return;
  MoveToPosition(position);
}

QObject* CTextbaseRecordset::Errors() {
  // One collection serves every read: scripts ask after each call.
  if (!m_errorsObject) m_errorsObject = new CTextbaseErrors(*this);
  return m_errorsObject;
}

bool CTextbaseRecordset::isThesaurus() const { return Header() && (Header()->options & TBOPT_THESAURUS); }

QObject* CTextbaseRecordset::textbase() {
  if (!m_textbaseObject) {
    m_textbaseObject = new CTextbaseObject(*this);
  }
  return m_textbaseObject;
}

// Runs a query and stands on its first record. An empty query runs nothing and keeps the set as it
// is, so after Close, Open("") shows the records found before. When the query fails, the error is
// recorded and the recordset stays closed.
void CTextbaseRecordset::Open(const QString& query) {
  m_errors.clear();
  if (m_open) {
    RecordError(ERR_ALREADY_OPEN, "Recordset.Open");
    return;
  }
  if (!Header()) {
    RecordError(ERR_OPEN_FAILED, "Recordset.Open");
    return;
  }
  if (!Set()) m_set = rsNewRSet(*Db(), "", nullptr, nullptr, nullptr);
  const std::string text = query.toStdString();
  if (!text.empty()) {
    // The set's query text changes before the query is parsed, while its records are replaced only
    // after a successful run.
    Set()->replaceQueryStg(text);
    // The query runs here, on the caller's thread, telling nobody.
    uint8_t previousMode = 0;
    tagTFILE* previousFile = nullptr;
    // The context's message output is put back below, after the run. There is no return in
    // between, and a new one would leave the context silent for later work.
    wuSetMsgOut(Ctx(), MSGOUT_SILENT, nullptr, &previousMode, &previousFile);
    std::unique_ptr<STATEMENT> statement = quParseQuery(*Db(), text, QP_EVALUATE);
    bool ran = false;
    if (!statement) {
      RecordError(ERR_PARSE, "Recordset.Open");
    } else {
      CQEvalCtx run(Db(), statement.get());
      quDoQuery(&run);
      if (run.result) {
        // The old sorted order goes first: SetCount prefers a sort set, so one left over would
        // hide the new result.
        Set()->setSortSet(nullptr);
        Set()->setRecSet(std::move(run.result));
        ran = true;
      } else {
        RecordEngineError("Recordset.Open", ERR_PARSE);
      }
    }
    wuSetMsgOut(Ctx(), previousMode, previousFile);
    // Whatever the failure left behind is dropped only now, after RecordEngineError has read it.
    uResetError(Ctx(), Db());
    if (!ran) return;
  }
  m_addNew = false;
  m_open = true;
  // On the first record found, as MoveFirst leaves it (after the last of
  // an empty set): a script reads the fields at once, and a loop on EOF
  // ends.
  if (SetCount() == 0) {
    m_position = RSPOS_EOF;
    m_recno = -1;
    return;
  }
  MoveTo(MOVE_FIRST, 0);
}

void CTextbaseRecordset::Close() {
  if (!RequireOpen("Recordset.Close")) return;
  // The document's current set stays open while the document shows it.
  if (m_attached) {
    RecordError(ERR_CLOSE_CURRENT, "Recordset.Close");
    return;
  }
  // Only the flag changes. The textbase and the set stay until the destructor runs, which is why
  // Open can be called again on the same recordset.
  m_open = false;
}

// Writes nothing: it only marks that the next Update is to make a new record instead of changing
// the current one. It also lets fields be assigned while no record is current. MoveTo and
// MoveToPosition clear the mark, so moving to a record gives up the addition.
void CTextbaseRecordset::AddNew() {
  if (!RequireOpen("Recordset.AddNew")) return;
  if (!Header() || Header()->Database().testAccess(ACC_READ_ONLY)) {
    RecordError(ERR_ACCESS_DENIED, "Recordset.AddNew");
    return;
  }
  m_addNew = true;
}

// Makes the list of assigned values at the first assignment and returns the same list until Update
// drops it. The caller must have checked that the recordset is open, since Db() is used without a
// test.
CFValueList& CTextbaseRecordset::MakePendingValues() {
  if (!m_pending) {
    m_pending = std::make_unique<CFValueList>();
    m_pending->Initialize(*Db());
    m_pending->setUsage(VLU_BATCH);
    m_pending->BindTextbase(Header());
  }
  return *m_pending;
}

// Writes the assigned values in stages: the record's state, each value's validation, the required
// fields, then the write. `number` carries the first failure through, and every later stage
// requires it to be 0. With no values assigned nothing is written, but a problem with the current
// record is still reported.
void CTextbaseRecordset::Update() {
  if (!RequireOpen("Recordset.Update")) return;
  CDBHeader* header = Header();
  CFVDatabase& data = header->Database();
  int32_t number = 0;
  uint16_t field = 0;
  QString text;
  // 0 stands for a record yet to be made.
  int32_t recno = m_addNew ? 0 : m_recno;
  uint8_t status = 0;
  if (!m_addNew) {
    // The status byte is read only for a record that passed IsValidRecord, and its bits are tested
    // only if reading it worked, so the order of this chain matters.
    if (recno <= 0) number = ERR_NO_RECORD;
    else if (data.IsLockedRecord(recno)) number = ERR_LOCKED;
    else if (data.GetRecordACLevel(recno) != kWriteLevel) number = ERR_NO_WRITE_ACCESS;
    else if (!data.IsValidRecord(recno)) number = ERR_DELETED;
    else if (data.GetRecordStatus(recno, status) != ST_OK) number = ERR_NO_RECORD;
    else if (status & kRecordGone) number = ERR_DELETED;
  }
  // The script's validation mode applies to this update alone. The old mode is put back after the
  // write, so the code in between must not return early.
  const uint8_t validationMode = Db()->validationMode;
  Db()->validationMode = static_cast<uint8_t>(m_validation);
  if (number == 0 && m_pending && m_pending->Count() > 0) {
    m_pending->SetRecordNumber(recno);
    // Field numbers start at 1. A field with no assigned value is skipped here; whether a required
    // one is missing is checked separately below.
    for (uint16_t fno = 1; number == 0 && fno <= header->FieldCount(); ++fno) {
      CFormattedValue* value = m_pending->FindField(header, fno);
      if (!value || value->olValidateEntries(0, value->getFmtValueLen()) == ST_OK) continue;
      ERRORDESC& err = Db()->ErrorDesc();
      if (err.stringId) {
        number = err.stringId;
        field = fno;
        text = Text(uErrorText(Ctx(), err));
      }
      err.Clear();
      break;
    }
    uint16_t missing = 0;
    if (number == 0 && vValidCheckRequired(*header, *m_pending, missing) != ST_OK) {
      ERRORDESC& err = Db()->ErrorDesc();
      number = ERR_REQUIRED;
      field = missing;
      text = Text(uErrorText(Ctx(), err));
      err.Clear();
    }
    if (number == 0 && data.WriteRecord(*m_pending, recno, 1, 1) != ST_OK) {
      ERRORDESC* err = nullptr;
      uCheckError(Ctx(), Db(), &err);
      // An error without a string number becomes -1, which ErrorText reads as "Operation failed."
      number = err && err->stringId ? err->stringId : -1;
      field = err ? err->fieldNo : 0;
      text = err ? Text(uErrorText(Ctx(), *err)) : QString();
    } else if (number == 0) {
      // An addition began with recno 0, so the current record is taken from recno again after the
      // write, and the notice that follows names that record.
      m_recno = recno;
      docRecordsWritten(*Db(), {recno});
    }
  }
  Db()->validationMode = validationMode;
  // The assigned values are dropped on success and failure alike. After a failed Update the script
  // has to assign its fields again before it retries.
  m_pending.reset();
  if (number != 0) RecordError(number, "Recordset.Update", field, text);
  uResetError(Ctx(), Db());
}

// Goes through the reasons to refuse in order and records the first that applies, so a record
// already gone is reported as deleted even in a read-only textbase. The method does not move the
// recordset: m_position and m_recno stay as they were, and the script moves on itself.
void CTextbaseRecordset::Delete() {
  if (!RequireOpen("Recordset.Delete")) return;
  CFVDatabase& data = Header()->Database();
  int32_t number = 0;
  uint8_t status = 0;
  if (m_recno <= 0) number = ERR_NO_RECORD;
  else if (!data.IsValidRecord(m_recno)) number = ERR_DELETED;
  else if (data.GetRecordStatus(m_recno, status) != ST_OK) number = ERR_NO_RECORD;
  else if (status & kRecordGone) number = ERR_DELETED;
  else if (data.testAccess(ACC_READ_ONLY) || Db()->TestState(STATE_NO_SCRIPT_DELETE)) number = ERR_ACCESS_DENIED;
  else if (data.IsLockedRecord(m_recno)) number = ERR_EDITED_ELSEWHERE;
  else if (data.GetRecordACLevel(m_recno) != kWriteLevel) number = ERR_NO_DELETE_ACCESS;
  if (number != 0) {
    RecordError(number, "Recordset.Delete");
  } else if (data.DeleteRecord(m_recno, 0) != ST_OK) {
    // -1 is the fallback when the engine left no error of its own.
    RecordEngineError("Recordset.Delete", -1);
  }
  uResetError(Ctx(), Db());
}

// Takes the record out of the set but leaves it in the textbase, so neither read-only access nor
// the write level is tested. Move(0) at the end then finds the place again. At position 3 of 5 it
// lands on the record that was fourth; at position 5 of 5, with 4 left, the target 5 is past the
// end and the position becomes EOF.
void CTextbaseRecordset::OmitCurrentRecord() {
  if (!RequireOpen("Recordset.OmitCurrentRecord")) return;
  CFVDatabase& data = Header()->Database();
  int32_t number = 0;
  uint8_t status = 0;
  if (m_recno <= 0 || !Set()) number = ERR_NO_RECORD;
  else if (!data.IsValidRecord(m_recno)) number = ERR_DELETED;
  else if (data.GetRecordStatus(m_recno, status) != ST_OK) number = ERR_NO_RECORD;
  else if (status & kRecordGone) number = ERR_DELETED;
  else if (data.IsLockedRecord(m_recno)) number = ERR_EDITED_ELSEWHERE;
  if (number != 0) {
    RecordError(number, "Recordset.OmitCurrentRecord");
    uResetError(Ctx(), Db());
    return;
  }
  if (Set()->deleteSetRecno(*Db(), m_recno) != ST_OK) {
    RecordEngineError("Recordset.OmitCurrentRecord", -1);
    uResetError(Ctx(), Db());
    return;
  }
  // The record that followed now has the omitted one's place.
  Move(0);
}

// Asks the set for a record and makes it current. `index` is 0-based while m_position is 1-based.
// The position is taken from `index` after getSetRecno has run, and MoveLast passes 0, so a
// correct position depends on that call updating `index`. A negative record number leaves no
// current record.
void CTextbaseRecordset::MoveTo(int move, int32_t index) {
  const int32_t recno = Set() ? Set()->getSetRecno(move, index) : -1;
  m_addNew = false;
  if (recno < 0) {
    m_position = RSPOS_NONE;
    m_recno = -1;
    return;
  }
  m_position = index + 1;
  m_recno = recno;
}

// Takes a 1-based target and turns one outside the set into an end position. With 5 records, 0
// gives BOF, 6 gives EOF, and 3 asks MoveTo for index 2. An empty set gives no position at all,
// whatever the target.
void CTextbaseRecordset::MoveToPosition(int32_t target) {
  const int32_t count = SetCount();
  m_addNew = false;
  if (!Set() || count == 0) {
    m_position = RSPOS_NONE;
    m_recno = -1;
  } else if (target < 1) {
    m_position = RSPOS_BOF;
    m_recno = -1;
  } else if (target > count) {
    m_position = RSPOS_EOF;
    m_recno = -1;
  } else {
    MoveTo(MOVE_AT, target - 1);
  }
}

bool CTextbaseRecordset::NoCurrentToMoveFrom(int32_t count) {
  // An empty set has no place to be in, and before the first move there is
  // no place to move from; either way no record is current (a record just
  // added is not one of the set's).
  if (Set() && count > 0 && m_position != RSPOS_NONE) return false;
  // Sets the position to none even if it was BOF or EOF, since an emptied set has no ends to stand
  // at.
  m_position = RSPOS_NONE;
  m_recno = -1;
  return true;
}

// On an empty set the position becomes EOF, not none as in MoveToPosition, so a loop that starts
// with MoveFirst and runs until EOF ends at once.
void CTextbaseRecordset::MoveFirst() {
  if (!RequireOpen("Recordset.MoveFirst")) return;
  if (Set() && SetCount() == 0) {
    m_position = RSPOS_EOF;
    m_recno = -1;
    return;
  }
  MoveTo(MOVE_FIRST, 0);
}

void CTextbaseRecordset::MoveLast() {
  if (!RequireOpen("Recordset.MoveLast")) return;
  MoveTo(MOVE_LAST, 0);
}

// From BOF it goes to the first record; from the last record, or from EOF, it goes to EOF and
// stays there. With 5 records, position 5 meets the count and becomes EOF, while position 4 is
// passed on as index 3.
void CTextbaseRecordset::MoveNext() {
  if (!RequireOpen("Recordset.MoveNext")) return;
  const int32_t count = SetCount();
  if (NoCurrentToMoveFrom(count)) return;
  if (m_position == RSPOS_BOF) return MoveTo(MOVE_FIRST, 0);
  if (m_position == RSPOS_EOF || m_position >= count) {
    m_position = RSPOS_EOF;
    m_recno = -1;
    m_addNew = false;
    return;
  }
  MoveTo(MOVE_NEXT, m_position - 1);
}

// The mirror of MoveNext: EOF steps back to the last record, and position 1 or BOF ends at BOF,
// where further calls change nothing.
void CTextbaseRecordset::MovePrevious() {
  if (!RequireOpen("Recordset.MovePrevious")) return;
  const int32_t count = SetCount();
  if (NoCurrentToMoveFrom(count)) return;
  if (m_position == RSPOS_EOF) return MoveTo(MOVE_LAST, 0);
  if (m_position == RSPOS_BOF || m_position == 1) {
    m_position = RSPOS_BOF;
    m_recno = -1;
    m_addNew = false;
    return;
  }
  MoveTo(MOVE_PREVIOUS, m_position - 1);
}

void CTextbaseRecordset::Move(int offset) {
  if (!RequireOpen("Recordset.Move")) return;
  const int32_t count = SetCount();
  if (NoCurrentToMoveFrom(count)) return;
  // The two ends count as the places just outside the records. With 5 records EOF is 6, so
  // Move(-1) gives 5, the last one; BOF is 0, so Move(1) gives the first.
  const int32_t from = m_position == RSPOS_BOF ? 0 : m_position == RSPOS_EOF ? count + 1 : m_position;
  MoveToPosition(from + offset);
}

// Each call makes a separate descriptor without a parent, so the recordset does not own it and
// does not delete it.
QObject* CTextbaseRecordset::newSortDescriptor() { return new CSortDescriptorObject; }

// Turns the script's descriptor into the engine's sort description and sorts the current set. The
// names are resolved to field numbers before anything is sorted, so a bad name leaves the order as
// it was. It does not move the recordset, so m_position and m_recno keep their values.
void CTextbaseRecordset::Sort(QObject* descriptor) {
  if (!RequireOpen("Recordset.Sort")) return;
  auto* object = qobject_cast<CSortDescriptorObject*>(descriptor);
  if (!object) {
    RecordError(ERR_BAD_SORT_OBJECT, "Recordset.Sort");
    return;
  }
  const CSortDescriptor& from = object->Descriptor();
  CDBHeader* header = Header();
  SORTSETCTX sort;
  sort.dbctx = Db();
  sort.set = Set();
  sort.desc.kind = static_cast<uint8_t>(from.sortFlags());
  // The textbase's own default order replaces the whole description, its kind included, so any
  // fields the script put in the descriptor are ignored for this kind.
  if (sort.desc.kind == SORTK_TEXTBASE) {
    SORTDESC order;
    if (!order.Unpack(header->defaultSort) || order.keyCount == 0) {
      RecordError(ERR_NO_TEXTBASE_SORT, "Recordset.Sort");
      return;
    }
    sort.desc = order;
  } else if (sort.desc.kind != SORTK_UNSORTED && sort.desc.kind != SORTK_RELEVANCE) {
    // Fields of the recordset's own textbase, by name.
    // "name", "name@link" or "#n@link" (field n of the link's textbase).
    const auto resolve = [&](const std::string& name, int16_t flags, SORTFLDID& out) {
      out.flags = static_cast<uint8_t>(flags);
      // Splits at the first "@". For "Name@Author" the link field is Author in this textbase, and
      // Name is looked up in the textbase that Author links to.
      const size_t at = name.find('@');
      if (at == std::string::npos) {
        out.field = header->FldNameToFldNo(name);
        return out.field != 0;
      }
      const std::string own = name.substr(0, at);
      out.linkField = header->FldNameToFldNo(name.substr(at + 1));
      const FLDDEF* link = out.linkField ? header->Field(out.linkField) : nullptr;
      CDBHeader* linked = link && link->type == FT_LINK ? lnkGetLinkedTB(*Db(), out.linkField) : nullptr;
      if (!linked) {
        // Clears what the failed link lookup may have left, because Sort reports its own error for
        // a name that cannot be resolved.
        uResetError(Ctx(), Db());
        return false;
      }
      if (!own.empty() && own[0] == '#') {
        bool number = false;
        const int n = QString::fromStdString(own.substr(1)).toInt(&number);
        // For "#3@Author" this gives field 3 of the linked textbase. A text that is no number, a
        // number outside 1..FieldCount or a field that is gone gives 0, which fails the sort.
        out.field = number && n >= 1 && n <= linked->FieldCount() && !linked->Field(n)->Gone() ? n : 0;
      } else {
        out.field = linked->FldNameToFldNo(own);
      }
      return out.field != 0;
    };
    bool ok = true;
    // Keys beyond the engine's limit are left out without an error, which keeps the loop inside
    // the fixed arrays. The merge and alternate fields are limited the same way. `ok` stops all
    // three loops at the first name that cannot be resolved.
    sort.desc.keyCount = static_cast<uint8_t>(std::min<int>(from.sortFieldCount(), SORTDESC::kMaxKeys));
    for (int16_t i = 0; ok && i < sort.desc.keyCount; ++i)
      ok = resolve(from.sortFieldName(i), from.sortFieldFlags(i), sort.desc.keys[static_cast<size_t>(i)]);
    sort.desc.interfileCount = static_cast<uint8_t>(std::min<int>(from.mergeFieldCount(), SORTDESC::kMaxInterfile));
    for (int16_t i = 0; ok && i < sort.desc.interfileCount; ++i)
      ok = resolve(from.mergeFieldName(i), from.mergeFieldFlags(i), sort.desc.interfile[static_cast<size_t>(i)]);
    sort.desc.alternateCount =
        static_cast<uint8_t>(std::min<int>(from.alternateFieldCount(), SORTDESC::kMaxAlternates));
    for (int16_t i = 0; ok && i < sort.desc.alternateCount; ++i)
      ok = resolve(from.alternateFieldName(i), from.alternateFieldFlags(i), sort.desc.alternates[static_cast<size_t>(i)]);
    if (!ok) {
      RecordError(ERR_SORT_FIELD, "Recordset.Sort");
      return;
    }
  }
  // With no records to order there is nothing to do, and it is not an error.
  if (!Set() || !Set()->getRecSet()) return;
  // Unsorted still needs a sort set, so it gets a copy of the record set in that set's own order.
  // The record set itself stays unchanged for later sorts.
  const auto unsorted = [&] { Set()->setSortSet(Set()->getRecSet()->CopySet()); };
  if (sort.desc.kind == SORTK_UNSORTED) return unsorted();
  const int16_t result = rsSortSet(&sort);
  // ST_END is not treated as a failure: the set then goes back to its unsorted order.
  if (result == ST_END) unsorted();
  else if (result != ST_OK) RecordError(ERR_SORT_FAILED, "Recordset.Sort");
  uResetError(Ctx(), Db());
}

// --- fields ------------------------------------------------------------------

CTextbaseFields::CTextbaseFields(CTextbaseRecordset& recordset) : m_recordset(recordset) { setParent(&recordset); }

// Counts only what Item can reach by number. Without a header the loop does not start and the
// answer is 0.
int CTextbaseFields::Count() const {
  const CDBHeader* header = m_recordset.Header();
  int count = 0;
  for (uint16_t fno = 1; header && fno <= header->FieldCount(); ++fno)
    if (!(header->Field(fno)->flags & kNotCounted)) ++count;
  return count;
}

// A text is looked up as a field name; anything else is taken as a 0-based number among the fields
// that Count counts. A name is not tested against kNotCounted here. A negative number or a value
// that is not a number finds nothing.
QObject* CTextbaseFields::Item(const QVariant& index) {
  const CDBHeader* header = m_recordset.Header();
  if (!header) return nullptr;
  uint16_t fno = 0;
  if (index.metaType().id() == QMetaType::QString) {
    fno = header->FldNameToFldNo(index.toString().left(255).toStdString());
  } else {
    bool number = false;
    int wanted = index.toInt(&number);
    for (uint16_t f = 1; number && wanted >= 0 && f <= header->FieldCount(); ++f) {
      if (header->Field(f)->flags & kNotCounted) continue;
      // `wanted` falls by one for each counted field. If field 2 is hidden, Item(1) takes it from
      // 1 to 0 at field 1, skips field 2 and picks field 3; the -1 it then holds ends the loop.
      if (wanted-- == 0) fno = f;
    }
  }
  if (fno == 0) {
    // Nothing, as the model answers; a program is told which field.
    std::string text;
    const CTX* ctx = m_recordset.DbCtx() ? m_recordset.DbCtx()->Ctx() : nullptr;
    if (ctx) wuLoadString(*ctx, text, kNotAField, index.toString().toStdString());
    CScriptBridge::NoteFailure(QString::fromStdString(text));
    return nullptr;
  }
  // One object per field: scripts read fields in loops.
  const QString name = QStringLiteral("field%1").arg(fno);
  // The field objects are children of the recordset and are found again by a name such as
  // "field3". They are deleted with the recordset, so none outlives the reference it holds.
  if (auto* known = m_recordset.findChild<CTextbaseField*>(name, Qt::FindDirectChildrenOnly)) return known;
  auto* field = new CTextbaseField(m_recordset, fno);
  field->setObjectName(name);
  return field;
}

CTextbaseField::CTextbaseField(CTextbaseRecordset& recordset, uint16_t fno) : m_recordset(recordset), m_fno(fno) {
  setParent(&recordset);
}

QString CTextbaseField::Name() const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field ? Text(field->name) : QString();
}

// Looks first at the values waiting for Update, then at the stored record. A closed recordset
// gives an invalid value and an error, while having no current record gives an empty text and no
// error.
QVariant CTextbaseField::Value() {
  m_recordset.ClearErrors();
  if (!m_recordset.isOpen()) {
    m_recordset.RecordError(ERR_NOT_OPEN, "Field.GetValue");
    return QVariant();
  }
  CDBCtx* db = m_recordset.DbCtx();
  const CDBHeader* header = m_recordset.Header();
  // A value assigned since the last Update is the value.
  if (const CFValueList* pending = m_recordset.PendingValues())
    if (const CFormattedValue* value = pending->FindField(header, m_fno)) return Text(value->getData());
  if (m_recordset.CurrentRecord() <= 0) return QString();
  CFldVal reader;
  reader.Initialize(*db);
  if (reader.InitField(m_recordset.CurrentRecord(), m_fno) != ST_OK) {
    // A value that cannot be read counts as empty. The engine's error is dropped so that a later
    // call does not report it as its own.
    uResetError(*db->Ctx(), db);
    return QString();
  }
  return Text(reader.LoadField());
}

// Keeps the value in the pending list; the record is not touched until Update. Value() reads that
// list first, so the script sees its own assignment at once.
void CTextbaseField::SetValue(const QVariant& value) {
  m_recordset.ClearErrors();
  if (!m_recordset.isOpen()) {
    m_recordset.RecordError(ERR_NOT_OPEN, "Field.SetValue");
    return;
  }
  CDBHeader* header = m_recordset.Header();
  const FLDDEF* field = header ? header->Field(m_fno) : nullptr;
  if (!field) return;
  if (field->flags & FF_READ_ONLY) {
    m_recordset.RecordError(ERR_READ_ONLY_FIELD, "Field.SetValue", m_fno);
    return;
  }
  // A value with no record to go to is refused now, not at Update.
  if (m_recordset.CurrentRecord() <= 0 && !m_recordset.Adding()) {
    m_recordset.RecordError(ERR_NO_CURRENT_RECORD, "Field.SetValue", m_fno);
    return;
  }
  CFValueList& pending = m_recordset.MakePendingValues();
  // A second assignment to the same field reuses the entry, so the last value is the one Update
  // writes.
  CFormattedValue* stored = pending.FindField(header, m_fno);
  if (!stored) stored = pending.AddValue(m_fno);
  // An invalid value is stored as an empty text. It still counts as an assignment, unlike a field
  // that was never set.
  stored->setData(value.isValid() ? value.toString().toStdString() : std::string());
}

QString CTextbaseField::thesaurusTBName() const {
  const CDBHeader* header = m_recordset.Header();
  const auto binding = header ? header->getFldThesaurus(m_fno) : std::nullopt;
  return binding ? Text(binding->name) : QString();
}

// A binding without a folder means the thesaurus lies beside this textbase, so the textbase's own
// folder is answered. Without a binding the answer is empty.
QString CTextbaseField::thesaurusTBPath() const {
  const CDBHeader* header = m_recordset.Header();
  const auto binding = header ? header->getFldThesaurus(m_fno) : std::nullopt;
  if (!binding) return QString();
  return Text(binding->folder.empty() ? header->folder : binding->folder);
}

QString CTextbaseField::TypeName(int type) {
  static const char* const kNames[] = {nullptr,  "Text",           "unknown",  "Number",        "Date",
                                       "Computed Number", "Computed Date", "Image", "UDC", "Link",
                                       "Automatic Number", "Automatic Date", "Code", "Automatic ID",
                                       "Access Control", "Call Number", "Rich Text"};
  // Keeps the index inside the table's 17 entries and away from entry 0, which is null. So 3 gives
  // "Number", 16 "Rich Text", and 0 or 17 "unknown".
  if (type < 1 || type > 16 || type == 2) return QStringLiteral("unknown");
  return QString::fromLatin1(kNames[type]);
}

QString CTextbaseField::type() const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field ? TypeName(field->type) : QString();
}

bool CTextbaseField::isTermIndexed() const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field && (field->indexFlags & IF_TERM);
}

bool CTextbaseField::isWordIndexed() const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field && (field->indexFlags & IF_WORD);
}

// Looks only at the field's read-only flag. Access to the textbase or to the record is checked by
// Update.
bool CTextbaseField::isWriteable() const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field && !(field->flags & FF_READ_ONLY);
}

// True when at least one of the given bits is set. A field without validation rules has no `valid`
// entry and answers false.
bool CTextbaseField::HasCheck(uint16_t bits) const {
  const FLDDEF* field = m_recordset.Header() ? m_recordset.Header()->Field(m_fno) : nullptr;
  return field && field->valid && (field->valid->flags & bits);
}

// --- errors ------------------------------------------------------------------

CTextbaseErrors::CTextbaseErrors(CTextbaseRecordset& recordset) : m_recordset(recordset) { setParent(&recordset); }

int CTextbaseErrors::Count() const { return static_cast<int>(m_recordset.ErrorList().size()); }

// A number below 0 is taken as 0, the first error; one past the end, a value that is not a number,
// or an empty list gives null. The error is copied into the new object, so it can still be read
// after the next call has cleared the list.
QObject* CTextbaseErrors::Item(const QVariant& index) {
  bool number = false;
  int wanted = index.toInt(&number);
  const auto& errors = m_recordset.ErrorList();
  if (!number || errors.empty() || wanted >= static_cast<int>(errors.size())) return nullptr;
  if (wanted < 0) wanted = 0;
  return new CTextbaseError(m_recordset, errors[static_cast<size_t>(wanted)]);
}

void CTextbaseErrors::Clear() { m_recordset.ClearErrors(); }

// The description is built at once, while the recordset is at hand, and kept as text. It reads
// m_error rather than the moved-from parameter, so m_error must be declared before m_description
// in the class.
CTextbaseError::CTextbaseError(const CTextbaseRecordset& recordset, CTextbaseRecordset::ErrorRecord error)
    : m_error(std::move(error)), m_description(recordset.ErrorText(m_error)) {}

// --- the textbase ------------------------------------------------------------

CTextbaseObject::CTextbaseObject(CDBCtx* dbctx) : m_db(dbctx) {}

// Makes the textbase of one recordset. m_db stays null because Db() asks the recordset each time;
// an object with neither a recordset nor a context falls back to the application's current
// document.
CTextbaseObject::CTextbaseObject(CTextbaseRecordset& recordset)
    : QObject(&recordset), m_db(nullptr), m_recordset(&recordset) {}

// The store comes from the recordset or else from the current document; a context given to the
// constructor plays no part. The result is null when there is no such document or its store is of
// another type.
CTextbaseStore* CTextbaseObject::Store() const {
  if (m_recordset) return dynamic_cast<CTextbaseStore*>(m_recordset->Store());
  CFvarTNGApp* app = fwGetApp();
  auto* document = app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
  return document ? dynamic_cast<CTextbaseStore*>(document->GetScriptStore()) : nullptr;
}

// Each read makes a new wrapper around the store's dictionary, so two reads give different
// objects. It has no parent here.
QObject* CTextbaseObject::textbaseStore() const {
  CTextbaseStore* store = Store();
  return store ? new CDictionaryObject(store->DictTextbase()) : nullptr;
}

QObject* CTextbaseObject::trlTextbaseStore() const {
  CTextbaseStore* store = Store();
  return store ? new CDictionaryObject(store->TrlDictTextbase()) : nullptr;
}

// Only the application's own textbase object has a current recordset; one that belongs to a
// recordset answers null. The open state is tested first because AttachToDocument uses the
// document's context without a check. Each call gives a new recordset with its own position.
QObject* CTextbaseObject::currentRecordset() const {
  if (m_recordset) return nullptr;
  CFvarTNGApp* app = fwGetApp();
  auto* document = app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
  if (!document || !document->TestState(COND_TEXTBASE_OPEN)) return nullptr;
  auto* recordset = new CTextbaseRecordset;
  recordset->AttachToDocument(*document);
  return recordset;
}

// Prints from the current document, so it answers false for a recordset's textbase and when no
// document is open.
bool CTextbaseObject::printReport(const QString& formName) {
  if (m_recordset) return false;
  CFvarTNGApp* app = fwGetApp();
  auto* document = app ? dynamic_cast<CFvarTNGDoc*>(app->GetCurrentDocument()) : nullptr;
  return document && outputdoc::printReport(*document, formName.toStdString());
}

CDBCtx* CTextbaseObject::Db() const {
  // A recordset's textbase is asked each time: an attached recordset's
  // goes with its document.
  if (m_recordset) return m_recordset->DbCtx();
  if (m_db) return m_db;
  CFvarTNGApp* app = fwGetApp();
  CTextbaseDocBase* document = app ? app->GetCurrentDocument() : nullptr;
  return document ? document->GetDBCtx() : nullptr;
}

QString CTextbaseObject::name() const { return Db() ? Text(Db()->TextbaseName()) : QString(); }
QString CTextbaseObject::path() const { return Db() ? Text(Db()->TextbaseFolder()) : QString(); }

int CTextbaseObject::recordCount() const {
  CDBHeader* header = Db() ? Db()->engPrimaryDBh() : nullptr;
  if (!header) return 0;
  // Called for its effect, its result unused, before the total is read; keep the two in this
  // order.
  header->TotRecs();
  return header->Database().getRecordTotal(1);
}

bool CTextbaseObject::isThesaurus() const {
  const CDBHeader* header = Db() ? Db()->engPrimaryDBh() : nullptr;
  return header && (header->options & TBOPT_THESAURUS);
}
