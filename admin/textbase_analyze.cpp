// Analyze Textbase: the command, the worker and the report.
#include "admin/textbase_analyze.h"

#include <QDesktopServices>
#include <QUrl>
#include <algorithm>

#include "admin/record_pass.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "engine/values.h"
#include "textbase/textbase_doc.h"

namespace {

enum : uint16_t {
  IDS_ANALYZE_DONE = 17558,  // "The Analyze Textbase operation analyzed %li records; results are in file '%s'."
  IDS_ANALYZED = 33233,
  IDS_FIELD_HEADING = 33234,
  IDS_FIELD_LINE = 33235,
  IDS_MAX_RECORD = 33236,
  IDS_SIZES = 21423,
  IDS_FILE_SIZES = 65111,  // of a textbase in a file: each of its files, by what it is
  IDS_TOTAL_DATA = 33238,
  IDS_TERM_DATA = 33239,
  IDS_WORD_DATA = 33240,
};
constexpr uint16_t kAnalyzeFamily = 12331;
constexpr uint16_t kReportFamily = 12320;
constexpr int kAnalyzeOpenMode = 19;
constexpr uint16_t kSkippedFields = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;  // 0x0181

REPORTOPENER& Opener() {
  static REPORTOPENER opener;
  return opener;
}

// Bytes as whole kilobytes, rounded up.
uint64_t Kilobytes(uint64_t bytes) { return (bytes + 1023) / 1024; }

std::string Number(CTX& ctx, int64_t value) {
  std::string out;
  intlFormatInt64(ctx, value, 16, out);
  return out;
}

}  // namespace

bool admAnalyzeSkipsField(uint16_t flags) { return (flags & kSkippedFields) != 0; }

namespace {

// Record numbers handed to one batched read. The engine reads a few hundred
// of them a query, each query a read transaction of its own, so no
// transaction outlives its query and a paused run holds none.
constexpr int32_t kRecordsPerSet = 4096;

// Adds one field's value to the measures; answers its bytes of entries.
uint32_t MeasureField(ANALYZETBCTX& run, const FLDDEF& field, uint16_t fno, const std::string& data) {
  if (data.empty()) return 0;
  uint32_t entries = 0, fieldBytes = 0;
  size_t start = 0;
  for (;;) {
    const size_t end = std::min(data.find('\x1F', start), data.size());
    const uint32_t length = static_cast<uint32_t>(end - start);
    ++entries;
    fieldBytes += length;
    run.maxEntryLength[fno] = std::max(run.maxEntryLength[fno], length);
    if (end == data.size()) break;
    start = end + 1;
  }
  run.maxEntries[fno] = std::max(run.maxEntries[fno], entries);
  run.maxFieldLength[fno] = std::max(run.maxFieldLength[fno], fieldBytes);
  if (field.indexFlags & IF_TERM) {
    run.termData += fieldBytes;
    run.termEntries += entries;
  }
  if (field.indexFlags & IF_WORD) {
    run.wordData += fieldBytes;
    run.wordEntries += entries;
  }
  return fieldBytes;
}

void EndRecord(ANALYZETBCTX& run, uint32_t recordBytes) {
  run.maxRecordLength = std::max(run.maxRecordLength, recordBytes);
  run.totalData += recordBytes;
  run.status.Advance();
}

// Records `next` to `last` through the engine's batched read, each record
// answered as GetRecord answers it (one missing, deleted, deleted under
// deferred indexing or of a hidden class is passed over).
PassEnd AnalyzeSet(ANALYZETBCTX& run, const std::vector<uint16_t>& measured, int32_t& next, int32_t last) {
  CDBHeader& header = *run.dbctx->engPrimaryDBh();
  CFldVal value;
  value.Initialize(*run.dbctx);
  return admPassRecordSet(*run.dbctx, run.status, next, last, [&](int32_t recno, STATUS read) {
    if (read != ST_OK) return true;
    uint32_t recordBytes = 0;
    for (uint16_t fno : measured) {
      // The batch holds the current record's values: a read that fails
      // here finds the field empty.
      if (value.InitField(recno, fno) != ST_OK) {
        uResetError(*run.dbctx->Ctx(), run.dbctx);
        continue;
      }
      recordBytes += MeasureField(run, *header.Field(fno), fno, value.LoadField());
    }
    EndRecord(run, recordBytes);
    return true;
  });
}

}  // namespace

