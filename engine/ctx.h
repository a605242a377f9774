// Engine core: the program-wide engine context CTX.
//
// The program has exactly one CTX (its CAppContext derives from it) and
// passes it first to every engine call that wants a context. It holds what
// the engine needs to know about the program (folders, names, the language
// of the string table, the locale), where messages go (the message-output
// mode and file, the two callbacks), and the error pending for calls made
// without a textbase. The context of one open textbase is a CDBCtx
// (engine/dbctx.h), bound to this one.
//
// A CTX is used by one thread at a time: the user-interface thread, or a
// worker while the user-interface thread waits. The engine calls the
// callbacks on the calling thread; a program whose worker threads may reach
// them hands the work on to its user-interface thread itself.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/errors.h"

class CDBCtx;
class CDBHeader;
class CLangResources;
class CTX;
struct tagTFILE;
namespace engine {
class IntlLocale;
// The locale data of a context (engine internals), made on first use; safe
// from any thread.
std::shared_ptr<const IntlLocale> intlOf(const CTX& ctx);
}  // namespace engine

// Message-output modes (wuSetMsgOut). Any other value acts as MSGOUT_LOG.
enum : uint8_t {
  MSGOUT_BOX = 1,            // message box
  MSGOUT_LOG = 2,            // textbase log only (event 6)
  MSGOUT_LOG_AND_BOX = 3,    // textbase log and message box
  MSGOUT_FILE = 4,           // message file only: title and text as a block
  MSGOUT_SILENT = 5,         // nothing shown; still logged
  MSGOUT_LOG_AND_FILE = 6,   // textbase log and one line in the message file
};

// Message-output callback: delivers one finished message by the context's
// mode; answers the message box result when a box was shown, else nonzero.
using MSGOUTPROC = std::function<int(CTX& ctx, uint32_t mbFlags, const std::string& text,
                                     const std::string& title, uint16_t stringId)>;
// Error-check callback: reports and (with reset) clears the error pending in
// a textbase context, optionally under another output mode and file for the
// one report; answers what uCheckError answered (0 when nothing was pending).
using ERRCHECKPROC = std::function<uint16_t(CDBCtx* dbctx, uint8_t mode, tagTFILE* file, int reset)>;

// The name of the embedded instance (engListInstances).
inline constexpr char kEmbeddedInstance[] = "(embedded)";

// The engine options that the text-file layer, the record locks and the
// searches read. Encodings are the
// codes of TextFileEncodingOption (2 ANSI, 3 UTF-8, 4 UTF-16, 5 OEM).
struct CTrlEngineOptions {
  uint8_t inputEncoding = 3;   // files without a byte-order mark are read in this encoding
  uint8_t outputEncoding = 3;  // text written with encoding option 1 uses this one
  uint32_t lockInterval = 300000;  // ms a record lock lasts unless refreshed (the program refreshes at half)
  // Searches ignore accents ("Ignore accents on extended characters"); off:
  // a term's accents must agree too. Case never counts.
  uint8_t accentInsensitive = 1;
  // A clause over several fields: each term may match in any of them (1),
  // or the whole term expression must hold in one field (0).
  uint8_t inclusiveSearch = 1;
  // A secondary textbase whose silent password opens it: 0 it is used
  // without a warning, 1 the user is always asked for a password.
  uint8_t secondaryPasswordPrompt = 0;
  // How users are known to the instance: 1 by their operating-system
  // account (the only way to an embedded instance), 0 by a log-in of the
  // instance's own.
  uint8_t osAuthentication = 1;
  // The instance new textbases are made on (the wired-in instance); empty
  // when none is named. One of engListInstances().
  std::string sqlInstance = kEmbeddedInstance;
  // A PostgreSQL server's connections: the seconds a connection may take to
  // be made, and the milliseconds one statement may run (0: no limit); a
  // server that does not answer within them is reported, never waited for.
  uint16_t serverConnectTimeout = 10;
  uint32_t serverStatementTimeout = 60000;
  // Raised by the program before it prints from an edit window and by its
  // batch runs; kept for the program, the engine gives it no meaning.
  uint8_t printFlag = 0;
  // Image files the program does not show itself (a PDF file) are handed
  // to the desktop's program for them; kept for the program.
  uint8_t shellOpenImages = 0;
  bool getAccentInsensitive() const { return accentInsensitive != 0; }
};

// The instances that can keep textbases. This engine has one: the
// embedded one, whose textbases are SQLite files beside their .cba name.
std::vector<std::string> engListInstances();

class CTX {
 public:
  CTX();
  virtual ~CTX();
  CTX(const CTX&) = delete;
  CTX& operator=(const CTX&) = delete;

