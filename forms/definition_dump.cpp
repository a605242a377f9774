// CPersistentViewHelper: the readable dump of the loaded definition, a
// print-out for people of every setting, box and content item of a form,
// query screen or menu screen. Nothing reads it back. Every label is a
// string-table entry; lines are built in a growing string, so a long
// calculation or label is written whole.
#include <algorithm>
#include <cstdio>

#include "app/app_context.h"
#include "app/dialogs/gdi_utils.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/links.h"
#include "engine/menuline.h"
#include "engine/objinfo.h"
#include "engine/sortdesc.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/form_obj_ctx.h"
#include "forms/persistent_view_helper.h"

namespace {

// Writes a loaded form, query screen or menu screen to a text file, part after part in a fixed
// order. DumpDefinition leads: header, web options, program options, margin boxes, record boxes,
// then sort order and page set-up for forms, and last script, head text and includes. Box output
// goes down from DumpBoxList through DumpBox to DumpContentItem. The parts share one string
// buffer; each builds its text there, writes it with txtfPutS and hands the buffer on empty.
// Wording comes from the string table through Text, and stored whole-number sizes become decimals
// by the divisor of their unit.
constexpr std::string_view kEol = "\r\n";
constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6 in place of a line feed
constexpr char kDefaultSeparator = '\x1F';

constexpr uint16_t IDS_PUBLIC = 17596;            // " (public)"
constexpr uint16_t IDS_PRIVATE = 17957;           // " (private)"
constexpr uint16_t IDS_CREATED = 17955;           // "  Created: %s %s\r\n"
constexpr uint16_t IDS_NONE = 20678;              // "<none>"
constexpr uint16_t IDS_ICON = 20751;
constexpr uint16_t IDS_MARGIN_BOXES = 20752;
constexpr uint16_t IDS_RECORD_BOXES = 20753;
constexpr uint16_t IDS_FORM_NAME = 20754;
constexpr uint16_t IDS_QUERY_NAME = 20755;
constexpr uint16_t IDS_DESCRIPTION = 20756;
constexpr uint16_t IDS_USAGE = 20757;
constexpr uint16_t IDS_UNSPECIFIED = 20762;
constexpr uint16_t IDS_PREFERENCES = 20763;
constexpr uint16_t IDS_HIGHLIGHT = 20764;
constexpr uint16_t IDS_YES = 20765;
constexpr uint16_t IDS_NO = 20766;
constexpr uint16_t IDS_UNDERBARS = 20768;
constexpr uint16_t IDS_QUERY_OPS = 20769;
constexpr uint16_t IDS_H_UNITS = 20770;
constexpr uint16_t IDS_V_UNITS = 20771;
constexpr uint16_t IDS_MM = 20772;
constexpr uint16_t IDS_IN = 20773;
constexpr uint16_t IDS_PT = 20774;
constexpr uint16_t IDS_LN = 20775;
constexpr uint16_t IDS_H_GRID = 20776;
constexpr uint16_t IDS_V_GRID = 20777;
constexpr uint16_t IDS_MARGIN_BOX = 20778;
constexpr uint16_t IDS_RECORD_BOX = 20779;
constexpr uint16_t IDS_REPORT_HEADER = 20780;
constexpr uint16_t IDS_REPORT_FOOTER = 20781;
// The five header ids must stay consecutive, and so must the footer ids after them: DumpBox adds
// the sort level, 0 to 4, to the first of each, so level 2 gives 20784 for a header and 20789 for
// a footer.
constexpr uint16_t IDS_SORT_HEADER_1 = 20782;     // to 20786
constexpr uint16_t IDS_SORT_FOOTER_1 = 20787;     // to 20791
constexpr uint16_t IDS_UNKNOWN_AREA = 20792;
constexpr uint16_t IDS_ANCHORING = 20793;
constexpr uint16_t IDS_FLOAT = 20794;
constexpr uint16_t IDS_TOP = 20795;
constexpr uint16_t IDS_TO_FORM = 20796;
constexpr uint16_t IDS_TO_BOX = 20797;
constexpr uint16_t IDS_LEFT_OFFSET = 20798;
constexpr uint16_t IDS_TOP_OFFSET = 20799;
constexpr uint16_t IDS_LINES = 20800;
constexpr uint16_t IDS_MIN_LINES = 20801;
constexpr uint16_t IDS_UNLIMITED = 20802;
constexpr uint16_t IDS_LABEL_BORDER = 20803;
constexpr uint16_t IDS_BORDER = 20804;
constexpr uint16_t IDS_SCROLLBAR = 20805;
constexpr uint16_t IDS_LABEL = 20806;
constexpr uint16_t IDS_TOP_LEFT = 20807;
constexpr uint16_t IDS_TOP_CENTER = 20808;
constexpr uint16_t IDS_TOP_RIGHT = 20809;
constexpr uint16_t IDS_LEFT_LABEL = 20810;
constexpr uint16_t IDS_LJUST = 20811;
constexpr uint16_t IDS_RJUST = 20812;
constexpr uint16_t IDS_AUTO = 20813;
constexpr uint16_t IDS_FONT = 20815;
constexpr uint16_t IDS_COLOR = 20816;
constexpr uint16_t IDS_BORDER_NONE = 20817;
constexpr uint16_t IDS_HIDDEN_LABEL = 20818;
constexpr uint16_t IDS_PARAGRAPHS = 20819;
constexpr uint16_t IDS_BREAK_ITEM = 20820;
constexpr uint16_t IDS_BREAK_WORD = 20821;
constexpr uint16_t IDS_NO_BREAKS = 20822;
constexpr uint16_t IDS_INDENTATION = 20823;
constexpr uint16_t IDS_JUSTIFICATION = 20824;
constexpr uint16_t IDS_RIGHT = 20825;
constexpr uint16_t IDS_CENTER = 20826;
constexpr uint16_t IDS_LEFT = 20828;
constexpr uint16_t IDS_BOOLEAN = 20829;
constexpr uint16_t IDS_AND = 20830;
constexpr uint16_t IDS_ITEM_FIELD = 20831;
constexpr uint16_t IDS_ITEM_TEXT = 20832;
constexpr uint16_t IDS_ITEM_CALC = 20833;
constexpr uint16_t IDS_ITEM_PROMPT = 20834;
// DumpContentItem adds varKind - 1 to this id, so the eight ids must run on without a gap; varKind
// 3 gives 20837.
constexpr uint16_t IDS_VAR_DATE = 20835;          // to 20842 for variables 1 to 8
constexpr uint16_t IDS_VAR_SORT_KEY = 20843;
constexpr uint16_t IDS_STYLES = 20844;
constexpr uint16_t IDS_ITEM_FONT = 20860;
constexpr uint16_t IDS_ITEM_COLOR = 20861;
constexpr uint16_t IDS_BEGIN = 20862;
constexpr uint16_t IDS_END = 20863;
constexpr uint16_t IDS_PUNCTUATE = 20864;
constexpr uint16_t IDS_SEPARATE = 20865;
constexpr uint16_t IDS_DEFAULT = 20866;
constexpr uint16_t IDS_SORT = 20867;
constexpr uint16_t IDS_UNSORTED = 20868;
constexpr uint16_t IDS_TEXTBASE_SORT = 20869;
constexpr uint16_t IDS_NO_SORT = 20870;
constexpr uint16_t IDS_IF_EMPTY = 20871;
constexpr uint16_t IDS_OMIT = 20873;
constexpr uint16_t IDS_ALTERNATES = 20874;
constexpr uint16_t IDS_MERGED = 20875;
constexpr uint16_t IDS_BOLD = 20876;
constexpr uint16_t IDS_ITALIC = 20877;
constexpr uint16_t IDS_UNDERLINE = 20878;
constexpr uint16_t IDS_STRIKEOUT = 20879;
constexpr uint16_t IDS_PAGE_INFO = 20880;
constexpr uint16_t IDS_TOP_MARGIN = 20881;
constexpr uint16_t IDS_BOTTOM_MARGIN = 20882;
constexpr uint16_t IDS_LEFT_MARGIN = 20883;
constexpr uint16_t IDS_RIGHT_MARGIN = 20884;
constexpr uint16_t IDS_BREAK_RECORD = 20885;
constexpr uint16_t IDS_NEW_PAGE_RECORD = 20886;
constexpr uint16_t IDS_NEW_PAGE_SORT = 20887;
constexpr uint16_t IDS_ORIENTATION = 20888;
constexpr uint16_t IDS_LANDSCAPE = 20889;
constexpr uint16_t IDS_PORTRAIT = 20890;
constexpr uint16_t IDS_WIDTH = 20891;
constexpr uint16_t IDS_DO_NOT = 20892;
constexpr uint16_t IDS_TEXTBASE = 20893;
constexpr uint16_t IDS_PAGE_WIDTH = 20894;
constexpr uint16_t IDS_PAGE_HEIGHT = 20895;
constexpr uint16_t IDS_LABEL_INFO = 20896;
constexpr uint16_t IDS_ACROSS = 20897;
constexpr uint16_t IDS_DOWN = 20898;
constexpr uint16_t IDS_LABEL_WIDTH = 20899;
constexpr uint16_t IDS_LABEL_HEIGHT = 20900;
constexpr uint16_t IDS_QUERY_BOX = 20901;
constexpr uint16_t IDS_SETS_BOX = 20902;
constexpr uint16_t IDS_TEXT_BOX = 20903;
constexpr uint16_t IDS_ITEM_SETS = 20904;
constexpr uint16_t IDS_NOT = 20905;
constexpr uint16_t IDS_OR = 20906;
constexpr uint16_t IDS_TAB_ORDER = 20907;
constexpr uint16_t IDS_TAB_SKIP = 20908;
constexpr uint16_t IDS_RECORD_SPACE = 20909;
constexpr uint16_t IDS_TEXTBASE_BOX = 20910;
constexpr uint16_t IDS_TARGET_TEXTBASE = 20911;
// DumpBox adds the index of the initial element to this id, so the order of the strings has to
// match the order of the MLINIT_ slots; index 2 gives 20914.
constexpr uint16_t IDS_INITIAL_DISPLAY = 20912;   // to 20917 for the six initial elements
constexpr uint16_t IDS_RETAIN_PATHS = 20919;
constexpr uint16_t IDS_SHOW_ICONS = 20920;
constexpr uint16_t IDS_ACTION_NONE = 20921;
constexpr uint16_t IDS_ACTION_WINDOW = 20922;
constexpr uint16_t IDS_ACTION_QUERY = 20923;
constexpr uint16_t IDS_TYPE_STANDARD = 20924;
constexpr uint16_t IDS_TYPE_TABULAR = 20925;
constexpr uint16_t IDS_TYPE_LABEL = 20926;
constexpr uint16_t IDS_TYPE_QUERY = 20927;
constexpr uint16_t IDS_START_PAGE = 20940;
constexpr uint16_t IDS_ITEM_LINK_DISPLAY = 20955;
constexpr uint16_t IDS_HTML_OPTIONS = 20976;
constexpr uint16_t IDS_LEAD_LOGO = 20977;
constexpr uint16_t IDS_TRAIL_LOGO = 20978;
constexpr uint16_t IDS_BORDER_WIDTH = 20979;
constexpr uint16_t IDS_RECORDS = 20980;
constexpr uint16_t IDS_RECORDS_ALL = 20981;
constexpr uint16_t IDS_BOOL_DROPLISTS = 20983;
constexpr uint16_t IDS_SEPARATORS = 20984;
constexpr uint16_t IDS_SEP_HEIGHT = 20985;
constexpr uint16_t IDS_SEP_WIDTH = 20986;
constexpr uint16_t IDS_ALIGN_LEFT = 20987;
constexpr uint16_t IDS_ALIGN_CENTER = 20988;
constexpr uint16_t IDS_ALIGN_RIGHT = 20989;
constexpr uint16_t IDS_EDIT_FORM = 20993;
constexpr uint16_t IDS_NO_EDIT_LIST = 20994;
constexpr uint16_t IDS_CSS = 20995;
constexpr uint16_t IDS_MAKE_PASSWORD = 20996;
constexpr uint16_t IDS_WEB_BOX = 20999;
constexpr uint16_t IDS_BACKGROUND = 21000;
constexpr uint16_t IDS_BG_COLOR = 21001;
constexpr uint16_t IDS_BG_IMAGE = 21002;
constexpr uint16_t IDS_CHOICES_BROWSER = 21003;
constexpr uint16_t IDS_WORDWHEEL = 21004;
constexpr uint16_t IDS_DROPLIST = 21005;
constexpr uint16_t IDS_ENTRIES = 21006;
constexpr uint16_t IDS_PROGRAM_OPTIONS = 21008;
constexpr uint16_t IDS_DISPLAY_FORM = 21011;
constexpr uint16_t IDS_REPORT_FORM = 21012;
constexpr uint16_t IDS_NO_REPORT_LIST = 21014;
constexpr uint16_t IDS_NO_DISPLAY_LIST = 21015;
constexpr uint16_t IDS_ALT_FILE_TEXT = 21018;
constexpr uint16_t IDS_TERMS_FIRST = 21022;
constexpr uint16_t IDS_ALT_SEARCH = 21047;
constexpr uint16_t IDS_TYPE_MENU = 21232;
constexpr uint16_t IDS_FORM_BG = 33186;
constexpr uint16_t IDS_MENU_BOX = 33189;
constexpr uint16_t IDS_HEIGHT = 33193;
constexpr uint16_t IDS_SIZE_TO_CAPTION = 33194;
constexpr uint16_t IDS_SCRIPT_NAME = 33195;
constexpr uint16_t IDS_NO_SPACES = 33196;
constexpr uint16_t IDS_BOX_BG = 33197;
constexpr uint16_t IDS_SCRIPT = 33198;
constexpr uint16_t IDS_JSCRIPT = 33199;
constexpr uint16_t IDS_VBSCRIPT = 33200;
constexpr uint16_t IDS_CAPTION = 33202;
constexpr uint16_t IDS_TARGET_MENU = 33203;
constexpr uint16_t IDS_RELEVANCE = 33211;
constexpr uint16_t IDS_NAV_TOP = 33226;
constexpr uint16_t IDS_HEAD = 33231;
constexpr uint16_t IDS_NAV_BOTH = 33242;
constexpr uint16_t IDS_NAVIGATION = 33243;
constexpr uint16_t IDS_NAV_BOTTOM = 33244;
constexpr uint16_t IDS_SEAMS = 33246;
constexpr uint16_t IDS_SEAM = 33247;
constexpr uint16_t IDS_SEAM_OVERRIDE = 33248;
constexpr uint16_t IDS_SEAM_DEFAULT = 33250;
constexpr uint16_t IDS_AS_LINK = 33249;

// Words written for a set bit, in the order they are written.
struct Word {
  uint16_t bit;
  uint16_t id;
};
// Matched against the object's flags in DumpHeader. The two web words alone do not bring the list
// out: it is written only when one of the first four bits is set.
constexpr Word kUsageWords[] = {{OBJF_DISPLAY, 20758}, {OBJF_EDIT, 20759}, {OBJF_REPORT, 20760},
                                {OBJF_REPORT_PRINT, 20761}, {OBJF_WEB, 21233}, {OBJF_WEB_ONLY, 21234}};
constexpr Word kNumberStyles[] = {{0x0001, 20845}, {0x0002, 20846}, {0x0400, 33187}, {0x0800, 33188},
                                  {0x0020, 20847}, {0x0004, 20848}, {0x1000, 33201}};
// These three bits occur again in kNumberFormats, since both tables read the same item word. Bit
// 0x0001 of that word selects this table and 0x0002 the other, so neither may be searched without
// testing its selector first.
constexpr Word kDateFormats[] = {{0x0010, 20849}, {0x0020, 20850}, {0x0040, 20851}};
constexpr Word kNumberFormats[] = {{0x0010, 20853}, {0x0020, 20854}, {0x0040, 20855}, {0x0080, 20856},
                                   {0x0100, 20857}};
// The web words are split into two tables because the item's own fileAltText is written between
// them, right after the word IDS_ALT_FILE_TEXT that ends this one.
constexpr Word kHtmlBefore[] = {{0x0001, 21016}, {0x0002, 21017}, {0x0004, IDS_ALT_FILE_TEXT}};
constexpr Word kHtmlAfter[] = {{0x0008, 21019}, {0x0010, 21020}, {0x0020, 21021}, {0x0080, 20990},
                               {0x0100, 33208}, {0x0040, 33210}, {0x0200, 21007}, {0x0400, 20997},
                               {0x0800, 20991}, {0x1000, 20998}, {0x2000, 21050}};

enum : uint16_t {
  PREF_SHOW_BUTTONS = 0x0200,    // query screens: operation buttons; menu screens: icons
  WEB_WORDWHEEL = 0x0040,
  WEB_DROPLIST = 0x0080,
  WEB_ENTRY_COUNT = 0x0100,
  WEB_TERMS_FIRST = 0x0200,
  WEB_PASSWORD = 0x0400,
  WEB_CHOICES = 0x1000,
  WEB_AS_LINK = 0x2000,
};

// Gives an empty string when no engine context is set up, so a dump then still runs but lacks the
// wording of the string table.
std::string Text(uint16_t id) {
  std::string s;
  if (g_engineCtx) wuLoadString(*g_engineCtx, s, id);
  return s;
}
template <class... A>
std::string Text(uint16_t id, const A&... args) {
  std::string s;
  if (g_engineCtx) wuLoadString(*g_engineCtx, s, id, args...);
  return s;
}
std::string YesNo(bool yes) { return Text(yes ? IDS_YES : IDS_NO); }

std::string Decimal(double value, const char* format = "%.2f") {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}
// A COLORREF holds red in its lowest byte, then green, then blue. The string gets them in that
// order as decimal numbers: 0x00FF8000 becomes 0, 128, 255.
std::string Color(uint16_t id, COLORREF c) {
  return Text(id, static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF), static_cast<int>((c >> 16) & 0xFF));
}
// Sizes are stored as whole numbers of a fraction of the unit: hundredths for inches (unit 1),
// tenths for millimetres (unit 2), whole units otherwise. A stored 250 prints as 2.50 in inches
// and 25.00 in millimetres.
double HorizontalDivisor(uint8_t unit) { return unit == 1 ? 100.0 : unit == 2 ? 10.0 : 1.0; }
// As for horizontal sizes, but lines (unit 4) are stored in tenths too, so 15 means 1.5 lines.
double VerticalDivisor(uint8_t unit) { return unit == 1 ? 100.0 : unit == 2 || unit == 4 ? 10.0 : 1.0; }

