// The textbase information text and its sections.
#include "admin/textbase_info.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

#include <clocale>

#include "admin/field_lines.h"
#include "admin/textbase_dump.h"
#include "app/about/system_details.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/gdi_utils.h"
#include "app/messages.h"
#include "app/prefs/pref_mappings.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/links.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "engine/server.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "engine/structure_edit.h"
#include "engine/textfile.h"
#include "platform/spelling/spelling_service.h"
#include "textbase/admin_services.h"
#include "textbase/form_selection.h"
#include "textbase/sort/sort_order_text.h"

namespace {

// Message ids handed to Append and Load. The arguments at an Append call have to suit the
// placeholders of the message, as the quoted file name does for IDS_FILE_INFO, so an id and its
// call are changed together.
constexpr uint16_t IDS_INFO_TITLE = 17961;
constexpr uint16_t IDS_TEXTBASE = 20530;
constexpr uint16_t IDS_THESAURUS_TEXTBASE = 17071;
constexpr uint16_t IDS_FILE_INFO = 24859;         // "Textbase file: '%s'\r\n  Owner: ..."
constexpr uint16_t IDS_FILE_PERMISSIONS = 24858;  // "Permissions on the textbase file:\r\n"
constexpr uint16_t IDS_FILE_OWNER = 24855;
constexpr uint16_t IDS_FILE_WRITER = 24856;
constexpr uint16_t IDS_FILE_EXPRESS = 24857;
constexpr uint16_t IDS_CREATED = 20531;
constexpr uint16_t IDS_MODIFIED = 20578;
constexpr uint16_t IDS_DESCRIPTION = 20532;
constexpr uint16_t IDS_MAX_USERS = 20610;
constexpr uint16_t IDS_CURRENT_USERS = 20609;
constexpr uint16_t IDS_RECORDS = 20533;
constexpr uint16_t IDS_MODE_EXCLUSIVE = 20521;
constexpr uint16_t IDS_MODE_SHARED = 20522;
constexpr uint16_t IDS_MODE_NONE = 20625;
constexpr uint16_t IDS_ROLES = 17328;
constexpr uint16_t IDS_RECORD_PERMISSIONS = 17336;
constexpr uint16_t IDS_MENU_FILE = 20643;
constexpr uint16_t IDS_USER_FILE_DIR = 20538;
constexpr uint16_t IDS_USER_DICTIONARY_DIR = 20568;
constexpr uint16_t IDS_MASTER_IN_USE = 20541;
constexpr uint16_t IDS_SILENT_IN_USE = 20542;
constexpr uint16_t IDS_ACCESS_IN_USE = 20543;
constexpr uint16_t IDS_TYPE_BASE = 20480;  // + type code: "<none>", "Text", ...
constexpr uint16_t IDS_FIELD_SUMMARY = 20544;
constexpr uint16_t IDS_STRICT = 20545;
constexpr uint16_t IDS_TRAIL = 20546;
constexpr uint16_t IDS_SUBST_LIST = 20547;
constexpr uint16_t IDS_TERM_AND_WORD = 20548;
constexpr uint16_t IDS_TERM = 20549;
constexpr uint16_t IDS_WORD = 20550;
constexpr uint16_t IDS_SPECIAL_FILING = 20551;
constexpr uint16_t IDS_AUTO_NUMBER = 20558;
constexpr uint16_t IDS_DATE_AND_TIME = 17618;
constexpr uint16_t IDS_DATE_ONLY = 17619;
constexpr uint16_t IDS_WHEN_CREATED = 17620;
constexpr uint16_t IDS_WHEN_CHANGED = 17621;
constexpr uint16_t IDS_LINK_STORED = 20642;
constexpr uint16_t IDS_LINK_OPEN = 20626;
constexpr uint16_t IDS_HIDDEN = 20739;
constexpr uint16_t IDS_THESAURUS = 33175;
constexpr uint16_t IDS_VALIDATION = 20611;
constexpr uint16_t IDS_LOG_ENABLED = 20539;
constexpr uint16_t IDS_LOG_SHOWING = 20576;
constexpr uint16_t IDS_LOG_AND = 20577;
constexpr uint16_t IDS_LOG_DISABLED = 20540;
constexpr uint16_t IDS_LEADING_ARTICLES = 20622;
constexpr uint16_t IDS_STOP_WORDS = 20621;
constexpr uint16_t IDS_MATCH_FIELDS = 17325;
constexpr uint16_t IDS_DEFAULTS = 20580;
constexpr uint16_t IDS_DEFAULT_SORT = 20562;
// The same number as IDS_TYPE_BASE plus type code 0, so a change to that message shows both in the
// field lines and wherever a sort or an element list is empty.
constexpr uint16_t IDS_NONE = 20480;  // "<none>"
constexpr uint16_t IDS_CURRENTLY_IN_USE = 20579;
constexpr uint16_t IDS_CURRENT_SORT = 20641;
constexpr uint16_t IDS_BASIC_RECORD_FORM = 20672;
constexpr uint16_t IDS_BASIC_REPORT_FORM = 20673;
constexpr uint16_t IDS_BASIC_QUERY_SCREEN = 20674;
constexpr uint16_t IDS_NO_SKELETON = 20675;  // "<none>"
constexpr uint16_t IDS_PRIVATE = 17957;
constexpr uint16_t IDS_SAVED_IN_TEXTBASE = 20581;
constexpr uint16_t IDS_SAVED_IN_USER_FILE = 20582;
constexpr uint16_t IDS_PUBLIC = 17596;
constexpr uint16_t IDS_TEXTBASE_SETTINGS = 20650;
constexpr uint16_t IDS_TEXTBASE_SETTINGS_NONE = 20652;

// Special filing words: set but not in the default, clear but in it.
struct FILINGWORDS {
  uint16_t bit;
  uint16_t setWord;
  uint16_t clearWord;
};
// Word and term filing have separate tables because each is compared with its own half of the
// default flags: kWordPart for this table, kTermPart for the next.
constexpr FILINGWORDS kWordFiling[] = {{IF_STOP_WORDS, 20552, 20556}};
constexpr FILINGWORDS kTermFiling[] = {
    {IF_WORD_BY_WORD, 20553, 20557}, {IF_LEADING_ARTICLES, 20554, 20623}, {IF_NUMERIC, 20555, 20624}};
// The default index flags hold the word index's filing in the high byte.
constexpr uint16_t kTermPart = 0x00FF;
constexpr uint16_t kWordPart = 0xFF00;

// Validation words in their order; the bounds and the mask follow.
struct VALIDWORD {
  uint16_t flag;
  uint16_t word;
};
// The order of the rows is the order of the words in the validation line. The list, the override,
// the bounds and the mask need a choice or a value of their own, so admDescribeFieldValidation
// adds them by hand.
constexpr VALIDWORD kValidationWords[] = {{VF_UNIQUE, 20612}, {VF_FLDREQ, 20613}, {VF_SINGLE, 20614}};
constexpr uint16_t IDS_VALID_LIST = 20618;
constexpr uint16_t IDS_VALID_LIST_THESAURUS = 20520;
constexpr uint16_t IDS_UPDATE_VALID_LIST = 20619;
constexpr uint16_t IDS_OVERRIDE = 20620;
constexpr uint16_t IDS_MIN = 20615;
constexpr uint16_t IDS_MAX = 20616;
constexpr uint16_t IDS_MASK = 20617;

// Fields the summary leaves out: hidden for the password, deleted.
constexpr uint16_t kSkippedFields = FF_HIDDEN | FF_DELETED | FF_DELETED_DATA;
// The width includes the blank that AppendWordList writes after each word, and it is measured in
// bytes of the std::string.
constexpr size_t kStopWordLine = 80;

// Role bits of the roles and permissions lines.
enum : uint16_t {
  // ROLE_UPDATE, ROLE_INSERT and ROLE_DELETE must stay neighbouring bits in this order:
  // AppendRoles reaches them as ROLE_UPDATE << i and takes the matching word from
  // kRecordPermissions[i].
  ROLE_SYSADMIN = 0x001,
  ROLE_DB_OWNER = 0x002,
  ROLE_UPDATE = 0x080,
  ROLE_INSERT = 0x100,
  ROLE_DELETE = 0x200,
  ROLE_BULK = 0x400,
};
// Entry i is the line for role bit 1 << i. The seven entries cover 0x001 to 0x040 and stop just
// below ROLE_UPDATE (0x080), whose bits are worded through kRecordPermissions instead.
constexpr uint16_t kRoleLines[] = {17329, 17330, 17331, 17332, 17333, 17334, 17335};
constexpr uint16_t kRecordPermissions[] = {17337, 17338, 17339};

// Loads the message into a string of its own and then adds it, so the text gathered so far is
// never handed to the loader. No line end is added here; callers write "\r\n" themselves where
// they need one.
template <class... A>
void Append(const CTX& ctx, std::string& text, uint16_t id, const A&... args) {
  std::string line;
  wuLoadString(ctx, line, id, args...);
  text += line;
}

// For messages without arguments whose text the caller joins into a longer expression or line;
// Append does the loading and the adding in one step.
std::string Load(const CTX& ctx, uint16_t id) { return admLoadString(ctx, id); }

std::string TextbaseFileName(const CDBHeader& header) {
  return uFormatFileName(header.name, header.folder, FK_TEXTBASE);
}

// The value of a "Key: value" line of the engine's description.
std::string DescriptionValue(const std::string& description, std::string_view key) {
  // Walks the description line by line and returns the value of the first line that fits. An
  // absent key and a key with an empty value both give an empty string, so the caller cannot tell
  // them apart.
  size_t at = 0;
  while (at < description.size()) {
    // find() gives npos on a last line without "\r\n"; the minimum turns that into the end of the
    // text. The step to end + 2 then passes the size and ends the loop.
    const size_t end = std::min(description.find("\r\n", at), description.size());
    const std::string_view line(description.data() + at, end - at);
    // The colon must follow the key directly, so key "Owner" does not take a line "OwnerId: 5".
    // For "Owner: abc" the key has 5 characters, line[5] is the colon, and the value starts at 7,
    // after the colon and the blank.
    if (line.size() > key.size() + 1 && line.substr(0, key.size()) == key && line[key.size()] == ':')
      return std::string(line.substr(key.size() + 2 <= line.size() ? key.size() + 2 : line.size()));
    at = end + 2;
  }
  return {};
}

// Steps 3 and 4: the textbase, and where it is stored.
void AppendStorage(CTX& ctx, CDBHeader& header, std::string& text) {
  Append(ctx, text, IDS_TEXTBASE, TextbaseFileName(header));
  if (header.options & TBOPT_THESAURUS) Append(ctx, text, IDS_THESAURUS_TEXTBASE);
  // An empty sqlServer marks a textbase kept in the embedded store; AppendRoles draws the same
  // line. A server textbase leaves the function inside this block and never gets the IDS_FILE_INFO
  // text.
  if (!header.sqlServer.empty()) {
    // The server and the textbase's database there, as the server describes
    // them (20670, 20671); what cannot be told is reported and the text
    // goes on.
    CDBCtx* dbctx = header.DBCtx();
    // A header that is not bound to a context gives a null server, and the test below then goes
    // straight to the error report without calling it. The database is described only after the
    // server's own description succeeded.
    CTrlSQLServer* server = dbctx ? admTextbaseServer(*dbctx) : nullptr;
    if (!server || server->getInfoStr(ctx, dbctx, 0, text) != ST_OK ||
        server->getDatabaseInfoStr(ctx, dbctx, header.sqlDatabaseId, text) != ST_OK)
      fwCheckDbError(dbctx, 0, nullptr, 1);
    return;
  }
  // The embedded store describes its own file: the owner and collation as
  // the engine tells them.
  const std::string description = header.Database().getInfoStr();
  Append(ctx, text, IDS_FILE_INFO, TextbaseFileName(header), DescriptionValue(description, "Owner"),
         DescriptionValue(description, "Collation"));
}

// Step 8 on a textbase file: what the user may do with the file, in its
// own words (a server's roles mean nothing there): its owner, a writer with
// every record permission and the express import.
void AppendFilePermissions(const CTX& ctx, const CDBHeader& header, std::string& text) {
  Append(ctx, text, IDS_FILE_PERMISSIONS);
  // Bit 0x1 is the owner and bit 0x2 the writer. They are tested separately, so a user can get
  // either line, both or just the heading.
  const uint16_t privileges = header.SqlPrivileges();
  if (privileges & 0x1) Append(ctx, text, IDS_FILE_OWNER);
  // Without the writer bit the text ends here. With it all three record permissions are listed
  // without a further test, because a file has no separate bits for update, insert and delete.
  if (!(privileges & 0x2)) return;
  Append(ctx, text, IDS_FILE_WRITER);
  Append(ctx, text, IDS_RECORD_PERMISSIONS);
  for (uint16_t id : kRecordPermissions) Append(ctx, text, id);
  text += "\r\n";
  Append(ctx, text, IDS_FILE_EXPRESS);
}

// Step 8: the roles a server answers (SQLPRIV_* are these bits), or the
// file's permissions.
void AppendRoles(const CTX& ctx, const CDBHeader& header, std::string& text) {
  if (header.sqlServer.empty()) return AppendFilePermissions(ctx, header, text);
  // Starting from 0 means that without a server the heading is still written, with no role lines
  // and no permission line under it.
  uint32_t roles = 0;
  CDBCtx* dbctx = header.DBCtx();
  CTrlSQLServer* server = dbctx ? admTextbaseServer(*dbctx) : nullptr;
  if (!server || server->readPermissions(*dbctx->Ctx(), dbctx, header.sqlDatabaseId, roles) != ST_OK)
    fwCheckDbError(dbctx, 0, nullptr, 1);
  Append(ctx, text, IDS_ROLES);
  // Bit i selects line i: roles 0x005 has bits 0 and 2 set and writes messages 17329 and 17331.
  for (size_t i = 0; i < std::size(kRoleLines); ++i)
    if (roles & (1u << i)) Append(ctx, text, kRoleLines[i]);
  // The heading of the record permissions appears only if at least one of them is granted, so it
  // never stands without a word after it.
  if (roles & (ROLE_UPDATE | ROLE_INSERT | ROLE_DELETE)) {
    Append(ctx, text, IDS_RECORD_PERMISSIONS);
    // The shift walks the three neighbouring bits: i = 0 tests 0x080, i = 1 tests 0x100 and i = 2
    // tests 0x200. With roles 0x280 the first and the last word are written.
    for (size_t i = 0; i < std::size(kRecordPermissions); ++i)
      if (roles & (ROLE_UPDATE << i)) Append(ctx, text, kRecordPermissions[i]);
    text += "\r\n";
  }
  if (roles & ROLE_BULK) Append(ctx, text, 17340);
  if (roles & 0x800) Append(ctx, text, 17341);
}

// Step 10: how the textbase was opened.
void AppendPasswordLine(const CTX& ctx, const CDBHeader& header, std::string& text) {
  // At PWL_NO_MASTER the master line is written only if the header holds a master hash and the
  // database still grants master access; otherwise no line is written at all. A level without a
  // case of its own gets the access line.
  switch (header.accessLevel) {
    case PWL_NO_MASTER:
      if (!header.masterHash.empty() && header.Database().testAccess(ACC_MASTER)) Append(ctx, text, IDS_MASTER_IN_USE);
      break;
    case PWL_MASTER: Append(ctx, text, IDS_MASTER_IN_USE); break;
    case PWL_SILENT: Append(ctx, text, IDS_SILENT_IN_USE); break;
    default: Append(ctx, text, IDS_ACCESS_IN_USE); break;
  }
}

void AppendDefaultSort(const CTX& ctx, CDBHeader& header, std::string& text) {
  Append(ctx, text, IDS_DEFAULTS);
  Append(ctx, text, IDS_DEFAULT_SORT);
  SORTDESC sort;
  if (!header.defaultSort.empty() && sort.Unpack(header.defaultSort) && sort.keyCount > 0)
    text += admDescribeSortSpec(header, sort);
  else
    text += Load(ctx, IDS_NONE);
}

// A Link field's target.
void AppendLinkTarget(const CTX& ctx, CDBHeader& header, const FLDDEF& field, uint16_t fno, int form,
                      std::string& text) {
  // typeInfo is a variant, and get_if gives null when it holds something other than link data. The
  // field line then shows the type word alone.
  const auto* link = std::get_if<LinkInfoEx>(&field.typeInfo);
  if (!link) return;
  CDBHeader* linked = nullptr;
  // Only the full text looks for the open textbase. Any other form leaves linked null and so
  // describes the link as it is stored in the field.
  if (form == TBINFO_FULL && header.DBCtx()) {
    CDBCtx& dbctx = *header.DBCtx();
    // Only a linked textbase that is open already: the text opens nothing.
    if (const uint16_t number = lnkGetLinkNumber(dbctx, fno)) linked = lnkGetOpenLinkedTB(dbctx, number);
  }
  // Without an open target there is no field name to show, so the stored field number and textbase
  // name are written instead.
  if (!linked) {
    Append(ctx, text, IDS_LINK_STORED, static_cast<int>(link->field), link->textbase);
    return;
  }
  // The hidden test comes before the target's name is looked up, so a hidden link shows only the
  // word for it. That holds for an open target; the stored form above has returned already.
  if (field.flags & FF_LINK_HIDDEN) {
    text += Load(ctx, IDS_HIDDEN);
    return;
  }
  if (field.flags & (FF_LINK_CONDITION | FF_LINK_CONDITION_2)) return;
  // The stored number may name no field of the linked textbase. The field name is then empty, and
  // the linked textbase's file name is still shown.
  const FLDDEF* target = linked->Field(link->field);
  Append(ctx, text, IDS_LINK_OPEN, target ? target->name : std::string(), TextbaseFileName(*linked));
}

// The words of a special filing line, joined by ", "; empty for none.
std::string SpecialFilingWords(const CTX& ctx, const FLDDEF& field) {
  // Only departures from the default of the field's type are worded. A bit that is set but not in
  // the default gives setWord, one that is clear but in the default gives clearWord, and one that
  // agrees with the default gives nothing.
  const uint16_t defaults = dbDefaultIndexFlags(field.type);
  std::string words;
  auto add = [&](const FILINGWORDS& row, uint16_t part) {
    const bool set = (field.indexFlags & row.bit) != 0;
    // The part mask keeps each table to its half of the default flags, so a term default cannot
    // count as a word default.
    const bool byDefault = (defaults & part & row.bit) != 0;
    if (set == byDefault) return;
    if (!words.empty()) words += ", ";
    words += Load(ctx, set ? row.setWord : row.clearWord);
  };
  // Filing of an index the field does not have is left out, even where its bits differ from the
  // default.
  if (field.indexFlags & IF_WORD)
    for (const FILINGWORDS& row : kWordFiling) add(row, kWordPart);
  if (field.indexFlags & IF_TERM)
    for (const FILINGWORDS& row : kTermFiling) add(row, kTermPart);
  return words;
}

void AppendFieldLine(const CTX& ctx, CDBHeader& header, uint16_t fno, int form, std::string& text) {
  // fno must name an existing field, as the result is used without a test. admAppendFieldSummary
  // keeps to this by passing numbers from 1 to FieldCount().
  const FLDDEF& field = *header.Field(fno);
  text += "  " + std::to_string(fno) + ". " + field.name + ": ";
  // The type word is found by offset: type code 1 loads message 20481, "Text". The messages from
  // IDS_TYPE_BASE on must therefore follow the order of the type codes.
  text += Load(ctx, static_cast<uint16_t>(IDS_TYPE_BASE + field.type));
  // Testing the three flags together first avoids an empty "()" on fields that have none of them.
  // Inside, the words follow the order of the table and are joined by ", ".
  if (field.flags & (FF_STRICT_TYPE | FF_TRAILING_TEXT | FF_SUBSTITUTION)) {
    std::string words;
    for (auto [flag, id] : {std::pair{FF_STRICT_TYPE, IDS_STRICT}, std::pair{FF_TRAILING_TEXT, IDS_TRAIL},
                            std::pair{FF_SUBSTITUTION, IDS_SUBST_LIST}}) {
      if (!(field.flags & flag)) continue;
      if (!words.empty()) words += ", ";
      words += Load(ctx, id);
    }
    text += "(" + words + ")";
  }
  switch (field.type) {
    case FT_COMP_NUMBER:
    case FT_COMP_DATE:
      if (const auto* calc = std::get_if<CALCINFO>(&field.typeInfo)) text += "(" + calc->formula + ")";
      break;
    case FT_LINK: AppendLinkTarget(ctx, header, field, fno, form, text); break;
    case FT_AUTO_NUMBER:
      if (const auto* number = std::get_if<AUTONUMBINFO>(&field.typeInfo)) {
        // The header's own copy of the counter is the starting value, and it stays in use when the
        // header has no database context.
        uint32_t next = number->next;
        // The stored counter, where the header is bound to its textbase.
        if (header.DBCtx() && header.NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &next) != ST_OK) {
          // The failed call was given the address of next and may have changed it, so the header's
          // value is put back. The error is cleared because the text goes on with a usable number
          // and later steps should not find it.
          next = number->next;
          uResetError(const_cast<CTX&>(ctx), header.DBCtx());
        }
        Append(ctx, text, IDS_AUTO_NUMBER, static_cast<long>(next), static_cast<int>(number->increment));
      }
      break;
    case FT_AUTO_DATE:
      if (const auto* date = std::get_if<AUTODATEINFO>(&field.typeInfo)) {
        // Writes the content and the occasion as "(what,when)". A value other than the one tested
        // falls to the date alone, or to the creation of the record.
        text += "(" + Load(ctx, date->what == AUTODATE_DATE_AND_TIME ? IDS_DATE_AND_TIME : IDS_DATE_ONLY) + "," +
                Load(ctx, date->when == AUTODATE_ON_CREATE_OR_CHANGE ? IDS_WHEN_CHANGED : IDS_WHEN_CREATED) + ")";
      }
      break;
    default: break;
  }
  const bool term = (field.indexFlags & IF_TERM) != 0;
  const bool word = (field.indexFlags & IF_WORD) != 0;
  // Both indexes together have a message of their own and are not joined from two words. A field
  // without an index adds nothing, and the line ends after its type.
  if (term || word) text += Load(ctx, term && word ? IDS_TERM_AND_WORD : term ? IDS_TERM : IDS_WORD);
  text += "\r\n";

