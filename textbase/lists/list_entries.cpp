// The list rules and operations.
#include "textbase/lists/list_entries.h"

#include <QChar>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/records.h"
#include "engine/textfile.h"
#include "engine/util.h"
#include "engine/xlist.h"
#include "platform/framework/message_box.h"

namespace {

// Checks entries for a textbase's short lists and applies add, change, delete, clear and file
// merge to a list. Typed text goes through edtGetTypedEntry, which can run edtCheckListEntry, then
// edtCheckDuplicate, and the caller passes the result to edtListOperation. That last step checks
// nothing for a single add or change, so the caller must have done it; lines of a file get both
// checks inside ReadListFile. Refusals are reported where they are found, and callers see only
// codes or an error count.
constexpr uint16_t IDS_NO_COLON = 16719;          // "Type a colon between the code and the item in ..."
constexpr uint16_t IDS_NOTHING_BEFORE = 16721;    // "Nothing precedes ':' in substitution entry '%s'."
constexpr uint16_t IDS_NOTHING_AFTER = 16722;     // "Nothing follows ':' in substitution entry '%s'."
constexpr uint16_t IDS_STOP_WORD = 16723;         // "Stop words can contain only letters and digits."
constexpr uint16_t IDS_LEADING_ARTICLE = 16732;   // "Leading articles cannot contain spaces, ..."
constexpr uint16_t IDS_NOTHING_TYPED = 16755;     // "You have not typed anything in this box yet."
constexpr uint16_t IDS_ENTRY_CUT = 16773;         // "List entry '%s...' truncated to %d characters."
constexpr uint16_t IDS_ALREADY_LISTED = 16774;    // "The list already contains entry '%s...'."
constexpr uint16_t IDS_CODE_LISTED = 16782;       // "The list already contains an entry starting with '%s'."
constexpr uint16_t IDS_LOADING_FILE = 21039;      // "Loading File..."
constexpr uint16_t kListFileFamily = 12293;       // "Load File"
constexpr size_t kShownChars = 35;                // of an entry named in a message

// Splits UTF-8 text into code points, so the rules judge characters and not bytes. uNextChar moves
// pos on; the loop has no other step.
std::u32string Chars(std::string_view text) {
  std::u32string out;
  for (size_t pos = 0; pos < text.size();) out.push_back(uNextChar(text, pos));
  return out;
}

// An entry as a message names it: cut to 35 characters and "..." when it
// is longer.
std::string Shown(const std::string& entry) {
  if (uCharCount(entry) < kShownChars + 1) return entry;
  return uCopyChars(entry, kShownChars) + "...";
}

// Returns false in every case, so a check can report and fail in one return statement.
bool Refuse(CTX& ctx, uint16_t id, const std::string& entry) {
  fwReportMessage(ctx, FWMB_ERROR, id, Shown(entry));
  return false;
}

// The first colon divides the entry, so later ones belong to the item: "A:B:C" is code "A" with
// item "B:C". The entry is rewritten only after both sides prove non-empty; a refused one stays as
// typed.
bool CheckSubstitution(CTX& ctx, std::string& entry) {
  const size_t colon = entry.find(':');
  if (colon == std::string::npos) return Refuse(ctx, IDS_NO_COLON, entry);
  // For "TX : Texas" the colon is at 3, before steps back from 3 to 2 and after moves on from 4 to
  // 5, which gives "TX:Texas".
  size_t before = colon;
  while (before > 0 && entry[before - 1] == ' ') --before;
  size_t after = colon + 1;
  while (after < entry.size() && entry[after] == ' ') ++after;
  // Blanks alone count as nothing: " :Texas" ends with before at 0, and "TX: " with after at the
  // end. A lone ":" is told as having nothing before it.
  if (before == 0) return Refuse(ctx, IDS_NOTHING_BEFORE, entry);
  if (after == entry.size()) return Refuse(ctx, IDS_NOTHING_AFTER, entry);
  entry = entry.substr(0, before) + ":" + entry.substr(after);
  return true;
}

}  // namespace

