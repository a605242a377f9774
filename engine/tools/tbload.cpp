// tbload: makes a textbase from a structure definition file (.cbb) and
// records in the tagged format, with the engine's own loading. The build
// makes the sample textbase with it.
//
//   tbload [--locale=<ICU id>] <definition.cbb> <records.dmp> <textbase.cba>
//
// The textbase's own date order and decimal point come from the definition
// (else from the process's locale, as for any new textbase). The locale
// says only how the records' dates and numbers are written (the sample's
// are day/month/year: en_GB): an entry the textbase would read otherwise is
// stored so that it reads as written (intlStoredValue). Without it the
// entries are stored as they are. The records are indexed as they are
// written, and committed in groups (a write batch).
//
// The textbase is built under a scratch name beside the target
// (<name>.loading-<pid>.cba) and renamed over it at the end, the one step
// that replaces it: a failed or killed run leaves the previous textbase
// whole, and the next run removes the scratch files of runs that are no
// longer running. Any line that cannot be read and any unknown field name
// is reported with its line number and makes the run fail.
//
// Its messages are the engine's texts: from the string table beside it when
// there is one, else from the copy built into it.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/records.h"
#include "engine/tagged_text.h"
#include "engine/textbase.h"
#include "engine/values.h"

extern const char kEngineStrings[];  // resources/strings/en/engine.txt, built in

