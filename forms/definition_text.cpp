// Form definitions as text: the keyword table, the tokenizer, the letter
// tables, field references, and the writer and reader of one definition.
// See definition_text.h for the format.
#include "forms/definition_text.h"

#include <algorithm>
#include <cstdio>

#include "forms/form_units.h"

// The position of a word in this table is its token number: desNextDefinitionKeyword returns the
// index and CDefinitionTextReader::Token switches on it as a DTK_ value. Inserting, removing or
// reordering an entry therefore shifts every token behind it, and the enumeration must move with
// it. The empty entry keeps its position and matches no word. Headings carry their colon, because
// the tokenizer ends a word at a blank, "=" or line feed, not at a colon.
const std::array<std::string_view, 131> desDefinitionKeywords = {
    "fname", "fdesc", "usage", "highlight", "show_parag", "xlate_underbar", "show_qops", "h_units", "v_units",
    "h_grid", "v_grid", "rec_sp", "box_type", "anchor", "abox", "left", "top", "width", "min", "max", "label",
    "border", "scrollbar", "show_label", "label_loc", "label_width", "label_font", "label_color", "newlines",
    "indent", "justify", "query_op", "tab_order", "tab_skip", "item_field", "item_lfield", "item_text",
    "item_calc", "item_pr_text", "item_var", "item_sort_key", "item_sets", "fFlags", "mFlags", "decimals",
    "item_font", "item_color", "begin", "end", "punct", "sep", "default", "sort_fld", "sort_flags", "empty",
    "alt_sort", "merge_fld", "no_sort", "tb_sort", "page_width", "page_height", "page_top", "page_bot",
    "page_left", "page_right", "lbl_width", "lbl_height", "lbl_nacross", "lbl_ndown", "break_rec",
    "new_page_at_rec", "new_page_at_sort", "landscape", "margin_boxes:", "report_boxes:", "page:", "fonts:",
    "sort:", "labels:", "textbase", "font_ndx", "font_name", "font_parms", "type", "item_tbmenu", "remove_path",
    "html_options:", "wFlags", "wURLText", "leadlogo", "traillogo", "borderwidth", "usemaxrecs", "maxrecs",
    "usepassword", "usebool", "userecsep", "ruleheight", "rulewidth", "rulealign", "wwwFlags", "wBgColor",
    "wBgImage", "wDropListCnt", "cgi_options:", "page_start", "", "report_form", "display_form", "edit_form",
    "no_report_list", "no_display_list", "no_edit_list", "nav_buttons", "webFlags", "obj_type", "class_type",
    "height", "size2c", "nospace", "bkg_color", "fm_bkg_color", "boxname", "fscriptl", "fscript",
    "fileAltText", "patch_script", "relevance_sort", "wpAddHEAD", "seam_includes:", "linktb_displayfield",
};

namespace {

constexpr std::string_view kPilcrow = "\xC2\xB6";  // U+00B6, the line-break substitute
constexpr std::string_view kUndefined = "UNDEFINED: ";
// These limits count characters, not bytes, because CutChars applies them; the reader cuts before
// it turns pilcrows back into line breaks, so a line break uses up one character.
constexpr size_t kItemTextChars = 4096;
constexpr size_t kNameChars = 50;
constexpr size_t kDescriptionChars = 200;
constexpr size_t kPromptChars = 100;
constexpr size_t kFaceChars = 31;
// The element flags that usage= may replace. Bits outside this mask survive the reading of a usage
// list.
constexpr uint16_t kUsageMask = OBJF_DISPLAY | OBJF_EDIT | OBJF_REPORT | OBJF_REPORT_PRINT | OBJF_WEB | OBJF_WEB_ONLY;

// One letter and the value it stands for. A table is used either as bits (LettersOf and OrList
// combine entries) or as codes (FindValue and Code deal with one whole value), and the two uses
// must not be mixed up.
struct Letter {
  char c;
  uint16_t v;
};
using Letters = std::initializer_list<Letter>;

// The letter tables, each in the order the writer writes its letters.
constexpr Letter kUsage[] = {{'D', 0x100}, {'E', 0x200}, {'R', 0x400}, {'P', 0x800}, {'H', 0x8000}, {'X', 0x2000}};
// A code table although the values are single bits: the writer looks for an exact match and the
// reader lets a later letter replace an earlier one, so a box has one area.
constexpr Letter kArea[] = {{'R', 1},     {'P', 2},     {'H', 16},     {'T', 32},     {'1', 64},
                            {'2', 128},   {'3', 256},   {'4', 512},    {'5', 1024},   {'6', 2048},
                            {'7', 4096},  {'8', 8192},  {'9', 16384},  {'0', 32768}};
constexpr Letter kItemFlags[] = {{'N', 0x1}, {'R', 0x2}, {'A', 0x400}, {'L', 0x800}, {'C', 0x20}, {'U', 0x4}, {'I', 0x1000}};
// The digits share bits with Z, T and L: 0x20 is '1' beside D but 'Z' beside N. Reading can OR the
// letters blindly, but writing cannot use LettersOf here, as 0x21 would come out as "D1Z" instead
// of "D1". Item() picks the letters by hand for that reason.
constexpr Letter kFormatFlags[] = {{'D', 0x1},  {'1', 0x20}, {'2', 0x10},  {'3', 0x40}, {'N', 0x2},  {'T', 0x10},
                                   {'Z', 0x20}, {'L', 0x40}, {'R', 0x80},  {'P', 0x100}, {'C', 0x4}, {'O', 0x8}};
constexpr Letter kBoxWeb[] = {{'B', 0x40}, {'D', 0x80}, {'I', 0x1000}, {'L', 0x2000}, {'R', 0x100}, {'T', 0x200}, {'P', 0x400}};
constexpr Letter kItemWeb[] = {{'H', 0x1},   {'F', 0x2},   {'T', 0x4},    {'I', 0x8},    {'K', 0x10},
                               {'L', 0x20},  {'M', 0x40},  {'X', 0x80},   {'S', 0x100},  {'U', 0x200},
                               {'N', 0x400}, {'E', 0x800}, {'D', 0x1000}, {'W', 0x2000}};
constexpr Letter kBoxKind[] = {{'F', 1}, {'L', 2}, {'P', 4}, {'B', 0x10}, {'M', 0x20}, {'I', 0x40}, {'R', 0x80}, {'K', 0x100}};
constexpr Letter kBoxType[] = {{'F', 1},    {'Q', 2},     {'M', 4},     {'L', 8},     {'P', 0x10}, {'S', 0x20},
                               {'B', 0x40}, {'X', 0x80},  {'I', 0x100}, {'R', 0x200}, {'K', 0x400}};
// Read as bits, so "L1" gives 0x8 | 0x20 = 0x28. O is a known letter that adds nothing. The writer
// does not use this table but spells the positions out in Box().
constexpr Letter kLabelLoc[] = {{'T', 0x1}, {'C', 0x2}, {'R', 0x4}, {'L', 0x8}, {'O', 0}, {'1', 0x20}, {'2', 0x40}};
constexpr Letter kNewlines[] = {{'I', 0x8}, {'W', 0x10}};
constexpr Letter kJustify[] = {{'R', 0x20}, {'C', 0x40}, {'F', 0x80}};
constexpr Letter kQueryOp[] = {{'O', 0x200}, {'N', 0x400}};
constexpr Letter kSortFlags[] = {{'R', 0x1}, {'E', 0x2}, {'L', 0x4}};
// This bit is ORed into the sort kind itself; it has no field of its own.
constexpr Letter kEmpty[] = {{'O', 2}};
constexpr Letter kPageOptions[] = {{'I', 0x2}, {'C', 0x4}, {'S', 0x8}, {'X', 0x10}};
constexpr Letter kHUnits[] = {{'I', 1}, {'M', 2}, {'P', 3}};
constexpr Letter kVUnits[] = {{'I', 1}, {'M', 2}, {'P', 3}, {'L', 4}};
// L stands for 0, which works for a code but would be skipped by LettersOf, so this table must
// stay a code table.
constexpr Letter kAnchor[] = {{'L', 0}, {'F', 1}, {'B', 2}};
// The values 1 to 7 are the range Item() tests before it writes item_var= with a letter.
constexpr Letter kVariable[] = {{'D', 1}, {'T', 2}, {'P', 3}, {'N', 4}, {'C', 5}, {'X', 6}, {'S', 7}};
constexpr Letter kDesignKind[] = {{'F', 1}, {'T', 2}, {'L', 3}, {'Q', 4}, {'M', 5}};
constexpr Letter kRuleAlign[] = {{'C', 0}, {'L', 1}, {'R', 2}};
constexpr Letter kNavigation[] = {{'T', 1}, {'B', 2}, {'A', 3}};

// Case matters for letters, unlike for keywords. Null means an unknown letter, which OrList and
// Code pass over without an error.
template <size_t N>
const Letter* Find(const Letter (&table)[N], char c) {
  for (const Letter& l : table)
    if (l.c == c) return &l;
  return nullptr;
}
// Compares the whole value, so a combination of bits finds nothing while an entry with value 0 can
// be found. The first match wins.
template <size_t N>
const Letter* FindValue(const Letter (&table)[N], uint16_t v) {
  for (const Letter& l : table)
    if (l.v == v) return &l;
  return nullptr;
}
// The letters of the set bits, in table order.
template <size_t N>
std::string LettersOf(const Letter (&table)[N], uint16_t bits) {
  std::string out;
  // Entries of value 0 are left out because the bit test would be true for them whatever the flags
  // hold. An entry of several bits would need all of them set.
  for (const Letter& l : table)
    if (l.v != 0 && (bits & l.v) == l.v) out += l.c;
  return out;
}

bool IsAsciiAlnum(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
// The sizes are compared first because std::equal is given no end for the second range and would
// run past a shorter word.
bool SameKeyword(std::string_view a, std::string_view b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return AsciiLower(x) == AsciiLower(y);
         });
}

