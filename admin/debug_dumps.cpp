// The debug dumps: the dialogs, the dispatch of a choice to its file, and
// the writers of each dump.
#include "admin/debug_dumps.h"

#include "admin/textbase_info.h"

#include <grp.h>
#include <unistd.h>

#include <QChar>
#include <algorithm>
#include <cinttypes>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "admin/field_choice_dlg.h"
#include "admin/field_lines.h"
#include "admin/structure_output.h"
#include "admin/textbase_info.h"
#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/choosers.h"
#include "app/dialogs/dlg_item_helpers.h"
#include "app/dialogs/engine_dialogs.h"
#include "app/dialogs/file_dialogs.h"
#include "app/messages.h"
#include "app/sql_server_dlg.h"
#include "app/window_kind_ids.h"
#include "engine/ctx.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/format.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "engine/older_textbase.h"
#include "engine/records.h"
#include "engine/recset.h"
#include "engine/server.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "engine/tagged_text.h"
#include "engine/textbase.h"
#include "engine/textfile.h"
#include "forms/persistent_view_helper.h"
#include "app/frames/main_frame.h"
#include "platform/framework/control_notify.h"
#include "platform/framework/data_exchange.h"
#include "platform/framework/dlg_items.h"
#include "platform/framework/wait_cursor.h"
#include "platform/profile/private_profile.h"
#include "textbase/query/qbe_view_helper.h"
#include "textbase/sort/sort_order_text.h"
#include "textbase/textbase_doc.h"