// What a box is for the dump: a query screen's type-1 box is a query, sets
// or text box by its first content item.
enum class Shown { Field, Query, Sets, Text, Picture, Button, Input, TextbaseBox, MenuBox, Other };

// The result decides which parts of DumpBox a box gets, so a new box type needs a case here or it
// ends as Other, which has no kind word, no line counts and no label part.
Shown ShownKind(const BOXFIELDS& b, uint8_t definitionKind) {
  switch (b.m_type) {
    case BOXT_FIELD:
      if (definitionKind == DEFKIND_QUERY_SCREEN) {
        // The empty list must be tested before front(), which is undefined without an element.
        // Only the first item counts: a sets item followed by a text item still makes a sets box.
        const uint8_t first = b.m_items.empty() ? 0 : b.m_items.front().type;
        return first == ITEM_SETS ? Shown::Sets : first == ITEM_FIELD ? Shown::Query : Shown::Text;
      }
      return Shown::Field;
    case BOXT_RICH_TEXT:
    case BOXT_LINK_FIELD: return Shown::Field;
    case BOXT_QUERY: return Shown::Query;
    case BOXT_SETS: return Shown::Sets;
    case BOXT_LITERAL: return Shown::Text;
    case BOXT_PICTURE: return Shown::Picture;
    case BOXT_BUTTON: return Shown::Button;
    case BOXT_INPUT: return Shown::Input;
    case BOXT_TB_MENU: return Shown::TextbaseBox;
    case BOXT_MENU_SCREEN: return Shown::MenuBox;
    default: return Shown::Other;
  }
}