// Strips blanks only; tabs and other white space stay. Text of nothing but blanks gives an empty
// string.
std::string Trim(std::string_view s) {
  const size_t b = s.find_first_not_of(' ');
  if (b == std::string_view::npos) return {};
  const size_t e = s.find_last_not_of(' ');
  return std::string(s.substr(b, e - b + 1));
}

// The first `chars` characters of UTF-8 text.
std::string CutChars(std::string_view s, size_t chars) {
  size_t at = 0, n = 0;
  while (at < s.size() && n < chars) {
    // Takes one byte and then its continuation bytes (10xxxxxx), so the cut falls between
    // characters. With a limit of 1, a text starting with a two-byte letter keeps both bytes. The
    // loop ends early when the text is shorter than the limit.
    ++at;
    while (at < s.size() && (static_cast<uint8_t>(s[at]) & 0xC0) == 0x80) ++at;
    ++n;
  }
  return std::string(s.substr(0, at));
}

// Two bytes, low one first: 0x34 followed by 0x12 reads as 0x1234. SetHtml16 must keep the same
// order.
uint16_t Html16(const HTMLOPTIONS& h, size_t at) { return static_cast<uint16_t>(h.bytes[at] | (h.bytes[at + 1] << 8)); }
void SetHtml16(HTMLOPTIONS& h, size_t at, uint16_t v) {
  h.bytes[at] = static_cast<uint8_t>(v);
  h.bytes[at + 1] = static_cast<uint8_t>(v >> 8);
}
// The colour occupies bytes 15 to 18, lowest byte first.
void SetHtmlColor(HTMLOPTIONS& h, uint32_t v) {
  for (int i = 0; i < 4; ++i) h.bytes[15 + i] = static_cast<uint8_t>(v >> (8 * i));
}

// The narrowest box: 0.40 inch in the form's horizontal unit.
int16_t LeastWidth(uint8_t units) {
  int16_t least = 40;
  frmConvertUnitsShort(least, 1, units);
  return least;
}

// A box as the reader starts it: a field box of the record area, as narrow
// as a box may be, until its keywords say otherwise.
BOXDEF NewBox(uint8_t horizontalUnits) {
  // The width depends on the units known when the box is opened. Finish raises it again if
  // h_units= arrives after the box.
  BOXDEF box;
  box.m_kind = BOXK_FIELD;
  box.m_type = BOXT_FIELD;
  box.m_area = BOXA_RECORD;
  box.m_width = LeastWidth(horizontalUnits);
  return box;
}

}  // namespace

// Scans one word from pos and leaves pos where its value begins. On "  width=120 top=5" it returns
// 17, the index of "width", with pos on the '1' of 120. The caller must then consume the value, or
// the next call takes "120" for a keyword.
int desNextDefinitionKeyword(std::string_view line, size_t& pos) {
  while (pos < line.size() && line[pos] == ' ') ++pos;
  if (pos >= line.size()) return DTK_LINE_END;
  const char c = line[pos];
  // The number between the brackets is not looked at: the reader numbers boxes and items by their
  // order. With no closing bracket the rest of the line is swallowed.
  if (c == '[' || c == '(') {
    const size_t close = line.find(c == '[' ? ']' : ')', pos);
    pos = close == std::string_view::npos ? line.size() : close + 1;
    return c == '[' ? DTK_BOX_OPENER : DTK_ITEM_OPENER;
  }
  const size_t start = pos;
  while (pos < line.size() && line[pos] != ' ' && line[pos] != '=' && line[pos] != '\n') ++pos;
  const std::string_view word = line.substr(start, pos - start);
  // An "=" is consumed only when it directly follows the word. In "width =5" the word ends at the
  // blank, and the next call meets the "=" alone and gives up the line.
  if (pos < line.size() && line[pos] == '=') ++pos;
  if (word.empty()) {
    // A lone "=" or a line feed: nothing more is read from this line.
    pos = line.size();
    return DTK_LINE_END;
  }
  // The empty entry is skipped explicitly, so its index cannot be returned for a word.
  for (size_t i = 0; i < desDefinitionKeywords.size(); ++i)
    if (!desDefinitionKeywords[i].empty() && SameKeyword(word, desDefinitionKeywords[i])) return static_cast<int>(i);
  // Here pos is already past the word, so a caller that goes on after an unknown word still makes
  // progress.
  return DTK_UNRECOGNISED;
}

// Keeps a value on one line, as many keywords take everything up to the line's end as their value.
// CR LF, a lone CR and a lone LF each become one pilcrow, so "a", CR LF, LF, "b" gives two
// pilcrows between the letters.
std::string desEncodeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      // Steps over the LF of a CR LF pair; otherwise the next round would write a second pilcrow
      // for the same break.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      out += kPilcrow;
    } else if (c == '\n') {
      out += kPilcrow;
    } else {
      out += c;
    }
  }
  return out;
}

// Each pilcrow becomes CR LF, whichever kind of break it was written from, so a text with lone
// line feeds comes back with CR LF.
std::string desDecodeLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text.substr(i, kPilcrow.size()) == kPilcrow) {
      out += "\r\n";
      // The pilcrow is two bytes long and the loop adds one itself, so the rest is added here.
      i += kPilcrow.size() - 1;
    } else {
      out += text[i];
    }
  }
  return out;
}

// --- Writing ------------------------------------------------------------------------

namespace {

// Builds the text of one definition by appending to out_. It holds references to the source and
// the options, which must outlive it, and it serves for a single Write. qs_ marks definition kind
// 2, a query screen, which leaves out usage, sort and page settings.
class CTextWriter {
 public:
  CTextWriter(const DEFTEXTDEF& src, const DEFTEXTWRITEOPTS& opts)
      : src_(src), def_(src.def), form_(src.def.form), opts_(opts), qs_(opts.definitionKind == 2) {}

  // The order of the parts matters to the reader. fname= must come first, since it ignores words
  // before it; fonts must precede the boxes, since a font number is accepted only if that font is
  // already known; and a box heading must precede its boxes, as boxes met before any heading are
  // dropped. Each part starts with its own line break, which also ends the value before it.
  std::string Write() {
    Header();
    Fonts();
    Html();
    Cgi();
    Seams();
    // The heading is left out when there are no margin boxes, while report_boxes: is always
    // written.
    if (!def_.marginBoxes.empty()) {
      out_ += "\r\nmargin_boxes:";
      Boxes(def_.marginBoxes);
    }
    out_ += "\r\nreport_boxes:";
    Boxes(def_.recordBoxes);
    if (!qs_) {
      Sort();
      Page();
    }
    out_ += "\r\n";
    if (!form_.script.empty()) {
      Add("\r\nfscriptl=%u\r\n", form_.scriptLanguage);
      out_ += "\r\n  fscript=" + desEncodeLineBreaks(form_.script);
    }
    if (!form_.headText.empty()) out_ += "\r\nwpAddHEAD=" + desEncodeLineBreaks(form_.headText);
    // out_ is a member, so without std::move the whole text would be copied. The writer is spent
    // afterwards.
    return std::move(out_);
  }