namespace {

enum : uint16_t {
  IDS_FILE_CREATED = 17201,
  IDS_RECORD_RANGE = 18281,
  IDS_FIELD_TABLE_MADE = 18108,
  IDS_NOT_VERIFIED = 17554,  // "Could not verify access to SQL Server '%s'."
};
// The folder is read and written under this one section and key, so a change here loses the folder
// a user has already stored.
constexpr char kSection[] = "Debugging";
constexpr char kKey[] = "Output_Path";
// Cuts the folder both when it is read from the settings and when it is browsed for. The count is
// in bytes of the string, not characters.
constexpr size_t kMaxPath = 260;
constexpr uint16_t kTextbaseFamily = 12288;
constexpr uint16_t kMenuFileFamily = 12313;
constexpr uint16_t kInputFileFamily = 12299;
constexpr uint16_t kOutputFileFamily = 12320;
constexpr int kDumpOpenMode = 8;
constexpr uint16_t kFieldChoiceCode = DLGCODE_DUMP_FIELD;
// Both ends are included in the scan of the message table, which therefore tries 20480 ids.
constexpr uint16_t kFirstMessage = 12288, kLastMessage = 32767;
constexpr size_t kMessageChars = 511;

// The order is that of the dialog's radio buttons: the index the dialog gives is looked up here,
// so index 0 is DUMP_TEXTBASE_FILE. Moving a button or an entry alone makes the dialog run the
// wrong dump.
constexpr int kChoices[] = {
    DUMP_TEXTBASE_FILE, DUMP_USER_FILE,      DUMP_DEFINITION,  DUMP_MENU_FILE,         DUMP_SERVER_INFO,
    DUMP_VALIDATION_LISTS, DUMP_SUBSTITUTION_LISTS, DUMP_INTL, DUMP_MESSAGES,          DUMP_INPUT_CHARACTERS,
    DUMP_GROUPS,        DUMP_FILES,          DUMP_FILES_WITH_DATA, DUMP_ALL_INDEXES,   DUMP_SINGLE_INDEX,
    DUMP_ALL_INDEXES_UNSTRIPPED, DUMP_SINGLE_INDEX_UNSTRIPPED, DUMP_ANNOTATIONS, DUMP_SINGLE_RECORD, DUMP_CELL_FILE,
    DUMP_OBJECTS,
};

// Engine list kinds of the dumps.
enum : int { LIST_TERM = 1, LIST_WORD = 2, LIST_SUBSTITUTION = 3, LIST_VALIDATION = 4, LIST_ANNOTATION = 9 };
// Combined with 0x20 when the list is dumped, so an unstripped index is asked for with 0x21 and a
// stripped one with 0x20.
constexpr int kUnstripped = 1;

template <class... A>
void Put(tagTFILE* file, const char* format, const A&... args) {
  txtfPutS(uFormat(format, args...), file);
}

// The words of the bits that are set, each with its leading blank as the
// table writes it.
struct FlagWord {
  uint32_t bit;
  const char* word;
};
// Joins the words in table order, whatever the order of the bits: minimum and maximum together
// give " VF_USEMIN VF_USEMAX". No set bit gives an empty string, and a set bit that has no entry
// in the table adds nothing.
template <size_t N>
std::string Words(uint32_t flags, const FlagWord (&table)[N]) {
  std::string out;
  for (const FlagWord& f : table)
    if (flags & f.bit) out += f.word;
  return out;
}

constexpr FlagWord kIndexWords[] = {{IF_WORD, " IDX_WORD"},         {IF_STOP_WORDS, " IDX_STOP"},
                                    {IF_TERM, " IDX_TERM"},         {IF_WORD_BY_WORD, " IDX_WORD_BY_WORD"},
                                    {IF_LEADING_ARTICLES, " IDX_NOLEAD"}, {IF_NUMERIC, " IDX_NUMBER"}};
constexpr FlagWord kFieldWords[] = {{FF_SUBSTITUTION, " FF_SUBST"},    {FF_TRAILING_TEXT, " FF_TRAILOK"},
                                    {FF_STRICT_TYPE, " FF_STRICT"},    {FF_DELETED_DATA, " FF_DEL_MARKED"},
                                    {FF_DELETED, " FF_DELETED"}};
constexpr FlagWord kValidWords[] = {{VF_OVERRIDE, " VF_OVERRIDE"}, {VF_USEMIN, " VF_USEMIN"},
                                    {VF_USEMAX, " VF_USEMAX"},     {VF_USEMASK, " VF_USEMASK"},
                                    {VF_USEVLIST, " VF_USEVLIST"}, {VF_UPDVLIST, " VF_UPDVLIST"},
                                    {VF_FLDREQ, " VF_FLDREQ"},     {VF_SINGLE, " VF_SINGLE"},
                                    {VF_UNIQUE, " VF_UNIQUE"},     {VF_ENABLE3M, " VF_ENABLE3M"}};
// The mask words carry a trailing blank, not a leading one, because they are written straight
// after an equals sign. The same bit has another meaning in the date and time tables (0x10 is a
// thousands mark here and a long date there), so the table must be picked by the field's type.
constexpr FlagWord kNumberMaskWords[] = {{0x02, "MSK_NUMBER "},     {0x04, "MSK_CURRENCY "},
                                         {0x10, "MSK_THOUSAND "},   {0x20, "MSK_LEAD_ZERO "},
                                         {0x40, "MSK_NEG_LMINUS "}, {0x80, "MSK_NEG_TMINUS "},
                                         {0x100, "MSK_NEG_PAREN "}};
constexpr FlagWord kDateMaskWords[] = {{0x20, "MSK_SHORT_DATE "}, {0x10, "MSK_LONG_DATE "}, {0x40, "MSK_LONG_DATE_NODAY "}};
constexpr FlagWord kTimeMaskWords[] = {{0x100, "MSK_TIME_12HR "}, {0x200, "MSK_TIME_24HR "}};

std::string BaseName(const CDBHeader& header) { return header.name; }

// Null means the failure has already been shown to the user, so callers just return. A file that
// is returned must end either in Report or in tclose.
tagTFILE* OpenDump(CTX& ctx, const std::string& name, const std::string& folder) {
  tagTFILE* file = tOpenDebugFileEx(ctx, name, folder, 0);
  if (!file) {
    // The user asked for the file: say why there is none.
    std::string path;
    tcatfname(name, folder, FK_AS_GIVEN, path);
    ERRORDESC& err = ctx.errorDesc;
    // If the failed open left no system error, ENOENT stands in, so the report does not carry the
    // code 0.
    err.SetSysError(ERRT_OPEN, static_cast<uint32_t>(errno ? errno : ENOENT), path, ERRSEV_ERROR);
    fwCheckCtxError(ctx);
  }
  return file;
}

// The last use of a dump file: no caller touches `file` after this call. Paths that give up
// earlier call tclose instead.
void Report(CTX& ctx, tagTFILE* file) { fwReportFileMessage(ctx, IDS_FILE_CREATED, file); }

// The header's validation lines.
void ValidationLines(tagTFILE* file, CTX& ctx, CDBHeader& header, uint16_t fno, bool withLists) {
  // The field must exist and must have a `valid` block, since both are dereferenced at once;
  // admDumpStructure tests the block before it calls.
  const FLDDEF& f = *header.Field(fno);
  const VALIDVAL& v = *f.valid;
  const char* prefix = "    ";
  Put(file, "%sValidation:%s\r\n", prefix, Words(v.flags, kValidWords));
  if (!v.mask.empty()) Put(file, "%s  vMask='%s'\r\n", prefix, v.mask);
  // Writes one end of the range. The field's type decides which member of the value is read, and a
  // bound whose flag is not set is left out, because its value then means nothing. Computed and
  // automatic fields print no bound.
  auto bound = [&](const TYPEDVAL& value, const char* which, bool set) {
    if (!set) return;
    switch (f.type) {
      case FT_TEXT: case FT_IMAGE: case FT_LINK: case FT_CODE: case FT_RICH_TEXT:
        Put(file, "%s  %s.val.gvText.str='%s'\r\n", prefix, which, value.text);
        break;
      case FT_NUMBER: {
        std::string text;
        intlFormatNumber(ctx, value.number, 0, 2, text);
        Put(file, "%s  %s.val.gvNumber=%s\r\n", prefix, which, text);
        break;
      }
      case FT_DATE: {
        std::string text;
        intlFormatDate(ctx, value.date, 32, text);
        Put(file, "%s  %s.val.gvDate=%s\r\n", prefix, which, text);
        break;
      }
      default:
        break;
    }
  };
  bound(v.minimum, "vMin", (v.flags & VF_USEMIN) != 0);
  bound(v.maximum, "vMax", (v.flags & VF_USEMAX) != 0);
  if (withLists && (v.flags & VF_USEVLIST)) {
    // The blanks of the format and of the label add up: two and four put the heading six columns
    // in, level with the list lines below it.
    Put(file, "  %s List:\r\n", "    Validation");
    header.Database().DumpList(fno, LIST_VALIDATION, 0x20, file, "      ");
  }
}

// Writes what a field's type adds to its definition. `typeInfo` is a variant, and std::get_if
// gives null when it holds something other than what the type calls for, so such a field gets no
// lines instead of an exception. Types without extra information fall to the default and write
// nothing.
void TypeLines(tagTFILE* file, CDBHeader& header, uint16_t fno) {
  const FLDDEF& f = *header.Field(fno);
  const char* prefix = "    ";
  auto calcText = [&](const CALCINFO& calc) {
    if (calc.formula.empty())
      Put(file, "%s  fExtra.xCalc->calcTxt=NULL\r\n", prefix);
    else
      Put(file, "%s  fExtra.xCalc->calcTxt='%s'\r\n", prefix, calc.formula);
  };
  switch (f.type) {
    case FT_COMP_NUMBER:
      if (const auto* calc = std::get_if<CALCINFO>(&f.typeInfo)) {
        calcText(*calc);
        // For example, a format of 0x12 is written as "MSK_NUMBER MSK_THOUSAND ".
        Put(file, "%s  fExtra.xCalc->maskFlags=%s\r\n", prefix, Words(calc->format, kNumberMaskWords));
        Put(file, "%s  fExtra.xCalc->decimals=%d\r\n", prefix, static_cast<int>(calc->decimals));
      }
      break;
    case FT_COMP_DATE:
      if (const auto* calc = std::get_if<CALCINFO>(&f.typeInfo)) {
        calcText(*calc);
        Put(file, "%s  fExtra.xCalc->maskFlags=%s\r\n", prefix, Words(calc->format, kDateMaskWords));
      }
      break;
    case FT_LINK:
      if (const auto* link = std::get_if<LinkInfoEx>(&f.typeInfo)) {
        Put(file, "%s  fExtra.xLink.trgFile='%s%s'\r\n", prefix, link->folder, link->textbase);
        Put(file, "%s  fExtra.xLink.trgFldNo=%d  fExtra.xLink.tbNdx=%d\r\n", prefix, static_cast<int>(link->field),
            0);
      }
      break;
    case FT_AUTO_NUMBER:
      if (const auto* number = std::get_if<AUTONUMBINFO>(&f.typeInfo)) {
        // Preset from the definition, so that this value is printed if the call below leaves
        // `next` as it is. The call is made in its read mode, since a dump should not use up a
        // number.
        uint32_t next = number->next;
        header.NextAutoNumbVal(fno, CDBHeader::AUTONUM_READ, &next);
        Put(file, "%s  next value=%ld\r\n", prefix, static_cast<long>(next));
        Put(file, "%s  fExtra.xANum->incrVal=%d\r\n", prefix, static_cast<int>(number->increment));
        // The one-entry table is written in place, so other bits of the format, such as those for
        // decimals or signs, would not show here.
        Put(file, "%s  fExtra.xANum->maskFlags=%s\r\n", prefix, Words(number->format, {{0x10, "MSK_THOUSAND "}}));
      }
      break;
    case FT_AUTO_DATE:
      if (const auto* date = std::get_if<AUTODATEINFO>(&f.typeInfo)) {
        // A stored value that matches neither constant is written as ERROR, which makes a damaged
        // definition visible in the dump.
        Put(file, "%s  fExtra.xADat->calcWhen=%s\r\n", prefix,
            date->when == AUTODATE_ON_CREATE            ? "DTW_CREATE"
            : date->when == AUTODATE_ON_CREATE_OR_CHANGE ? "DTW_CREATE_MOD"
                                                         : "ERROR");
        Put(file, "%s  fExtra.xADat->dtOpt=%s\r\n", prefix,
            date->what == AUTODATE_DATE_AND_TIME ? "DTO_BOTH"
            : date->what == AUTODATE_DATE_ONLY   ? "DTO_DATE_ONLY"
                                                 : "ERROR");
        // Date and time options share one format value and use separate bits, so both tables can
        // be applied to it: 0x120 gives "MSK_SHORT_DATE MSK_TIME_12HR ".
        Put(file, "%s  fExtra.xADat->maskFlags=%s%s\r\n", prefix, Words(date->format, kDateMaskWords),
            Words(date->format, kTimeMaskWords));
      }
      break;
    default:
      break;
  }
}

// The stored elements of one file, kind by kind.
constexpr const char* kKindNames[] = {"", "TBOTypeForm", "TBOTypeQBEForm", "TBOTypeRSet", "TBOTypeRecSkel"};

// Writes the content of one stored element. An element that cannot be read costs one line: the
// error is cleared and the function returns, so the elements after it are still dumped. Whatever
// is not a form, a query screen or a set is read as a skeleton.
void DumpElement(tagTFILE* file, CFvarTNGDoc& document, int kind, const TBOBJINFO& info) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CDBHeader& header = *dbctx.engPrimaryDBh();
  if (kind == OBJ_FORM || kind == OBJ_QUERY_SCREEN) {
    std::unique_ptr<CPersistentViewHelper> helper;
    if (kind == OBJ_QUERY_SCREEN)
      helper = std::make_unique<CQBEViewHelper>(KIND_QUERY_SCREEN);
    else
      helper = std::make_unique<CPersistentViewHelper>(KIND_REPORT);
    helper->SetDocument(&document);
    if (helper->LoadFormObject(info) == 0) {
      // The kind has to be set before DumpDefinition is called; the menu dump keeps the same order
      // of load, kind and dump.
      helper->m_definitionKind = static_cast<uint8_t>(kind);
      helper->DumpDefinition(file);
      txtfPutS("\r\n", file);
    } else {
      uResetError(*dbctx.Ctx(), &dbctx);
      Put(file, kind == OBJ_FORM ? "Couldn't read form '%s'\r\n" : "Couldn't read QBE form '%s'\r\n", info.name);
    }
    // Reached after a failed load as well, so the form is closed on both paths before the helper
    // goes away.
    helper->CloseForm();
    return;
  }
  if (kind == OBJ_SET) {
    int32_t dropped = 0;
    std::unique_ptr<CTBRSet> set = rsReadSet(dbctx, info, dropped);
    if (!set) {
      uResetError(*dbctx.Ctx(), &dbctx);
      Put(file, "Couldn't read set '%s'\r\n", info.name);
      return;
    }
    // `dropped` is filled in by rsReadSet. The line appears only when the count is not zero, and
    // the set dumped below is the one that call returned.
    if (dropped) Put(file, "Remove %ld deleted records from set\r\n", static_cast<long>(dropped));
    if (info.name.empty())
      txtfPutS("      Set Name: <none>\r\n", file);
    else
      Put(file, "      Set Name: '%s'\r\n", info.name);
    // A set with no stored query and one with an empty query print the same line.
    const std::optional<std::string> query = tbfReadSetQuery(header, info);
    if (query && !query->empty())
      Put(file, "        Query: '%s'\r\n", *query);
    else
      txtfPutS("        Query: ''\r\n", file);
    if (set->getRecSet()) set->getRecSet()->DumpSet(file, 0);
    return;
  }
  // A record skeleton: its values' address.
  const std::vector<uint8_t> block = tbfGetObject(header, OBJ_SKELETON, info);
  // The address takes the four bytes after the object header, so a shorter block, including an
  // empty one, is reported as unreadable and not indexed.
  if (block.size() < kObjectHeaderSize + 4) {
    uResetError(*dbctx.Ctx(), &dbctx);
    Put(file, "Couldn't read skeleton '%s'\r\n", info.name);
    return;
  }
  // Little-endian: the bytes 10 27 00 00 make 0x2710, written below as "datPtr=10000=0x2710". The
  // top byte is widened to unsigned before the shift, because 0x80 or more would otherwise be
  // shifted into the sign bit of an int.
  const uint32_t address = block[kObjectHeaderSize] | block[kObjectHeaderSize + 1] << 8 |
                           block[kObjectHeaderSize + 2] << 16 | static_cast<uint32_t>(block[kObjectHeaderSize + 3]) << 24;
  Put(file, "      Skeleton '%s' datPtr=%ld=%#lx\r\n", info.name, static_cast<long>(address),
      static_cast<unsigned long>(address));
  txtfPutS("TO BE DONE\r\n", file);
}