  // Filing, thesaurus and validation follow on lines of their own, indented by eight blanks under
  // the field. Each one is left out when the field has nothing to say there.
  if (admHasSpecialFiling(field)) text += "        " + Load(ctx, IDS_SPECIAL_FILING) + SpecialFilingWords(ctx, field) + "\r\n";
  if (const std::optional<CFldThes> thesaurus = field.getFldThesaurus()) {
    // A thesaurus stored without a folder is looked for beside the textbase itself, so the
    // header's folder completes the file name.
    const std::string& folder = thesaurus->folder.empty() ? header.folder : thesaurus->folder;
    text += "        ";
    Append(ctx, text, IDS_THESAURUS, uFormatFileName(thesaurus->name, folder, FK_TEXTBASE));
  }
  std::string validation;
  if (admDescribeFieldValidation(ctx, header, fno, 0, validation) && !validation.empty())
    text += "        " + validation + "\r\n";
}

// Returns a reference, so the empty name for an unknown field has to be a static string that
// outlives the call.
const std::string& FieldName(const CDBHeader& header, uint16_t fno) {
  static const std::string kNone;
  const FLDDEF* field = header.Field(fno);
  return field ? field->name : kNone;
}

// A word list on lines of at most 80 characters (the label not counted):
// each word followed by a blank.
void AppendWordList(const std::vector<std::string>& words, std::string& text, bool wrap) {
  size_t line = 0;
  for (const std::string& word : words) {
    // The count includes the blank. With 75 used, a word of 4 gives 80 and stays, while a word of
    // 5 gives 81 and starts a new line. The test for line > 0 keeps a first word longer than the
    // limit from producing an empty line before it.
    if (wrap && line > 0 && line + word.size() + 1 > kStopWordLine) {
      text += "\r\n";
      line = 0;
    }
    text += word + " ";
    line += word.size() + 1;
  }
  text += "\r\n";
}