 private:
  template <class... A>
  void Add(const char* format, A... args) {
    // Meant for keywords and numbers. snprintf returns the length it wanted, not the length it
    // wrote, so the append is limited to the 159 characters the buffer can hold. Texts of free
    // length are appended to out_ directly instead.
    char buffer[160];
    const int n = std::snprintf(buffer, sizeof buffer, format, args...);
    if (n > 0) out_.append(buffer, std::min<size_t>(static_cast<size_t>(n), sizeof buffer - 1));
  }
  template <size_t N>
  void Letter(const ::Letter (&table)[N], uint16_t v) {
    // An unknown value writes no letter and leaves the keyword with an empty value, for which the
    // reader's Code returns its fallback.
    if (const ::Letter* l = FindValue(table, v)) out_ += l->c;
  }
  // The name of a field comes from the caller; with no callback the reference is written empty.
  std::string Ref(uint16_t field, uint16_t link) const { return opts_.fieldRef ? opts_.fieldRef(field, link) : std::string(); }

  void Header() {
    out_ += "fname=" + desEncodeLineBreaks(src_.element.name);
    out_ += "\r\n  textbase=" + opts_.textbaseName;
    out_ += "\r\n  fdesc=" + desEncodeLineBreaks(src_.element.description);
    // Kind 0 has no letter, so the whole line is left out and the reader keeps the kind it started
    // with.
    if (form_.layoutKind != 0) {
      out_ += "\r\n  type=";
      Letter(kDesignKind, form_.layoutKind);
    }
    if (!qs_) {
      // These options can share the line because a usage list ends at the first blank, unlike name
      // or description, which run to the end of the line.
      out_ += "\r\n  usage=" + LettersOf(kUsage, src_.element.flags);
      if (form_.options & FORMO_HIGHLIGHT) out_ += " highlight";
      if (form_.options & FORMO_SHOW_PARAG) out_ += " show_parag";
      if (form_.options & FORMO_XLATE_UNDERBAR) out_ += " xlate_underbar";
      if (form_.options & FORMO_REMOVE_PATH) out_ += " remove_path";
    } else if (form_.options & FORMO_EDIT) {
      out_ += "\r\n  show_qops";
    }
    // On a line of its own: after a description it would be part of it.
    if (form_.options & FORMO_BACKGROUND) Add("\r\n  fm_bkg_color=%lu", static_cast<unsigned long>(form_.backgroundColor));
    out_ += "\r\n  h_units=";
    Letter(kHUnits, form_.horizontalUnits);
    out_ += " v_units=";
    Letter(kVUnits, form_.verticalUnits);
    Add(" h_grid=%d v_grid=%d", form_.horizontalGrid, form_.verticalGrid);
    if (!qs_) Add(" rec_sp=%d", form_.recordSpacing);
  }

  void Fonts() {
    out_ += "\r\nfonts:";
    for (size_t n = 0; n < form_.fonts.size(); ++n) {
      const LOGFONT& f = form_.fonts[n];
      // The index is written for people: the reader ignores it and numbers fonts by their order.
      // The boxes and items refer to fonts by that position, starting at 0.
      Add("\r\n  font_ndx=%d font_name=", static_cast<int>(n));
      out_ += CutChars(f.lfFaceName, kFaceChars);
      // The thirteen numbers have no names in the text, so their order must match v[0] to v[12] in
      // the reader's DTK_FONT_PARMS case. They stand on a new line because the face name runs to
      // the end of its own.
      Add("\r\n    font_parms=%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", f.lfHeight, f.lfWidth, f.lfEscapement,
          f.lfOrientation, f.lfWeight, f.lfItalic, f.lfUnderline, f.lfStrikeOut, f.lfCharSet, f.lfOutPrecision,
          f.lfClipPrecision, f.lfQuality, f.lfPitchAndFamily);
    }
  }

  void Html() {
    const HTMLOPTIONS& h = form_.htmlOptions;
    out_ += "\r\nhtml_options:";
    if (!h.leadLogo.empty()) out_ += "\r\n  leadlogo=" + desEncodeLineBreaks(h.leadLogo);
    if (!h.trailLogo.empty()) out_ += "\r\n  traillogo=" + desEncodeLineBreaks(h.trailLogo);
    out_ += "\r\n  wwwFlags=" + LettersOf(kPageOptions, h.WebFlags());
    Add("\r\n  wBgColor=%lu", static_cast<unsigned long>(h.BackgroundColor()));
    if (!h.backgroundImage.empty()) out_ += "\r\n  wBgImage=" + desEncodeLineBreaks(h.backgroundImage);
    // The reader puts the border width, the rule height and the navigation buttons all at byte 9
    // of the options. What that byte means depends on the layout kind, so exactly one of these
    // branches may write it.
    if (form_.layoutKind == LAYOUT_TABULAR) {
      Add("\r\n  borderwidth=%u", h.BorderWidth());
    } else if (qs_ || form_.layoutKind == LAYOUT_QUERY_SCREEN) {
      // Always on a new line: after the background image's name they would
      // be read as part of it.
      out_ += "\r\n ";
      if (h.RecordLimit() != 0) Add(" maxrecs=%u", h.RecordLimit());
      if (h.bytes[kHtmlPasswordAt]) out_ += " usepassword";
      // The same setting is written as usebool here and as userecsep for other layouts; the reader
      // sets one flag for both words.
      if (h.UseRecordSeparator()) out_ += " usebool";
      out_ += " nav_buttons=";
      // Only 2 and 3 have letters of their own here; any other value is written as T.
      out_ += h.NavigationButtons() == 2 ? 'B' : h.NavigationButtons() == 3 ? 'A' : 'T';
    } else if (h.UseRecordSeparator()) {
      Add("\r\n  userecsep ruleheight=%u rulewidth=%u rulealign=", Html16(h, 9), h.RuleWidth());
      Letter(kRuleAlign, h.RuleAlignment());
    }
  }

  void Cgi() {
    const WEBPUBSETTINGS& ws = form_.webSettings;
    // Written even when nothing follows, because on reading this heading triggers the reset of the
    // web choices.
    out_ += "\r\ncgi_options:";
    const std::pair<size_t, const char*> entries[] = {{WEBPUBSETTINGS::kDisplayForm, "display_form"},
                                                      {WEBPUBSETTINGS::kReportForm, "report_form"},
                                                      {WEBPUBSETTINGS::kEditForm, "edit_form"}};
    for (auto [i, keyword] : entries) {
      // No value means the line is left out. An empty name is a value, and its keyword is written
      // with nothing behind it.
      const std::optional<std::string> name = opts_.webForm ? opts_.webForm(ws, i) : std::nullopt;
      if (name) out_ += std::string("\r\n  ") + keyword + "=" + desEncodeLineBreaks(*name);
    }
    if (ws.ListFlags() & WEBLIST_NO_REPORT) out_ += "\r\n  no_report_list";
    if (ws.ListFlags() & WEBLIST_NO_DISPLAY) out_ += "\r\n  no_display_list";
    if (ws.ListFlags() & WEBLIST_NO_EDIT) out_ += "\r\n  no_edit_list";
  }

  void Seams() {
    bool any = false;
    // Entries 1 to 6 are used. One number or text among them is enough to write the part,
    // otherwise the heading is left out as well.
    for (size_t n = 1; n <= 6; ++n) any |= form_.includeNumbers[n] != 0 || !form_.includeTexts[n].empty();
    if (!any) return;
    out_ += "\r\nseam_includes:";
    // Once the heading is written all six lines must follow, empty ones too: the reader takes the
    // next six lines by position and does not look for keywords in them.
    for (size_t n = 1; n <= 6; ++n) {
      // Both prefixes are 19 characters long with a one-digit number. The reader depends on that:
      // it tells the two apart by the first five characters and takes the text from offset 19.
      Add(form_.includeNumbers[n] ? "\r\n  OVR:Seam%dInclude=" : "\r\n  DFT:Seam%dInclude=", static_cast<int>(n));
      out_ += desEncodeLineBreaks(form_.includeTexts[n]);
    }
  }

  void Boxes(const std::vector<BOXDEF>& boxes) {
    // The number is the place in the list, counted from 1 with deleted boxes included: with the
    // second of three deleted, the text shows [1] and [3]. abox= counts in the same way.
    for (size_t i = 0; i < boxes.size(); ++i)
      if (!boxes[i].deleted) Box(boxes[i], static_cast<int>(i + 1));
  }

  // On a query screen the first item of a field box decides its letters. A box without items
  // counts as type 0, which leads to F and Q.
  void KindLetters(const BOXDEF& b) {
    const uint8_t first = b.m_items.empty() ? 0 : b.m_items.front().type;
    out_ += " obj_type=";
    // Outside query screens a field box gets an empty obj_type=, and the reader takes an empty
    // value as BOXK_FIELD.
    if (b.m_kind == BOXK_FIELD) {
      if (qs_) out_ += first == ITEM_TEXT ? 'L' : 'F';
    } else {
      Letter(kBoxKind, b.m_kind);
    }
    out_ += " class_type=";
    if (qs_ && b.m_kind == BOXK_FIELD && first == ITEM_TEXT) {
      // A query screen's box that starts with text searches nothing: a
      // literal box, whatever type it was stored with.
      out_ += 'L';
    } else if (b.m_type == BOXT_FIELD) {
      // Outside query screens the answer is plain F. On a query screen the first item selects S
      // for sets, L for text and Q for the rest; the text case is reached here by boxes whose kind
      // is not BOXK_FIELD.
      out_ += !qs_ ? 'F' : first == ITEM_SETS ? 'S' : first == ITEM_TEXT ? 'L' : 'Q';
    } else {
      Letter(kBoxType, b.m_type);
    }
  }

