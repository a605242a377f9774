// HTML output: a query box's controls on an exported query page: its
// label, connector, field list and text control (a drop-down of index
// terms, an input or a text area) with its browse button or word-wheel
// applet, as a table per box (flowing pages) or as absolutely positioned
// controls (positioned pages). The controls' names (QB, QF and QI with
// the box's running number) are what the page scripts and the server
// read. Labels, field names and index terms are escaped wherever they
// enter the page; browsers decode them, so the page submits the values
// themselves.
#include <algorithm>

#include "app/app_context.h"
#include "app/web_options.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "forms/boxes/query_box.h"
#include "forms/form_view_helper.h"
#include "output/box_html.h"
#include "output/box_html_parts.h"
#include "output/html_page.h"
#include "forms/html_text.h"
#include "platform/framework/wait_cursor.h"

namespace {

// The three captions have consecutive ids: HtmlConnectorOptions adds 0 to 2 to this one and
// indexes kConnectorWords with the same number, so both must keep one order.
constexpr uint16_t IDS_AND = 32768;  // "AND"; 32769 "OR", 32770 "NOT"
// These fixed words are the values the page submits. The captions beside them come from the loaded
// texts and may differ.
constexpr const char* kConnectorWords[] = {"AND", "OR", "NOT"};
constexpr uint16_t IDS_BROWSE_CHOICES = 2140;

// The options of a field's term or word list, at most `limit` (0: all),
// after an empty first choice.
std::string TermOptions(const CDBHeader& header, uint16_t field, int kind, int32_t limit) {
  CWaitCursor wait;
  std::string out = "<option> </option>\r\n";
  CXlist list;
  // When the list cannot be opened or loaded, the blank choice alone is returned, so the select
  // still has one option.
  if (list.RedirectList(const_cast<CDBHeader*>(&header), kind, field) != ST_OK || list.LoadFromStart() != ST_OK)
    return out;
  const FLDDEF* definition = header.Field(field);
  // A term goes out as ="Smith", a word of an FT_UDC or FT_CODE field as "Smith", any other word
  // as plain Smith. The quotes are written as &quot; since they stand inside the value attribute.
  // A field without a definition counts as unquoted in a word list.
  const bool quoted = kind == XLIST_TERMS || (definition && (definition->type == FT_UDC || definition->type == FT_CODE));
  const char* prefix = kind == XLIST_TERMS ? "=" : "";
  int32_t written = 0;
  for (int32_t from = 0;;) {
    for (int32_t i = from; i < list.LoadedCount(); ++i) {
      const std::string term = rptHtmlEscape(list.Entry(i).text);
      out += quoted ? "<option value=\"" + std::string(prefix) + "&quot;" + term + "&quot;\">" + term + "</option>\r\n"
                    : "<option value=\"" + term + "\">" + term + "</option>\r\n";
      // The blank choice is not counted: a limit of 3 gives four options.
      if (limit > 0 && ++written >= limit) return out;
    }
    // The test for an empty part also keeps the index of the last entry, taken next, from becoming
    // -1.
    if ((list.State() & XLS_AT_END) || list.LoadedCount() == 0) return out;
    // The next part: loaded around the last entry written, from the one
    // after it.
    const std::string last = list.Entry(list.LoadedCount() - 1).text;
    // Loading replaces the entries held, which is why the last text was copied first and has to be
    // found again in the new part.
    if (list.LoadAround(last) != ST_OK) return out;
    const int32_t at = list.FindEntryByStg(last);
    // Without a new entry after the last one written the loop ends here; going on would load the
    // same part again and again. With the last entry found at 40 of 80, writing resumes at 41.
    if (at < 0 || at + 1 >= list.LoadedCount()) return out;
    from = at + 1;
  }
}

// The value is written as it comes, so callers escape any text that may hold markup characters.
std::string Param(const std::string& name, const std::string& value) {
  return "\r\n<param id=\"" + name + "\" name=\"" + name + "\" value=\"" + value + "\" />";
}

}  // namespace