  // Sets the engine's part of the context to its start state (the pending
  // error, message output, current textbase); the program's fields stay.
  void Initialize();
  // Releases what the engine holds for the context (string table, locale).
  void Clear();
  // Makes this context a full copy of `src` (a script recordset's own
  // context); the pending error and the current textbase are not copied.
  void Copy(const CTX& src);

  // Loads the string table of the language named by `langResources` ("en"
  // when empty) from the folder named by the environment variable
  // QUILLON_STRINGS, else from "strings" in the program directory. Fails
  // with an error pending when the language's folder holds no table.
  STATUS LoadLangDLL();
  // Loads a string table from text in the format of the string-table files
  // (a tool's own built-in copy of the engine's texts, for when it runs
  // where no table lies beside it).
  void LoadLangText(std::string_view text);
  // The loaded string table, null before LoadLangDLL succeeded.
  const CLangResources* LangResources() const { return strings_.get(); }

  // Locale for number, date and text handling: an ICU locale id such as
  // "en_US" or "de_DE"; empty means the process's default locale.
  void SetLocale(std::string localeId);
  const std::string& Locale() const { return locale_; }

  // Fields the program fills (by role; the engine reads some of them).
  std::string programDir;         // folder of the program file
  std::string programIniDir;      // folder of quillon.ini
  std::string userFilePath;       // the user file directory
  std::string startUserFilePath;  // the user file directory the run started with
  uint8_t relocateFlag = 0;       // program's: write the user file path at the next save
  uint8_t registryFlag = 0;       // program's: the user file path came from the registry
  std::string computerUser;       // "computer:user"
  std::string messageFileName;    // the MessageFile setting
  std::string langResources;      // the language-resource choice ("en", "de"...)
  std::string appTitle;           // title of message boxes and message-file entries
  uint8_t docFilterMode = 0;      // 3 when document conversion filters are available
  std::array<std::string, 8> stdObjectNames;  // slots 1 to 7 used: "Basic Record Form"...

  // Message output (wuSetMsgOut) and the helpers' state.
  uint8_t msgOutMode = MSGOUT_BOX;
  tagTFILE* msgFile = nullptr;   // file of modes 4 and 6; not owned
  uint8_t msgBoxUp = 0;          // 1 while the program's message helpers show a box
  MSGOUTPROC msgOutProc;         // installed by engInitCtx; empty = the engine's own delivery
  ERRCHECKPROC errCheckProc;     // installed by engInitCtx

  // The query words (engine/query.h), matched without regard to case.
  // LoadLangDLL takes them from the string table (ids 16470 to 16476)
  // when it has them; these are the English ones.
  std::string QueryLeadWord = "find";            // starts a query
  std::string QueryAllWord = "findall";          // all records (then "not" clauses)
  std::string QueryAndWord = "and";
  std::string QueryOrWord = "or";
  std::string QueryNotWord = "not";
  std::string QueryRelationWord = "CT";          // word search, the default relation
  std::string QueryDeferredWord = "getdeferred"; // the records with deferred updates

  CDBCtx* curDBCtx = nullptr;    // context of the current textbase; null when none
  ERRORDESC errorDesc;           // error pending for calls made without a textbase
  CTrlEngineOptions engineOptions;

 private:
  friend std::shared_ptr<const engine::IntlLocale> engine::intlOf(const CTX&);
  friend void engInitCtx(CTX&, const CLangResources*, MSGOUTPROC, ERRCHECKPROC);
  std::shared_ptr<const CLangResources> strings_;
  // Takes a loaded table, with the query words it names.
  void UseStrings(std::shared_ptr<const CLangResources> table);
  std::string locale_;
  mutable std::mutex intlMutex_;
  mutable std::shared_ptr<const engine::IntlLocale> intl_;
};

// Installs the string table the context's messages come from (a table
// loaded by some context's LoadLangDLL; null keeps the context's own) and
// the two callbacks through which the engine delivers every message and
// error report.
void engInitCtx(CTX& ctx, const CLangResources* resources, MSGOUTPROC msgOut, ERRCHECKPROC errCheck);

// Answers the severity of the pending error (0 when none), looking first at
// the textbase context (when given) and then at the program context, and
// points `err` at it. `header` gets the textbase's header when the engine
// knows it (null otherwise). The error stays pending.
uint16_t uCheckError(CTX& ctx, CDBCtx* dbctx, ERRORDESC** err = nullptr, CDBHeader** header = nullptr);

// Discards the pending error of the textbase context (when given) and of the
// program context.
void uResetError(CTX& ctx, CDBCtx* dbctx);