  void Box(const BOXDEF& b, int number) {
    Add("\r\n[%d] box_type=", number);
    // An area without a letter is written as R, in step with the reader, which falls back to the
    // record area.
    if (const ::Letter* l = FindValue(kArea, b.m_area)) out_ += l->c; else out_ += 'R';
    KindLetters(b);
    out_ += "\r\n    anchor=";
    // The anchor mode has to stand before the abox= entries: when the reader refuses an abox
    // number, it corrects the mode it has read so far.
    Letter(kAnchor, b.m_anchorMode);
    // Anchors are stored from 0 and written from 1, so position 0 appears as abox=1. The reader
    // subtracts the 1 again.
    for (uint16_t position : b.anchors) Add(" abox=%d", position + 1);
    Add(" left=%d top=%d width=%d", b.m_left, b.m_top, b.m_width);
    // The mere presence of height= makes the reader mark the box as fixed in height, so it must
    // not be written for other boxes.
    if (b.m_fixedHeight) Add(" height=%d", b.m_height);
    Add(" min=%d max=%d", b.m_minLines, b.m_maxLines);
    if (b.m_flags & BOXF_SIZE2C) out_ += " size2c";
    Add(" tab_order=%d tab_skip=%d", b.m_tabOrder, b.m_tabSkip);
    // Label and name take the rest of the line as their value, so each gets a line of its own and
    // the flags start a new one.
    if (!b.m_label.empty()) out_ += "\r\n    label=" + desEncodeLineBreaks(b.m_label);
    if (!b.m_name.empty()) out_ += "\r\n    boxname=" + desEncodeLineBreaks(b.m_name);
    out_ += "\r\n   ";
    if (b.m_flags & BOXF_BORDER) out_ += " border";
    if (b.m_flags & BOXF_SCROLL_BAR) out_ += " scrollbar";
    if (b.m_flags & BOXF_SHOW_LABEL) out_ += " show_label";
    switch (b.m_labelFlags & LBL_POSITION_MASK) {
      case LBL_ABOVE_LEFT: out_ += " label_loc=T"; break;
      case LBL_ABOVE_CENTRE: out_ += " label_loc=C"; break;
      case LBL_ABOVE_RIGHT: out_ += " label_loc=R"; break;
      case LBL_LEFT:
        out_ += " label_loc=L";
        // The digit is attached to the L with no blank, because a blank ends the letter list. When
        // both bits are set, fixed width wins. label_width= is written for a label at the left and
        // for no other position.
        if (b.m_labelFlags & LBL_FIXED_WIDTH) out_ += '1';
        else if (b.m_labelFlags & LBL_WIDTH_LESS_GAP) out_ += '2';
        Add(" label_width=%d", b.m_labelWidth);
        break;
      default: break;
    }
    // Font 1 is left out as the usual one; it is also the font Finish falls back to when a label
    // names a font that does not exist.
    if (b.m_labelFont != 1) Add(" label_font=%d", b.m_labelFont);
    if (b.m_labelColor != 0) Add(" label_color=%lu", static_cast<unsigned long>(b.m_labelColor));
    if (qs_) {
      // Both operators may be written, as two query_op= words; the reader ORs them together.
      if (b.m_flags & BOXF_QUERY_OR) out_ += " query_op=O";
      if (b.m_flags & BOXF_QUERY_NOT) out_ += " query_op=N";
    } else {
      out_ += "\r\n   ";
      if (b.m_lineBreakFlags & LBRK_NEWLINES_I) out_ += " newlines=I";
      else if (b.m_lineBreakFlags & LBRK_NEWLINES_W) out_ += " newlines=W";
      if (b.m_flags & BOXF_NOSPACE) out_ += " nospace";
      Add(" indent=%d", b.m_indent);
    }
    if (b.m_flags & (BOXF_RIGHT | BOXF_CENTRED)) {
      out_ += " justify=";
      if (b.m_flags & BOXF_RIGHT) out_ += 'R';
      if (b.m_flags & BOXF_CENTRED) out_ += 'C';
    }
    if (b.m_flags & BOXF_OWN_BACKGROUND) Add(" bkg_color=%lu", static_cast<unsigned long>(b.m_backgroundColor));
    if (b.m_webFlags) out_ += " wFlags=" + LettersOf(kBoxWeb, b.m_webFlags);
    // 0x100 is the letter R of kBoxWeb; the count is written for boxes with that bit alone,
    // whatever other boxes hold in the field.
    if (b.m_webFlags & 0x100) Add("\r\n    wDropListCnt=%ld", static_cast<long>(b.m_dropListCount));
    for (size_t i = 0; i < b.m_items.size(); ++i) Item(b.m_items[i], static_cast<int>(i + 1));
  }

  // The first word says what the item shows and must come directly after the opener. Most of these
  // values run to the end of the line, so all that follows starts on a new one.
  void Item(const FBOXITEM& it, int number) {
    Add("\r\n  (%d) ", number);
    switch (it.type) {
      case ITEM_FIELD: out_ += "item_field=" + Ref(it.field, it.linkField); break;
      case ITEM_LINK_DISPLAY: out_ += "linktb_displayfield=" + Ref(it.field, it.linkField); break;
      // Cut after the line breaks are encoded, so a break counts as one character, just as the
      // reader counts when it cuts before decoding.
      case ITEM_TEXT: out_ += "item_text=" + CutChars(desEncodeLineBreaks(it.text), kItemTextChars); break;
      case ITEM_CALC: out_ += "item_calc=" + desEncodeLineBreaks(it.text); break;
      case ITEM_PROMPT: out_ += "item_pr_text=" + desEncodeLineBreaks(it.text); break;
      case ITEM_SETS: out_ += "item_sets"; break;
      case ITEM_VARIABLE:
        // The seven lettered kinds come first; the page break and the sort key lie outside that
        // range and have spellings of their own.
        if (it.varKind >= 1 && it.varKind <= 7) {
          out_ += "item_var=";
          Letter(kVariable, it.varKind);
        } else if (it.varKind == VAR_NEW_PAGE) {
          out_ += "item_var=<NEWPAGE>";
        } else if (it.varKind == VAR_SORT_KEY) {
          Add("item_sort_key=%d", it.varLevel);
        } else {
          out_ += "item_";
        }
        break;
      default: out_ += "item_"; break;
    }
    // Bits no letter stands for are not written; the line is written only
    // when something stands on it, so the text reads back as it was written.
    const std::string fLetters = LettersOf(kItemFlags, it.itemFlags);
    std::string mLetters;
    const uint16_t m = it.numberFlags;
    // Under D, one digit at most is written, with 0x20 tested before 0x10 and 0x40: 0x21 gives
    // "D1". Under N the same bits give letters that may be combined, so 0x22 gives "NZ" and 0x32
    // gives "NTZ".
    if (m & 0x1) {
      mLetters += 'D';
      if (m & 0x20) mLetters += '1';
      else if (m & 0x10) mLetters += '2';
      else if (m & 0x40) mLetters += '3';
    }
    if (m & 0x2) {
      mLetters += 'N';
      for (const ::Letter& l : {::Letter{'T', 0x10}, {'Z', 0x20}, {'L', 0x40}, {'R', 0x80}, {'P', 0x100}})
        if (m & l.v) mLetters += l.c;
    }
    if (m & 0x4) mLetters += 'C';
    if (m & 0x8) mLetters += 'O';
    // Font and colour count here although they are not letters: item_font= and item_color= go on
    // at the current line, and without a new one they would become part of the item's text.
    // decimals= needs no test, since its bit also gives the letter N.
    if (!fLetters.empty() || !mLetters.empty() || it.font || it.color) {
      out_ += "\r\n   ";
      if (!fLetters.empty()) out_ += " fFlags=" + fLetters;
      if (!mLetters.empty()) out_ += " mFlags=" + mLetters;
    }
    if (it.webFlags) out_ += "\r\n    webFlags=" + LettersOf(kItemWeb, it.webFlags);
    if (it.numberFlags & 0x2) Add(" decimals=%d", it.decimals);
    if (it.font) Add(" item_font=%d", it.font);
    if (it.color) Add(" item_color=%lu", static_cast<unsigned long>(it.color));
    const std::pair<const char*, const std::string*> texts[] = {
        {"\r\n    begin=", &it.beginText}, {"\r\n    end=", &it.endText}, {"\r\n    punct=", &it.punctuation},
        {"\r\n    default=", &it.defaultText}};
    for (auto [prefix, text] : texts)
      if (!text->empty()) out_ += prefix + desEncodeLineBreaks(*text);
    // A separator that starts with the control character 0x1F is left out of the text.
    if (!it.separator.empty() && it.separator[0] != '\x1F') out_ += "\r\n    sep=" + desEncodeLineBreaks(it.separator);
    if (!it.fileAltText.empty()) out_ += "\r\n    fileAltText=" + desEncodeLineBreaks(it.fileAltText);
  }