// The namer lives in a function-local static, which is built on first use; another source file may
// therefore set it during its own static initialisation without depending on the order of
// construction.
FORMSORTKEYNAMER& SortKeyNamer() {
  static FORMSORTKEYNAMER namer;
  return namer;
}

}  // namespace

// Replaces the namer for every helper, since one serves the whole program. With an empty one,
// SortKeyName falls back to the plain lookup of the field name.
void frmSetSortKeyNamer(FORMSORTKEYNAMER namer) { SortKeyNamer() = std::move(namer); }

// With a header and a namer set, the namer's text is final, even when empty. Otherwise the name is
// looked up through m_dbctx; when that fails the context's error is cleared, so that a missing
// field name does not stay behind as an error of the textbase. Without a context the result is
// empty.
std::string CPersistentViewHelper::SortKeyName(const SORTFLDID& key) const {
  CDBHeader* header = const_cast<CDBHeader*>(GetHeader());
  if (header && SortKeyNamer()) return SortKeyNamer()(*header, key);
  std::string name;
  if (m_dbctx && !lnkGetLinkFieldName(*m_dbctx, key.field, key.linkField, name)) m_dbctx->ErrorDesc().Clear();
  return name;
}

// Keeps a value with line feeds on one line of the dump. Carriage returns stay as they are.
// Callers must add kEol afterwards, or its line feed would be replaced as well.
void CPersistentViewHelper::MarkLineBreaks(std::string& buffer) {
  std::string out;
  out.reserve(buffer.size());
  for (char c : buffer) {
    if (c == '\n') out += kPilcrow;
    else out += c;
  }
  buffer = std::move(out);
}

// Overwrites whatever the buffer holds, so it may be called only between parts, when the earlier
// text has been written out.
void CPersistentViewHelper::PutStringId(tagTFILE* file, std::string& buffer, uint16_t id) {
  buffer = Text(id);
  txtfPutS(buffer, file);
  buffer.clear();
}

// Gives the face name, the size in points in brackets and the style words. The stored lfHeight is
// no point size, so it is converted with the screen's vertical pixels per inch; a number without a
// font entry gives IDS_NONE.
std::string CPersistentViewHelper::FormatFontDescription(uint16_t number) const {
  const FORMFONT* font = GetFontEntry(number);
  if (!font) return Text(IDS_NONE);
  const LOGFONT& f = font->description;
  std::string out = std::string(f.lfFaceName) + " (" +
                    std::to_string(fwHeightToPoints(f.lfHeight, ScreenDevice().PixelsPerInchY())) + ")";
  // Font weights run from 100 to 900 with 400 normal and 700 bold; this limit lets semi-bold 600
  // count as bold and medium 500 not.
  if (f.lfWeight > 550) out += Text(IDS_BOLD);
  if (f.lfItalic) out += Text(IDS_ITALIC);
  if (f.lfUnderline) out += Text(IDS_UNDERLINE);
  if (f.lfStrikeOut) out += Text(IDS_STRIKEOUT);
  return out;
}