std::string Utf8(char32_t c) { return QString::fromUcs4(&c, 1).toStdString(); }

// The classes of a character, as the tables name them.
std::string ClassWords(CTX& ctx, char32_t c) {
  // The tests are independent, so one character can collect several words: 'a' gets tisLower,
  // tisAlpha and tisAlnum among others. The separators are compared as UTF-8 strings because a
  // locale may use one that takes more than one byte, such as a no-break space.
  std::string out;
  if (QChar::isUpper(c)) out += "  tisUpper";
  if (QChar::isLower(c)) out += "  tisLower";
  if (QChar::isDigit(c)) out += "  tisDigit";
  if (QChar::isSpace(c)) out += "  tisSpace";
  if (QChar::isPunct(c)) out += "  tisPunct";
  if (QChar::isLetter(c)) out += "  tisAlpha";
  if (QChar::isLetterOrNumber(c)) out += "  tisAlnum";
  if (tisPrint(c)) out += "  tisPrint";
  if (c && Utf8(c) == tDecimalPoint(ctx)) out += "  tisDecimalPoint";
  if (c && Utf8(c) == tThousandSep(ctx)) out += "  tisThousandSep";
  return out;
}

// 'A' gives 'a' and 'a' gives 'A'; a character without case, such as a digit, comes back
// unchanged.
char32_t CaseCounterpart(char32_t c) {
  if (QChar::isUpper(c)) return intlToLower(c);
  if (QChar::isLower(c)) return intlToUpper(c);
  return c;
}