  void SortKey(const char* keyword, const SORTFLDID& key) {
    out_ += keyword + Ref(key.field, key.linkField);
    // The field reference runs to the end of its line, so the flags need the next one. 0x7 covers
    // exactly the three letters R, E and L.
    if (key.flags & 0x7) out_ += "\r\n    sort_flags=" + LettersOf(kSortFlags, key.flags);
  }

  void Sort() {
    const SORTDESC& s = form_.sort;
    // These three kinds do without sort keys: one word states them, and keys that may still be
    // stored are not written. With no keys and none of these kinds, the whole part is left out.
    const bool special = s.kind == SORTK_TEXTBASE || s.kind == SORTK_UNSORTED || s.kind == SORTK_RELEVANCE;
    if (s.keyCount == 0 && !special) return;
    out_ += "\r\nsort:";
    if (s.kind == SORTK_UNSORTED) out_ += " no_sort";
    else if (s.kind == SORTK_RELEVANCE) out_ += " relevance_sort";
    else if (s.kind == SORTK_TEXTBASE) out_ += " tb_sort";
    if (special) return;
    // The counts are stored separately from the arrays, so each is held to the size of its array
    // before it is used as a limit.
    for (size_t i = 0; i < std::min<size_t>(s.keyCount, s.keys.size()); ++i) SortKey("\r\n  sort_fld=", s.keys[i]);
    if (s.kind == SORTK_FIELDS_OMIT) out_ += "\r\n  empty=O";
    for (size_t i = 0; i < std::min<size_t>(s.alternateCount, s.alternates.size()); ++i)
      SortKey("\r\n  alt_sort=", s.alternates[i]);
    for (size_t i = 0; i < std::min<size_t>(s.interfileCount, s.interfile.size()); ++i)
      SortKey("\r\n  merge_fld=", s.interfile[i]);
  }

  void Page() {
    const PAGESETUP& p = form_.pageSetup;
    // A label layout reuses the page fields: the bottom margin holds the label width, the right
    // margin the label height, and firstPage the numbers across and down. The keywords differ for
    // this reason, and the reader maps them back to the same fields.
    if (form_.layoutKind == LAYOUT_LABELS)
      Add("\r\nlabels: page_width=%u page_height=%u page_top=%u page_left=%u lbl_width=%u lbl_height=%u "
          "lbl_nacross=%u lbl_ndown=%u",
          p.pageWidth, p.pageHeight, p.topMargin, p.leftMargin, p.bottomMargin, p.rightMargin, p.LabelsAcross(),
          p.LabelsDown());
    else
      Add("\r\npage: page_width=%u page_height=%u page_top=%u page_bot=%u page_left=%u page_right=%u page_start=%u",
          p.pageWidth, p.pageHeight, p.topMargin, p.bottomMargin, p.leftMargin, p.rightMargin, p.firstPage);
    if (p.flags & PAGE_BREAK_REC) out_ += " break_rec";
    if (p.flags & PAGE_NEW_AT_REC) out_ += " new_page_at_rec";
    if (p.flags & PAGE_NEW_AT_SORT) out_ += " new_page_at_sort";
    if (p.flags & PAGE_LANDSCAPE) out_ += " landscape";
  }

  const DEFTEXTDEF& src_;
  const FORMDEF& def_;
  const FORMFIELDS& form_;
  const DEFTEXTWRITEOPTS& opts_;
  const bool qs_;
  std::string out_;
};

}  // namespace

std::string desWriteDefinitionText(const DEFTEXTDEF& source, const DEFTEXTWRITEOPTS& opts) {
  // A fresh writer per call, because Write gives its text away; the references it holds are valid
  // for the length of this call.
  return CTextWriter(source, opts).Write();
}

// --- Reading ------------------------------------------------------------------------

struct CDefinitionTextReader::Cursor {
  std::string line;
  size_t pos = 0;
  bool continues = false;  // the physical line goes on in the next read

  void SkipBlanks() {
    while (pos < line.size() && line[pos] == ' ') ++pos;
  }
  // A "%u" or "%ld" number: blanks, a sign, digits; whatever follows of
  // "-0123456789" is passed over. No digits read 0.
  uint32_t Number() {
    SkipBlanks();
    bool negative = false;
    if (pos < line.size() && (line[pos] == '-' || line[pos] == '+')) {
      negative = line[pos] == '-';
      ++pos;
    }
    // The arithmetic is unsigned and wraps, which keeps negative numbers usable: "-5" gives
    // 0xFFFFFFFB, U16 cuts it to 0xFFFB, and the cast to int16_t for left= makes it -5 again.
    // After the digits, "12-34" skips the "-34" and yields 12.
    uint32_t value = 0;
    while (pos < line.size() && line[pos] >= '0' && line[pos] <= '9') value = value * 10 + (line[pos++] - '0');
    while (pos < line.size() && std::string_view("-0123456789").find(line[pos]) != std::string_view::npos) ++pos;
    return negative ? 0u - value : value;
  }
  // Keeps the low 16 bits without a range check, so 65537 reads as 1. U8 keeps the low 8 in the
  // same way.
  uint16_t U16() { return static_cast<uint16_t>(Number()); }
  uint8_t U8() { return static_cast<uint8_t>(Number()); }
  // Letters and digits up to the first other character.
  std::string_view Word() {
    const size_t start = pos;
    while (pos < line.size() && IsAsciiAlnum(line[pos])) ++pos;
    // This is a view into line, so it must be used up before RestOfLine appends to that string.
    return std::string_view(line).substr(start, pos - start);
  }
  template <size_t N>
  uint16_t OrList(const Letter (&table)[N]) {
    // Combines the letters as bits. Unknown letters are passed over and repeated ones change
    // nothing.
    uint16_t v = 0;
    for (char c : Word())
      if (const Letter* l = Find(table, c)) v |= l->v;
    return v;
  }
  // Each known letter replaces the value; none leaves `none`.
  template <size_t N>
  uint16_t Code(const Letter (&table)[N], uint16_t none) {
    // The last known letter wins: "PI" read with kHUnits gives 1, the value of I.
    uint16_t v = none;
    for (char c : Word())
      if (const Letter* l = Find(table, c)) v = l->v;
    return v;
  }
};

// Takes everything from pos to the end of the line as the value. The cap counts characters, and 0
// means no limit. The text comes back as it stands, so callers decode the line breaks themselves.
std::string CDefinitionTextReader::RestOfLine(Cursor& c, size_t cap) {
  // A value longer than one read goes on in the next reads: they are joined.
  while (c.continues && lines_) {
    std::string more;
    const int rc = (*lines_)(more);
    if (rc < 0) break;
    // Appending to the same string keeps pos valid, so the value still starts where the keyword
    // ended.
    c.line += more;
    c.continues = rc == 1;
  }
  std::string value = c.pos < c.line.size() ? c.line.substr(c.pos) : std::string();
  // With pos at the end, the next scan reports DTK_LINE_END and Run moves on to the next line.
  c.pos = c.line.size();
  return cap ? CutChars(value, cap) : value;
}

// Box keywords may turn up while no box is open. They then write to a scratch box that is reset on
// each call, so Token needs no null test and nothing reaches the definition. Item() does the same
// for items.
BOXDEF& CDefinitionTextReader::Box() { return box_ ? *box_ : (scratchBox_ = BOXDEF(), scratchBox_); }
FBOXITEM& CDefinitionTextReader::Item() { return item_ ? *item_ : (scratchItem_ = FBOXITEM(), scratchItem_); }

void CDefinitionTextReader::Begin(std::string name) {
  // Replaces the definition as a whole, so the pointers into the old one (list, box, item and sort
  // slot) are all reset below.
  cur_ = DEFTEXTDEF();
  cur_.def.version = 2;
  cur_.def.form.fonts = opts_.defaultFonts;
  // The caller may fill in its own starting values after the default fonts are in place. The name
  // is set afterwards, so the one from the text wins.
  if (opts_.startDefinition) opts_.startDefinition(cur_);
  cur_.element.name = std::move(name);
  // Counts the fname word itself; Run takes it off the definition before.
  cur_.tokenCount = 1;
  started_ = true;
  ++found_;
  list_ = nullptr;
  box_ = nullptr;
  item_ = nullptr;
  pendingAltText_.clear();
  lastSlot_ = nullptr;
  fontsReplaced_ = false;
}

