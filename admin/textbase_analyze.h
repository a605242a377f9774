// Analyze Textbase (33216): every field of every record measured (entries,
// the longest entry, the most bytes in one record), the totals of record,
// term-indexed and word-indexed data, written as a text report that opens
// in the desktop's text editor. The run is a worker under its status
// dialog; a stopped run still writes and opens its report.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/errors.h"
#include "engine/worker.h"
#include "textbase/work_status_dlg.h"

class CDBCtx;
class CDBHeader;
class CFValueList;
class CFvarTNGApp;
class CTX;
struct tagTFILE;

// One run's measures. Per field number (1 to the field count): the most
// entries one record had, the longest single entry and the most bytes of
// entries in one record (without the 0x1F separators).
struct ANALYZETBCTX {
  CDBCtx* dbctx = nullptr;
  WORKSTATUS status;                   // processed: records analysed; total: the records at the start
  std::vector<uint32_t> maxEntries;
  std::vector<uint32_t> maxEntryLength;
  std::vector<uint32_t> maxFieldLength;
  uint32_t maxRecordLength = 0;
  uint64_t totalData = 0;
  uint64_t termData = 0;
  uint64_t wordData = 0;
  uint32_t termEntries = 0;
  uint32_t wordEntries = 0;
};

// A field the report leaves out: hidden, a deleted entry, a deleted field
// whose data is still stored.
bool admAnalyzeSkipsField(uint16_t flags);

// The worker: records 1 to the highest (read again for each set of a few
// thousand), read through the engine's batched read, each one that reads
// measured. Answers 0.
int admAnalyzeWorker(ANALYZETBCTX* run);
// Adds one record's values to the measures and counts it as processed.
void admAnalyzeRecord(ANALYZETBCTX& run, const CDBHeader& header, const CFValueList& values);
// Writes the report (CR LF lines).
STATUS admWriteAnalyzeReport(ANALYZETBCTX& run, tagTFILE* report);

// "Analyze Textbase Operation Status" (2830).
class CAnalyzeTBStatus : public CWorkStatusDlg {
 public:
  static constexpr UINT IDD = 2830;
  CAnalyzeTBStatus(ANALYZETBCTX& run, CTX& ctx, CWnd* parent = nullptr);
};

// Opens a finished report in the program the desktop has for text files.
// Tests replace it; an empty opener puts the desktop's back.
using REPORTOPENER = std::function<void(const std::string& path)>;
void admSetReportOpener(REPORTOPENER opener);
// Opens a text file (a report, the upgrade log) through that opener.
void admOpenTextFile(const std::string& path);

// The command.
void admOnAnalyzeTextbase(CFvarTNGApp& app);