// tnospace is asked after each of the first parts, and a non-zero answer ends the dump there,
// leaving what was written so far. The parts after the record boxes follow one another without a
// further test.
void CPersistentViewHelper::DumpDefinition(tagTFILE* file) {
  if (!file) return;
  std::string buffer;
  DumpHeader(file, buffer);
  if (tnospace(file)) return;
  DumpHtmlOptions(file, buffer);
  if (tnospace(file)) return;
  DumpProgramOptions(file, buffer);
  if (tnospace(file)) return;
  // The margin list is fetched only when IsBoxListCode accepts its code, and its heading appears
  // only when there are boxes. The record heading below depends on the definition kind alone, so a
  // form without record boxes still shows it.
  const CBoxList* margin = IsBoxListCode(BOXLIST_MARGIN) ? GetBoxList(BOXLIST_MARGIN) : nullptr;
  if (margin && !margin->Empty()) {
    PutStringId(file, buffer, IDS_MARGIN_BOXES);
    DumpBoxList(file, buffer, *margin);
  }
  if (tnospace(file)) return;
  if (m_definitionKind == DEFKIND_FORM) PutStringId(file, buffer, IDS_RECORD_BOXES);
  if (const CBoxList* record = GetBoxList(BOXLIST_RECORD)) DumpBoxList(file, buffer, *record);
  if (tnospace(file)) return;
  if (m_definitionKind == DEFKIND_FORM) {
    DumpSortOrder(file, buffer);
    DumpPageInfo(file, buffer);
  }
  DumpScript(file, buffer);
  DumpHeadAdditions(file, buffer);
  DumpSeamIncludes(file, buffer);
  txtfPutS(kEol, file);
}

// The design kind the dump describes: a query or menu screen is one
// whatever layout its definition was made from.
uint8_t CPersistentViewHelper::DumpDesignKind() const {
  if (m_definitionKind == DEFKIND_QUERY_SCREEN) return LAYOUT_QUERY_SCREEN;
  if (m_definitionKind == DEFKIND_MENU_SCREEN) return LAYOUT_MENU_SCREEN;
  return m_layoutKind;
}

// Builds the whole block in the buffer and writes it at once. A menu screen gets no name and
// textbase lines; the description and the creation date are shared by all kinds, and each is
// skipped when empty.
void CPersistentViewHelper::DumpHeader(tagTFILE* file, std::string& b) {
  const bool query = m_definitionKind == DEFKIND_QUERY_SCREEN;
  const bool menu = m_definitionKind == DEFKIND_MENU_SCREEN;
  const TBOBJINFO& info = m_reference;
  if (!menu) {
    b = Text(query ? IDS_QUERY_NAME : IDS_FORM_NAME, info.name);
    b += Text((info.flags & OBJF_PUBLIC) ? IDS_PUBLIC : IDS_PRIVATE);
    b += kEol;
    if (const CDBHeader* header = GetHeader()) b += Text(IDS_TEXTBASE, uFormatFileName(header->name, header->folder, 1));
  }
  if (!info.description.empty()) b += Text(IDS_DESCRIPTION, info.description);
  if (!info.createdDate.empty()) b += Text(IDS_CREATED, info.createdDate, info.createdTime);
  switch (DumpDesignKind()) {
    case LAYOUT_TABULAR: b += Text(IDS_TYPE_TABULAR); break;
    case LAYOUT_LABELS: b += Text(IDS_TYPE_LABEL); break;
    case LAYOUT_QUERY_SCREEN: b += Text(IDS_TYPE_QUERY); break;
    case LAYOUT_MENU_SCREEN: b += Text(IDS_TYPE_MENU); break;
    default: b += Text(IDS_TYPE_STANDARD); break;
  }
  if (query) {
    b += Text(IDS_QUERY_OPS) + YesNo(m_formOptions & PREF_SHOW_BUTTONS);
    b += kEol;
  } else if (menu) {
    // The option bit stores the opposite of the printed question, so a set FORMO_REMOVE_PATH
    // prints as no.
    b += Text(IDS_RETAIN_PATHS) + YesNo(!(m_formOptions & FORMO_REMOVE_PATH));
    b += kEol;
    b += Text(IDS_SHOW_ICONS) + YesNo(m_formOptions & PREF_SHOW_BUTTONS);
    b += kEol;
  } else {
    b += Text(IDS_USAGE);
    constexpr uint16_t kPrintedUsage = OBJF_DISPLAY | OBJF_EDIT | OBJF_REPORT | OBJF_REPORT_PRINT;
    if (info.flags & kPrintedUsage) {
      for (const Word& w : kUsageWords)
        if (info.flags & w.bit) b += Text(w.id);
    } else {
      b += Text(IDS_UNSPECIFIED);
    }
    b += kEol;
    b += Text(IDS_PREFERENCES);
    b += Text(IDS_HIGHLIGHT) + YesNo(m_formOptions & FORMO_HIGHLIGHT);
    b += kEol;
    b += Text(IDS_UNDERBARS) + YesNo(m_formOptions & FORMO_XLATE_UNDERBAR);
    b += kEol;
  }
  if (m_formOptions & FORMO_BACKGROUND) {
    b += Color(IDS_FORM_BG, m_backgroundColor);
    b += kEol;
  }
  const uint8_t h = m_horizontalUnits, v = m_verticalUnits;
  b += Text(IDS_H_UNITS) + Text(h == 1 ? IDS_IN : h == 2 ? IDS_MM : IDS_PT);
  b += kEol;
  b += Text(IDS_V_UNITS) + Text(v == 1 ? IDS_IN : v == 2 ? IDS_MM : v == 3 ? IDS_PT : IDS_LN);
  b += kEol;
  b += Text(IDS_H_GRID) + Decimal(static_cast<int16_t>(m_horizontalGrid) / HorizontalDivisor(h));
  b += kEol;
  b += Text(IDS_V_GRID) + Decimal(static_cast<int16_t>(m_verticalGrid) / VerticalDivisor(v));
  b += kEol;
  if (m_definitionKind == DEFKIND_FORM) {
    b += Text(IDS_RECORD_SPACE) + Decimal(static_cast<int16_t>(m_recordSpacing) / VerticalDivisor(v));
    b += kEol;
  }
  txtfPutS(b, file);
  b.clear();
}