// The name of a current element, or the Basic element of its use.
std::string CurrentName(const CTX& ctx, const TBOBJINFO& info, uint16_t fallback) {
  // The private mark goes only on a named element. The fallback name of a Basic element stays
  // unmarked even if its flags hold OBJF_PRIVATE.
  std::string name = info.name.empty() ? Load(ctx, fallback) : info.name;
  if (!info.name.empty() && (info.flags & OBJF_PRIVATE)) name += Load(ctx, IDS_PRIVATE);
  return name;
}

// The letters follow the order of the table, not the bit values: a form with OBJF_REPORT and
// OBJF_EDIT gives "ER". No matching flag gives an empty string, which admAppendElementList shows
// as "[]".
std::string FormUsageLetters(uint16_t flags) {
  std::string letters;
  for (auto [flag, letter] : {std::pair{OBJF_EDIT, 'E'}, std::pair{OBJF_DISPLAY, 'D'}, std::pair{OBJF_REPORT, 'R'},
                              std::pair{OBJF_REPORT_PRINT, 'P'}, std::pair{OBJF_WEB, 'W'}})
    if (flags & flag) letters += letter;
  return letters;
}

// Qt's date format without its weekday part ("dddd, MMMM d, yyyy" gives
// "MMMM d, yyyy").
QString WithoutWeekday(QString format) {
  // Three or four d's are the weekday and one or two are the day of the month, so the pattern
  // needs at least three: "ddd dd MMM" becomes "dd MMM". The punctuation and blanks after the
  // weekday go with it.
  static const QRegularExpression weekday(QStringLiteral("d{3,4}[,.]?\\s*"));
  return format.remove(weekday).trimmed();
}