// What both layouts write of a box, worked out once.
struct QUERYHTML {
  // Points into the box's own item list, so it holds only while that list is unchanged.
  const FBOXITEM* first = nullptr;  // the first field item
  const CDBHeader* header = nullptr;  // its field's textbase
  // Null when the textbase or the field cannot be found. The box is still written then, with terms
  // and words false.
  const FLDDEF* field = nullptr;
  std::string number;     // the running number
  std::string id;         // "QI%d"
  std::string names;      // display names joined by " | "
  std::string barNames;   // joined by "|"
  std::string xmlNames;   // XML names joined by "|"
  int rows = 1;
  int maxRows = 10;
  std::string focus;      // the focus handlers
  int tabIndex = 0;
  // -1 keeps the connector out of the tab order.
  int connectorTab = -1;
  std::string cls;        // "FC%d"
  std::string background; // "rgb(%d,%d,%d)"
  bool terms = false;     // the first field is term indexed
  bool words = false;     // and word indexed
  bool dropDown = false;
  bool oneLine = false;
};

CQueryBoxHtml::CQueryBoxHtml(CQueryBox& box) : CDisplayBoxHtml(box), m_box(box) {}

// Works out the values both layouts share. It fails before touching q when the box has no helper,
// no field item or no field names; the writers then return 0, write nothing and leave the running
// number for the next box.
bool CQueryBoxHtml::HtmlControls(uint16_t number, QUERYHTML& q) const {
  CFormWindowViewHelper* helper = m_box.Helper();
  const auto first = std::find_if(m_box.m_items.begin(), m_box.m_items.end(), [](const FBOXITEM& i) { return i.IsFieldItem(); });
  const std::optional<std::string> names = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR | FNAMES_SPACED);
  if (!helper || first == m_box.m_items.end() || !names) return false;
  q.first = &*first;
  q.header = m_box.FieldHeader(first->linkField);
  q.field = q.header ? q.header->Field(first->field) : nullptr;
  q.number = std::to_string(number);
  q.id = "QI" + q.number;
  q.names = *names;
  q.barNames = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR).value_or("");
  q.xmlNames = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR, true).value_or("");
  q.rows = std::max<int>(1, m_box.m_minLines);
  // A maximum of 0 stands for 10, and the maximum never falls below the minimum: a minimum of 3
  // with no maximum gives 3 and 10, a minimum of 12 gives 12 and 12.
  q.maxRows = std::max<int>(q.rows, m_box.m_maxLines ? m_box.m_maxLines : 10);
  // The text begins with a space and stays empty when the option is off, so it can be appended to
  // any control's attributes without a test.
  if (rptWebOptions().BoxHighlighting)
    q.focus = " onfocus=\"bf(this," + std::to_string(q.rows) + "," + std::to_string(q.maxRows) + ")\" onblur=\"bb(this)\"";
  // Steps of 250 leave room between boxes: the box with tab order 2 gets 500, and its connector
  // 499, just ahead of it.
  q.tabIndex = (m_box.m_tabSkip & 0x01) ? -1 : m_box.m_tabOrder * 250;
  const CTrlAppOptions* app = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  const uint8_t toBoolean = app ? app->TabToHTMLBoolean : 1;
  const bool toButton = !app || app->TabToQBEButton;
  // 2 puts the connector in the tab order regardless, 1 only when TabToQBEButton is set, any other
  // value leaves it out. Without application options it is in.
  q.connectorTab = toBoolean == 2 || (toBoolean == 1 && toButton) ? m_box.m_tabOrder * 250 - 1 : -1;
  const uint16_t use = helper->FindFontUse(first->font, first->color, kWindowColor);
  // The font index counts from 0 and the style classes from 1, so index 4 is FC5. A font that is
  // not in the table falls back to FC1.
  q.cls = "FC" + std::to_string(use == kNoFontUseIndex ? 1 : use + 1);
  q.background = rptRgbColor(htmlInputBackground(m_box));
  q.terms = q.field && (q.field->indexFlags & IF_TERM);
  q.words = q.field && (q.field->indexFlags & IF_WORD);
  q.dropDown = (m_box.m_webFlags & BOXW_DROP_LIST) != 0;
  // A minimum of one line gives an input even when the maximum is larger; a maximum of 1 gives one
  // even when the minimum is 3.
  q.oneLine = q.rows < 2 || m_box.m_maxLines == 1;
  return true;
}

std::string CQueryBoxHtml::HtmlConnectorOptions() const {
  std::string out;
  for (uint8_t c = 0; c < 3; ++c) {
    // Cut before escaping, so that the cut cannot fall inside an entity such as &amp;.
    const std::string caption = m_box.LoadText(static_cast<uint16_t>(IDS_AND + c)).substr(0, 50);
    out += std::string("<option value=\"") + kConnectorWords[c] + "\"" +
           (c == m_box.GetConnector() ? " selected=\"selected\"" : "") + ">" + rptHtmlEscape(caption) + "</option>\r\n";
  }
  return out;
}