void CPersistentViewHelper::DumpHtmlOptions(tagTFILE* file, std::string& b) {
  const HTMLOPTIONS& html = Context().htmlOptions;
  const std::string none = Text(IDS_NONE);
  b = Text(IDS_HTML_OPTIONS);
  b += Text(IDS_LEAD_LOGO) + (html.leadLogo.empty() ? none : html.leadLogo);
  b += kEol;
  b += Text(IDS_TRAIL_LOGO) + (html.trailLogo.empty() ? none : html.trailLogo);
  b += kEol;
  b += Text(IDS_BACKGROUND);
  // Colour is tested first, so with both flags set only the colour is printed and the image name
  // is left out.
  if (html.WebFlags() & HTMLW_C) b += Color(IDS_BG_COLOR, html.BackgroundColor());
  else if (html.WebFlags() & HTMLW_I) b += Text(IDS_BG_IMAGE) + html.backgroundImage;
  else b += none;
  b += kEol;
  const uint8_t design = DumpDesignKind();
  if (design == LAYOUT_TABULAR) {
    b += Text(IDS_BORDER_WIDTH, static_cast<unsigned>(html.BorderWidth()));
  } else if (design == LAYOUT_QUERY_SCREEN || design == LAYOUT_MENU_SCREEN) {
    const unsigned records = html.RecordLimit();
    b += records ? Text(IDS_RECORDS, records) : Text(IDS_RECORDS_ALL);
    const uint8_t navigation = html.NavigationButtons();
    b += Text(IDS_NAVIGATION) + Text(navigation == 2 ? IDS_NAV_BOTTOM : navigation == 3 ? IDS_NAV_BOTH : IDS_NAV_TOP);
    if (design == LAYOUT_QUERY_SCREEN) {
      // The same stored option has two readings: on a query screen it is the answer about drop
      // lists, on standard and label forms it switches the separator lines below on.
      b += Text(IDS_BOOL_DROPLISTS) + YesNo(html.UseRecordSeparator() != 0);
      b += kEol;
    }
  } else if (html.UseRecordSeparator()) {
    // Height and width of the separator rule: 16 bits at bytes 9 and 11.
    const unsigned height = static_cast<unsigned>(html.bytes[9] | (html.bytes[10] << 8));
    b += Text(IDS_SEPARATORS);
    b += Text(IDS_SEP_HEIGHT, height);
    b += Text(IDS_SEP_WIDTH, static_cast<unsigned>(html.RuleWidth()));
    switch (html.RuleAlignment()) {
      case 0: b += Text(IDS_ALIGN_CENTER); break;
      case 1: b += Text(IDS_ALIGN_LEFT); break;
      case 2: b += Text(IDS_ALIGN_RIGHT); break;
      default: break;
    }
  }
  if (html.WebFlags() & HTMLW_S) {
    b += Text(IDS_CSS);
    b += kEol;
  }
  if (html.WebFlags() & HTMLW_X) {
    b += Text(IDS_ALT_SEARCH);
    b += kEol;
  }
  txtfPutS(b, file);
  b.clear();
}

void CPersistentViewHelper::DumpProgramOptions(tagTFILE* file, std::string& b) {
  const bool query = m_definitionKind == DEFKIND_QUERY_SCREEN;
  if (!query && m_windowKind != KIND_MENU_DESIGNER) return;
  const WEBPUBSETTINGS& ws = Context().webSettings;
  b = Text(IDS_PROGRAM_OPTIONS);
  if (query) {
    const std::pair<size_t, uint16_t> forms[] = {{WEBPUBSETTINGS::kDisplayForm, IDS_DISPLAY_FORM},
                                                 {WEBPUBSETTINGS::kEditForm, IDS_EDIT_FORM},
                                                 {WEBPUBSETTINGS::kReportForm, IDS_REPORT_FORM}};
    for (auto [reference, id] : forms) {
      TBOBJINFO info;
      info.Unpack(ws.Reference(reference));
      b += Text(id) + ((info.flags & OBJF_EMPTY) ? Text(IDS_NONE) : info.name);
      b += kEol;
    }
  }
  b += Text(IDS_NO_REPORT_LIST) + YesNo(ws.ListFlags() & WEBLIST_NO_REPORT);
  b += kEol;
  b += Text(IDS_NO_DISPLAY_LIST) + YesNo(ws.ListFlags() & WEBLIST_NO_DISPLAY);
  b += kEol;
  b += Text(IDS_NO_EDIT_LIST) + YesNo(ws.ListFlags() & WEBLIST_NO_EDIT);
  b += kEol;
  txtfPutS(b, file);
  b.clear();
}

void CPersistentViewHelper::DumpBoxList(tagTFILE* file, std::string& buffer, const CBoxList& list) {
  int number = 0;
  for (const auto& box : list.Boxes()) {
    ++number;
    if (!box->IsDeleted()) DumpBox(file, buffer, *box, number, list);
  }
}