void CDefinitionTextReader::Finish() {
  // Run calls this at the end in any case and Token calls it at each fname=, also the first, when
  // there is nothing to finish yet.
  if (!started_) return;
  // Font numbers are positions from 0, so with 5 fonts 0 to 4 are valid. The checks wait until
  // here because the table may change after a box was read.
  const size_t fonts = cur_.def.form.fonts.size();
  for (auto* list : {&cur_.def.recordBoxes, &cur_.def.marginBoxes})
    for (BOXDEF& b : *list) {
      b.m_kindPart = b.m_kind == BOXK_PICTURE ? KINDPART_NONE : KINDPART_DISPLAY;
      // A font table read after the boxes may have fewer fonts than they
      // named: those fall back to the defaults.
      if (b.m_labelFont >= fonts) b.m_labelFont = 1;
      // Units given after a box: its width is held to the form's own.
      b.m_width = std::max(b.m_width, LeastWidth(cur_.def.form.horizontalUnits));
      // An item falls back to 0, which the writer treats as no font of its own, whereas a label
      // falls back to 1.
      for (FBOXITEM& it : b.m_items)
        if (it.font >= fonts) it.font = 0;
      // An item opened without saying what it shows names no field, and a
      // variable of no known kind shows nothing: neither is kept (the
      // stored form would drop the first on reading).
      std::erase_if(b.m_items, [](const FBOXITEM& it) {
        // Kind 0 is what an item_var= without a known letter leaves. Sort keys have a kind above
        // the page break and are therefore excepted by name.
        if (it.type == ITEM_VARIABLE) return it.varKind == 0 || (it.varKind > VAR_NEW_PAGE && it.varKind != VAR_SORT_KEY);
        return (it.type == ITEM_FIELD || it.type == ITEM_LINK_DISPLAY) && it.field == 0;
      });
    }
  // The caller receives the definition after all corrections, and while cur_ still holds it; the
  // next Begin overwrites it.
  if (opts_.store) opts_.store(cur_);
  started_ = false;
  list_ = nullptr;
  box_ = nullptr;
  item_ = nullptr;
}

// Turns a field reference into an item. A reference that cannot be resolved becomes a text item,
// so it stays visible on the form: an unknown "Price" shows as "UNDEFINED: Price".
void CDefinitionTextReader::FieldItem(Cursor& c, uint8_t kind) {
  FBOXITEM& it = Item();
  const std::string ref = Trim(RestOfLine(c, 0));
  uint16_t field = 0, link = 0;
  // Success needs both a true result and a field number other than 0, since Finish drops field
  // items with number 0.
  if (opts_.resolve && opts_.resolve(ref, field, link) && field != 0) {
    it.type = kind;
    it.field = field;
    it.linkField = link;
  } else {
    it.type = ITEM_TEXT;
    it.field = 0;
    it.linkField = 0;
    it.text = std::string(kUndefined) + ref;
  }
}

// Adds a key to one of three arrays: 0 the sort keys, 1 the alternates, 2 the interfile keys. The
// reference is read before the check for room, so its text is consumed even when the array is
// full.
void CDefinitionTextReader::SortSlot(Cursor& c, int which) {
  SORTDESC& s = cur_.def.form.sort;
  const std::string ref = Trim(RestOfLine(c, 0));
  uint16_t field = 0, link = 0;
  if (opts_.resolve) opts_.resolve(ref, field, link);
  SORTFLDID* slots = which == 0 ? s.keys.data() : which == 1 ? s.alternates.data() : s.interfile.data();
  const size_t room = which == 0 ? s.keys.size() : which == 1 ? s.alternates.size() : s.interfile.size();
  uint8_t& count = which == 0 ? s.keyCount : which == 1 ? s.alternateCount : s.interfileCount;
  if (count >= room) {
    // With no slot to point at, the sort_flags= of a dropped key are dropped too and do not land
    // on the key before it.
    lastSlot_ = nullptr;
    return;
  }
  SORTFLDID& slot = slots[count];
  slot = SORTFLDID{field, link, 0};
  // An unresolved key does not raise the count, so the next key overwrites its slot. lastSlot_
  // still points there, which keeps the flags of the unresolved key away from the previous one.
  if (field != 0) ++count;
  lastSlot_ = &slot;
}

