// Engine core: the program context, its start-up and the pending-error
// calls.
#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/src/intl_locale.h"
#include "engine/src/raise.h"
#include "engine/src/string_table.h"

CTX::CTX() = default;
CTX::~CTX() = default;

// Resets only the pending error, the message output and the current textbase context; paths,
// strings, query words and locale stay as they are.
void CTX::Initialize() {
  errorDesc.Clear();
  msgOutMode = MSGOUT_BOX;
  msgFile = nullptr;
  msgBoxUp = 0;
  curDBCtx = nullptr;
}

// The locale id survives, so the next intlOf call builds the locale data again from it.
void CTX::Clear() {
  strings_.reset();
  std::lock_guard lock(intlMutex_);
  intl_.reset();
}

void CTX::Copy(const CTX& src) {
  programDir = src.programDir;
  programIniDir = src.programIniDir;
  userFilePath = src.userFilePath;
  startUserFilePath = src.startUserFilePath;
  relocateFlag = src.relocateFlag;
  registryFlag = src.registryFlag;
  computerUser = src.computerUser;
  messageFileName = src.messageFileName;
  langResources = src.langResources;
  appTitle = src.appTitle;
  docFilterMode = src.docFilterMode;
  stdObjectNames = src.stdObjectNames;
  msgOutMode = src.msgOutMode;
  msgFile = src.msgFile;
  // State tied to a running context starts fresh here instead of being copied: no message box up,
  // no current textbase context, no pending error.
  msgBoxUp = 0;
  msgOutProc = src.msgOutProc;
  errCheckProc = src.errCheckProc;
  curDBCtx = nullptr;
  errorDesc.Clear();
  engineOptions = src.engineOptions;
  QueryLeadWord = src.QueryLeadWord;
  QueryAllWord = src.QueryAllWord;
  QueryAndWord = src.QueryAndWord;
  QueryOrWord = src.QueryOrWord;
  QueryNotWord = src.QueryNotWord;
  QueryRelationWord = src.QueryRelationWord;
  QueryDeferredWord = src.QueryDeferredWord;
  strings_ = src.strings_;
  // Goes through SetLocale so that locale data already built here for the old id is dropped under
  // the lock.
  SetLocale(src.locale_);
}

STATUS CTX::LoadLangDLL() {
  namespace fs = std::filesystem;
  const char* env = std::getenv("QUILLON_STRINGS");
  // A non-empty QUILLON_STRINGS replaces the whole strings root. Without it, a programDir of
  // /opt/q and no langResources give /opt/q/strings/en.
  const fs::path root = (env && *env) ? fs::path(env) : fs::path(programDir) / "strings";
  const std::string folder = (root / (langResources.empty() ? "en" : langResources)).string();
  std::string problem;
  auto table = CLangResources::Load(folder, problem);
  if (!table) {
    // Returning before UseStrings leaves the table and query words already in use untouched.
    engine::raiseSysError(errorDesc, ERRT_OPEN, ENOENT, folder);
    return ST_FAIL;
  }
  UseStrings(std::move(table));
  return ST_OK;
}

void CTX::LoadLangText(std::string_view text) { UseStrings(CLangResources::Parse(text, "built-in")); }

void CTX::UseStrings(std::shared_ptr<const CLangResources> table) {
  strings_ = std::move(table);
  // The localized query words, where the table has them: strings 16470 to
  // 16476 in this order.
  constexpr uint16_t kFirstQueryWord = 16470;
  std::string* const words[] = {&QueryLeadWord, &QueryAllWord, &QueryAndWord, &QueryOrWord,
                                &QueryNotWord, &QueryRelationWord, &QueryDeferredWord};
  // Entry i takes string 16470 + i, so i = 3 reads 16473 into QueryOrWord. A missing or empty
  // string keeps the word already set.
  for (uint16_t i = 0; i < std::size(words); ++i)
    if (const std::string* w = strings_->Find(static_cast<uint16_t>(kFirstQueryWord + i)); w && !w->empty()) *words[i] = *w;
}

void CTX::SetLocale(std::string localeId) {
  std::lock_guard lock(intlMutex_);
  locale_ = std::move(localeId);
  intl_.reset();
}

// Built on first use under the lock. Callers share ownership, so a result they hold outlives a
// later SetLocale or Clear.
std::shared_ptr<const engine::IntlLocale> engine::intlOf(const CTX& ctx) {
  std::lock_guard lock(ctx.intlMutex_);
  if (!ctx.intl_) ctx.intl_ = std::make_shared<const engine::IntlLocale>(ctx.locale_);
  return ctx.intl_;
}

void engInitCtx(CTX& ctx, const CLangResources* resources, MSGOUTPROC msgOut, ERRCHECKPROC errCheck) {
  // shared_from_this needs a table already owned by a shared_ptr; otherwise it throws.
  if (resources) ctx.strings_ = resources->shared_from_this();
  ctx.msgOutProc = std::move(msgOut);
  ctx.errCheckProc = std::move(errCheck);
}

uint16_t uCheckError(CTX& ctx, CDBCtx* dbctx, ERRORDESC** err, CDBHeader** header) {
  ERRORDESC* pending = nullptr;
  // The textbase's error hides one pending in the program context, which shows only once the first
  // is cleared.
  if (dbctx && dbctx->ErrorDesc().Pending()) pending = &dbctx->ErrorDesc();
  else if (ctx.errorDesc.Pending()) pending = &ctx.errorDesc;
  if (err) *err = pending;
  if (header) *header = dbctx ? dbctx->engPrimaryDBh() : nullptr;
  return pending ? pending->severity : uint16_t{ERRSEV_NONE};
}

// Clears both places uCheckError looks, or the program context's error would surface next.
void uResetError(CTX& ctx, CDBCtx* dbctx) {
  if (dbctx) dbctx->ErrorDesc().Clear();
  ctx.errorDesc.Clear();
}

std::vector<std::string> engListInstances() { return {kEmbeddedInstance}; }