// Code points 0 to 255 in the order of the root collation.
std::vector<char32_t> SortOrder(CTX& ctx) {
  // Entry i of the result is the code point at rank i. The keys are built once, before sorting,
  // and only the keys are compared; the stable sort then leaves characters with equal keys in code
  // order, so the table comes out the same on each run.
  std::vector<std::pair<std::string, char32_t>> keyed;
  for (char32_t c = 0; c < 256; ++c) keyed.emplace_back(intlCollationKey(ctx, Utf8(c)), c);
  std::stable_sort(keyed.begin(), keyed.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<char32_t> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// Each code point's sort equivalent: the first code point (in code order)
// of the same primary strength.
std::vector<char32_t> Equivalents(CTX& ctx) {
  // Maps a key to the first code point that produced it.
  std::map<std::string, char32_t> first;
  std::vector<char32_t> out(256);
  for (char32_t c = 0; c < 256; ++c) {
    const std::string key = intlCollationKey(ctx, Utf8(c), INTL_COLL_IGNORE_ACCENTS);
    // Characters that collation ignores altogether are their own.
    if (key.empty()) {
      // They would otherwise share the empty key and be listed as equivalents of one another.
      out[c] = c;
      continue;
    }
    // emplace leaves an existing entry alone and returns it, so later characters get the first
    // one's code. If 'E' (69), 'e' (101) and 'é' (233) have the same key, all three get 69.
    out[c] = first.emplace(key, c).first->second;
  }
  return out;
}

std::string CharacterLine(CTX& ctx, char32_t c, const std::vector<uint32_t>& position,
                          const std::vector<char32_t>& equivalent) {
  // The columns are the character, its other case, its rank in sort order and its equivalent,
  // followed by the class words. Both vectors have 256 entries, so `c` must be below 256; the
  // caller that reads arbitrary text checks this first.
  return uFormat("%s  %s  %5d  %s", admCharDisplay(c), admCharDisplay(CaseCounterpart(c)),
                 static_cast<int>(position[c]), admCharDisplay(equivalent[c])) +
         ClassWords(ctx, c);
}

}  // namespace

// Turns the zero-based radio index into a choice. Anything outside the table, including the -1
// that stands for no selected button, gives 0, which the command takes as nothing to do.
int admDebugDumpChoice(int index) {
  if (index < 0 || static_cast<size_t>(index) >= std::size(kChoices)) return 0;
  return kChoices[index];
}

// Tries the stored folder first, then the temporary one. A context that is not the application's
// has no settings file here and goes straight to the temporary folder.
std::string admDebugDumpFolder(CTX& ctx) {
  auto* app = dynamic_cast<CAppContext*>(&ctx);
  std::string folder;
  if (app) {
    std::string file;
    app->GetSettingsFilePath(0, file);
    folder = GetPrivateProfileString(kSection, kKey, "", file).substr(0, kMaxPath);
  }
  if (folder.empty()) folder = uGetTempPath();
  // Appended after the cut to 260, so the result can be one byte longer. The slash lets a file
  // name be added directly; an empty folder is left empty so that it does not turn into the root.
  if (!folder.empty() && folder.back() != '/') folder += '/';
  return folder;
}

// --- the dialogs ---

BEGIN_MESSAGE_MAP(CAskDebugDump, CDialog)
  ON_BN_CLICKED(CAskDebugDump::IDC_SPECIFY_FOLDER, &CAskDebugDump::OnSpecifyFolder)
END_MESSAGE_MAP()

CAskDebugDump::CAskDebugDump(CWnd* parent) : CDialog(IDD, parent) {}

// The constant serves as the control id of the group's first button, while `m_choice` receives the
// position in the group, not an id. This is why the result goes through admDebugDumpChoice.
void CAskDebugDump::DoDataExchange(CDataExchange* pDX) { DDX_Radio(pDX, DUMP_TEXTBASE_FILE, m_choice); }

bool CAskDebugDump::OnInitDialog() {
  CDialog::OnInitDialog();
  // Filled in even if the user never browses, because the command reads `m_folder` after the
  // dialog has closed.
  m_folder = admDebugDumpFolder(*g_engineCtx);
  SetDlgItemText(IDC_FOLDER, QString::fromStdString(m_folder));
  return true;
}

void CAskDebugDump::OnSpecifyFolder() {
  std::string chosen;
  if (!fwBrowseForFolder(this, 0, chosen)) return;
  m_folder = chosen.substr(0, kMaxPath);
  // Tells OnOK to store the folder. Nothing is written here, so cancelling the dialog leaves the
  // settings as they were.
  m_folderChanged = 1;
  SetDlgItemText(IDC_FOLDER, QString::fromStdString(m_folder));
}

void CAskDebugDump::OnOK() {
  if (!UpdateData(true)) return;
  // A folder the user did not browse for is not stored, so the temporary folder used as a default
  // does not become a setting.
  if (m_folderChanged && g_engineCtx) {
    std::string file;
    g_engineCtx->GetSettingsFilePath(1, file);
    WritePrivateProfileString(kSection, kKey, m_folder.c_str(), file);
  }
  EndDialog(IDOK);
}

CAskOneRecord::CAskOneRecord(int32_t highest, CWnd* parent) : CDialog(IDD, parent), m_highest(highest) {}

void CAskOneRecord::DoDataExchange(CDataExchange* pDX) {
  // The exchange works on a long, and the copies before and after it serve both directions: the
  // first line gives the control its value, the last takes back what was typed.
  long recno = m_recno;
  DDX_Text(pDX, IDC_RECORD, recno);
  m_recno = static_cast<int32_t>(recno);
  DDX_Check(pDX, IDC_TAGGED, m_tagged);
}

void CAskOneRecord::OnOK() {
  if (!UpdateData(true)) return;
  // Both ends are allowed. In a textbase whose highest ID is 0 no number passes, and the dialog
  // can then only be cancelled. The test covers the range, not whether a record with that ID
  // exists.
  if (m_recno < 1 || m_recno > m_highest) {
    fwReportMessage(*g_engineCtx, MB_ICONERROR, IDS_RECORD_RANGE, 1, static_cast<int>(m_highest));
    fwFocusDlgItem(this, IDC_RECORD);
    return;
  }
  EndDialog(IDOK);
}

// --- the command and the dispatch ---

void admDumpTextbaseFiles(CFvarTNGApp& app) {
  CAskDebugDump ask;
  ask.m_choice = 0;
  if (ask.DoModal() != IDOK) return;
  const int choice = admDebugDumpChoice(ask.m_choice);
  CTX& ctx = app.Context();
  if (!choice) return;
  // These two need no open textbase and so come before the question for one. Non-zero means the
  // choice was theirs, even if the user cancelled or the dump failed; only 0 lets the command go
  // on.
  if (admDumpNoTextbaseChoice(ctx, choice, ask.m_folder) || admDumpSqlServerFile(ctx, choice, ask.m_folder)) return;
  if (app.EnsureUserFilePath() != 0) return;
  std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kTextbaseFamily, OFN_HIDEREADONLY);
  if (!chosen) return;
  // Copied before the dialog's structure is freed, since the path lives inside it.
  const QString path = QString::fromStdString(chosen->lpstrFile);
  fwFreeFileDialog(chosen);
  auto* document = dynamic_cast<CFvarTNGDoc*>(app.OpenTextbaseMode(path, kDumpOpenMode));
  if (!document) return;
  admDumpTextbase(*document, choice, ask.m_folder);
  // The document was opened for this dump alone and is closed whether or not the dump succeeded.
  document->OnFileClose();
}

int admDumpSqlServerFile(CTX& ctx, int choice, const std::string& folder) {
  // 0 is returned for other choices only. From here on the answer is 1, also after a cancel or a
  // failure, so that the command does not go on to ask for a textbase.
  if (choice != DUMP_SERVER_INFO) return 0;
  CFvarTNGApp* app = fwGetApp();
  if (!app) return 1;
  std::string instance;
  if (CSQLServerDlg::AskInstance(app->Context(), {}, instance) != 0) return 1;
  tagTFILE* file = OpenDump(ctx, "SrvInfo.dmp", folder);
  if (!file) return 1;
  CWaitCursor wait;
  // The instance as it may be shown: a password typed into it never
  // reaches the file.
  Put(file, "SQL Server Info for server '%s'\r\n", trlServerDisplayName(instance));
  CTrlSQLServer* server = app->ServerCache().VerifyServer(ctx, nullptr, instance, 1);
  // The file is closed before the message is shown, and Report is skipped because the dump did not
  // get its content.
  if (!server) {
    tclose(file);
    fwReportMessage(ctx, MB_ICONERROR, IDS_NOT_VERIFIED, trlServerDisplayName(instance));
    fwCheckCtxError(ctx);
    return 1;
  }
  if (server->dumpDebugInfo(ctx, nullptr, file) != ST_OK) {
    tclose(file);
    fwCheckCtxError(ctx);
    return 1;
  }
  Report(ctx, file);
  return 1;
}

// Returns 1 once a choice is recognised, whatever becomes of it, and 0 for one that needs an open
// textbase.
int admDumpNoTextbaseChoice(CTX& ctx, int choice, const std::string& folder) {
  switch (choice) {
    case DUMP_INTL: {
      CWaitCursor wait;
      // The two files are independent: if this one cannot be made, the collation table is still
      // tried.
      if (tagTFILE* file = OpenDump(ctx, "intl.dmp", folder)) {
        admDumpIntlInfo(file, ctx);
        Report(ctx, file);
      }
      if (tagTFILE* file = OpenDump(ctx, "collation.dmp", folder)) {
        admDumpCollationTable(file, ctx);
        Report(ctx, file);
      }
      return 1;
    }
    case DUMP_CELL_FILE: {
      std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kTextbaseFamily, OFN_HIDEREADONLY);
      if (!chosen) return 1;
      const std::string path = chosen->lpstrFile;
      fwFreeFileDialog(chosen);
      CWaitCursor wait;
      std::string textbaseFolder, name;
      tGetPath(path, textbaseFolder, name);
      // The dump's name keeps the extension of the chosen file, so `name.ext` gives
      // `name.ext.dmp`. The extension is taken off afterwards, for the open, which is given the
      // bare name.
      tagTFILE* file = OpenDump(ctx, name + ".dmp", folder);
      if (!file) return 1;
      tRemoveExt(name, FK_TEXTBASE);
      // Read as a salvage open reads it: nothing is written to the file.
      CDBCtx db;
      db.Init(ctx);
      if (dbOpenTextbase(db, textbaseFolder, name, OPENF_SALVAGE, 0, kDumpOpenMode, {}, {}, 0) == ST_OK) {
        admDumpCellFileHeader(file, *db.engPrimaryDBh(), "", "");
        dbCloseTextbase(db);
      } else {
        // The failure becomes the dump's content and its error is cleared, so the file is still
        // reported as made.
        txtfPutS("FAILURE reading header\r\n", file);
        uResetError(ctx, &db);
      }
      Report(ctx, file);
      return 1;
    }
    case DUMP_INPUT_CHARACTERS:
      admDumpInputFileCharacters(ctx);
      return 1;
    case DUMP_MESSAGES: {
      CWaitCursor wait;
      if (tagTFILE* file = OpenDump(ctx, "messages.dmp", folder)) {
        admDumpMessageTable(file, ctx);
        Report(ctx, file);
      }
      return 1;
    }
    case DUMP_MENU_FILE: {
      std::unique_ptr<OPENFILENAME> chosen = fwOpenFileDialog(nullptr, kMenuFileFamily, OFN_HIDEREADONLY);
      if (!chosen) return 1;
      const std::string path = chosen->lpstrFile;
      fwFreeFileDialog(chosen);
      CWaitCursor wait;
      std::string menuFolder, name;
      tGetPath(path, menuFolder, name);
      tagTFILE* file = OpenDump(ctx, name + ".dmp", folder);
      if (!file) return 1;
      // Splits at the last dot: "a.b.c" gives the name "a.b" and the extension "c". A name without
      // a dot is passed whole, with an empty extension.
      const size_t dot = name.rfind('.');
      const std::string extension = dot == std::string::npos ? std::string() : name.substr(dot + 1);
      admDumpTextbaseMenu(file, menuFolder, dot == std::string::npos ? name : name.substr(0, dot), extension);
      Report(ctx, file);
      return 1;
    }
    case DUMP_GROUPS: {
      CWaitCursor wait;
      if (tagTFILE* file = OpenDump(ctx, "GroupMemberships.dmp", folder)) {
        admDumpGroupMemberships(file);
        Report(ctx, file);
      }
      return 1;
    }
    default:
      return 0;
  }
}