// Writes one box as a run of pieces, in the order of the numbered steps. The kind from ShownKind
// and the definition kind decide which pieces appear. After each write the buffer is either
// assigned anew or cleared, since text left in it would be written twice.
void CPersistentViewHelper::DumpBox(tagTFILE* file, std::string& b, const CBox& box, int number,
                                    const CBoxList& list) {
  const BOXFIELDS& f = box;
  const bool form = m_definitionKind == DEFKIND_FORM;
  const Shown kind = ShownKind(f, m_definitionKind);
  const uint8_t h = m_horizontalUnits, v = m_verticalUnits;
  const double hd = HorizontalDivisor(h), vd = VerticalDivisor(v);

  // 1-4: the number, area, kind and script name.
  b.clear();
  // Box 1 of a form's list comes directly after the heading that DumpDefinition wrote, so it gets
  // no line break in front.
  if (!form || number != 1) b += kEol;
  b += "  " + std::to_string(number) + ". ";
  if (number < 10) b += ' ';
  if (form) {
    uint16_t area = IDS_UNKNOWN_AREA;
    switch (f.m_area) {
      case BOXA_RECORD: area = IDS_RECORD_BOX; break;
      case BOXA_MARGIN: area = IDS_MARGIN_BOX; break;
      case BOXA_HEADER: area = IDS_REPORT_HEADER; break;
      case BOXA_FOOTER: area = IDS_REPORT_FOOTER; break;
      default:
        // Sort bands alternate header, footer from 64 on: 64 << 2(n - 1)
        // the headers, 128 << 2(n - 1) the footers.
        for (int level = 0; level < 5; ++level) {
          // Level 0 is 64 and 128, level 1 is 256 and 512, level 4 is 16384 and 32768. An area of
          // 1024 equals 64 << 4, so level 2 matches and the header id becomes 20782 + 2 = 20784. A
          // value with no match, or with several bits set, keeps IDS_UNKNOWN_AREA.
          if (f.m_area == (64u << (2 * level))) area = static_cast<uint16_t>(IDS_SORT_HEADER_1 + level);
          if (f.m_area == (128u << (2 * level))) area = static_cast<uint16_t>(IDS_SORT_FOOTER_1 + level);
        }
        break;
    }
    b += Text(area);
  }
  switch (kind) {
    case Shown::Query: b += Text(IDS_QUERY_BOX); break;
    case Shown::Sets: b += Text(IDS_SETS_BOX); break;
    case Shown::TextbaseBox: b += Text(IDS_TEXTBASE_BOX); break;
    case Shown::MenuBox: b += Text(IDS_MENU_BOX); break;
    case Shown::Text: b += Text(form ? 33190 : IDS_TEXT_BOX); break;
    case Shown::Picture: b += Text(form ? 33191 : 33204); break;
    case Shown::Button: b += Text(form ? 33192 : 33205); break;
    case Shown::Input: b += Text(form ? 33207 : 33206); break;
    case Shown::Field:
      if (form && f.m_type == BOXT_RICH_TEXT) b += Text(33254);
      if (form && f.m_type == BOXT_LINK_FIELD) b += Text(33255);
      break;
    case Shown::Other: break;
  }
  if (!f.m_name.empty()) b += Text(IDS_SCRIPT_NAME) + f.m_name;

  // 5: anchoring, the anchors counted among the boxes that are not deleted.
  b += Text(IDS_ANCHORING);
  switch (f.m_anchorMode) {
    case ANCHOR_FLOAT:
      b += Text(IDS_FLOAT);
      if (box.Anchors().empty()) b += Text(IDS_TOP);
      break;
    case ANCHOR_FORM: b += Text(IDS_TO_FORM); break;
    case ANCHOR_BOXES: b += Text(IDS_TO_BOX); break;
    default: b += "<UNKNOWN>"; break;
  }
  for (const CBox* anchor : box.Anchors()) {
    const int index = anchor ? frmBoxIndexInList(anchor, list) : -1;
    // Indexes count from 0 and the print from 1, so index 0 becomes 1. NULL stands for an empty
    // anchor pointer or a box that is not in this list.
    b += index >= 0 ? " " + std::to_string(index + 1) : std::string(" NULL");
  }
  txtfPutS(b, file);

  // 6: position and size.
  b = Text(IDS_LEFT_OFFSET) + Decimal(f.m_left / hd);
  b += Text(IDS_TOP_OFFSET);
  // Only the top offset in lines uses one decimal, matching its tenths: 25 prints as 2.5.
  if (v == 4) b += Decimal(f.m_top / vd, "%.1f") + Text(IDS_LINES);
  else b += Decimal(f.m_top / vd);
  // A button sized to its caption or a picture box sized to its image does not go by its stored
  // width and height, so these are not printed for it.
  const bool sizedButton = kind == Shown::Button && (f.m_flags & BOXF_SIZE2C);
  const bool sizedPicture =
      kind == Shown::Picture && !f.m_items.empty() && (f.m_items.front().itemFlags & ITEMS_SIZE_TO_IMAGE);
  if (!sizedButton && !sizedPicture) {
    b += Text(IDS_WIDTH) + Decimal(f.m_width / hd);
    if (f.m_fixedHeight) b += Text(IDS_HEIGHT) + Decimal(f.m_height / vd);
  }
  const bool lined = kind == Shown::Field || kind == Shown::Query || kind == Shown::Sets;
  if (lined) {
    b += Text(IDS_MIN_LINES, static_cast<int>(f.m_minLines));
    b += f.m_maxLines ? std::to_string(f.m_maxLines) : Text(IDS_UNLIMITED);
  }
  if (f.m_flags & BOXF_SIZE2C) b += Text(IDS_SIZE_TO_CAPTION);
  txtfPutS(b, file);

  // 7: label and border.
  b.clear();
  // Buttons show a caption, text boxes only the border, and field, query and sets boxes the full
  // label settings. The other kinds have nothing here, and an empty string is written for them.
  if (kind == Shown::Button) {
    b += Text(IDS_CAPTION, f.m_label);
    if (f.m_labelFont) b += Text(IDS_FONT) + FormatFontDescription(f.m_labelFont);
  } else if (kind == Shown::Text) {
    b += Text(IDS_LABEL_BORDER) + Text((f.m_flags & BOXF_BORDER) ? IDS_BORDER : IDS_BORDER_NONE);
  } else if (lined) {
    b += Text(IDS_LABEL_BORDER);
    if (f.m_flags & BOXF_BORDER) b += Text(IDS_BORDER);
    if (f.m_flags & BOXF_SCROLL_BAR) b += Text(IDS_SCROLLBAR);
    if (f.m_flags & BOXF_SHOW_LABEL) {
      b += Text(IDS_LABEL, f.m_label);
      const uint16_t l = f.m_labelFlags;
      if (l & LBL_ABOVE_LEFT) b += Text(IDS_TOP_LEFT);
      else if (l & LBL_ABOVE_CENTRE) b += Text(IDS_TOP_CENTER);
      else if (l & LBL_ABOVE_RIGHT) b += Text(IDS_TOP_RIGHT);
      else if (l & LBL_LEFT) {
        b += Text(IDS_LEFT_LABEL);
        b += Text((l & LBL_FIXED_WIDTH) ? IDS_LJUST : (l & LBL_WIDTH_LESS_GAP) ? IDS_RJUST : IDS_AUTO);
        // A label width of 0 or less is not printed; the cast lets a value of 0x8000 or more count
        // as negative.
        if (static_cast<int16_t>(f.m_labelWidth) > 0) b += Text(IDS_WIDTH) + std::to_string(static_cast<int16_t>(f.m_labelWidth));
      }
      if (f.m_labelFont) b += Text(IDS_FONT) + FormatFontDescription(f.m_labelFont);
      // 0 stands for no colour of the label's own, as 0 does for the font above, so neither is
      // written for it.
      if (f.m_labelColor) b += Color(IDS_COLOR, f.m_labelColor);
    }
    // The word for no border stands in when none of the three settings is on. A label kept in the
    // definition but not shown is still printed, as a hidden label.
    if (!(f.m_flags & (BOXF_BORDER | BOXF_SHOW_LABEL | BOXF_SCROLL_BAR))) b += Text(IDS_BORDER_NONE);
    if (!(f.m_flags & BOXF_SHOW_LABEL) && !f.m_label.empty()) b += Text(IDS_HIDDEN_LABEL, f.m_label);
  }
  txtfPutS(b, file);

  // 8: tab order.
  b = Text(IDS_TAB_ORDER, static_cast<int>(f.m_tabOrder));
  if (f.m_tabSkip) b += Text(IDS_TAB_SKIP);

  // 9: paragraphs and justification.
  if (kind == Shown::Field || kind == Shown::Text || kind == Shown::TextbaseBox || kind == Shown::MenuBox) {
    b += Text(IDS_PARAGRAPHS);
    if (kind == Shown::Field) {
      if (f.m_lineBreakFlags & LBRK_NEWLINES_I) b += Text(IDS_BREAK_ITEM);
      else if (f.m_lineBreakFlags & LBRK_NEWLINES_W) b += Text(IDS_BREAK_WORD);
      else b += Text(IDS_NO_BREAKS);
      if (f.m_flags & BOXF_NOSPACE) b += Text(IDS_NO_SPACES);
      b += Text(IDS_INDENTATION) + Decimal(static_cast<int16_t>(f.m_indent) / hd) + ",";
    }
    txtfPutS(b, file);
    b = Text(IDS_JUSTIFICATION);
    if (f.m_flags & BOXF_RIGHT) b += Text(IDS_RIGHT);
    if (f.m_flags & BOXF_CENTRED) b += Text(IDS_CENTER);
    if (!(f.m_flags & (BOXF_RIGHT | BOXF_CENTRED))) b += Text(IDS_LEFT);
  }
  txtfPutS(b, file);
  b.clear();

  // 10: the menu-screen line.
  if ((kind == Shown::TextbaseBox || kind == Shown::MenuBox) && f.m_menuLine) {
    const MenuLineEx& line = *f.m_menuLine;
    std::string name;
    tcatfname(line.targetFile, line.targetDir, 128, name);
    b += Text(kind == Shown::MenuBox ? IDS_TARGET_MENU : IDS_TARGET_TEXTBASE) + name + "'";
    name.clear();
    tcatfname(line.iconFile, line.iconDir, 128, name);
    b += Text(IDS_ICON) + name + "'";
    if (kind == Shown::TextbaseBox) {
      // The slot index becomes an element code here and a slot again in DumpInitialElement: index
      // i goes as i + 1, the skeleton as 9. Both places must change together.
      for (uint8_t i = 0; i < MLINIT_COUNT; ++i)
        DumpInitialElement(i == MLINIT_SKELETON ? 9 : i + 1, line, b, static_cast<uint16_t>(IDS_INITIAL_DISPLAY + i));
      if (line.initialAction == MLACT_WINDOW) b += Text(IDS_ACTION_WINDOW, static_cast<int>(line.actionArgument));
      else if (line.initialAction == MLACT_QUERY) b += Text(IDS_ACTION_QUERY, line.queryName);
      else b += Text(IDS_ACTION_NONE);
    }
    txtfPutS(b, file);
    b.clear();
  }

  // 11-12: the query connector and the background.
  if (kind == Shown::Query || kind == Shown::Sets)
    b += Text(IDS_BOOLEAN) + Text((f.m_flags & BOXF_QUERY_OR) ? IDS_OR : (f.m_flags & BOXF_QUERY_NOT) ? IDS_NOT : IDS_AND);
  if (f.m_flags & BOXF_OWN_BACKGROUND) b += Color(IDS_BOX_BG, f.m_backgroundColor);

  // 13: web properties.
  if (kind != Shown::TextbaseBox && kind != Shown::MenuBox) b += Text(IDS_WEB_BOX);
  const uint16_t w = f.m_webFlags;
  const auto entries = [&] {
    if (w & WEB_ENTRY_COUNT) b += Text(IDS_ENTRIES, static_cast<long>(f.m_dropListCount));
  };
  const auto otherWeb = [&] {
    // The drop-list bit has two readings: on a field box it prints as a choices browser, on a
    // query box as a drop list.
    if (kind == Shown::Field && (w & WEB_DROPLIST)) b += Text(IDS_CHOICES_BROWSER);
    else if (w & WEB_PASSWORD) b += Text(IDS_MAKE_PASSWORD) + std::string(kEol);
    else b += Text(IDS_NONE);
  };
  // The three browse aids exclude one another in print: word wheel first, then choices browser,
  // then drop list. A box with 0x0040 and 0x0080 set prints only the word wheel. Without any of
  // them a query box falls back to otherWeb, as the other kinds do.
  if (kind == Shown::Query) {
    if (w & WEB_WORDWHEEL) {
      b += Text(IDS_WORDWHEEL);
      if (w & WEB_TERMS_FIRST) b += Text(IDS_TERMS_FIRST);
    } else if (w & WEB_CHOICES) {
      b += Text(IDS_CHOICES_BROWSER);
      if (w & WEB_TERMS_FIRST) b += Text(IDS_TERMS_FIRST);
      if (w & WEB_AS_LINK) b += Text(IDS_AS_LINK);
      entries();
    } else if (w & WEB_DROPLIST) {
      b += Text(IDS_DROPLIST);
      entries();
    } else {
      otherWeb();
    }
  } else {
    otherWeb();
  }
  b += kEol;
  txtfPutS(b, file);
  b.clear();

  // 14: the content items.
  for (size_t i = 0; i < f.m_items.size(); ++i) DumpContentItem(file, b, f.m_items[i], static_cast<int>(i));
}