// Carries out one keyword. On entry pos stands directly behind the word and its "="; a case whose
// keyword has a value must consume it even when it has no use for it, or Run would read the value
// as the next keyword.
bool CDefinitionTextReader::Token(int token, Cursor& c) {
  FORMFIELDS& f = cur_.def.form;
  HTMLOPTIONS& h = f.htmlOptions;
  WEBPUBSETTINGS& ws = f.webSettings;
  switch (token) {
    case DTK_FNAME: {
      // The name is read before Finish and Begin, which store the previous definition and then
      // replace it.
      std::string name = Trim(desDecodeLineBreaks(RestOfLine(c, kNameChars)));
      Finish();
      Begin(std::move(name));
      break;
    }
    case DTK_FDESC: cur_.element.description = desDecodeLineBreaks(RestOfLine(c, kDescriptionChars)); break;
    case DTK_USAGE:
      // Replaces just the usage bits: "DE" sets 0x100 | 0x200 = 0x300, clears the other usages and
      // leaves the remaining flags alone.
      cur_.element.flags = static_cast<uint16_t>((cur_.element.flags & ~kUsageMask) | c.OrList(kUsage));
      break;
    case DTK_HIGHLIGHT: f.options |= FORMO_HIGHLIGHT; break;
    case DTK_SHOW_PARAG: f.options |= FORMO_SHOW_PARAG; break;
    case DTK_XLATE_UNDERBAR: f.options |= FORMO_XLATE_UNDERBAR; break;
    case DTK_SHOW_QOPS: f.options |= FORMO_EDIT; break;
    case DTK_H_UNITS: f.horizontalUnits = static_cast<uint8_t>(c.Code(kHUnits, f.horizontalUnits)); break;
    case DTK_V_UNITS: f.verticalUnits = static_cast<uint8_t>(c.Code(kVUnits, f.verticalUnits)); break;
    case DTK_H_GRID: f.horizontalGrid = c.U16(); break;
    case DTK_V_GRID: f.verticalGrid = c.U16(); break;
    case DTK_REC_SP: f.recordSpacing = c.U16(); break;
    // The three similar keywords go to different fields: box_type= sets the area, obj_type= the
    // kind and class_type= the type.
    case DTK_BOX_TYPE: Box().m_area = c.Code(kArea, BOXA_RECORD); break;
    case DTK_ANCHOR: Box().m_anchorMode = static_cast<uint8_t>(c.Code(kAnchor, ANCHOR_FLOAT)); break;
    case DTK_ABOX: {
      // The number is consumed before the test for an open box, so it cannot be mistaken for a
      // keyword.
      const uint16_t n = c.U16();
      if (!box_) break;
      // Only a box before this one in its list can be its anchor.
      const bool exists = list_ && n >= 1 && static_cast<size_t>(n) < list_->size();
      if (exists) box_->anchors.push_back(static_cast<uint16_t>(n - 1));
      else if (box_->m_anchorMode == ANCHOR_BOXES) box_->m_anchorMode = ANCHOR_FLOAT;
      break;
    }
    case DTK_LEFT: Box().m_left = static_cast<int16_t>(c.U16()); break;
    case DTK_TOP: Box().m_top = static_cast<int16_t>(c.U16()); break;
    // A width that is negative or too small is raised to the least width in the units known so
    // far.
    case DTK_WIDTH: Box().m_width = std::max(static_cast<int16_t>(c.U16()), LeastWidth(f.horizontalUnits)); break;
    case DTK_MIN: Box().m_minLines = c.U8(); break;
    case DTK_MAX: Box().m_maxLines = c.U8(); break;
    case DTK_LABEL: Box().m_label = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_BORDER: Box().m_flags |= BOXF_BORDER; break;
    case DTK_SCROLLBAR: Box().m_flags |= BOXF_SCROLL_BAR; break;
    case DTK_SHOW_LABEL: Box().m_flags |= BOXF_SHOW_LABEL; break;
    case DTK_LABEL_LOC: Box().m_labelFlags = c.OrList(kLabelLoc); break;
    case DTK_LABEL_WIDTH: Box().m_labelWidth = c.U16(); break;
    case DTK_LABEL_FONT: {
      const uint16_t n = c.U16();
      // A number beyond the fonts read so far leaves the label font as it was. Item fonts are
      // treated alike.
      if (n < f.fonts.size()) Box().m_labelFont = n;
      break;
    }
    case DTK_LABEL_COLOR: Box().m_labelColor = c.Number(); break;
    case DTK_NEWLINES: Box().m_lineBreakFlags = c.OrList(kNewlines); break;
    case DTK_INDENT: Box().m_indent = c.U16(); break;
    // The letter values go into the box flags unchanged, so kJustify and kQueryOp must agree with
    // the BOXF_ bits.
    case DTK_JUSTIFY: Box().m_flags |= c.OrList(kJustify); break;
    case DTK_QUERY_OP: Box().m_flags |= c.OrList(kQueryOp); break;
    case DTK_TAB_ORDER: Box().m_tabOrder = c.U16(); break;
    case DTK_TAB_SKIP: Box().m_tabSkip |= c.U8(); break;
    case DTK_ITEM_FIELD:
    case DTK_ITEM_LFIELD: FieldItem(c, ITEM_FIELD); break;
    case DTK_LINKTB_DISPLAYFIELD: FieldItem(c, ITEM_LINK_DISPLAY); break;
    case DTK_ITEM_TEXT: {
      FBOXITEM& it = Item();
      it.type = ITEM_TEXT;
      // The length limit does not apply when the caller reads a query screen.
      it.text = desDecodeLineBreaks(RestOfLine(c, opts_.queryScreen ? 0 : kItemTextChars));
      break;
    }
    case DTK_ITEM_CALC: Item().type = ITEM_CALC; Item().text = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_ITEM_PR_TEXT:
      Item().type = ITEM_PROMPT;
      Item().text = desDecodeLineBreaks(RestOfLine(c, kPromptChars));
      break;
    case DTK_ITEM_VAR: {
      FBOXITEM& it = Item();
      it.type = ITEM_VARIABLE;
      // Tested before the letters, because '<' ends a word at once and Code would return 0, a kind
      // that Finish removes. The 9 is the length of "<NEWPAGE>".
      if (std::string_view(c.line).substr(c.pos).starts_with("<NEWPAGE>")) {
        c.pos += 9;
        it.varKind = VAR_NEW_PAGE;
      } else {
        it.varKind = static_cast<uint8_t>(c.Code(kVariable, 0));
      }
      break;
    }
    case DTK_ITEM_SORT_KEY: {
      FBOXITEM& it = Item();
      it.type = ITEM_VARIABLE;
      it.varKind = VAR_SORT_KEY;
      it.varLevel = c.U8();
      break;
    }
    case DTK_ITEM_SETS: Item().type = ITEM_SETS; break;
    case DTK_FFLAGS: Item().itemFlags |= c.OrList(kItemFlags); break;
    case DTK_MFLAGS: Item().numberFlags |= c.OrList(kFormatFlags); break;
    case DTK_DECIMALS: Item().decimals = c.U8(); break;
    case DTK_ITEM_FONT: {
      const uint16_t n = c.U16();
      if (n < f.fonts.size()) Item().font = n;
      break;
    }
    case DTK_ITEM_COLOR: Item().color = c.Number(); break;
    case DTK_BEGIN: Item().beginText = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_END_TEXT: Item().endText = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_PUNCT: Item().punctuation = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_SEP: Item().separator = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_DEFAULT: Item().defaultText = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_FILEALTTEXT: Item().fileAltText = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_WEBFLAGS: Item().webFlags |= c.OrList(kItemWeb); break;
    case DTK_SORT_FLD: SortSlot(c, 0); break;
    case DTK_ALT_SORT: SortSlot(c, 1); break;
    case DTK_MERGE_FLD: SortSlot(c, 2); break;
    case DTK_SORT_FLAGS: {
      // The letters are read even without a slot, so that they are consumed.
      const uint16_t flags = c.OrList(kSortFlags);
      if (lastSlot_) lastSlot_->flags |= static_cast<uint8_t>(flags);
      break;
    }
    // ORed onto the kind read so far, whereas the three words below replace it, so their order in
    // the text matters.
    case DTK_EMPTY: f.sort.kind |= static_cast<uint8_t>(c.OrList(kEmpty)); break;
    case DTK_NO_SORT: f.sort.kind = SORTK_UNSORTED; break;
    case DTK_TB_SORT: f.sort.kind = SORTK_TEXTBASE; break;
    case DTK_RELEVANCE_SORT: f.sort.kind = SORTK_RELEVANCE; break;
    case DTK_PAGE_WIDTH: f.pageSetup.pageWidth = c.U16(); break;
    case DTK_PAGE_HEIGHT: f.pageSetup.pageHeight = c.U16(); break;
    case DTK_PAGE_TOP: f.pageSetup.topMargin = c.U16(); break;
    case DTK_PAGE_BOT:
    case DTK_LBL_WIDTH: f.pageSetup.bottomMargin = c.U16(); break;
    case DTK_PAGE_LEFT: f.pageSetup.leftMargin = c.U16(); break;
    case DTK_PAGE_RIGHT:
    case DTK_LBL_HEIGHT: f.pageSetup.rightMargin = c.U16(); break;
    // The number across fills the low byte and the number down the high byte, each leaving the
    // other alone. 3 across and 8 down give 0x0803, or 2051. page_start= uses all 16 bits of the
    // same field.
    case DTK_LBL_NACROSS: f.pageSetup.firstPage = static_cast<uint16_t>((f.pageSetup.firstPage & 0xFF00) | c.U8()); break;
    case DTK_LBL_NDOWN:
      f.pageSetup.firstPage = static_cast<uint16_t>((f.pageSetup.firstPage & 0x00FF) | (c.U8() << 8));
      break;
    case DTK_PAGE_START: f.pageSetup.firstPage = c.U16(); break;
    case DTK_BREAK_REC: f.pageSetup.flags |= PAGE_BREAK_REC; break;
    case DTK_NEW_PAGE_AT_REC: f.pageSetup.flags |= PAGE_NEW_AT_REC; break;
    case DTK_NEW_PAGE_AT_SORT: f.pageSetup.flags |= PAGE_NEW_AT_SORT; break;
    case DTK_LANDSCAPE: f.pageSetup.flags = static_cast<uint8_t>((f.pageSetup.flags & ~0x08) | PAGE_LANDSCAPE); break;
    case DTK_LABELS: f.pageSetup.flags |= PAGE_LABELS; break;
    case DTK_MARGIN_BOXES:
    case DTK_REPORT_BOXES:
      // Selects the list for the boxes that follow. The list is not emptied, so a repeated heading
      // adds to it. Box keywords before the next opener go to the scratch box.
      list_ = token == DTK_MARGIN_BOXES ? &cur_.def.marginBoxes : &cur_.def.recordBoxes;
      box_ = nullptr;
      item_ = nullptr;
      break;
    // These words have no effect of their own; the keywords that follow them work without the
    // heading.
    case DTK_PAGE:
    case DTK_FONTS:
    case DTK_SORT:
    case DTK_HTML_OPTIONS:
    case DTK_USEMAXRECS: break;
    // The name is consumed and dropped; otherwise its words would be read as keywords.
    case DTK_TEXTBASE: RestOfLine(c, 0); break;
    case DTK_FONT_NDX:
      c.Number();
      // The first font_ndx= throws away the default fonts and later ones add to the table. A text
      // without any keeps the defaults, and a font_name= or font_parms= before the first one
      // changes nothing.
      if (!fontsReplaced_) f.fonts.clear();
      fontsReplaced_ = true;
      f.fonts.emplace_back();
      break;
    case DTK_FONT_NAME: {
      std::string face = RestOfLine(c, kFaceChars);
      if (fontsReplaced_ && !f.fonts.empty()) f.fonts.back().lfFaceName = std::move(face);
      break;
    }
    case DTK_FONT_PARMS: {
      int32_t v[13] = {};
      for (int i = 0; i < 13; ++i) {
        v[i] = static_cast<int32_t>(c.Number());
        // The list ends at the first number without a comma behind it and the rest stay 0:
        // "-12,0,0,0,700" sets the height to -12 and the weight to 700.
        if (c.pos < c.line.size() && c.line[c.pos] == ',') ++c.pos;
        else break;
      }
      if (fontsReplaced_ && !f.fonts.empty()) {
        LOGFONT& lf = f.fonts.back();
        lf.lfHeight = v[0];
        lf.lfWidth = v[1];
        lf.lfEscapement = v[2];
        lf.lfOrientation = v[3];
        lf.lfWeight = v[4];
        lf.lfItalic = static_cast<uint8_t>(v[5]);
        lf.lfUnderline = static_cast<uint8_t>(v[6]);
        lf.lfStrikeOut = static_cast<uint8_t>(v[7]);
        lf.lfCharSet = static_cast<uint8_t>(v[8]);
        lf.lfOutPrecision = static_cast<uint8_t>(v[9]);
        lf.lfClipPrecision = static_cast<uint8_t>(v[10]);
        lf.lfQuality = static_cast<uint8_t>(v[11]);
        lf.lfPitchAndFamily = static_cast<uint8_t>(v[12]);
      }
      break;
    }
    case DTK_TYPE: f.layoutKind = static_cast<uint8_t>(c.Code(kDesignKind, f.layoutKind)); break;
    case DTK_REMOVE_PATH: f.options |= FORMO_REMOVE_PATH; break;
    case DTK_WFLAGS: Box().m_webFlags |= c.OrList(kBoxWeb); break;
    case DTK_WURLTEXT: {
      std::string text = desDecodeLineBreaks(RestOfLine(c, 0));
      // Held until items are opened: each item opened later in this box starts with this text, and
      // fileAltText= can replace it. The next box opener clears it.
      if (box_) pendingAltText_ = std::move(text);
      break;
    }
    case DTK_LEADLOGO: h.leadLogo = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_TRAILLOGO: h.trailLogo = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_BORDERWIDTH:
    case DTK_RULEHEIGHT: SetHtml16(h, 9, c.U16()); break;
    case DTK_MAXRECS: h.SetRecordLimit(c.U16()); break;
    case DTK_USEPASSWORD:
      // The word takes effect only if the caller says that the textbase has a password.
      if (opts_.textbaseHasPassword) h.bytes[kHtmlPasswordAt] = 1;
      break;
    case DTK_USEBOOL:
    case DTK_USERECSEP: h.SetUseRecordSeparator(1); break;
    case DTK_RULEWIDTH: SetHtml16(h, 11, c.U16()); break;
    case DTK_RULEALIGN: h.bytes[14] = static_cast<uint8_t>(c.Code(kRuleAlign, 0)); break;
    case DTK_WWWFLAGS: h.SetWebFlags(static_cast<uint8_t>(h.WebFlags() | c.OrList(kPageOptions))); break;
    case DTK_WBGCOLOR: SetHtmlColor(h, c.Number()); break;
    case DTK_WBGIMAGE: h.backgroundImage = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_WDROPLISTCNT: Box().m_dropListCount = c.U16(); break;
    case DTK_CGI_OPTIONS:
      if (opts_.resetWebChoices) opts_.resetWebChoices(ws);
      break;
    case DTK_REPORT_FORM:
    case DTK_DISPLAY_FORM:
    case DTK_EDIT_FORM: {
      const size_t i = token == DTK_REPORT_FORM    ? WEBPUBSETTINGS::kReportForm
                       : token == DTK_DISPLAY_FORM ? WEBPUBSETTINGS::kDisplayForm
                                                   : WEBPUBSETTINGS::kEditForm;
      std::string name = desDecodeLineBreaks(RestOfLine(c, kNameChars));
      // The name is looked up by the caller; without a callback it has been consumed and is
      // dropped.
      if (opts_.nameWebForm) opts_.nameWebForm(ws, i, name);
      break;
    }
    case DTK_NO_REPORT_LIST: ws.bytes[WEBPUBSETTINGS::kListFlagsAt] |= WEBLIST_NO_REPORT; break;
    case DTK_NO_DISPLAY_LIST: ws.bytes[WEBPUBSETTINGS::kListFlagsAt] |= WEBLIST_NO_DISPLAY; break;
    case DTK_NO_EDIT_LIST: ws.bytes[WEBPUBSETTINGS::kListFlagsAt] |= WEBLIST_NO_EDIT; break;
    case DTK_NAV_BUTTONS: h.bytes[9] = static_cast<uint8_t>(c.Code(kNavigation, h.bytes[9])); break;
    case DTK_OBJ_TYPE: Box().m_kind = c.Code(kBoxKind, BOXK_FIELD); break;
    case DTK_CLASS_TYPE: Box().m_type = c.Code(kBoxType, BOXT_FIELD); break;
    case DTK_HEIGHT: {
      BOXDEF& b = Box();
      b.m_height = static_cast<int16_t>(c.U16());
      // No keyword gives this flag: it follows from height= being present.
      b.m_fixedHeight = 1;
      break;
    }
    case DTK_SIZE2C: Box().m_flags |= BOXF_SIZE2C; break;
    case DTK_NOSPACE: Box().m_flags |= BOXF_NOSPACE; break;
    case DTK_BKG_COLOR: {
      BOXDEF& b = Box();
      b.m_flags |= BOXF_OWN_BACKGROUND;
      b.m_backgroundColor = c.Number();
      break;
    }
    case DTK_FM_BKG_COLOR:
      f.options |= FORMO_BACKGROUND;
      f.backgroundColor = c.Number();
      break;
    case DTK_BOXNAME: Box().m_name = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_FSCRIPTL: f.scriptLanguage = static_cast<uint8_t>(c.U16()); break;
    case DTK_FSCRIPT:
      f.script = desDecodeLineBreaks(RestOfLine(c, 0));
      // Records that the keyword was there, which an empty script alone would not show.
      cur_.scriptSeen = true;
      break;
    case DTK_PATCH_SCRIPT: cur_.patchScript = true; break;
    case DTK_WPADDHEAD: f.headText = desDecodeLineBreaks(RestOfLine(c, 0)); break;
    case DTK_SEAM_INCLUDES:
      // Takes six lines straight from the source, whatever is left of the heading's own line. If
      // the input ends early, the remaining entries keep their values.
      for (size_t n = 1; n <= 6 && lines_; ++n) {
        Cursor seam;
        const int rc = (*lines_)(seam.line);
        if (rc < 0) break;
        seam.continues = rc == 1;
        const std::string line = RestOfLine(seam, 0);
        f.includeNumbers[n] = line.starts_with("  OVR") ? 1 : 0;
        // The prefix is 19 characters long, so a line needs at least 20 to hold any text; a
        // shorter one gives an empty entry.
        f.includeTexts[n] = line.size() >= 20 ? desDecodeLineBreaks(std::string_view(line).substr(19)) : std::string();
      }
      break;
    case DTK_BOX_OPENER:
      if (list_) {
        list_->push_back(NewBox(f.horizontalUnits));
        // push_back may move the boxes in memory, so the pointer is taken afresh and the item
        // pointer, which belonged to the box before, is cleared below.
        box_ = &list_->back();
      } else {
        // Before any list header a box belongs to no list: it is dropped.
        dropBox_ = NewBox(f.horizontalUnits);
        box_ = &dropBox_;
      }
      item_ = nullptr;
      pendingAltText_.clear();
      break;
    case DTK_ITEM_OPENER:
      if (box_) {
        box_->m_items.emplace_back();
        // Adding an item can move the earlier ones, so this pointer too is taken after the
        // insertion.
        item_ = &box_->m_items.back();
        item_->fileAltText = pendingAltText_;
      } else {
        // Without an open box the item keywords go to the scratch item.
        item_ = nullptr;
      }
      break;
    default: break;
  }
  return true;
}