// Returns 1 only when the dump was written and reported. It returns 0 when there is no header,
// when the user cancels a question, when the file cannot be opened, or when space ran out.
int admDumpTextbase(CFvarTNGDoc& document, int choice, const std::string& folder) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CTX& ctx = *dbctx.Ctx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return 0;
  CFVDatabase& data = header->Database();
  // What the choice asks first, before the file is made.
  CAskOneRecord one(data.getHighestRecordID());
  FIELDCHOICE field;
  // Both questions come before OpenDump, so a cancel here does not touch a dump made earlier under
  // the same name.
  if (choice == DUMP_SINGLE_RECORD && one.DoModal() != IDOK) return 0;
  if ((choice == DUMP_SINGLE_INDEX || choice == DUMP_SINGLE_INDEX_UNSTRIPPED) &&
      fwRunEngineDialog(ctx, fwGetApp() ? fwGetApp()->GetMainFrame() : nullptr, kFieldChoiceCode, &field) != 1)
    return 0;
  std::string fileName;
  tcatfname(header->name, "", FK_TEXTBASE, fileName);
  tagTFILE* file = OpenDump(ctx, fileName + ".DMP", folder);
  if (!file) return 0;
  CWaitCursor wait;
  const std::string name = BaseName(*header);
  std::string path;
  tcatfname(header->name, header->folder, FK_TEXTBASE, path);
  switch (choice) {
    case DUMP_TEXTBASE_FILE:
    case DUMP_OBJECTS:
      Put(file, choice == DUMP_OBJECTS ? "Objects in application definition (textbase) file: '%s'\r\n"
                                       : "Application definition (textbase) file: '%s'\r\n",
          path);
      admDumpObjectFile(file, document, APPF_TEXTBASE);
      break;
    case DUMP_USER_FILE: {
      std::string user;
      // Without a user file, this single line is the whole dump. The break still leads to the
      // space check and the report below.
      if (ctx.userFilePath.empty() || taccess(TACC_EXISTS, header->name, ctx.userFilePath, FK_USER_FILE) != ST_OK) {
        txtfPutS("User file: NULL\r\n", file);
        break;
      }
      tcatfname(header->name, ctx.userFilePath, FK_USER_FILE, user);
      Put(file, "User file: '%s'\r\n", user);
      admDumpObjectFile(file, document, APPF_USER_FILE);
      break;
    }
    case DUMP_VALIDATION_LISTS:
    case DUMP_SUBSTITUTION_LISTS: {
      const bool validation = choice == DUMP_VALIDATION_LISTS;
      Put(file, "Dump of database '%s': %s lists\r\n\r\n", name, validation ? "Validation" : "Substitution");
      // Field numbers start at 1 and include FieldCount. Fields without such a list are passed
      // over by admDumpFieldList, so no test is needed here.
      for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno)
        admDumpFieldList(file, *header, fno, validation ? LIST_VALIDATION : LIST_SUBSTITUTION, 0);
      break;
    }
    case DUMP_ALL_INDEXES:
    case DUMP_ALL_INDEXES_UNSTRIPPED: {
      const int options = choice == DUMP_ALL_INDEXES_UNSTRIPPED ? kUnstripped : 0;
      for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
        admDumpFieldList(file, *header, fno, LIST_TERM, options);
        admDumpFieldList(file, *header, fno, LIST_WORD, options);
      }
      break;
    }
    case DUMP_SINGLE_INDEX:
    case DUMP_SINGLE_INDEX_UNSTRIPPED: {
      const int options = choice == DUMP_SINGLE_INDEX_UNSTRIPPED ? kUnstripped : 0;
      // The two flags come from the field dialog and are independent: one dump may hold both
      // indexes of the field.
      if (field.term) admDumpFieldList(file, *header, field.field, LIST_TERM, options);
      if (field.word) admDumpFieldList(file, *header, field.field, LIST_WORD, options);
      break;
    }
    case DUMP_ANNOTATIONS:
      Put(file, "Dump of database '%s': Annotation list\r\n\r\n", name);
      // Annotations are not kept by field, so the number is 0; admDumpFieldList skips its field
      // tests for this kind.
      admDumpFieldList(file, *header, 0, LIST_ANNOTATION, 0);
      break;
    case DUMP_DEFINITION:
      admDumpStructure(file, ctx, header, true);
      break;
    case DUMP_SINGLE_RECORD:
      Put(file, "Dump of record %ld (with data)\r\n", static_cast<long>(one.m_recno));
      admDumpSingleRecord(file, dbctx, one.m_recno, one.m_tagged != 0);
      break;
    default:  // the database files: an empty file
      break;
  }
  // The writes themselves are not checked one by one, so this is the place where a full disk is
  // noticed. The file is then closed and the error shown in place of the report.
  if (tnospace(file)) {
    tclose(file);
    fwCheckCtxError(ctx);
    return 0;
  }
  Report(ctx, file);
  return 1;
}

// --- the writers ---

void admDumpFieldList(tagTFILE* file, CDBHeader& header, uint16_t fno, int kind, int options) {
  // A field that does not exist, or does not keep this kind of list, is skipped without a line,
  // which lets callers simply loop over the fields. The annotation list belongs to no field and
  // passes untested.
  if (kind != LIST_ANNOTATION) {
    const FLDDEF* f = header.Field(fno);
    if (!f) return;
    if (kind == LIST_TERM && !(f->indexFlags & IF_TERM)) return;
    if (kind == LIST_WORD && !(f->indexFlags & IF_WORD)) return;
    if (kind == LIST_SUBSTITUTION && !(f->flags & FF_SUBSTITUTION)) return;
    if (kind == LIST_VALIDATION && !(f->valid && (f->valid->flags & VF_USEVLIST))) return;
  }
  CFVDatabase& data = header.Database();
  CDBCtx* dbctx = header.DBCtx();
  // The heading comes first, and if it fails the list is not attempted, because || stops at the
  // first true side.
  if (data.DumpListHeader(fno, kind, 4, file) != ST_OK ||
      data.DumpList(fno, kind, options | 0x20, file, "    ") != ST_OK) {
    // What the engine could not read is said in the dump, which goes on.
    if (dbctx && dbctx->Ctx()) {
      // The text must be taken before the reset on the next line, which clears the error it
      // describes.
      Put(file, "    %s\r\n", uErrorText(*dbctx->Ctx(), dbctx->ErrorDesc()));
      uResetError(*dbctx->Ctx(), dbctx);
    }
  }
}