// The first character of a format that is no field letter or quote: the
// separator the locale writes between its parts (a blank too).
QString SeparatorOf(const QString& format) {
  // Used for dates and times alike: "M/d/yy" gives "/" and "h:mm AP" gives ":". Letters within
  // quotes are passed over as well. A format made only of letters and quotes gives an empty
  // string.
  for (QChar c : format)
    if (!c.isLetter() && c != QLatin1Char('\'')) return QString(c);
  return {};
}

}  // namespace

// Replaces text, unlike the admAppend functions, and returns 1 if there is validation to describe,
// else 0 with text empty. It writes no line end; AppendFieldLine adds the indent and the end. The
// installed describer at the end of the file uses the same function.
int admDescribeFieldValidation(const CTX& ctx, const CDBHeader& header, uint16_t fno, int flag, std::string& text) {
  text.clear();
  const FLDDEF* field = header.Field(fno);
  // A flag other than 0 gives no description. Neither does a number without a field, a field
  // without validation data, or validation with no flag set.
  if (!field || flag != 0 || !field->valid || field->valid->flags == 0) return 0;
  const VALIDVAL& valid = *field->valid;
  std::vector<std::string> words;
  for (const VALIDWORD& row : kValidationWords)
    if (valid.flags & row.flag) words.push_back(Load(ctx, row.word));
  // VF_THESLIST only chooses the wording of the list. Without VF_USEVLIST it adds no word.
  if (valid.flags & VF_USEVLIST) words.push_back(Load(ctx, valid.flags & VF_THESLIST ? IDS_VALID_LIST_THESAURUS : IDS_VALID_LIST));
  if (valid.flags & VF_UPDVLIST) words.push_back(Load(ctx, IDS_UPDATE_VALID_LIST));
  if (valid.flags & VF_OVERRIDE) words.push_back(Load(ctx, IDS_OVERRIDE));
  // A bound is shown only if its flag is set, since the stored value alone does not tell whether
  // it applies. The header is needed to convert it to text; the mask is text already.
  if (valid.flags & VF_USEMIN) words.push_back(Load(ctx, IDS_MIN) + " " + uConvertValueToString(header, valid.minimum));
  if (valid.flags & VF_USEMAX) words.push_back(Load(ctx, IDS_MAX) + " " + uConvertValueToString(header, valid.maximum));
  if (valid.flags & VF_USEMASK) words.push_back(Load(ctx, IDS_MASK) + " " + valid.mask);
  text = Load(ctx, IDS_VALIDATION);
  // The separator goes before each word but the first, so two words read "a, b" after the label.
  for (size_t i = 0; i < words.size(); ++i) text += (i ? ", " : "") + words[i];
  return 1;
}