void admAnalyzeRecord(ANALYZETBCTX& run, const CDBHeader& header, const CFValueList& values) {
  uint32_t recordBytes = 0;
  for (size_t i = 0; i < values.Count(); ++i) {
    const CFormattedValue* value = values.At(i);
    const uint16_t fno = value->FieldNo();
    const FLDDEF* field = header.Field(fno);
    if (!field || fno >= run.maxEntries.size() || admAnalyzeSkipsField(field->flags)) continue;
    recordBytes += MeasureField(run, *field, fno, value->getData());
  }
  EndRecord(run, recordBytes);
}

int admAnalyzeWorker(ANALYZETBCTX* run) {
  CDBHeader* header = run->dbctx->engPrimaryDBh();
  CFVDatabase& db = header->Database();
  const size_t fieldSlots = static_cast<size_t>(header->FieldCount()) + 1;
  run->maxEntries.assign(fieldSlots, 0);
  run->maxEntryLength.assign(fieldSlots, 0);
  run->maxFieldLength.assign(fieldSlots, 0);
  db.TotRecs();
  if (db.isTextbaseEmpty(0)) return 0;
  run->status.total.store(static_cast<uint32_t>(db.getRecordTotal(0)));
  std::vector<uint16_t> measured;
  for (uint16_t fno = 1; fno < fieldSlots; ++fno)
    if (const FLDDEF* field = header->Field(fno); field && !admAnalyzeSkipsField(field->flags)) measured.push_back(fno);
  // Records read a set at a time, the highest number read again for each
  // set (records added meanwhile are analysed too); after a set whose part
  // could not be read, one at a time.
  bool batched = true;
  int32_t recno = 1;
  while (batched && recno <= db.getHighestRecordID()) {
    const int32_t last = static_cast<int32_t>(
        std::min<int64_t>(db.getHighestRecordID(), static_cast<int64_t>(recno) + kRecordsPerSet - 1));
    const PassEnd end = AnalyzeSet(*run, measured, recno, last);
    if (end == PassEnd::Stopped) return 0;
    batched = end == PassEnd::Read;
  }
  CFValueList values;
  values.Initialize(*run->dbctx);
  values.BindTextbase(header);
  for (; recno <= db.getHighestRecordID(); ++recno) {
    if (run->status.WaitWhilePaused()) break;
    values.Clear(1);
    // GetRecord answers ST_OK only for a record that is there and not
    // deleted, so no separate check of the record's status (a read of its
    // own) is needed.
    if (db.GetRecord(recno, GETREC_ALL, values) != ST_OK) {
      uResetError(*run->dbctx->Ctx(), run->dbctx);
      continue;
    }
    admAnalyzeRecord(*run, *header, values);
  }
  return 0;
}