void admDumpSingleRecord(tagTFILE* file, CDBCtx& dbctx, int32_t recno, bool tagged) {
  CDBHeader& header = *dbctx.engPrimaryDBh();
  CFVDatabase& data = header.Database();
  // The structure comes first, without word lists or passwords, so that the record can be read
  // against its fields.
  admDumpStructure(file, *dbctx.Ctx(), &header, false);
  // Called ahead of the two getters below, whose values go into the line; keep this order.
  data.TotRecs();
  Put(file, "\r\nDatabase records: Total records=%ld, Highest record ID=%ld\r\n",
      static_cast<long>(data.getRecordTotal(0)), static_cast<long>(data.getHighestRecordID()));
  Put(file, "  Record %ld\r\n", static_cast<long>(recno));
  STATUS st;
  // The tagged form goes through an output context bound to the file, the plain one writes to the
  // file directly. Both leave their status in `st`, so a record that cannot be read is handled
  // once, below.
  if (tagged) {
    TPLCTX out;
    out.Initialize(&data, file);
    st = data.DumpRecordAux(out, recno);
  } else {
    st = data.DumpRecordDbg(file, recno, 0);
  }
  if (st != ST_OK) {
    Put(file, "  %s\r\n", uErrorText(*dbctx.Ctx(), dbctx.ErrorDesc()));
    uResetError(*dbctx.Ctx(), &dbctx);
  }
}

// Writes the definition from top to bottom: the textbase, its fields, its word lists, the default
// sort and the log. `withLists` adds the substitution and validation lists, the leading articles
// and stop words, and the passwords; the single record dump leaves these out. A null header is
// allowed and gives one line.
void admDumpStructure(tagTFILE* file, CTX& ctx, CDBHeader* header, bool withLists) {
  if (!header) {
    txtfPutS("\r\nNo database header - problem with database header (dbs) file\r\n", file);
    return;
  }
  CFVDatabase& data = header->Database();
  if (header->name.empty())
    txtfPutS("Textbase structure (no file name)\r\n", file);
  else
    Put(file, "Textbase structure for file %s%s.dbs\r\n", header->folder, header->name);
  Put(file, "Description: %s\r\n", header->description);
  Put(file, "Created: %s %s\r\n", header->createdDate, header->createdTime);
  Put(file, "Modified: %s %s\r\n", header->modifiedDate, header->modifiedTime);
  txtfPutS(data.isTextbaseEmpty(0) ? "No records exist; all properties are editable\r\n"
                                   : "Records exist; some properties are not editable\r\n",
           file);
  // The embedded instance: the textbase's file is its data source; there is
  // no server-side version or id.
  std::string source;
  tcatfname(header->name, header->folder, FK_TEXTBASE, source);
  Put(file, "SQL Data Source: %s\r\n", source);
  Put(file, "SQL FV Version: %d\r\n", 0);
  Put(file, "SQL Textbase ID: %d\r\n", 0);
  Put(file, "Number of fields: %d\r\n", static_cast<int>(header->FieldCount()));
  for (uint16_t fno = 1; fno <= header->FieldCount(); ++fno) {
    const FLDDEF& f = *header->Field(fno);
    std::string line;
    admFormatFieldLine(ctx, *header, fno, line, false);
    // The number is padded with zeros to three digits, so field 7 starts with "007.".
    Put(file, "  %.3d. %s\r\n", static_cast<int>(fno), line);
    if (f.indexFlags) Put(file, "    fIdx=%s\r\n", Words(f.indexFlags, kIndexWords));
    // The access bits are masked out, so a field with nothing but access rights gets no line. The
    // hex value also shows bits that have no word in the table.
    const uint16_t stored = f.flags & ~FF_ACCESS_MASK;
    if (stored) Put(file, "    fFlags(0x%04x)=%s\r\n", static_cast<unsigned>(stored), Words(stored, kFieldWords));
    if (withLists && (f.flags & FF_SUBSTITUTION)) {
      Put(file, "  %s List:\r\n", "  Substitution");
      data.DumpList(fno, LIST_SUBSTITUTION, 0x20, file, "      ");
    }
    // ValidationLines relies on this test, as it dereferences `valid` at once.
    if (f.valid) ValidationLines(file, ctx, *header, fno, withLists);
    TypeLines(file, *header, fno);
  }
  Put(file, "Max instances: %d\r\n", static_cast<int>(header->maxUsers));
  if (withLists) {
    // Pointers, so that the lists of the header are not copied; an empty list is passed over
    // without a heading.
    const std::pair<const char*, const SLLIST*> lists[] = {{"Leading Article", &header->leadingArticles},
                                                           {"Stop", &header->stopWords}};
    for (const auto& [label, list] : lists) {
      if (list->empty()) continue;
      Put(file, "%s List - %d entries:\r\n", label, static_cast<int>(list->size()));
      for (const std::string& word : *list) Put(file, "  %s\r\n", word);
    }
  }
  SORTDESC sort;
  sort.Unpack(header->defaultSort);
  // Ends without a line break: one of the two branches below finishes the line, either with the
  // words for kind 2 or with the kind as a number.
  Put(file, "Default Sort Order: #Fields=%d.  If first is empty: ", static_cast<int>(sort.keyCount));
  if (sort.kind == 2)
    txtfPutS("Omit affected records first\r\n", file);
  else
    Put(file, "flags=%d\r\n", static_cast<int>(sort.kind));
  // The count comes from the unpacked description, so the loop is held to the size of the array
  // too. The alternates below are limited in the same way.
  for (size_t i = 0; i < sort.keyCount && i < sort.keys.size(); ++i) {
    std::string key;
    admFormatSortKeyName(*header, sort.keys[i], key);
    Put(file, "  %s\r\n", key);
  }
  if (sort.alternateCount) {
    Put(file, "  #Alternate primary sort fields=%d\r\n", static_cast<int>(sort.alternateCount));
    for (size_t i = 0; i < sort.alternateCount && i < sort.alternates.size(); ++i) {
      std::string key;
      admFormatSortKeyName(*header, sort.alternates[i], key);
      Put(file, "    %s\r\n", key);
    }
  }
  if (header->logEnabled)
    Put(file, "Log file enabled:  fld1=%d  fld2=%d\r\n", static_cast<int>(header->logField1),
        static_cast<int>(header->logField2));
  else
    txtfPutS("Log file not enabled.\r\n", file);
  // The passwords as the printed structure shows them (never in clear).
  if (withLists) admPrintPasswords(ctx, *header, file);
}

void admDumpCellFileHeader(tagTFILE* file, CDBHeader& header, const std::string& label, const std::string& prefix) {
  Put(file, "%s%s cell file header info\r\n", prefix, label);
  // The store describes itself in place of cells, free lists and base
  // pointers, which it does not have.
  const std::string info = header.Database().getInfoStr();
  // Cuts the text into lines so that each can be given the prefix. For "a\r\nb" the first line
  // ends at 1 and the next starts at 3. The last line has no break and ends at the size of 4;
  // `start` then becomes 6, which ends the loop. An empty text leaves the heading alone.
  size_t start = 0;
  while (start < info.size()) {
    size_t end = info.find("\r\n", start);
    if (end == std::string::npos) end = info.size();
    Put(file, "%s%s\r\n", prefix, info.substr(start, end - start));
    start = end + 2;
  }
}