// Writes an item as a heading line followed by optional lines for styles, font and colour, begin,
// end and punctuation texts, separator and default text. Each optional line appears only when its
// setting is there.
void CPersistentViewHelper::DumpContentItem(tagTFILE* file, std::string& b, const FBOXITEM& item, int index) {
  // Menu screens take six blanks in place of the letter, the same width as three blanks, a letter,
  // a full stop and a blank, so the item texts line up alike.
  if (m_definitionKind == DEFKIND_MENU_SCREEN) {
    b = "      ";
  } else {
    b = "   ";
    // Letters run from a to z: index 2 gives c, and every index above 25 gives z again.
    b += static_cast<char>('a' + std::min(index, 25));
    b += ". ";
  }
  const auto fieldName = [&] {
    std::string name;
    if (m_dbctx && !lnkGetLinkFieldName(*m_dbctx, item.field, item.linkField, name)) m_dbctx->ErrorDesc().Clear();
    return name;
  };
  switch (item.type) {
    case ITEM_FIELD: b += Text(IDS_ITEM_FIELD) + fieldName(); break;
    case ITEM_LINK_DISPLAY: b += Text(IDS_ITEM_LINK_DISPLAY) + fieldName(); break;
    case ITEM_TEXT:
      if (!item.text.empty()) b += Text(IDS_ITEM_TEXT, item.text);
      break;
    case ITEM_CALC: b += Text(IDS_ITEM_CALC, item.text); break;
    case ITEM_PROMPT: b += Text(IDS_ITEM_PROMPT, item.text); break;
    case ITEM_SETS: b += Text(IDS_ITEM_SETS); break;
    // Other types are taken as variables. A varKind that passes neither test leaves just the
    // lead-in on the line.
    default:
      if (item.varKind >= VAR_DATE && item.varKind <= VAR_NEW_PAGE)
        b += Text(static_cast<uint16_t>(IDS_VAR_DATE + item.varKind - 1));
      else if (item.varKind == VAR_SORT_KEY)
        b += Text(IDS_VAR_SORT_KEY, static_cast<int>(item.varLevel));
      break;
  }
  MarkLineBreaks(b);
  b += kEol;
  txtfPutS(b, file);
  b.clear();

  // Styles, formats and web treatments.
  const uint16_t styles = item.itemFlags, format = item.numberFlags, html = item.webFlags;
  if (styles || format || html) {
    b = Text(IDS_STYLES);
    for (const Word& w : kNumberStyles)
      if (styles & w.bit) b += Text(w.id);
    // Bits 0x0010 to 0x0040 name date formats under 0x0001 and number formats under 0x0002: format
    // 0x0011 adds string 20849, while 0x0012 adds 20852 and 20853.
    if (format & 0x0001)
      for (const Word& w : kDateFormats)
        if (format & w.bit) b += Text(w.id);
    if (format & 0x0002) {
      b += Text(20852);
      for (const Word& w : kNumberFormats)
        if (format & w.bit) b += Text(w.id);
    }
    if (format & 0x0004) b += Text(20858);
    if (format & 0x0008) b += Text(20859);
    for (const Word& w : kHtmlBefore)
      if (html & w.bit) b += Text(w.id);
    // The buffered words are flushed first so that the alternative text follows them in order; the
    // buffer then starts afresh for the words after it. The text does not pass through
    // MarkLineBreaks, so its own line breaks are kept.
    if (!item.fileAltText.empty()) {
      txtfPutS(b, file);
      txtfPutS(item.fileAltText, file);
      b.clear();
    }
    for (const Word& w : kHtmlAfter)
      if (html & w.bit) b += Text(w.id);
    b += kEol;
    txtfPutS(b, file);
    b.clear();
  }
  if (item.font || item.color) {
    if (item.font) b += Text(IDS_ITEM_FONT) + FormatFontDescription(item.font);
    if (item.color) b += Color(IDS_ITEM_COLOR, item.color);
    b += kEol;
    txtfPutS(b, file);
    b.clear();
  }
  const std::pair<uint16_t, const std::string*> texts[] = {
      {IDS_BEGIN, &item.beginText}, {IDS_END, &item.endText}, {IDS_PUNCTUATE, &item.punctuation}};
  const auto line = [&](uint16_t id, const std::string& text) {
    b = Text(id, text);
    MarkLineBreaks(b);
    b += kEol;
    txtfPutS(b, file);
    b.clear();
  };
  for (auto [id, text] : texts)
    if (!text->empty()) line(id, *text);
  // A separator of the one byte 0x1F is the default separator, not a text.
  // Our definitions store no separator as an empty text, so an empty one
  // is absent and writes no line either.
  if (!item.separator.empty() && item.separator[0] != kDefaultSeparator) line(IDS_SEPARATE, item.separator);
  if (!item.defaultText.empty()) line(IDS_DEFAULT, item.defaultText);
}

