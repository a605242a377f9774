// HTML output: a query box's controls on an exported query page (flowing
// layout): its label, connector, field list, text control and browse
// button. Labels, field names and index terms are escaped wherever they
// enter the page; browsers decode them, so the page submits the values
// themselves.
#include <algorithm>

#include "app/app_context.h"
#include "app/web_options.h"
#include "engine/header.h"
#include "engine/xlist.h"
#include "forms/boxes/query_box.h"
#include "forms/form_view_helper.h"
#include "output/html_page.h"
#include "output/html_text.h"

namespace {

constexpr uint16_t IDS_AND = 32768;  // "AND"; 32769 "OR", 32770 "NOT"

// A text for a script string inside an attribute: quotes and backslashes
// escaped for the script, then the whole for the attribute.
std::string ScriptArgument(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '\\' || c == '\'' || c == '"') out += '\\';
    out += c;
  }
  return rptHtmlEscape(out);
}

// The options of a field's term or word list, at most `limit` (0: all).
std::string TermOptions(const CDBHeader& header, uint16_t field, int kind, int32_t limit) {
  std::string out = "<option> </option>\r\n";
  CXlist list;
  if (list.RedirectList(const_cast<CDBHeader*>(&header), kind, field) != ST_OK || list.LoadFromStart() != ST_OK)
    return out;
  const FLDDEF* definition = header.Field(field);
  const bool quoted = kind == XLIST_TERMS || (definition && (definition->type == 8 || definition->type == 12));
  const char* prefix = kind == XLIST_TERMS ? "=" : "";
  int32_t written = 0;
  for (int32_t from = 0;;) {
    for (int32_t i = from; i < list.LoadedCount(); ++i) {
      const std::string term = rptHtmlEscape(list.Entry(i).text);
      out += quoted ? "<option value=\"" + std::string(prefix) + "&quot;" + term + "&quot;\">" + term + "</option>\r\n"
                    : "<option value=\"" + term + "\">" + term + "</option>\r\n";
      if (limit > 0 && ++written >= limit) return out;
    }
    if ((list.State() & XLS_AT_END) || list.LoadedCount() == 0) return out;
    // The next part: loaded around the last entry written, from the one
    // after it.
    const std::string last = list.Entry(list.LoadedCount() - 1).text;
    if (list.LoadAround(last) != ST_OK) return out;
    const int32_t at = list.FindEntryByStg(last);
    if (at < 0 || at + 1 >= list.LoadedCount()) return out;
    from = at + 1;
  }
}

}  // namespace