// Returns nothing at all, not even the blank choice, when the field has neither index. With both
// indexes the terms are listed. The count limits the list here whether or not BOXW_BROWSE_LIMIT is
// set.
std::string CQueryBoxHtml::HtmlTermOptions(const QUERYHTML& q) const {
  if (!q.header || !(q.terms || q.words)) return {};
  return TermOptions(*q.header, q.first->field, q.terms ? XLIST_TERMS : XLIST_WORDS, m_box.m_dropListCount);
}

// The writers ask this first and look at BOXW_B only when it is false, so a box gets the button or
// the word wheel, not both.
bool CQueryBoxHtml::HtmlHasBrowseButton() const { return (m_box.m_webFlags & BOXW_I) && !(m_box.m_webFlags & BOXW_L); }

std::string CQueryBoxHtml::HtmlBrowseButton(const QUERYHTML& q) const {
  const CTrlWebOptions& web = rptWebOptions();
  const std::string text = web.BrowseChoicesText.empty() ? m_box.LoadText(IDS_BROWSE_CHOICES) : web.BrowseChoicesText;
  // A term list when the field is term indexed and puts terms first, or
  // has no word index.
  const bool termList = q.terms && ((m_box.m_webFlags & BOXW_T) || !q.words);
  COLORREF formColor = 0;
  // The colour argument stays empty when the form gives no background. The helper is used
  // unchecked, so this may be called only after HtmlControls has succeeded.
  const std::string formBackground = m_box.Helper()->GetBackgroundColor(formColor, 0) ? rptHexColor(formColor) : "";
  return "\r\n<input type=\"button\" value=\"" + rptHtmlEscape(text) + "\" onclick=\"ibc('" + q.id + "','" +
         htmlScriptArgument(q.xmlNames) + "','" + htmlScriptArgument(q.barNames) + "', " + (termList ? "1" : "0") +
         ", " + std::to_string((m_box.m_webFlags & BOXW_BROWSE_LIMIT) ? m_box.m_dropListCount : 0) + ", '', '" + formBackground +
         "','" + std::to_string(m_box.m_labelColor) + "')\" />";
}

std::string CQueryBoxHtml::HtmlWordWheel(const QUERYHTML& q) const {
  std::string out = "\r\n<!--webbot bot=\"HTMLMarkup\" startspan -->";
  const CFormWindowViewHelper* helper = m_box.Helper();
  // With placeholders on, a plain button takes the applet's place, and no script or parameters are
  // written.
  if (helper && helper->m_htmlPlaceholders)
    return out + "&nbsp;<input type=\"reset\" value=\"Word Wheel\" />\r\n<!--webbot bot=\"HTMLMarkup\" endspan -->\r\n";
  // The page script writes the applet's start tag; its parameters and end
  // follow here.
  out += "\r\n<script type=\"text/javascript\" language=\"JavaScript\">\r\n<!--\r\nflvr_q_applet(\"" + q.id +
         "\", false);\r\n//-->\r\n</script>\r\n";
  // The name comes from the box's own textbase, while q.header belongs to the first field and may
  // be another one.
  const CDBHeader* own = m_box.Header();
  std::string textbase = own ? own->name : std::string();
  // The search resumes three characters on, past the %20 just put in: "My Data" becomes
  // "My%20Data".
  for (size_t at = textbase.find(' '); at != std::string::npos; at = textbase.find(' ', at + 3))
    textbase.replace(at, 1, "%20");
  std::string termList, wordList, types;
  for (const FBOXITEM& item : m_box.m_items) {
    if (!item.IsFieldItem()) continue;
    const FLDDEF* field = m_box.ItemField(item);
    // The three lists grow together by at least one character per field, so testing one of them
    // serves all. Two fields, of which only the first is term indexed, give "1 | 0".
    const std::string separator = termList.empty() ? "" : " | ";
    // A field that cannot be found still adds a 0 to each list, which keeps their places in step.
    termList += separator + (field && (field->indexFlags & IF_TERM) ? "1" : "0");
    wordList += separator + (field && (field->indexFlags & IF_WORD) ? "1" : "0");
    types += separator + std::to_string(field ? field->type : 0);
  }
  out += Param("tbname", rptHtmlEscape(textbase)) + Param("field", rptHtmlEscape(q.barNames)) + Param("boxname", q.id) +
         Param("title", rptHtmlEscape(m_box.m_label)) + Param("termfirst", (m_box.m_webFlags & BOXW_T) ? "512" : "0") +
         Param("termlist", termList) + Param("wordlist", wordList) + Param("type", types);
  return out + "\r\n</applet>\r\n<!--webbot bot=\"HTMLMarkup\" endspan -->\r\n";
}

