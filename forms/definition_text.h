// Form definitions as text: the line-oriented export format of forms
// (".xpf") and query screens (".xpq"), beside the stored codec of
// form_definition.h. A file holds one or more definitions, each starting
// with a line "fname=<name>"; a line holds blank-separated items, each a
// keyword, optionally "=" and a value. Texts that may hold line breaks are
// written on one physical line with the line-break substitute U+00B6.
//
// This file holds the format itself, without Qt and without windows: the
// keyword table and its tokenizer, the letter tables, numbers, field
// references, the writer of one definition (desWriteDefinitionText) and
// the reader that turns the lines of a file into definitions
// (CDefinitionTextReader). The form windows' helper runs them against a
// textbase (CPersistentViewHelper::ExportDefinitionText and
// ImportDefinitionText, definition_text_helper.cpp). Every read is bounded
// by the line it reads and the field it fills; the reader is fuzzed
// (tests/fuzz/definition_text_fuzz.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "engine/objinfo.h"
#include "forms/form_definition.h"

class CDBCtx;

// Tokens of desNextDefinitionKeyword: 0 to 130 the entries of the keyword
// table, then these.
enum : int {
  DTK_FNAME = 0, DTK_FDESC, DTK_USAGE, DTK_HIGHLIGHT, DTK_SHOW_PARAG, DTK_XLATE_UNDERBAR, DTK_SHOW_QOPS,
  DTK_H_UNITS, DTK_V_UNITS, DTK_H_GRID, DTK_V_GRID, DTK_REC_SP, DTK_BOX_TYPE, DTK_ANCHOR, DTK_ABOX, DTK_LEFT,
  DTK_TOP, DTK_WIDTH, DTK_MIN, DTK_MAX, DTK_LABEL, DTK_BORDER, DTK_SCROLLBAR, DTK_SHOW_LABEL, DTK_LABEL_LOC,
  DTK_LABEL_WIDTH, DTK_LABEL_FONT, DTK_LABEL_COLOR, DTK_NEWLINES, DTK_INDENT, DTK_JUSTIFY, DTK_QUERY_OP,
  DTK_TAB_ORDER, DTK_TAB_SKIP, DTK_ITEM_FIELD, DTK_ITEM_LFIELD, DTK_ITEM_TEXT, DTK_ITEM_CALC, DTK_ITEM_PR_TEXT,
  DTK_ITEM_VAR, DTK_ITEM_SORT_KEY, DTK_ITEM_SETS, DTK_FFLAGS, DTK_MFLAGS, DTK_DECIMALS, DTK_ITEM_FONT,
  DTK_ITEM_COLOR, DTK_BEGIN, DTK_END_TEXT, DTK_PUNCT, DTK_SEP, DTK_DEFAULT, DTK_SORT_FLD, DTK_SORT_FLAGS,
  DTK_EMPTY, DTK_ALT_SORT, DTK_MERGE_FLD, DTK_NO_SORT, DTK_TB_SORT, DTK_PAGE_WIDTH, DTK_PAGE_HEIGHT,
  DTK_PAGE_TOP, DTK_PAGE_BOT, DTK_PAGE_LEFT, DTK_PAGE_RIGHT, DTK_LBL_WIDTH, DTK_LBL_HEIGHT, DTK_LBL_NACROSS,
  DTK_LBL_NDOWN, DTK_BREAK_REC, DTK_NEW_PAGE_AT_REC, DTK_NEW_PAGE_AT_SORT, DTK_LANDSCAPE, DTK_MARGIN_BOXES,
  DTK_REPORT_BOXES, DTK_PAGE, DTK_FONTS, DTK_SORT, DTK_LABELS, DTK_TEXTBASE, DTK_FONT_NDX, DTK_FONT_NAME,
  DTK_FONT_PARMS, DTK_TYPE, DTK_ITEM_TBMENU, DTK_REMOVE_PATH, DTK_HTML_OPTIONS, DTK_WFLAGS, DTK_WURLTEXT,
  DTK_LEADLOGO, DTK_TRAILLOGO, DTK_BORDERWIDTH, DTK_USEMAXRECS, DTK_MAXRECS, DTK_USEPASSWORD, DTK_USEBOOL,
  DTK_USERECSEP, DTK_RULEHEIGHT, DTK_RULEWIDTH, DTK_RULEALIGN, DTK_WWWFLAGS, DTK_WBGCOLOR, DTK_WBGIMAGE,
  DTK_WDROPLISTCNT, DTK_CGI_OPTIONS, DTK_PAGE_START, DTK_UNUSED_106, DTK_REPORT_FORM, DTK_DISPLAY_FORM,
  DTK_EDIT_FORM, DTK_NO_REPORT_LIST, DTK_NO_DISPLAY_LIST, DTK_NO_EDIT_LIST, DTK_NAV_BUTTONS, DTK_WEBFLAGS,
  DTK_OBJ_TYPE, DTK_CLASS_TYPE, DTK_HEIGHT, DTK_SIZE2C, DTK_NOSPACE, DTK_BKG_COLOR, DTK_FM_BKG_COLOR,
  DTK_BOXNAME, DTK_FSCRIPTL, DTK_FSCRIPT, DTK_FILEALTTEXT, DTK_PATCH_SCRIPT, DTK_RELEVANCE_SORT,
  DTK_WPADDHEAD, DTK_SEAM_INCLUDES, DTK_LINKTB_DISPLAYFIELD,
  DTK_UNRECOGNISED = 131,  // a word no entry matches
  DTK_BOX_OPENER = 132,    // "[n]"
  DTK_ITEM_OPENER = 133,   // "(n)"
  DTK_LINE_END = 134,      // no word left on the line
};