void admAppendFieldSummary(const CTX& ctx, CDBHeader& header, std::string& text, int form) {
  Append(ctx, text, IDS_FIELD_SUMMARY);
  // Field numbers start at 1. Fields left out keep their numbers: if field 2 is deleted, the lines
  // read 1, 3, 4, and so on, which agrees with the numbers in the match field list below.
  for (uint16_t fno = 1; fno <= header.FieldCount(); ++fno)
    if (!(header.Field(fno)->flags & kSkippedFields)) AppendFieldLine(ctx, header, fno, form, text);
  text += "\r\n";
  if (header.logEnabled) {
    Append(ctx, text, IDS_LOG_ENABLED);
    // Each log field is tested by itself and named only if its number belongs to a field. With
    // neither, the line says just that the log is enabled.
    if (header.Field(header.logField1)) Append(ctx, text, IDS_LOG_SHOWING, FieldName(header, header.logField1));
    if (header.Field(header.logField2)) Append(ctx, text, IDS_LOG_AND, FieldName(header, header.logField2));
  } else {
    Append(ctx, text, IDS_LOG_DISABLED);
  }
  text += "\r\n";
  text += Load(ctx, IDS_LEADING_ARTICLES);
  // The articles stay on one line; only the stop words are wrapped. Both lists end their line even
  // when they are empty.
  AppendWordList(header.leadingArticles, text, false);
  text += Load(ctx, IDS_STOP_WORDS);
  AppendWordList(header.stopWords, text, true);
  Append(ctx, text, IDS_MATCH_FIELDS);
  for (size_t i = 0; i < header.matchFields.Count(); ++i) {
    const uint16_t fno = header.matchFields.fields[i];
    const FLDDEF* field = header.Field(fno);
    // The list stores only numbers, so an entry may name no field or one the summary leaves out.
    // Such entries are passed over to keep the two lists in agreement.
    if (!field || (field->flags & kSkippedFields)) continue;
    text += "  " + std::to_string(fno) + ". " + field->name + " \r\n";
  }
}