// Writes the box as a table in the flow of the page: a label row, then a row of controls. Returns
// 1 and moves the running number on when written, else 0.
int CQueryBoxHtml::WriteHtmlQueryInput(tagTFILE* file, uint16_t& number) {
  QUERYHTML q;
  if (!HtmlControls(number, q)) return 0;
  const bool operators = htmlShowsOperators(*m_box.Helper());
  const std::string width = htmlPx(HtmlContentsRect().Width());

  std::string out;
  if (m_box.m_top == 0) out += "\r\n<br />";
  out += "\r\n<table border=\"0\" cellspacing=\"0\">\r\n";
  // The label goes straight to the file, so the table's start must be there first. The buffer is
  // then cleared, or the start would be written twice.
  rptWriteString(file, out);
  out.clear();
  // The label row; without a label the row is empty (its end tag always
  // has its start).
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) {
    // With operators the row begins with an empty cell, so that the label stands above the input
    // and not above the connector.
    rptWriteString(file, operators ? "<tr><td>&nbsp;</td><td>" : "<tr><td valign=\"bottom\">");
    // The label gets a copy of the counter, so the controls below keep this box's number whatever
    // the call does to it.
    uint16_t counter = number;
    boxhtml::WriteHtmlPositioned(m_box, file, &counter, 0, false);
    rptWriteString(file, "</td>");
  } else {
    rptWriteString(file, "<tr>");
  }
  out += "</tr>\r\n<tr>";
  // Without operators the connector still goes out, as a hidden QB field, so the page submits one
  // either way. A connector above 2 is taken as NOT there.
  if (operators)
    out += "<td valign=\"middle\"><select id=\"QB" + q.number + "\" name=\"QB" + q.number + "\" tabindex=\"" +
           std::to_string(q.connectorTab) + "\"" + q.focus + ">\r\n" + HtmlConnectorOptions() +
           "</select></td>\r\n<td valign=\"middle\">";
  else
    out += "<td valign=\"bottom\"><input id=\"QB" + q.number + "\" name=\"QB" + q.number + "\" type=\"hidden\" value=\"" +
           kConnectorWords[std::min<uint8_t>(m_box.GetConnector(), 2)] + "\" />";
  out += "<input id=\"QF" + q.number + "\" name=\"QF" + q.number + "\" type=\"hidden\" value=\"" +
         rptHtmlEscape(q.names) + "\" />\r\n";
  const std::string common = "id=\"" + q.id + "\" name=\"" + q.id + "\"";
  const std::string attributes =
      " class=\"" + q.cls + "\" tabindex=\"" + std::to_string(q.tabIndex) + "\"" + q.focus;
  const std::string style = " style=\"background-color:" + q.background + "; width:" + width + "\"";
  if (q.dropDown) {
    out += "<select " + common + attributes + style + ">\r\n" + HtmlTermOptions(q) + "</select>\r\n";
  } else {
    if (q.oneLine)
      out += "<input " + common + " type=\"text\"" + attributes + style + " /></td>\r\n";
    else
      out += "<textarea " + common + attributes + " rows=\"" + std::to_string(q.rows) + "\" wrap=\"virtual\"" + style +
             "></textarea></td>\r\n";
    if (HtmlHasBrowseButton()) out += "<td valign=\"bottom\">" + HtmlBrowseButton(q) + "</td>\r\n";
    else if (m_box.m_webFlags & BOXW_B) out += "<td>" + HtmlWordWheel(q) + "</td>\r\n";
  }
  ++number;
  out += "</tr></table>\r\n";
  rptWriteString(file, out);
  return 1;
}