namespace {

int failWith(CTX& ctx, CDBCtx* dbctx, const char* what) {
  ERRORDESC* err = nullptr;
  uCheckError(ctx, dbctx, &err);
  std::fprintf(stderr, "tbload: %s%s%s\n", what, err ? ": " : "", err ? uErrorText(ctx, *err).c_str() : "");
  return 1;
}

const char* problemText(uint8_t reason) {
  switch (reason) {
    case TAGBAD_CONTINUATION: return "a continuation line with no entry to continue";
    case TAGBAD_QUOTE: return "a quoted field name without its closing quote";
    default: return "not a field line";
  }
}

void removeTextbaseFiles(const std::string& folder, const std::string& name) {
  for (int kind : {FK_TEXTBASE, FK_TEXTBASE_WAL, FK_TEXTBASE_SHM, FK_TEXTBASE_JOURNAL}) {
    std::string path;
    std::error_code ignored;
    if (tcatfname(name, folder, kind, path) == ST_OK) std::filesystem::remove(path, ignored);
  }
}

std::string commandOf(const std::string& pid) {
  std::ifstream in("/proc/" + pid + "/comm");
  std::string name;
  std::getline(in, name);
  return name;
}

// Removes the scratch textbases of earlier loads of `name` (killed, or
// ended by a crash) whose process no longer runs: a tbload that still
// runs under that number keeps its own.
void removeStaleScratch(const std::string& folder, const std::string& name) {
  namespace fs = std::filesystem;
  const std::string prefix = name + ".loading-";
  const std::string me = commandOf("self");
  std::error_code ec;
  for (fs::directory_iterator it(folder.empty() ? "." : folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string file = it->path().filename().string();
    if (file.rfind(prefix, 0) != 0) continue;
    const size_t digits = file.find_first_not_of("0123456789", prefix.size());
    if (digits == prefix.size() || digits == std::string::npos || file.compare(digits, 4, ".cba") != 0) continue;
    const std::string pid = file.substr(prefix.size(), digits - prefix.size());
    if (commandOf(pid) == me) continue;  // that load is still running
    removeTextbaseFiles(folder, file.substr(0, digits));
  }
}

// A log beside the previous textbase holds its last changes: they are
// folded into it (an exclusive open and close) before the new file takes
// its name, so that no log is ever paired with the wrong file. False when
// it is open elsewhere (the log stays), with the error pending.
bool settlePreviousLog(CTX& ctx, const std::string& folder, const std::string& name) {
  std::string wal;
  tcatfname(name, folder, FK_TEXTBASE_WAL, wal);
  if (!std::filesystem::exists(wal)) return true;
  {
    CDBCtx previous;
    previous.Init(ctx);
    if (dbOpenTextbase(previous, folder, name, OPENF_EXCLUSIVE | OPENF_READ_ONLY, 0, 4, {}, {}, 0) != ST_OK) {
      // Not a textbase that can be opened: its log belongs to nothing whole.
      if (previous.ErrorDesc().errType == ERRT_LOCK_REFUSED || previous.ErrorDesc().errType == ERRT_LOCK_HELD) {
        ctx.errorDesc = previous.ErrorDesc();
        return false;
      }
      std::error_code ignored;
      std::filesystem::remove(wal, ignored);
      return true;
    }
  }
  return !std::filesystem::exists(wal);
}

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path program = argv[0];
  std::string locale;
  if (argc > 1 && std::string(argv[1]).rfind("--locale=", 0) == 0) {
    locale = argv[1] + 9;
    --argc;
    ++argv;
  }
  if (argc != 4) {
    std::fprintf(stderr, "usage: tbload [--locale=<id>] <definition.cbb> <records.dmp> <textbase.cba>\n");
    return 2;
  }
  CTX ctx;
  CTX input;  // how the records are written
  input.SetLocale(locale);
  ctx.programDir = program.parent_path().string();
  if (ctx.LoadLangDLL() != ST_OK) ctx.LoadLangText(kEngineStrings);  // messages only
  uResetError(ctx, nullptr);

  auto structure = std::make_unique<CDBHeader>();
  tagTFILE* def = tFileOpen(ctx, argv[1], TFO_READ);
  if (!def || dbRestore(ctx, *structure, def, nullptr) != ST_OK) {
    tclose(def);
    return failWith(ctx, nullptr, "cannot read the structure definition");
  }
  tclose(def);

  std::string folder, name;
  tGetPath(uMakeLongPathName(argv[3]), folder, name);
  tRemoveExt(name, FK_TEXTBASE);
  removeStaleScratch(folder, name);
  const std::string scratch = name + ".loading-" + std::to_string(::getpid());
  removeTextbaseFiles(folder, scratch);
  structure->Database().BindDBFSpec(ctx, folder, scratch);
  if (structure->Database().InitializeDB(0, 1) != ST_OK) return failWith(ctx, nullptr, "cannot create the textbase");
  structure.reset();  // its connection closes: the load below is then the textbase's only one

  CDBCtx dbctx;
  dbctx.Init(ctx);
  if (dbOpenTextbase(dbctx, folder, scratch, OPENF_EXCLUSIVE, 0, 4, {}, {}, 0) != ST_OK) {
    removeTextbaseFiles(folder, scratch);
    return failWith(ctx, &dbctx, "cannot open the new textbase");
  }
  CDBHeader& header = *dbctx.engPrimaryDBh();

  tagTFILE* in = tFileOpen(ctx, argv[2], TFO_READ);
  if (!in) {
    dbCloseTextbase(dbctx);
    removeTextbaseFiles(folder, scratch);
    return failWith(ctx, nullptr, "cannot open the records");
  }
  CTaggedRecordReader reader(in);
  TAGGEDRECORD record;
  int problems = 0;
  int32_t loaded = 0;
  CFVDatabase& data = header.Database();
  // The records commit in groups: a killed load leaves a whole textbase
  // holding every group committed before it.
  data.BeginWriteBatch();
  while (reader.ReadRecord(record)) {
    CFValueList values;
    values.Initialize(dbctx);
    values.setUsage(VLU_BATCH);
    for (const auto& field : record.fields) {
      const uint16_t fno = header.FldNameToFldNo(field.name);
      if (!fno) {
        std::fprintf(stderr, "%s:%u: unknown field '%s'\n", argv[2], field.line, field.name.c_str());
        ++problems;
        continue;
      }
      const uint8_t type = header.Field(fno)->type;
      values.AddValue(fno)->setData(locale.empty() ? field.value : intlStoredValue(input, header, type, field.value));
    }
    int32_t recno = 0;
    if (data.WriteRecord(values, recno, 0, 1) != ST_OK) {
      std::fprintf(stderr, "%s:%u: ", argv[2], record.firstLine);
      tclose(in);
      const int rc = failWith(ctx, &dbctx, "the record cannot be written");
      dbCloseTextbase(dbctx);
      removeTextbaseFiles(folder, scratch);
      return rc;
    }
    ++loaded;
  }
  tclose(in);
  if (data.EndWriteBatch() != ST_OK) {
    const int rc = failWith(ctx, &dbctx, "the last records cannot be written");
    dbCloseTextbase(dbctx);
    removeTextbaseFiles(folder, scratch);
    return rc;
  }
  for (const auto& p : reader.Problems()) {
    std::fprintf(stderr, "%s:%u: %s\n", argv[2], p.line, problemText(p.reason));
    ++problems;
  }
  dbCloseTextbase(dbctx);
  if (problems) {
    removeTextbaseFiles(folder, scratch);
    std::fprintf(stderr, "tbload: %d problems; no textbase made\n", problems);
    return 1;
  }
  std::string from, to;
  tcatfname(scratch, folder, FK_TEXTBASE, from);
  tcatfname(name, folder, FK_TEXTBASE, to);
  if (!settlePreviousLog(ctx, folder, name)) {
    removeTextbaseFiles(folder, scratch);
    return failWith(ctx, nullptr, "the previous textbase is in use");
  }
  // The one step that replaces the previous textbase: it stays whole until
  // the new one takes its name.
  if (::rename(from.c_str(), to.c_str()) != 0) {
    ctx.errorDesc.SetSysError(ERRT_RENAME, SYSCODE_ERRNO_BASE + static_cast<uint32_t>(errno), from);
    removeTextbaseFiles(folder, scratch);
    return failWith(ctx, nullptr, "cannot put the new textbase in place");
  }
  std::printf("tbload: %d records loaded into %s\n", loaded, to.c_str());
  return 0;
}