void admDumpObjectFile(tagTFILE* file, CFvarTNGDoc& document, int objectFile) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CDBHeader& header = *dbctx.engPrimaryDBh();
  // 1.
  admDumpCellFileHeader(file, header, "TBA/TBU", "  ");
  txtfPutS("\r\n", file);
  // 2.
  std::unique_ptr<APPFHEADER> appf = tbfReadAppfHeader(header, objectFile);
  // A header that cannot be read costs one line; the elements are still listed after it. The path
  // named in that line depends on which of the two files was asked for.
  if (!appf) {
    uResetError(*dbctx.Ctx(), &dbctx);
    std::string path;
    tcatfname(header.name, objectFile == APPF_USER_FILE ? dbctx.Ctx()->userFilePath : header.folder,
              objectFile == APPF_USER_FILE ? FK_USER_FILE : FK_TEXTBASE, path);
    Put(file, "  Couldn't read header from file %s\r\n", path);
  } else {
    if (appf->type == APPF_TEXTBASE) {
      Put(file, "  tbType=TBTypePrimary  name='%s'  nextID=%d\r\n", appf->name, static_cast<int>(appf->nextID));
      Put(file, "  date='%s'  time='%s'\r\n", appf->date, appf->time);
    } else {
      Put(file, "  tbType=TBTypeUser  name='%s'\r\n", appf->name);
      Put(file, "  date='%s'  time='%s'  usrPath='%s'  usrFName='%s'\r\n", appf->date, appf->time, appf->userPath,
          appf->userFName);
    }
    static constexpr const char* kLabels[] = {"prefForms[FWTypeDisplay]", "prefForms[FWTypeEdit]",
                                              "prefForms[FWTypeReport]",  "prefForms[FWTypePrint]",
                                              "prefForms[FWTypeQBE]",     "prefSkel"};
    // Entries and labels are matched by index, so `preferred` may not hold more than the six
    // labels. A new preferred form needs a label at the same position.
    for (size_t i = 0; i < appf->preferred.size(); ++i) {
      const TBOBJINFO& p = appf->preferred[i];
      Put(file, "  %s='%s'%s%s%s\r\n", kLabels[i], p.name, (p.flags & OBJF_PUBLIC) ? " PUBLIC" : "",
          (p.flags & OBJF_PRIVATE) ? " PRIVATE" : "", (p.flags & OBJF_NONE) ? " DEFAULT" : "");
    }
  }
  // 3. Each kind's elements; an element's id stands where a cell offset was.
  const uint16_t owner = objectFile == APPF_USER_FILE ? OBJF_PRIVATE : OBJF_PUBLIC;
  // Counts through the kinds by value, so the constants from OBJ_FORM to OBJ_SKELETON must stay
  // consecutive and in step with kKindNames, which is indexed by them.
  for (int kind = OBJ_FORM; kind <= OBJ_SKELETON; ++kind) {
    TBSELOBJ sel;
    sel.kind = static_cast<uint8_t>(kind);
    std::vector<TBOBJINFO> entries;
    // The list may hold elements of both owners. Those of the file being dumped are picked by
    // flag, public for the textbase and private for the user file, and entries marked OBJF_NONE
    // are dropped.
    if (tbfGetSelectableObjects(header, sel, SELOBJ_ALL) == ST_OK)
      for (const TBOBJINFO& info : sel.entries)
        if ((info.flags & owner) && !(info.flags & OBJF_NONE)) entries.push_back(info);
    // Done after success as well. A kind whose list cannot be read ends up with no entries and is
    // written like an empty one, and its error does not carry over to the next kind.
    uResetError(*dbctx.Ctx(), &dbctx);
    // The id of the first element, or 0 when there is none.
    const uint32_t first = entries.empty() ? 0 : entries.front().objectId;
    Put(file, "\r\n  objDir offset for type %s = %#lx", kKindNames[kind], static_cast<unsigned long>(first));
    if (entries.empty()) {
      txtfPutS("\r\n", file);
      continue;
    }
    Put(file, "  objCnt=%d\r\n", static_cast<int>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
      const TBOBJINFO& info = entries[i];
      // The id appears twice, in hex as the offset and in decimal as objID: element 26 shows 0x1a
      // and 26.
      Put(file, "\r\n    ndx=%d: cellOffs=%#lx  name='%s'  flags=%x  objID=%d  created=%s %s\r\n    comment='%s'\r\n",
          static_cast<int>(i), static_cast<unsigned long>(info.objectId), info.name, static_cast<unsigned>(info.flags),
          static_cast<int>(info.objectId), info.createdDate, info.createdTime, info.description);
      DumpElement(file, document, kind, info);
    }
  }
  // 4.
  txtfPutS("\r\n", file);
}

void admDumpTextbaseMenu(tagTFILE* file, const std::string& folder, const std::string& name,
                         const std::string& extension) {
  CPersistentViewHelper helper(KIND_MENU_DESIGNER);
  if (helper.LoadMenuScreenFile(folder, name, extension, false) != 0) {
    // The function is given no context of its own, so the error is cleared on the global one. As
    // with the forms, CloseForm is called on both paths.
    uResetError(*g_engineCtx, nullptr);
    Put(file, "Couldn't read textbase menu '%s%s'\r\n", folder, name);
    helper.CloseForm();
    return;
  }
  Put(file, "Textbase menu '%s%s'\r\n", folder, name);
  helper.m_definitionKind = DEFKIND_MENU_SCREEN;
  helper.DumpDefinition(file);
  helper.CloseForm();
}

void admDumpMessageTable(tagTFILE* file, CTX& ctx) {
  for (uint32_t id = kFirstMessage; id <= kLastMessage; ++id) {
    std::string text;
    // Ids without a string are skipped, so the gaps in the numbering do not show as lines.
    if (wuLoadStringFormat(ctx.LangResources(), static_cast<uint16_t>(id), text) != ST_OK) continue;
    if (text.size() > kMessageChars) text.resize(kMessageChars);
    // The id is given in decimal and hex; the first one tried would read "12288=0x3000".
    Put(file, "%d=%#x %s\r\n", static_cast<int>(id), id, text);
  }
}

void admDumpGroupMemberships(tagTFILE* file) {
  // The process's groups: its effective group, then the supplementary ones.
  std::vector<gid_t> groups{::getegid()};
  // With a size of 0 the call just returns the number of groups, which sizes the buffer for the
  // second call.
  const int count = ::getgroups(0, nullptr);
  if (count > 0) {
    std::vector<gid_t> more(static_cast<size_t>(count));
    // If the second count differs from the first, the supplementary groups are left out and the
    // effective group stands alone.
    if (::getgroups(count, more.data()) == count)
      for (gid_t gid : more)
        if (std::find(groups.begin(), groups.end(), gid) == groups.end()) groups.push_back(gid);
  }
  bool first = true;
  for (gid_t gid : groups) {
    // Only the groups the system can name.
    const group* g = ::getgrgid(gid);
    if (!g) continue;
    // The heading waits for the first group that has a name, so if none has one the file stays
    // empty.
    if (first) txtfPutS("Group memberships:\r\n", file);
    first = false;
    // The name is copied at once, since getgrgid may reuse its storage on the next call.
    Put(file, "  %s (Group)\r\n", std::string(g->gr_name));
  }
}

std::string admCharDisplay(char32_t c) {
  static constexpr const char* kEscapes[] = {"'\\a'", "'\\b'", "'\\t'", "'\\n'", "'\\v'", "'\\f'", "'\\r'"};
  // Zero is handled first, because its own character would put a null byte into the text.
  if (c == 0) return "'\\0'";
  // The escapes stand in code order from 7 to 13: a tab is 9, which gives index 2. They take four
  // places, and the leading blank of the ordinary form below brings a one-column character to the
  // same width.
  if (c >= 7 && c <= 13) return kEscapes[c - 7];
  if (c == 26) return " '-'";
  return " '" + Utf8(c) + "'";
}