STATUS admWriteAnalyzeReport(ANALYZETBCTX& run, tagTFILE* report) {
  CDBHeader* header = run.dbctx->engPrimaryDBh();
  CTX& ctx = *run.dbctx->Ctx();
  CFVDatabase& db = header->Database();
  std::string line;
  const auto put = [&](uint16_t id, const auto&... args) {
    wuLoadString(ctx, line, id, args...);
    txtfPutS(line, report);
  };
  txtfPutS(uFormatFileName(header->name, header->folder, FK_TEXTBASE) + "\r\n", report);
  put(IDS_ANALYZED, static_cast<int>(run.status.processed.load()));
  put(IDS_FIELD_HEADING);
  for (uint16_t fno = 1; fno <= header->FieldCount() && fno < run.maxEntries.size(); ++fno) {
    const FLDDEF* field = header->Field(fno);
    if (!field || admAnalyzeSkipsField(field->flags)) continue;
    put(IDS_FIELD_LINE, static_cast<int>(fno), field->name, static_cast<int>(run.maxEntries[fno]),
        static_cast<int>(run.maxEntryLength[fno]), static_cast<int>(run.maxFieldLength[fno]));
  }
  put(IDS_MAX_RECORD, static_cast<int>(run.maxRecordLength));
  if (header && !header->sqlServer.empty()) {
    // The server keeps the textbase: its size is the server's, and the
    // files here are the one naming it and the user file.
    int64_t sqlSize = 0, available = 0;
    if (db.GetSQLSize(sqlSize, available) != ST_OK) {
      uResetError(ctx, run.dbctx);
      sqlSize = 0;
    }
    put(IDS_SIZES, Number(ctx, sqlSize), Number(ctx, db.GetDBSize()));
  } else {
    // Each file as the file system gives it: the textbase file whole (its
    // free pages too), its log and shared memory while it is open.
    put(IDS_FILE_SIZES, Number(ctx, db.GetFileSize(FK_TEXTBASE)), Number(ctx, db.GetFileSize(FK_TEXTBASE_WAL)),
        Number(ctx, db.GetFileSize(FK_TEXTBASE_SHM)), Number(ctx, db.GetFileSize(FK_USER_FILE)));
  }
  put(IDS_TOTAL_DATA, Number(ctx, static_cast<int64_t>(Kilobytes(run.totalData))));
  put(IDS_TERM_DATA, static_cast<int>(run.termEntries), Number(ctx, static_cast<int64_t>(Kilobytes(run.termData))));
  put(IDS_WORD_DATA, static_cast<int>(run.wordEntries), Number(ctx, static_cast<int64_t>(Kilobytes(run.wordData))));
  return tnospace(report) ? ST_FAIL : ST_OK;
}

CAnalyzeTBStatus::CAnalyzeTBStatus(ANALYZETBCTX& run, CTX& ctx, CWnd* parent)
    : CWorkStatusDlg(IDD, run.status, ctx, parent) {}

void admSetReportOpener(REPORTOPENER opener) { Opener() = std::move(opener); }

void admOpenTextFile(const std::string& path) {
  if (Opener())
    Opener()(path);
  else
    QDesktopServices::openUrl(QUrl::fromLocalFile(QString::fromStdString(path)));
}

void admOnAnalyzeTextbase(CFvarTNGApp& app) {
  // 1. The textbase.
  if (app.EnsureUserFilePath() != 0) return;
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kAnalyzeFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  const QString path = QString::fromStdString(chosen->lpstrFile);
  fwFreeFileDialog(chosen);
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(path, kAnalyzeOpenMode));
  if (!document) return;
  CDBCtx& dbctx = *document->GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  // 2. The report.
  std::unique_ptr<OPENFILENAME> target = fwSaveFileDialog(nullptr, kReportFamily, OFN_OVERWRITEPROMPT);
  if (!target) {
    document->OnFileClose();
    return;
  }
  const std::string reportPath = target->lpstrFile;
  fwFreeFileDialog(target);
  tagTFILE* report = tFileOpen(ctx, reportPath, TFO_REPLACE);
  if (!report) {
    fwCheckCtxError(ctx);
    document->OnFileClose();
    return;
  }
  txtfInitOutput(report, 1, 0);
  // 3. The run.
  auto run = std::make_unique<ANALYZETBCTX>();
  run->dbctx = &dbctx;
  ANALYZETBCTX* record = run.get();
  docRunWorker(dbctx, run->status, WORKER_BUSY | WORKER_LONG_RUN, [record] { admAnalyzeWorker(record); },
               [record, &ctx] {
                 CAnalyzeTBStatus status(*record, ctx);
                 status.DoModal();
               });
  // 4. The report, also for a stopped run.
  const bool written = admWriteAnalyzeReport(*run, report) == ST_OK;
  if (!written) tdiscard(report);
  if (!written || tclose(report) != ST_OK) {
    fwCheckCtxError(ctx);
    document->OnFileClose();
    return;
  }
  document->OnFileClose();
  // 5.
  fwReportMessage(ctx, MB_ICONINFORMATION, IDS_ANALYZE_DONE, static_cast<long>(run->status.processed.load()),
                  reportPath);
  admOpenTextFile(reportPath);
}