int CQueryBox::WriteHtmlQueryInput(tagTFILE* file, uint16_t& number) {
  CFormWindowViewHelper* helper = Helper();
  const FBOXITEM* first = nullptr;
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem()) {
      first = &item;
      break;
    }
  const std::optional<std::string> names = GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR | FNAMES_SPACED);
  if (!helper || !first || !names) return 0;
  const std::optional<std::string> browseNames = GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR);
  const std::optional<std::string> xmlNames = GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR, true);
  const CTrlWebOptions& web = rptWebOptions();
  const CTrlAppOptions* app = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  const bool operators = helper->Context().htmlOptions.UseRecordSeparator() != 0;

  const int rows = std::max<int>(1, m_minLines);
  const int maxRows = std::max<int>(rows, m_maxLines ? m_maxLines : 10);
  const std::string focus = web.BoxHighlighting ? " onfocus=\"bf(this," + std::to_string(rows) + "," +
                                                      std::to_string(maxRows) + ")\" onblur=\"bb(this)\""
                                                : std::string();
  const int tabIndex = (m_tabSkip & 0x01) ? -1 : m_tabOrder * 250;
  const uint8_t toBoolean = app ? app->TabToHTMLBoolean : 1;
  const bool toButton = app && app->TabToQBEButton;
  const int connectorTab = toBoolean == 2 || (toBoolean == 1 && toButton) ? m_tabOrder * 250 - 1 : -1;
  const uint16_t use = helper->FindFontUse(first->font, first->color, kWindowColor);
  const std::string cls = "FC" + std::to_string(use == kNoFontUseIndex ? 1 : use + 1);
  COLORREF background = kWindowColor;
  if (m_flags & BOXF_OWN_BACKGROUND) background = m_backgroundColor;
  const std::string rgb = "background-color:rgb(" + std::to_string(background & 0xFF) + "," +
                          std::to_string((background >> 8) & 0xFF) + "," + std::to_string((background >> 16) & 0xFF) + ")";
  const std::string id = "QI" + std::to_string(number);
  const std::string width = std::to_string(HtmlContentsRect().Width()) + "px";

  std::string out;
  if (m_top == 0) out += "\r\n<br />";
  out += "\r\n<table border=\"0\" cellspacing=\"0\">\r\n";
  rptWriteString(file, out);
  out.clear();
  // The label row; without a label the row is empty (its end tag always
  // has its start).
  if ((m_flags & BOXF_SHOW_LABEL) && !m_label.empty()) {
    rptWriteString(file, operators ? "<tr><td>&nbsp;</td><td>" : "<tr><td valign=\"bottom\">");
    uint16_t counter = number;
    WriteHtmlPositioned(file, &counter, 0, false);
    rptWriteString(file, "</td>");
  } else {
    rptWriteString(file, "<tr>");
  }
  out += "</tr>\r\n<tr>";
  const char* words[] = {"AND", "OR", "NOT"};
  if (operators) {
    out += "<td valign=\"middle\"><select id=\"QB" + std::to_string(number) + "\" name=\"QB" + std::to_string(number) +
           "\" tabindex=\"" + std::to_string(connectorTab) + "\"" + focus + ">\r\n";
    for (uint8_t c = 0; c < 3; ++c) {
      std::string caption = LoadText(static_cast<uint16_t>(IDS_AND + c)).substr(0, 50);
      out += std::string("<option value=\"") + words[c] + "\"" + (c == m_connector ? " selected=\"selected\"" : "") +
             ">" + rptHtmlEscape(caption) + "</option>\r\n";
    }
    out += "</select></td>\r\n<td valign=\"middle\">";
  } else {
    out += "<td valign=\"bottom\"><input id=\"QB" + std::to_string(number) + "\" name=\"QB" + std::to_string(number) +
           "\" type=\"hidden\" value=\"" + words[std::min<uint8_t>(m_connector, 2)] + "\" />";
  }
  out += "<input id=\"QF" + std::to_string(number) + "\" name=\"QF" + std::to_string(number) +
         "\" type=\"hidden\" value=\"" + rptHtmlEscape(*names) + "\" />\r\n";
  const CDBHeader* header = FieldHeader(first->linkField);
  const FLDDEF* field = header ? header->Field(first->field) : nullptr;
  const bool terms = field && (field->indexFlags & IF_TERM);
  const bool words2 = field && (field->indexFlags & IF_WORD);
  const std::string common = "id=\"" + id + "\" name=\"" + id + "\" class=\"" + cls + "\" tabindex=\"" +
                             std::to_string(tabIndex) + "\"" + focus;
  bool textControl = false;
  if (m_webFlags & BOXW_DROP_LIST) {
    out += "<select " + common + " style=\"" + rgb + "; width:" + width + "\">\r\n";
    if (header && (terms || words2))
      out += TermOptions(*header, first->field, terms ? XLIST_TERMS : XLIST_WORDS, m_dropListCount);
    out += "</select>\r\n";
  } else if (rows < 2 || m_maxLines == 1) {
    out += "<input " + common.substr(0, common.find(" class=")) + " type=\"text\"" + common.substr(common.find(" class=")) +
           " style=\"" + rgb + "; width:" + width + "\" /></td>\r\n";
    textControl = true;
  } else {
    out += "<textarea " + common + " rows=\"" + std::to_string(rows) + "\" wrap=\"virtual\" style=\"" + rgb +
           "; width:" + width + "\"></textarea></td>\r\n";
    textControl = true;
  }
  if (textControl && (m_webFlags & BOXW_I) && !(m_webFlags & BOXW_L)) {
    const bool termList = terms && ((m_webFlags & BOXW_T) || !words2);
    const std::string browseText = web.BrowseChoicesText.empty() ? LoadText(2140) : web.BrowseChoicesText;
    COLORREF formColor = 0;
    const std::string formBackground = helper->GetBackgroundColor(formColor, 0) ? rptHexColor(formColor) : "";
    out += "<td valign=\"bottom\">\r\n<input type=\"button\" value=\"" + rptHtmlEscape(browseText) +
           "\" onclick=\"ibc('" + id + "','" + ScriptArgument(xmlNames.value_or("")) + "','" +
           ScriptArgument(browseNames.value_or("")) + "', " + (termList ? "1" : "0") + ", " +
           std::to_string((m_webFlags & BOXW_BROWSE_LIMIT) ? m_dropListCount : 0) + ", '', '" + formBackground + "','" +
           std::to_string(first->color) + "')\" /></td>\r\n";
  }
  ++number;
  out += "</tr></table>\r\n";
  rptWriteString(file, out);
  return 1;
}