// Only the substitution kind may alter the entry. Callers that go on to store or compare it must
// use the altered text.
int edtCheckListEntry(CTX& ctx, int kind, std::string& entry) {
  switch (kind) {
    case LISTKIND_VALIDATION:
      return 1;
    case LISTKIND_SUBSTITUTION:
      return CheckSubstitution(ctx, entry) ? 1 : 0;
    case LISTKIND_STOP_WORDS:
      // The first bad character reports and ends the check, so there is one message per entry. An
      // empty entry would pass here; the callers in this file drop empty text first.
      for (const char32_t c : Chars(entry))
        if (!QChar::isLetterOrNumber(c)) {
          fwReportMessage(ctx, FWMB_ERROR, IDS_STOP_WORD);
          return 0;
        }
      return 1;
    case LISTKIND_LEADING_ARTICLES: {
      // An article needs at least one letter and no space: "l'" passes, while "123" and "de la"
      // are refused.
      bool letter = false;
      bool blank = false;
      for (const char32_t c : Chars(entry)) {
        letter = letter || QChar::isLetter(c);
        blank = blank || c == U' ';
      }
      if (letter && !blank) return 1;
      fwReportMessage(ctx, FWMB_ERROR, IDS_LEADING_ARTICLE);
      return 0;
    }
    default:
      return 0;
  }
}

// Checks a copy, so the tidied form of a substitution entry is lost; use edtCheckListEntry when
// the entry will be stored.
int edtValidateListEntry(CTX& ctx, int kind, const std::string& text) {
  std::string entry = text;
  return edtCheckListEntry(ctx, kind, entry);
}

int edtGetTypedEntry(CTX& ctx, const QString& typed, int kind, bool check, std::string& result) {
  result = typed.toStdString();
  // Trimming comes before the empty test, so a box holding only blanks counts as nothing typed.
  uKillBlanks(result);
  if (result.empty()) {
    fwReportMessage(ctx, FWMB_ERROR, IDS_NOTHING_TYPED);
    return 0;
  }
  return check ? edtCheckListEntry(ctx, kind, result) : 1;
}

int edtCheckDuplicate(CTX& ctx, CXListEdit& list, const std::string& entry, const std::string* oldEntry) {
  // The entry being changed is still in the list, so it is compared first; otherwise EntryInList
  // could report it as a duplicate of itself.
  if (oldEntry && list.CheckEntryMatched(entry, *oldEntry)) return LISTDUP_SAME;
  if (!list.EntryInList(entry)) return LISTDUP_NEW;
  if (list.Kind() == XLIST_SUBSTITUTION) {
    // Only the code is named: for "TX:Texas" the message shows "TX".
    fwReportMessage(ctx, FWMB_ERROR, IDS_CODE_LISTED, entry.substr(0, entry.find(':')));
    return LISTDUP_REFUSED;
  }
  // The message text has its own "...", so the entry is cut without the dots that Shown would add.
  const int answer = fwReportMessage(ctx, MB_OKCANCEL | MB_ICONEXCLAMATION, IDS_ALREADY_LISTED, uCopyChars(entry, kShownChars));
  // OK means a merge only when an entry is being changed. For an added entry both answers refuse,
  // as it is already there.
  return answer == IDOK && oldEntry ? LISTDUP_MERGE : LISTDUP_REFUSED;
}