void admAppendDefaultElements(const CTX& ctx, CDBHeader& header, std::string& text) {
  FSELEDIT selection;
  // A failure is cleared, not reported. The default names are still filled in and the rows are
  // written from what the selection then holds.
  if (tbfGetCurrent(header, selection, CURRENT_BY_DEFAULT) != ST_OK) uResetError(const_cast<CTX&>(ctx), header.DBCtx());
  admSetDefaultElementNames(ctx, selection);
  // Display, edit, report, print form, query screen, record skeleton: the
  // entries' order; the print form and query screen only when named.
  struct ROW {
    uint16_t label;
    int entry;
    bool onlyNamed;
  };
  // Each row carries its label because the label ids do not run in step with the entries: entry 0
  // uses 20564 and entry 1 uses 20563.
  constexpr ROW kRows[] = {{20564, 0, false}, {20563, 1, false}, {20565, 2, false},
                           {20566, 3, true},  {20569, 4, true},  {20567, 5, false}};
  for (const ROW& row : kRows) {
    const std::string& name = selection.entries[row.entry].info.name;
    // The four rows without onlyNamed are written even when the name is empty, so their labels
    // stay in the text.
    if (row.onlyNamed && name.empty()) continue;
    text += Load(ctx, row.label) + name;
  }
  text += "\r\n";
}

void admAppendCurrentElements(const CTX& ctx, std::string& text, CDBHeader& header, const SORTDESC* currentSort) {
  Append(ctx, text, IDS_CURRENTLY_IN_USE);
  text += Load(ctx, IDS_CURRENT_SORT);
  text += currentSort && currentSort->keyCount > 0 ? admDescribeSortSpec(header, *currentSort) : Load(ctx, IDS_NONE);
  // header.CurrentForms(): display, edit, report, report printing, query
  // screen, record skeleton.
  struct ROW {
    uint16_t label;
    size_t entry;
    uint16_t fallback;
  };
  // The fallback depends on the use: display and edit share the basic record form, report and
  // report printing the basic report form. CurrentForms() must hold entries 0 to 5.
  constexpr ROW kRows[] = {{20571, 0, IDS_BASIC_RECORD_FORM}, {20570, 1, IDS_BASIC_RECORD_FORM},
                           {20572, 2, IDS_BASIC_REPORT_FORM}, {20573, 3, IDS_BASIC_REPORT_FORM},
                           {20575, 4, IDS_BASIC_QUERY_SCREEN}, {20574, 5, IDS_NO_SKELETON}};
  for (const ROW& row : kRows) text += Load(ctx, row.label) + CurrentName(ctx, header.CurrentForms()[row.entry], row.fallback);
  text += "\r\n";
}

int admCountSavedElements(CDBHeader& header, int kind, bool inTextbase) {
  TBSELOBJ list;
  list.kind = static_cast<uint8_t>(kind);
  // A failed listing counts as 0, which looks the same as no saved elements. The error is not
  // cleared here; admBuildTextbaseInfo does that once after its eight counts.
  if (tbfGetSelectableObjects(header, list, SELOBJ_ALL) != ST_OK) return 0;
  // Public elements are the ones saved in the textbase, private ones those in the user file.
  // Listing with SELOBJ_ALL brings both, and the flag tells them apart.
  const uint16_t place = inTextbase ? OBJF_PUBLIC : OBJF_PRIVATE;
  int count = 0;
  for (const TBOBJINFO& entry : list.entries)
    if (entry.flags & place) ++count;
  return count;
}

void admAppendElementList(const CTX& ctx, std::string& text, const TBSELOBJ& list) {
  // When both conditions hold, the list is narrowed to forms usable for display or edit; otherwise
  // every entry is written.
  const bool recordForms = (list.option & 0x10) && list.purpose == 6;
  bool any = false;
  for (const TBOBJINFO& entry : list.entries) {
    if (recordForms && !(entry.flags & (OBJF_DISPLAY | OBJF_EDIT))) continue;
    any = true;
    text += "  " + entry.name;
    // Sets show their record count, as in "[12]", and forms their usage letters, as in "[ED]". The
    // other kinds have the name alone.
    if (list.kind == OBJ_SET) text += "  [" + std::to_string(entry.recordCount) + "]";
    if (list.kind == OBJ_FORM) text += "  [" + FormUsageLetters(entry.flags) + "]";
    text += "\r\n";
  }
  if (!any) text += "  " + Load(ctx, IDS_NONE) + "\r\n";
}

void admAppendPublicElements(const CTX& ctx, std::string& text, CDBHeader& header) {
  constexpr std::pair<uint16_t, uint8_t> kKinds[] = {
      {17610, OBJ_FORM}, {17611, OBJ_QUERY_SCREEN}, {17612, OBJ_SET}, {17613, OBJ_SKELETON}};
  for (auto [label, kind] : kKinds) {
    text += "\r\n" + Load(ctx, label) + " " + Load(ctx, IDS_PUBLIC) + ":\r\n";
    TBSELOBJ list;
    list.kind = kind;
    if (tbfGetSelectableObjects(header, list, SELOBJ_PUBLIC) != ST_OK) list.entries.clear();
    uResetError(const_cast<CTX&>(ctx), header.DBCtx());
    admAppendElementList(ctx, text, list);
  }
}