// Reads lines until the source returns a negative number or the callback for unknown words asks to
// stop, and returns the number of definitions begun. A result of 1 from the source means the
// physical line continues in the next read. The source is kept by pointer for RestOfLine and the
// seam lines, and is released at the end.
int CDefinitionTextReader::Run(const DEFTEXTLINES& lines) {
  lines_ = &lines;
  found_ = 0;
  started_ = false;
  bool stop = false;
  while (!stop) {
    Cursor c;
    const int rc = lines(c.line);
    if (rc < 0) break;
    c.continues = rc == 1;
    while (!stop) {
      c.SkipBlanks();
      // Remembers where the word starts, since the scan moves pos past it and the callback for
      // unknown words is given the line from the word on.
      const size_t wordAt = c.pos;
      int token = desNextDefinitionKeyword(c.line, c.pos);
      if (token == DTK_LINE_END) break;
      if (started_) ++cur_.tokenCount;
      // Before the first fname= there is no definition to fill, so every other word is treated as
      // unknown and passed to the callback.
      if (!started_ && token != DTK_FNAME) token = DTK_UNRECOGNISED;
      if (token == DTK_UNRECOGNISED || token == DTK_ITEM_TBMENU) {
        // Without a callback unknown words are skipped. When the callback returns false both loops
        // end, but Finish still stores what has been read of the current definition.
        if (opts_.unrecognised && !opts_.unrecognised(c.line.substr(wordAt))) stop = true;
        continue;
      }
      if (token == DTK_FNAME && started_) --cur_.tokenCount;  // the new definition counts it
      Token(token, c);
    }
  }
  // The last definition has no fname= behind it to close it, so it is stored here.
  Finish();
  lines_ = nullptr;
  return found_;
}