// Writes the box at its place on a positioned page; a box without BOXV_POSITIONED goes to the
// table layout. The return value and the running number follow the same rule in both.
int CQueryBoxHtml::WriteHtmlEditInput(tagTFILE* file, uint16_t& number) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (!helper) return 0;
  if (!(m_box.m_viewFlags & BOXV_POSITIONED)) return WriteHtmlQueryInput(file, number);
  QUERYHTML q;
  if (!HtmlControls(number, q)) return 0;
  const bool operators = htmlShowsOperators(*helper), buttons = htmlShowsQueryButtons(*helper);
  const bool labelLeft = (m_box.m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT;
  // Where the controls stand: the connector button of the screen is not
  // written, the select of the Boolean operators is.
  const RECT contents = HtmlContentsRect();
  int32_t inputLeft = contents.left, inputWidth = contents.Width(), operatorLeft = contents.left;
  // A box without a border gets four pixels more: contents 20 high give 21 with a border and 25
  // without.
  const int32_t height = contents.Height() + ((m_box.m_flags & BOXF_BORDER) ? 1 : 5);
  if (buttons && operators) {
    // The input gives up 11 pixels at its left and keeps its right edge. For contents at 100, 200
    // wide, it runs from 111 to 300, and the select, 55 wide at 54, ends two pixels before it.
    inputLeft += 11;
    inputWidth -= 11;
    operatorLeft = (labelLeft ? HtmlLabelRect().left : contents.left) - 46;
  } else if (buttons) {
    // The input takes the button's place, whatever side the label is on
    // (the label moves by as much).
    inputLeft -= 46;
  } else if (operators) {
    // The select takes the contents' left edge and the input moves right to clear it: for contents
    // at 100, 200 wide, the select covers 100 to 155 and the input 157 to 346.
    inputLeft += 57;
    inputWidth -= 11;
    // With the label on the left the select goes to the label's left edge instead.
    if (labelLeft) operatorLeft = HtmlLabelRect().left;
  }

  rptWriteString(file, "\r\n");
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) {
    uint16_t counter = number;
    boxhtml::WriteHtmlPositioned(m_box, file, &counter, 0, false);
  }
  std::string out;
  if (operators)
    out += "\r\n<div style=\"position:absolute; left:" + htmlPx(operatorLeft) + "; top:" + htmlPx(contents.top) +
           "\">\r\n<select id=\"QB" + q.number + "\" name=\"QB" + q.number + "\" tabindex=\"" +
           std::to_string(q.connectorTab) + "\"" + q.focus + " style=\"width:55px\">\r\n" + HtmlConnectorOptions() +
           "</select>\r\n</div>";
  out += "\r\n<div>";
  if (!operators)
    out += "\r\n<input id=\"QB" + q.number + "\" name=\"QB" + q.number + "\" type=\"hidden\" value=\"" +
           kConnectorWords[std::min<uint8_t>(m_box.GetConnector(), 2)] + "\" />";
  out += "\r\n<input id=\"QF" + q.number + "\" name=\"QF" + q.number + "\" type=\"hidden\" value=\"" +
         rptHtmlEscape(q.names) + "\" />";
  const std::string attributes = " id=\"" + q.id + "\" name=\"" + q.id + "\"";
  const std::string classes = " class=\"" + q.cls + "\" tabindex=\"" + std::to_string(q.tabIndex) + "\"" + q.focus;
  // The style is left open on purpose: the input and the text area add their height before closing
  // it, and the drop-down closes it without one.
  const std::string place = " style=\"background-color:" + q.background + "; position:absolute; left:" +
                            htmlPx(inputLeft) + "; top:" + htmlPx(contents.top) + "; width:" + htmlPx(inputWidth);
  if (q.dropDown) {
    out += "\r\n<select" + attributes + classes + place + "\">" + HtmlTermOptions(q) + "</select>\r\n</div>";
  } else {
    if (q.oneLine)
      out += "\r\n<input" + attributes + " type=\"text\"" + classes + place + "; height:" + htmlPx(height) + ";\" />";
    else
      out += "\r\n<textarea" + attributes + classes + place + "; height:" + htmlPx(height) + ";\"></textarea>";
    out += "\r\n</div>";
    // Ten pixels past the input's right edge, reckoned from the shifted values: an input at 157,
    // 189 wide, puts the button or applet at 356.
    const std::string beside = htmlPx(inputLeft + inputWidth + 10);
    if (HtmlHasBrowseButton())
      out += "\r\n\r\n<div style=\"position:absolute; left:" + beside + "; top:" + htmlPx(contents.top - 3) + "\">" +
             HtmlBrowseButton(q) + "</div>";
    else if (m_box.m_webFlags & BOXW_B)
      out += "\r\n\r\n<div style=\"position:absolute; left:" + beside + "; top:" + htmlPx(contents.top - 6) + "\">" +
             HtmlWordWheel(q) + "</div>";
  }
  rptWriteString(file, out);
  ++number;
  return 1;
}