// The keyword table, in token order; entry 106 is empty and never matches.
extern const std::array<std::string_view, 131> desDefinitionKeywords;

// The next token of `line` from `pos` on: blanks skipped; "[" and "(" move
// past the next "]" or ")" (an opener without its closer takes the rest of
// the line); otherwise the word runs to a blank, "=" or line feed and is
// looked up without regard to ASCII case. `pos` then stands after the word
// and after one "=" that follows it.
int desNextDefinitionKeyword(std::string_view line, size_t& pos);

// The line-break substitute: every CR LF pair and every lone CR or LF
// becomes U+00B6 on writing; every U+00B6 becomes CR LF on reading.
std::string desEncodeLineBreaks(std::string_view text);
std::string desDecodeLineBreaks(std::string_view text);

// Resolves a field reference as the text format and the mail data sources
// write it, against the context's primary textbase:
//   "Title"              a field of the textbase itself (link field 0);
//   "Name@Publisher"     field Name of the textbase that link field
//                        Publisher leads to;
//   "#2@Publisher"       field 2 of that linked textbase.
// Blanks around the reference are ignored; names compare as field names
// do. Answers true with both numbers set when the field is found; false
// with both 0 otherwise (an unknown link field, a linked textbase that
// cannot be opened, an unknown field). Nothing is left pending.
bool desParseFieldRef(CDBCtx& dbctx, std::string_view text, uint16_t& field, uint16_t& linkField);

// One definition as the text format carries it: the element (name,
// description, storage and usage flags) and the definition.
struct DEFTEXTDEF {
  TBOBJINFO element;
  FORMDEF def;
  // What the reader found besides.
  bool patchScript = false;       // "patch_script": only the script is meant
  bool scriptSeen = false;        // "fscript" was read
  int tokenCount = 0;             // the definition's keywords, "fname" included
};

// The query screen's password byte in the HTML options record (the record
// keeps the navigation buttons, record limit, password and Boolean bytes of
// query screens at 9 to 13).
constexpr size_t kHtmlPasswordAt = 12;

// What the writer needs besides the definition.
struct DEFTEXTWRITEOPTS {
  uint8_t definitionKind = 1;     // 1 form, 2 query screen
  std::string textbaseName;       // "textbase="
  // The reference of a field (and link field) as desParseFieldRef reads it.
  std::function<std::string(uint16_t field, uint16_t linkField)> fieldRef;
  // The name of the initial web form of web settings reference `i`
  // (WEBPUBSETTINGS::kDisplayForm ...), none when it names no stored form.
  std::function<std::optional<std::string>(const WEBPUBSETTINGS&, size_t i)> webForm;
};

// One definition as text, CR LF between its lines; no line end after the
// last line.
std::string desWriteDefinitionText(const DEFTEXTDEF& source, const DEFTEXTWRITEOPTS& opts);

// What the reader needs of its surroundings.
struct DEFTEXTREADOPTS {
  bool queryScreen = false;       // item texts are kept whole (else cut to 4096 characters)
  bool textbaseHasPassword = false;  // "usepassword" is taken
  std::vector<LOGFONT> defaultFonts;  // the fonts a definition starts with
  // The start of every definition (the helper's reset); may be empty.
  std::function<void(DEFTEXTDEF&)> startDefinition;
  // Field references; none resolves without it.
  std::function<bool(std::string_view text, uint16_t& field, uint16_t& linkField)> resolve;
  // The textbase's current web element choices ("cgi_options:"), into the
  // web settings block; may be empty.
  std::function<void(WEBPUBSETTINGS&)> resetWebChoices;
  // "display_form", "report_form", "edit_form": reference `i` names a form.
  std::function<void(WEBPUBSETTINGS&, size_t i, const std::string& name)> nameWebForm;
  // A word not understood, with the rest of its line: false stops reading.
  std::function<bool(const std::string& rest)> unrecognised;
  // A definition read to its end (or cut short by a stop).
  std::function<void(DEFTEXTDEF&)> store;
};

// A source of lines: the next read of at most 4175 characters into `out`;
// 0 for a whole line, 1 when the physical line goes on in the next read,
// -1 at the end.
using DEFTEXTLINES = std::function<int(std::string& out)>;

// The characters of one read (the engine's line buffer of 4176 bytes).
constexpr size_t kDefinitionTextRead = 4175;

class CDefinitionTextReader {
 public:
  explicit CDefinitionTextReader(const DEFTEXTREADOPTS& opts) : opts_(opts) {}
  // Reads every definition the lines hold, handing each to `store`;
  // answers the number of "fname" keywords met.
  int Run(const DEFTEXTLINES& lines);

 private:
  struct Cursor;
  bool Token(int token, Cursor& c);
  void Begin(std::string name);
  void Finish();
  std::string RestOfLine(Cursor& c, size_t cap);
  BOXDEF& Box();
  FBOXITEM& Item();
  void FieldItem(Cursor& c, uint8_t kind);
  void SortSlot(Cursor& c, int which);

  const DEFTEXTREADOPTS& opts_;
  const DEFTEXTLINES* lines_ = nullptr;
  bool started_ = false;
  DEFTEXTDEF cur_;
  int found_ = 0;
  std::vector<BOXDEF>* list_ = nullptr;   // the list the last list header chose
  BOXDEF* box_ = nullptr;
  FBOXITEM* item_ = nullptr;
  BOXDEF scratchBox_;                      // takes box keywords with no current box
  BOXDEF dropBox_;                         // a box before any list header
  FBOXITEM scratchItem_;
  std::string pendingAltText_;             // "wURLText"
  SORTFLDID* lastSlot_ = nullptr;
  bool fontsReplaced_ = false;
};