void admAppendOptions(CAppContext& ctx, std::string& text, CDBHeader&) {
  const CTrlAppOptions& o = *ctx.appOptions;
  const CTrlEngineOptions& e = ctx.engineOptions;
  Append(ctx, text, 20583);
  Append(ctx, text, o.LDate == 0 ? 20588 : 20589);
  Append(ctx, text, o.InsertNewEntry ? 21280 : 21281);
  const CFvarTNGApp* app = fwGetApp();
  // Without a running application object there is no list length to ask for, and 0 is shown.
  Append(ctx, text, 21282, app ? app->m_nMaxMRU : 0);
  Append(ctx, text, o.Edge3D == 0 ? 21289 : 21290);
  Append(ctx, text, 21291, o.entryMarkAlone);
  text += Load(ctx, 20594);
  if (o.Display == 1 || o.Display == 2) {
    text += Load(ctx, o.Display == 1 ? 20595 : 20596);
  } else {
    // No highlighting on screen has no word of its own: the line ends.
    text += "\r\n";
  }
  text += Load(ctx, 20597);
  // Printing is a code and not a set of bits: 1 is bold, 2 italic, 3 both and 4 underline. Code 3
  // therefore appears in two tests and gives " BOLD ITALIC". Other codes leave the label alone on
  // its line.
  if (o.Printing == 1 || o.Printing == 3) text += " BOLD";
  if (o.Printing == 2 || o.Printing == 3) text += " ITALIC";
  if (o.Printing == 4) text += " UNDERLINE";
  text += "\r\n";
  Append(ctx, text, e.inclusiveSearch ? 20592 : 20593);
  Append(ctx, text, e.getAccentInsensitive() ? 21287 : 21288);
  Append(ctx, text, o.TabToQBEButton ? 20656 : 20657);
  // Option 3 has one message for the whole line. The others build it from a label, a word for the
  // choice, with 21294 for anything but 1 and 2, and an addition when AutoReport is set.
  if (o.AutoReportOpt == 3) {
    text += Load(ctx, 21297);
  } else {
    text += Load(ctx, 21292);
    text += Load(ctx, o.AutoReportOpt == 1 ? 21293 : o.AutoReportOpt == 2 ? 21295 : 21294);
    if (o.AutoReport) text += Load(ctx, 21286);
  }
  text += "\r\n";
  text += Load(ctx, 21283) + Load(ctx, o.PrintUsingOpt == 1 ? 21285 : 21284);
  if (o.PrintUsing) text += Load(ctx, 21286);
  text += "\r\n";
  text += Load(ctx, 20598) + fwFormatFontDesc(ctx.boxLogFont).toStdString() + "\r\n";
  text += Load(ctx, 20599) + fwFormatFontDesc(ctx.titleLogFont).toStdString() + "\r\n";
  Append(ctx, text, 20600, o.ImageDrive);
  Append(ctx, text, o.MultiplePageImage ? 20658 : 20659);
  Append(ctx, text, o.Win3xFileName == 0 ? 20660 : 20661);
  // The fit as the preferences page shows it: the first of the bits 2, 1,
  // 4, 8 that is set.
  constexpr uint16_t kFitWords[] = {20602, 20603, 20604, 20605};
  // FitRow must give an index from 0 to 3. By the order above, flags 5 (bits 1 and 4) give row 1
  // and message 20603, as bit 1 is looked at before bit 4.
  text += Load(ctx, 20601) + Load(ctx, kFitWords[prefmap::FitRow(o.WinFitFlags)]);
  // The line on small images is left out for the original size row.
  if (prefmap::FitRow(o.WinFitFlags) != prefmap::kFitOriginalRow)
    Append(ctx, text, prefmap::FitKeepsSmall(o.WinFitFlags) ? 20607 : 20608);
  // Values other than 1, 2 and 3 write no line here.
  if (o.SilentP == 1) Append(ctx, text, 20590);
  if (o.SilentP == 2) Append(ctx, text, 20591);
  if (o.SilentP == 3) Append(ctx, text, 20606);
  Append(ctx, text, e.secondaryPasswordPrompt ? 20655 : 20654);
  Append(ctx, text, 20586, txtfGetTextEncodingOptionName(e.inputEncoding));
  Append(ctx, text, 20587, txtfGetTextEncodingOptionName(e.outputEncoding));
}

void admAppendTextbaseSettings(CAppContext& ctx, CDBHeader& header, std::string& text) {
  fwAppendSystemPaths(ctx, text);
  text += "\r\n";
  // A textbase without a settings file is an ordinary case: the error left by the check is cleared
  // and one line says there are no settings.
  if (taccess(TACC_EXISTS, header.name, header.folder, FK_INI) != ST_OK) {
    uResetError(ctx, header.DBCtx());
    Append(ctx, text, IDS_TEXTBASE_SETTINGS_NONE);
    return;
  }
  std::string path;
  tcatfname(header.name, header.folder, FK_INI, path);
  Append(ctx, text, IDS_TEXTBASE_SETTINGS, path);
  // A file that cannot be read adds only its heading.
  tagTFILE* file = tFileOpen(ctx, path, TFO_READ);
  std::string contents;
  // The steps stop at the first failure, and the contents join the text only after the whole file
  // was read, so a partly read file leaves no trace. The file is closed below on either path, if
  // it was opened.
  if (file && txtfInitInput(file) == ST_OK && txtfReadWholeFile(file, contents) == ST_OK) text += contents;
  else uResetError(ctx, nullptr);
  if (file) tclose(file);
}

void admAppendLocaleInfo(const CTX& ctx, bool monthsAndDays, std::string& text) {
  // An empty locale name in the context stands for the system's locale. The date, time and
  // currency lines below all come from this one object.
  const QLocale locale = ctx.Locale().empty() ? QLocale::system() : QLocale(QString::fromStdString(ctx.Locale()));
  auto s = [](const QString& value) { return value.toStdString(); };
  Append(ctx, text, 17303);
  Append(ctx, text, 17304, s(QLocale::territoryToString(locale.territory())), static_cast<int>(locale.territory()));
  // With a null second argument setlocale only asks for the current setting and changes nothing.
  const char* runtime = std::setlocale(LC_ALL, nullptr);
  Append(ctx, text, 17305, runtime ? runtime : "");
  if (monthsAndDays) {
    QStringList months;
    QStringList days;
    // Qt counts months from 1 to 12 and days from 1 to 7, beginning with Monday.
    for (int m = 1; m <= 12; ++m) months << locale.monthName(m, QLocale::LongFormat);
    for (int d = 1; d <= 7; ++d) days << locale.dayName(d, QLocale::LongFormat);
    Append(ctx, text, 17306, s(months.join(QLatin1Char(','))));
    Append(ctx, text, 17307, s(days.join(QLatin1Char(','))));
  }
  const QString shortDate = locale.dateFormat(QLocale::ShortFormat);
  const QString longDate = locale.dateFormat(QLocale::LongFormat);
  const QString time = locale.timeFormat(QLocale::ShortFormat);
  Append(ctx, text, 17308, s(shortDate));
  Append(ctx, text, 17309, s(longDate));
  Append(ctx, text, 17310, s(WithoutWeekday(longDate)));
  Append(ctx, text, 17311, s(SeparatorOf(shortDate)));
  Append(ctx, text, 17312, s(locale.amText()));
  Append(ctx, text, 17313, s(locale.pmText()));
  Append(ctx, text, 17314, s(SeparatorOf(time)));
  // Qt writes the AM/PM marker as "ap" in either case, so its presence tells a 12-hour clock. In
  // the same way a doubled "hh" or "HH" below means hours with a leading zero.
  Append(ctx, text, time.contains(QLatin1String("ap"), Qt::CaseInsensitive) ? 17315 : 17316);
  Append(ctx, text, time.contains(QLatin1String("hh"), Qt::CaseInsensitive) ? 17318 : 17317);
  Append(ctx, text, 17319, tThousandSep(ctx));
  Append(ctx, text, 17320, tDecimalPoint(ctx));
  Append(ctx, text, 17321, s(locale.currencySymbol()));
  // The digits the locale writes after the decimal point of an amount.
  const QString amount = locale.toCurrencyString(1.0);
  const qsizetype point = amount.indexOf(locale.decimalPoint());
  int places = 0;
  if (point >= 0)
    for (qsizetype i = point + locale.decimalPoint().size(); i < amount.size() && amount[i].isDigit(); ++i) ++places;
  Append(ctx, text, 17322, places);
  Append(ctx, text, intlMeasureSetting(ctx) == 0 ? 17323 : 17324);
}