void admDumpIntlInfo(tagTFILE* file, CTX& ctx) {
  // The locale section, with the month and day names, comes first, as in
  // the textbase information text.
  std::string locale;
  admAppendLocaleInfo(ctx, true, locale);
  txtfPutS(locale, file);
  const std::vector<char32_t> order = SortOrder(ctx);
  std::vector<uint32_t> position(256);
  // Turns the order around: if order[40] is 65, then position[65] is 40. The character table needs
  // the rank of a code, the later lists the code at a rank.
  for (uint32_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  const std::vector<char32_t> equivalent = Equivalents(ctx);
  txtfPutS("\r\nCharacter table: code(decimal), code(hex), character reversed, sort order, sort equivalent\r\n", file);
  for (char32_t c = 0; c < 256; ++c)
    Put(file, "%5u  0x%04lx  %s\r\n", static_cast<unsigned>(c), static_cast<unsigned long>(c),
        CharacterLine(ctx, c, position, equivalent));
  txtfPutS("\r\nCharacters in sort order\r\n", file);
  for (uint32_t i = 0; i < order.size(); ++i)
    Put(file, "%5u  %5u  0x%04lx  %s\r\n", i, static_cast<unsigned>(order[i]), static_cast<unsigned long>(order[i]),
        admCharDisplay(order[i]));
  txtfPutS("\r\nAlphaNum sequence list\r\n", file);
  // Counts the lines written, not the rank, so letters and digits are numbered without gaps
  // although other characters stand between them in the sort order.
  uint32_t n = 0;
  for (char32_t c : order)
    if (QChar::isLetterOrNumber(c))
      Put(file, "%5u  %5u  0x%04lx  %s\r\n", n++, static_cast<unsigned>(c), static_cast<unsigned long>(c),
          admCharDisplay(c));
  txtfPutS("\r\nSort equivalences\r\n", file);
  // Holds the equivalents whose group has been written, so that a group appears once, under its
  // first letter or digit, and not again for its other members.
  std::set<char32_t> shown;
  for (char32_t c = 0; c < 256; ++c) {
    if (!QChar::isLetterOrNumber(c) || shown.count(equivalent[c])) continue;
    std::vector<char32_t> same;
    for (char32_t d = 0; d < 256; ++d)
      if (equivalent[d] == equivalent[c]) same.push_back(d);
    // A character that is equivalent only to itself is not worth a group. Note that `same` can
    // also contain characters that are neither letters nor digits.
    if (same.size() < 2) continue;
    shown.insert(equivalent[c]);
    Put(file, "%5u  0x%04lx  %s\r\n", static_cast<unsigned>(c), static_cast<unsigned long>(c), admCharDisplay(c));
    for (char32_t d : same)
      Put(file, "  %5u  0x%04lx  %s\r\n", static_cast<unsigned>(d), static_cast<unsigned long>(d), admCharDisplay(d));
  }
  txtfPutS("\r\nHi-order ASCII bracketing characters\r\n", file);
  for (char32_t c = 128; c < 256; ++c) {
    // The dash stays when no ASCII character is found on that side.
    std::string before = " '-'", after = " '-'";
    // Tests before it decrements: from rank 5 it looks at 4 down to 0, and from rank 0 it does not
    // run at all. This keeps the unsigned index from wrapping below zero. The first code under 128
    // met on the way is the nearest neighbour.
    for (uint32_t i = position[c]; i-- > 0;)
      if (order[i] < 128) {
        before = admCharDisplay(order[i]);
        break;
      }
    for (uint32_t i = position[c] + 1; i < order.size(); ++i)
      if (order[i] < 128) {
        after = admCharDisplay(order[i]);
        break;
      }
    Put(file, "%03u  0x%02lx  %s < %s < %s\r\n", static_cast<unsigned>(c), static_cast<unsigned long>(c), before,
        admCharDisplay(c), after);
  }
}

void admDumpCollationTable(tagTFILE* file, CTX& ctx) {
  txtfPutS("Character table\r\n", file);
  for (char32_t c = 0; c < 256; ++c) {
    // Ten fixed columns, with a blank where a test fails, so that lines can be compared by eye or
    // by a tool. For '7' there is a D in the third column and an N in the seventh. New tests
    // belong at the end, or the columns shift.
    std::string columns;
    columns += QChar::isUpper(c) ? "U" : " ";
    columns += QChar::isLower(c) ? "L" : " ";
    columns += QChar::isDigit(c) ? "D" : " ";
    columns += QChar::isSpace(c) ? "W" : " ";
    columns += QChar::isPunct(c) ? ";" : " ";
    columns += QChar::isLetter(c) ? "A" : " ";
    columns += QChar::isLetterOrNumber(c) ? "N" : " ";
    columns += tisPrint(c) ? "P" : " ";
    columns += c && Utf8(c) == tDecimalPoint(ctx) ? "." : " ";
    columns += c && Utf8(c) == tThousandSep(ctx) ? "," : " ";
    Put(file, "%5u  0x%04lx  %s\r\n", static_cast<unsigned>(c), static_cast<unsigned long>(c), columns);
  }
  txtfPutS("\r\nCharacters in sort order\r\n", file);
  // The same order as in the locale dump, since both come from SortOrder.
  const std::vector<char32_t> order = SortOrder(ctx);
  for (uint32_t i = 0; i < order.size(); ++i)
    Put(file, "%5u  %5u  0x%04lx\r\n", i, static_cast<unsigned>(order[i]), static_cast<unsigned long>(order[i]));
}

int admDumpInputFileCharacters(CTX& ctx) {
  std::unique_ptr<OPENFILENAME> input = fwOpenFileDialog(nullptr, kInputFileFamily, OFN_HIDEREADONLY);
  if (!input) return 0;
  // Copied out before the dialog's structure is freed, as is the output path below.
  const std::string inputPath = input->lpstrFile;
  fwFreeFileDialog(input);
  std::unique_ptr<OPENFILENAME> output = fwSaveFileDialog(nullptr, kOutputFileFamily, OFN_OVERWRITEPROMPT);
  if (!output) return 0;
  const std::string outputPath = output->lpstrFile;
  fwFreeFileDialog(output);
  CWaitCursor wait;
  tagTFILE* in = tFileOpen(ctx, inputPath, TFO_READ);
  if (!in) {
    uResetError(ctx, nullptr);
    return 0;
  }
  std::string text;
  const STATUS read = txtfReadWholeFile(in, text);
  // Closed before the status is looked at, so the input is released on both outcomes.
  tclose(in);
  if (read != ST_OK) {
    uResetError(ctx, nullptr);
    return 0;
  }
  // Created only after the input was read whole and closed. A failed read therefore leaves an
  // existing output file as it was, and choosing the same file for both still dumps its former
  // text.
  tagTFILE* out = tFileOpen(ctx, outputPath, TFO_CREATE);
  if (!out) {
    uResetError(ctx, nullptr);
    return 0;
  }
  txtfInitOutput(out, 1, 0);
  // The text's distinct code points, in order.
  std::set<char32_t> seen;
  // Works on whole code points, so a character outside the basic plane counts once and not as two
  // surrogates. The set removes repeats and keeps them in code order.
  for (char32_t c : QString::fromStdString(text).toUcs4()) seen.insert(c);
  const std::vector<char32_t> order = SortOrder(ctx);
  std::vector<uint32_t> position(256);
  for (uint32_t i = 0; i < order.size(); ++i) position[order[i]] = i;
  const std::vector<char32_t> equivalent = Equivalents(ctx);
  txtfPutS("\r\nCharacter in input file\r\n", out);
  uint32_t index = 0;
  for (char32_t c : seen) {
    std::string rest;
    // The rank and equivalent tables end at 255. A character beyond them gets -1 as its rank and
    // itself as its equivalent. The no-break space, 0xA0, takes the same path and is given a fixed
    // class.
    if (c < 256 && c != 0xA0) {
      rest = CharacterLine(ctx, c, position, equivalent);
    } else {
      rest = uFormat("%s  %s  %5d  %s", admCharDisplay(c), admCharDisplay(CaseCounterpart(c)), -1, admCharDisplay(c)) +
             (c == 0xA0 ? std::string("  tisPunct") : ClassWords(ctx, c));
    }
    // The leading number counts the distinct characters from 0.
    Put(out, "%5u  %5u  0x%04lx  %s\r\n", index++, static_cast<unsigned>(c), static_cast<unsigned long>(c), rest);
  }
  Report(ctx, out);
  return 1;
}

// Runs the function on the textbase of the open document. Without a header nothing happens and
// nothing is said; a failure shows the database error, and success is confirmed by a message.
void admRunUndocumentedSQLFunction(CFvarTNGDoc& document) {
  CDBCtx& dbctx = *document.GetDBCtx();
  CDBHeader* header = dbctx.engPrimaryDBh();
  if (!header) return;
  if (header->Database().doUndocumentedSQLFunction() != ST_OK) {
    fwCheckDbError(&dbctx, 0, nullptr, 1);
    return;
  }
  fwReportMessage(*dbctx.Ctx(), MB_ICONINFORMATION, IDS_FIELD_TABLE_MADE);
}