namespace {

// Reads the file into the list; the number of errors.
int ReadListFile(CTX& ctx, CXListEdit& list, int operation, int kind, tagTFILE* file) {
  int errors = 0;
  CMainFrame* main = fwGetMainFrame();
  const bool progress = main && main->BeginProgress(IDS_LOADING_FILE, nullptr, 0);
  // The hold stays on when this function returns; edtListOperation flushes the list and then lifts
  // it. XLF_FROM_FILE is cleared here.
  list.SetFlags(XLF_HOLD | XLF_FROM_FILE, true);
  txtfInitInput(file);
  // At least 1, so an empty file cannot cause a division by zero in the progress.
  const int64_t size = std::max<int64_t>(1, tlength(file));
  int64_t shown = 0;
  int64_t consumed = 0;  // about the bytes read: the lines and their ends
  std::string line;
  for (;;) {
    const int read = txtfReadS(line, kListEntryLimit, file, TXTREAD_DISCARD_REST);
    if (read < 0) break;
    // Counted before trimming, with two bytes assumed for each line end. The sum is an estimate
    // and can pass the file size, hence the cap at 1.0 below.
    consumed += static_cast<int64_t>(line.size()) + 2;
    uKillBlanks(line);
    if (line.empty()) {
      if (operation == LISTOP_READ_FILE_TO_EMPTY_LINE) break;
      continue;
    }
    if (list.CheckNoSpace()) break;
    // The rule check must come first because it may rewrite the line, and the duplicate check has
    // to see the form that will be stored.
    if (!edtCheckListEntry(ctx, kind, line) || edtCheckDuplicate(ctx, list, line, nullptr) != LISTDUP_NEW) {
      ++errors;
    } else if (list.InsertListEntry(line, list.Flags() & XLF_ACCESS_CONTROL ? list.MaxACIndex() + 1 : 0) != ST_OK) {
      ++errors;
    } else if (read > 0) {
      // A longer line: its first 250 characters are the entry, and it says so.
      fwReportMessage(ctx, FWMB_INFORMATION, IDS_ENTRY_CUT, uCopyChars(line, kShownChars), static_cast<int>(kListEntryLimit));
      // The cut entry is already in the list at this point; it is counted so that the caller
      // learns the file was not taken over whole.
      ++errors;
    }
    // Progress moves only after another hundredth of the file: with 50,000 bytes, every 500 or
    // more.
    if (progress && (consumed - shown) * 100 >= size) {
      shown = consumed;
      main->SetProgress(std::min(1.0, static_cast<double>(consumed) / static_cast<double>(size)));
    }
  }
  if (progress) main->EndProgress();
  list.SetFlags(XLF_FROM_FILE, false);
  return errors;
}

}  // namespace

int edtListOperation(CDBHeader& header, CXListEdit& list, int operation, int kind, const std::string& text,
                     const std::string& oldText, tagTFILE* file) {
  header.Database().ResetXLists();
  CDBCtx* dbctx = header.DBCtx();
  CTX* ctx = dbctx && dbctx->Ctx() ? dbctx->Ctx() : g_engineCtx;
  int errors = 0;
  const bool accessControl = (list.Flags() & XLF_ACCESS_CONTROL) != 0;
  switch (operation) {
    case LISTOP_ADD:
      // An access-control entry gets an index one above the highest in use, so 7 follows 6;
      // entries of other lists get 0.
      if (list.InsertListEntry(text, accessControl ? list.MaxACIndex() + 1 : 0) != ST_OK) ++errors;
      break;
    case LISTOP_CHANGE: {
      // The index must be read before the old entry is removed, since the new entry takes it over
      // and so keeps its place among the classes. A negative answer becomes 0.
      const int32_t index = accessControl ? list.GetACIndex(oldText) : 0;
      // With the hold on, the removal and the insertion wait for the one FlushList below.
      list.SetFlags(XLF_HOLD, true);
      list.RemoveListEntry(oldText);
      if (list.InsertListEntry(text, std::max(index, 0)) != ST_OK) ++errors;
      break;
    }
    case LISTOP_DELETE:
      if (list.RemoveListEntry(text) != ST_OK) ++errors;
      break;
    case LISTOP_CLEAR:
      if (list.ClearList() != ST_OK) ++errors;
      break;
    case LISTOP_READ_FILE:
    case LISTOP_READ_FILE_TO_EMPTY_LINE:
      if (file && ctx) errors += ReadListFile(*ctx, list, operation, kind, file);
      break;
    default:
      break;
  }
  // What waits is written; a full list is told and counted.
  const STATUS flushed = list.FlushList();
  // Lifted only after the flush, and for every operation, including one whose flush failed.
  list.SetFlags(XLF_HOLD, false);
  if (flushed != ST_OK) {
    if (dbctx) fwCheckDbError(dbctx, 0, nullptr, 1);
    ++errors;
  }
  return errors;
}

// The caller receives the file open and must close it, as edtListOperation only reads it. A
// cancelled dialog gives null without a message.
tagTFILE* edtOpenListInputFile(CTX& ctx, CWnd* owner) {
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(owner, kListFileFamily, OFN_HIDEREADONLY);
  if (!chosen) return nullptr;
  tagTFILE* file = tFileOpen(ctx, chosen->lpstrFile, TFO_READ);
  if (!file) fwCheckCtxError(ctx);
  return file;
}