void admBuildTextbaseInfo(CAppContext& ctx, CDBHeader& header, int form, std::string& text,
                          const SORTDESC* currentSort) {
  // The builder starts from an empty text, so anything the caller had in it is lost; the functions
  // called below add to it. Any form but TBINFO_FULL gives the short text.
  text.clear();
  const bool full = form == TBINFO_FULL;
  // Called for its effect alone, before any text is built; the figure shown further down comes
  // from getRecordTotal.
  if (full) header.TotRecs();
  Append(ctx, text, IDS_INFO_TITLE);
  text += "\r\n\r\n";
  if (full) {
    fwAppendSystemSummary(ctx, header.DBCtx(), text);
    text += "\r\n";
  }
  AppendStorage(ctx, header, text);
  Append(ctx, text, IDS_CREATED, header.createdDate, header.createdTime);
  // The modification date belongs to the short text only; the creation date is in both.
  if (!full) Append(ctx, text, IDS_MODIFIED, header.modifiedDate, header.modifiedTime);
  if (!header.description.empty()) Append(ctx, text, IDS_DESCRIPTION, header.description);
  if (full) {
    Append(ctx, text, IDS_MAX_USERS, static_cast<int>(header.maxUsers));
    Append(ctx, text, IDS_CURRENT_USERS, acfGetUserCount(header.Database()));
    Append(ctx, text, IDS_RECORDS, header.Database().getRecordTotal(1));
    const CFVDatabase& db = header.Database();
    // Exclusive is tested before shared, so it wins if both hold. The last word stands for a
    // database with neither setting.
    Append(ctx, text, db.testUpdateSetting(UPD_EXCLUSIVE) ? IDS_MODE_EXCLUSIVE
                      : db.testUpdateSetting(UPD_SHARED)  ? IDS_MODE_SHARED
                                                          : IDS_MODE_NONE);
    AppendRoles(ctx, header, text);
    const CTrlAppOptions* options = ctx.appOptions.get();
    if (options && !options->startMenuFile.empty())
      Append(ctx, text, IDS_MENU_FILE, uFormatFileName(options->startMenuFile, options->startMenuPath, FK_MENU_SCREEN));
    Append(ctx, text, IDS_USER_FILE_DIR, ctx.userFilePath);
    Append(ctx, text, IDS_USER_DICTIONARY_DIR, spelling::CSpellingService::Instance().UserDictionaryFolder());
    AppendPasswordLine(ctx, header, text);
  }
  admAppendFieldSummary(ctx, header, text, form);
  AppendDefaultSort(ctx, header, text);
  // The short text ends here, after the storage, dates, fields and default sort. Everything below
  // belongs to the full text.
  if (!full) return;
  admAppendDefaultElements(ctx, header, text);
  admAppendCurrentElements(ctx, text, header, currentSort);
  // The counts are placed in the order the message takes them: sets, skeletons, forms, query
  // screens. The user file counts below keep the same order.
  const int textbaseCounts[] = {admCountSavedElements(header, OBJ_SET, true), admCountSavedElements(header, OBJ_SKELETON, true),
                                admCountSavedElements(header, OBJ_FORM, true),
                                admCountSavedElements(header, OBJ_QUERY_SCREEN, true)};
  Append(ctx, text, IDS_SAVED_IN_TEXTBASE, textbaseCounts[0], textbaseCounts[1], textbaseCounts[2], textbaseCounts[3]);
  const int userCounts[] = {admCountSavedElements(header, OBJ_SET, false), admCountSavedElements(header, OBJ_SKELETON, false),
                            admCountSavedElements(header, OBJ_FORM, false),
                            admCountSavedElements(header, OBJ_QUERY_SCREEN, false)};
  Append(ctx, text, IDS_SAVED_IN_USER_FILE, userCounts[0], userCounts[1], userCounts[2], userCounts[3]);
  // Clears what a failed count may have left behind, before the public elements are listed.
  uResetError(ctx, header.DBCtx());
  admAppendPublicElements(ctx, text, header);
  admAppendOptions(ctx, text, header);
  admAppendTextbaseSettings(ctx, header, text);
  fwAppendSystemDetails(ctx, header.DBCtx(), text);
  // Passing false leaves the month and day names out of this text.
  admAppendLocaleInfo(ctx, false, text);
}

void admInstallValidationDescriber() {
  // g_engineCtx is read at each call and not when the describer is installed, so it can be
  // installed before the context exists. Until then the describer returns false and leaves text as
  // it was.
  docSetValidationDescriber([](const CDBHeader& header, uint16_t field, std::string& text) {
    return g_engineCtx && admDescribeFieldValidation(*g_engineCtx, header, field, 0, text) != 0;
  });
}