// Element 9 is the skeleton and the others are slot + 1, so element 3 reads slot 2. The caller
// must keep to 9 or to 1 and up: 0 would wrap to a huge index.
void CPersistentViewHelper::DumpInitialElement(int element, const MenuLineEx& line, std::string& b, uint16_t id) {
  TBOBJINFO info;
  const size_t slot = element == 9 ? MLINIT_SKELETON : static_cast<size_t>(element - 1);
  info.Unpack(line.initial[slot]);
  std::string name;
  // OBJF_NONE is tested first: such a reference gets its words from SetFromFlags, by the element
  // code. An empty reference, or one with no name, prints IDS_NONE.
  if (info.flags & OBJF_NONE) {
    if (g_engineCtx) info.SetFromFlags(*g_engineCtx, element);
    name = info.name;
  } else if ((info.flags & OBJF_EMPTY) || info.name.empty()) {
    name = Text(IDS_NONE);
  } else {
    name = info.name;
  }
  b += Text(id, name);
}

// The kind is tested before the key count, because unsorted, relevance and textbase order print
// one line and no keys. Keys, alternates and merged fields follow only for another kind that has
// at least one key.
void CPersistentViewHelper::DumpSortOrder(tagTFILE* file, std::string& b) {
  const SORTDESC& s = m_sort;
  b = Text(IDS_SORT);
  const auto keyLine = [&](const SORTFLDID& key) {
    b += "    " + SortKeyName(key);
    b += kEol;
  };
  if (s.kind == SORTK_UNSORTED) b += Text(IDS_UNSORTED);
  else if (s.kind == SORTK_RELEVANCE) b += Text(IDS_RELEVANCE);
  else if (s.kind == SORTK_TEXTBASE) b += Text(IDS_TEXTBASE_SORT);
  else if (s.keyCount == 0) b += Text(IDS_NO_SORT);
  else {
    // The loop stops at the smaller of the stored count and the array's size, so a count that is
    // too large cannot read past the end; the loops for alternates and merged fields do the same.
    for (size_t i = 0; i < std::min<size_t>(s.keyCount, s.keys.size()); ++i) keyLine(s.keys[i]);
    b += Text(IDS_IF_EMPTY);
    b += s.kind == SORTK_FIELDS_OMIT ? Text(IDS_OMIT) : std::string("??\r\n");
    if (s.alternateCount) {
      b += Text(IDS_ALTERNATES);
      for (size_t i = 0; i < std::min<size_t>(s.alternateCount, s.alternates.size()); ++i) keyLine(s.alternates[i]);
    }
    if (s.interfileCount) {
      b += Text(IDS_MERGED);
      for (size_t i = 0; i < std::min<size_t>(s.interfileCount, s.interfile.size()); ++i) keyLine(s.interfile[i]);
    }
  }
  txtfPutS(b, file);
  b.clear();
}

void CPersistentViewHelper::DumpPageInfo(tagTFILE* file, std::string& b) {
  // Page sizes are stored in the form's units like every other size, so
  // they are divided as the boxes are.
  const PAGESETUP& p = Context().pageSetup;
  const double hd = HorizontalDivisor(m_horizontalUnits), vd = VerticalDivisor(m_verticalUnits);
  // Appends one labelled size line. The caller picks the divisor by axis, since widths and heights
  // may be kept in different units: 1100 prints as 11.00 with divisor 100 and as 110.00 with 10.
  const auto size = [&](uint16_t id, int16_t value, double divisor) {
    b += Text(id) + Decimal(value / divisor);
    b += kEol;
  };
  const bool labels = m_layoutKind == LAYOUT_LABELS;
  b = Text(labels ? IDS_LABEL_INFO : IDS_PAGE_INFO);
  size(IDS_PAGE_HEIGHT, static_cast<int16_t>(p.pageHeight), vd);
  size(IDS_PAGE_WIDTH, static_cast<int16_t>(p.pageWidth), hd);
  if (labels) {
    b += Text(IDS_ACROSS, static_cast<int>(p.LabelsAcross()));
    b += Text(IDS_DOWN, static_cast<int>(p.LabelsDown()));
    // On label forms two margin fields do other work: bottomMargin holds the label width and
    // rightMargin its height. So bottomMargin is divided by the horizontal divisor and rightMargin
    // by the vertical one, the reverse of the page branch below.
    size(IDS_LABEL_WIDTH, static_cast<int16_t>(p.bottomMargin), hd);
    size(IDS_LABEL_HEIGHT, static_cast<int16_t>(p.rightMargin), vd);
    size(IDS_TOP_MARGIN, static_cast<int16_t>(p.topMargin), vd);
    size(IDS_LEFT_MARGIN, static_cast<int16_t>(p.leftMargin), hd);
  } else {
    size(IDS_TOP_MARGIN, static_cast<int16_t>(p.topMargin), vd);
    size(IDS_BOTTOM_MARGIN, static_cast<int16_t>(p.bottomMargin), vd);
    size(IDS_LEFT_MARGIN, static_cast<int16_t>(p.leftMargin), hd);
    size(IDS_RIGHT_MARGIN, static_cast<int16_t>(p.rightMargin), hd);
    b += Text(IDS_START_PAGE, static_cast<int>(static_cast<int16_t>(p.firstPage)));
    b += "    ";
    // The flag prints as a negation: IDS_DO_NOT goes in front of IDS_BREAK_RECORD, which is
    // written either way.
    if (p.flags & PAGE_BREAK_REC) b += Text(IDS_DO_NOT);
    b += Text(IDS_BREAK_RECORD);
    if (p.flags & PAGE_NEW_AT_REC) b += Text(IDS_NEW_PAGE_RECORD);
    if (p.flags & PAGE_NEW_AT_SORT) b += Text(IDS_NEW_PAGE_SORT);
  }
  b += Text(IDS_ORIENTATION) + Text((p.flags & PAGE_LANDSCAPE) ? IDS_LANDSCAPE : IDS_PORTRAIT);
  txtfPutS(b, file);
  b.clear();
}

// Writes the script text as it stands, with its own line breaks; a language other than
// SCRIPT_VBSCRIPT is named by IDS_JSCRIPT. A definition without a script leaves no heading.
void CPersistentViewHelper::DumpScript(tagTFILE* file, std::string& b) {
  const CFormObjCtx& ctx = Context();
  if (ctx.scriptText.empty()) return;
  b = Text(IDS_SCRIPT) + Text(ctx.scriptLanguage == SCRIPT_VBSCRIPT ? IDS_VBSCRIPT : IDS_JSCRIPT);
  b += ctx.scriptText;
  b += kEol;
  txtfPutS(b, file);
  b.clear();
}

// The four blanks indent only the first line of the head text, which is written unchanged.
void CPersistentViewHelper::DumpHeadAdditions(tagTFILE* file, std::string& b) {
  const CFormObjCtx& ctx = Context();
  if (ctx.headText.empty()) return;
  b = Text(IDS_HEAD) + "    " + ctx.headText;
  txtfPutS(b, file);
  b.clear();
}

void CPersistentViewHelper::DumpSeamIncludes(tagTFILE* file, std::string& b) {
  const CFormObjCtx& ctx = Context();
  bool any = false;
  // Slots 1 to 6 are read and index 0 is passed over, so both arrays need at least seven entries.
  // One number or text is enough to bring out the whole part.
  for (size_t n = 1; n <= 6; ++n) any |= ctx.includeNumbers[n] != 0 || !ctx.includeTexts[n].empty();
  if (!any) return;
  b = Text(IDS_SEAMS);
  b += kEol;
  for (size_t n = 1; n <= 6; ++n) {
    // All six lines are written then, the unused ones too, with an empty text and
    // IDS_SEAM_DEFAULT. The closing word depends on the number alone, not on whether the slot has
    // a text.
    b += Text(IDS_SEAM, static_cast<int>(n), ctx.includeTexts[n],
              Text(ctx.includeNumbers[n] ? IDS_SEAM_OVERRIDE : IDS_SEAM_DEFAULT));
    b += kEol;
  }
  txtfPutS(b, file);
  b.clear();
}
