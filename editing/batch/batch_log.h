// What the batch workers write into the textbase log, and how they report
// an engine error: into the log alone, as the message output "log only"
// writes it. The workers touch nothing of the program's context (its
// message output, its pending error, its message-box flag), which the
// user-interface thread uses while they run; each error they check is the
// one pending in a textbase context they have to themselves.
#pragma once

#include <cstdint>
#include <string>

class CDBCtx;
class CFVDatabase;

// Event 19: why the record was left as it was (the log's field cache reset
// first, so the line names the record as it is now).
void edtLogRecordNote(CFVDatabase& log, int32_t recno, const std::string& text);
// The text of the error pending in the context; "" when none is.
std::string edtPendingErrorText(const CDBCtx& errors);
// The engine-error check of a worker: an error pending in `errors` and not
// reported yet goes into the log as a message line (event 6) and is marked
// reported; with `reset` it is then cleared. Answers its severity (5 ends
// a run; a failed write counts as 5), 0 when nothing was to be reported.
uint16_t edtLogPendingError(CDBCtx& errors, CFVDatabase& log, bool reset);
// A group of the run that could not commit: the engine's error pending in
// `errors` goes into the log (marked reported, left pending), then a line
// with the number of records lost. `error` takes the error's text when it
// holds none yet (the first loss is the one the summary names). Answers the
// error's severity as edtLogPendingError does (a failed write ends a run).
uint16_t edtLogLostRecords(CDBCtx& errors, CFVDatabase& log, size_t count, std::string& error);
// The error pending in `errors` says that the textbase's server went away
// (or does not answer): every record after would fail the same way, so the
// run stops and its summary says why rather than counting them as problems.
bool edtServerGone(const CDBCtx& errors);
