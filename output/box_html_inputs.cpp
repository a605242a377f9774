// HTML output: the boxes of an exported web edit form (the form designer's
// export for the web publishing product): a field box as an input or a
// text area with the script hooks the product's page scripts expect, a
// password box, a fixed text with its web treatment, and the choices
// browser's link around a label. Record values, names and labels are
// escaped wherever they enter the page; browsers decode them, so the page
// shows and submits the values themselves.
#include <algorithm>

#include "app/web_options.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objinfo.h"
#include "forms/box_item.h"
#include "forms/boxes/display_box.h"
#include "forms/form_device.h"
#include "forms/form_view_helper.h"
#include "output/box_html.h"
#include "output/box_html_parts.h"
#include "output/html_page.h"
#include "forms/html_text.h"

namespace {

// The kind codes the form designer writes: field, text, picture and
// link-field boxes.
bool WrittenOnEditForm(uint16_t kind) {
  return kind == BOXK_FIELD || kind == BOXK_LITERAL || kind == BOXK_PICTURE || kind == BOXK_LINK_FIELD;
}

// Field types the engine fills: computed and automatic values.
bool ReadOnlyType(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE;
}

// The choices browser's link: `<a href>` by default; the `<span onclick>`
// form with LinkColorOverride 1, or 2 and a label that is not black (an
// underlined span keeps the label's colour).
bool SpanLink(COLORREF labelColor) {
  const uint8_t override = rptWebOptions().LinkColorOverride;
  return override == 1 || (override == 2 && labelColor != 0);
}

// The form's background colour as "%.2x%.2x%.2x"; empty without one.
std::string FormBackground(const CFormWindowViewHelper& helper) {
  COLORREF color = 0;
  return helper.GetBackgroundColor(color, 0) ? rptHexColor(color) : std::string();
}

// The name of the form's initial web edit form; empty when none is set
// or the entry is the textbase default.
std::string InitialEditForm(const CFormWindowViewHelper& helper) {
  TBOBJINFO info;
  if (!info.Unpack(helper.Context().webSettings.Reference(WEBPUBSETTINGS::kEditForm))) return {};
  return (info.flags & OBJF_EMPTY) ? std::string() : info.name;
}

}  // namespace

// --- Any box --------------------------------------------------------------------------

int boxhtml::WriteHtmlContent(CBox& box, tagTFILE* file, uint16_t& counter, int32_t* bottom) {
  const CFormWindowViewHelper* helper = box.Helper();
  if (helper && helper->WindowKind() == KIND_FORM_DESIGNER && !WrittenOnEditForm(box.m_kind)) return 0;
  int result = 0;
  if (box.m_webFlags & BOXW_PASSWORD) {
    result = boxhtml::WriteHtmlPasswordInput(box, file, counter);
  } else {
    result = boxhtml::WriteHtmlLinks(box, file);
    if (result == 0) result = boxhtml::WriteHtmlEditInput(box, file, counter);
  }
  if (bottom) *bottom = box.m_boxRect.bottom;
  if (result != 0) box.SetOutputState(OUTPUT_DONE);
  return result;
}

// --- The choices browser's link -------------------------------------------------------

std::pair<std::string, std::string> CDisplayBoxHtml::HtmlChoicesLink(uint16_t counter, bool query) const {
  const CFormWindowViewHelper* helper = m_box.Helper();
  const CDBHeader* header = m_box.Header();
  if (!helper || !header || m_box.m_items.empty()) return {};
  const bool span = SpanLink(m_box.m_labelColor);
  const std::string end = span ? "</u></span>" : "</a>";
  const std::string background = FormBackground(*helper);
  const std::string color = std::to_string(m_box.m_labelColor);

  if (query) {
    // A query box whose browse flags both ask for it.
    if ((m_box.m_webFlags & (BOXW_I | BOXW_L)) != (BOXW_I | BOXW_L)) return {};
    const std::optional<std::string> xml = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR, true);
    const std::optional<std::string> names = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR);
    const auto first = std::find_if(m_box.m_items.begin(), m_box.m_items.end(), [](const FBOXITEM& i) { return i.IsFieldItem(); });
    if (!xml || !names || first == m_box.m_items.end()) return {};
    const CDBHeader* fieldHeader = m_box.FieldHeader(first->linkField);
    const FLDDEF* field = fieldHeader ? fieldHeader->Field(first->field) : nullptr;
    const uint16_t index = field ? field->indexFlags : 0;
    // Terms unless only words are indexed (a box that puts terms first
    // takes the terms of a field with both).
    const int terms = !(index & IF_WORD) || ((m_box.m_webFlags & BOXW_T) && (index & IF_TERM)) ? 1 : 0;
    const std::string limit = std::to_string((m_box.m_webFlags & BOXW_BROWSE_LIMIT) ? m_box.m_dropListCount : 0);
    const std::string arguments = "('QI" + std::to_string(counter) + "', '" + htmlScriptArgument(*xml) + "', '" +
                                  htmlScriptArgument(*names) + "', " + std::to_string(terms) + ", " + limit + ", '', '" +
                                  background + "', '" + color + "')";
    if (span) return {"<span onclick=\"ibc" + arguments + "\"><u>", end};
    return {"<a href=\"javascript:ibc" + arguments + "\">", end};
  }

  // An edit form: the box's first item is an editable field of the
  // textbase itself with a choices list, or a link field.
  if (!rptWebOptions().AutoIncludeValidationLinks && !(m_box.m_webFlags & BOXW_VALIDATION)) return {};
  const FBOXITEM& first = m_box.m_items.front();
  if (!first.IsFieldItem() || first.linkField != 0) return {};
  const FLDDEF* field = header->Field(first.field);
  if (!field || (field->flags & FF_READ_ONLY)) return {};
  const bool link = field->type == FT_LINK;
  const uint16_t validation = field->valid ? field->valid->flags : 0;
  if (!link && !(validation & VF_USEVLIST)) return {};
  const int kind = link ? 4 : (validation & VF_THESLIST) ? 3 : 2;
  std::string xml = header->getFldNameXML(first.field);
  std::string name = field->name;
  std::string display;
  if (link) {
    // Named through the linked textbase's field the link names; without
    // that textbase there is no link.
    const CDBHeader* linked = m_box.FieldHeader(first.field);
    const auto* info = std::get_if<LinkInfoEx>(&field->typeInfo);
    const FLDDEF* target = linked && info ? linked->Field(info->field) : nullptr;
    if (!target) return {};
    const std::string ownXml = xml;
    xml = linked->getFldNameXML(info->field) + "." + ownXml;
    name = target->name + "." + name;
    if (m_box.m_items.size() > 1 && m_box.m_items[1].type == ITEM_LINK_DISPLAY) {
      if (const FLDDEF* shown = linked->Field(m_box.m_items[1].field)) {
        display = linked->getFldNameXML(m_box.m_items[1].field) + "." + ownXml;
        name = shown->name;
      }
    }
  }
  const std::string c = std::to_string(counter);
  const std::string x = htmlScriptArgument(xml), n = htmlScriptArgument(name), d = htmlScriptArgument(display);
  const std::string k = std::to_string(kind);
  if (span)
    return {"<span onclick=\"ibc('EI" + c + "','" + x + "','" + n + "', " + k + ", 0, '" + d + "', '" + background +
                "','" + color + "')\"><u>",
            end};
  return {"<a href=\"javascript:ibc('EI" + c + "', '" + x + "', '" + n + "', " + k + ", 0, '" + d + "', '" + background +
              "', '" + color + "')\">",
          end};
}

// --- Fixed text with a web treatment --------------------------------------------------

int CDisplayBoxHtml::WriteHtmlLinks(tagTFILE* file) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (!helper || m_box.m_items.empty() || m_box.m_items.front().type != ITEM_TEXT) return 0;
  const FBOXITEM& item = m_box.m_items.front();
  const bool css = htmlIsCss(m_box);
  if (!css) rptWriteString(file, m_box.m_top != 0 ? "\r\n\r\n<p />" : "\r\n\r\n<br />");
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) boxhtml::WriteHtmlPositioned(m_box, file, nullptr, 0, true);
  const uint16_t treatment = item.webFlags & TREAT_OPENING;
  if (treatment == 0) {
    uint8_t state = 0;
    uint16_t counter = 0;
    WriteHtmlDisplay(file, item.text, state, counter, 0);
    return 1;
  }
  if (css) {
    const RECT rect = HtmlValueRect();
    const int32_t left = rect.left, width = rect.Width();
    // Raw HTML and inline images take the room they need.
    const std::string sized = (treatment & (TREAT_RAW_HTML | TREAT_IMAGE)) ? "" : "width:" + htmlPx(width) + "; ";
    const std::string style =
        htmlIsPositioned(m_box, *helper)
            ? "position:absolute; left:" + htmlPx(left) + "; top:" + htmlPx(rect.top + helper->GetPageTopOffset()) +
                  "; " + sized + "height:" + htmlPx(rect.Height())
            : sized + "height:" + htmlPx(rect.Height());
    COLORREF background = 0;
    std::string start = "\r\n<div class=\"" + HtmlContentClass() + "\" style=\"";
    if (htmlBoxBackground(m_box, background)) start += "background-color:" + rptRgbColor(background) + "; ";
    start += style;
    if (!(m_box.m_flags & BOXF_BORDER)) start += "; border:solid black 0px";
    rptWriteString(file, start + "\">");
  }
  const std::string* shown = (item.webFlags & TREAT_ALT_TEXT) && !item.fileAltText.empty() ? &item.fileAltText : nullptr;
  const bool newWindow = (item.webFlags & TREAT_NEW_WINDOW) != 0;
  if (treatment & TREAT_HTML_FILE) {
    rptWriteFileLink(m_box.Header(), file, item.text, shown);
  } else if (treatment & TREAT_MAIL) {
    rptWriteMailLink(file, item.text, shown);
  } else if (treatment & TREAT_URL) {
    rptWriteWebLink(file, item.text, shown, newWindow);
  } else if (treatment & TREAT_RAW_HTML) {
    rptWriteString(file, item.text);  // raw HTML, as the form asks
  } else if (treatment & TREAT_NEW_RECORD) {
    // The product's new-record page: the textbase, the initial edit form
    // and the page's settings as query values (encoded, so that no name
    // ends the script's string or the attribute early).
    const CDBHeader* header = m_box.Header();
    const HTMLOPTIONS& html = helper->Context().htmlOptions;
    const int editList = (helper->Context().webSettings.ListFlags() & WEBLIST_NO_EDIT) ? 0 : 1;
    rptWriteString(file, "\r\n<a href=\"javascript:nrl('&amp;TN=" + rptUrlEncode(header ? header->name : "") +
                             "&amp;EF=" + rptUrlEncode(InitialEditForm(*helper)) + "&amp;EL=" + std::to_string(editList) +
                             "&amp;NP=" + std::to_string(html.NavigationButtons()) + "&amp;ST=33&amp;QS=&amp;ES=0', " +
                             (newWindow ? "true" : "false") + ");\">" + item.text + "</a>");
  }
  if (css) rptWriteString(file, "\r\n</div>");
  return 1;
}

// --- Inputs ---------------------------------------------------------------------------------

int CDisplayBoxHtml::WriteHtmlEditInput(tagTFILE* file, uint16_t& counter) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (!helper || helper->WindowKind() != KIND_FORM_DESIGNER) return 0;
  const std::optional<std::string> fields = m_box.GetLinkFieldNames(FNAMES_ALL | FNAMES_BAR | FNAMES_SPACED | FNAMES_OWN_ONLY, true);
  const auto first = std::find_if(m_box.m_items.begin(), m_box.m_items.end(),
                                  [](const FBOXITEM& i) { return i.IsFieldItem() && i.linkField == 0; });
  if (!fields || first == m_box.m_items.end()) return 1;
  const CDBHeader* header = m_box.Header();
  const FLDDEF* field = header ? header->Field(first->field) : nullptr;
  const bool readOnly = field && ReadOnlyType(field->type);
  // A match field identifies the record when the page is sent back, so it
  // travels even when it cannot be edited.
  bool matchField = false;
  if (header) {
    for (const uint16_t fno : header->matchFields.fields) matchField |= fno != 0 && fno == first->field;
  }
  const int minLines = std::max<int>(1, m_box.m_minLines);
  const int maxLines = std::max<int>(minLines, m_box.m_maxLines ? m_box.m_maxLines : 10);
  const std::string hooks = " onchange=\"bc()\" onfocus=\"bf(this," + std::to_string(m_box.GetLineCount()) + "," +
                            std::to_string(minLines) + "," + std::to_string(maxLines) +
                            ")\" onblur=\"bb(this)\" onkeypress=\"kp(event)\" onkeyup=\"ku(this)\"";
  const bool positioned = htmlIsPositioned(m_box, *helper);
  const bool css = htmlIsCss(m_box);
  const bool bordered = (m_box.m_flags & BOXF_BORDER) != 0;
  const RECT rect = HtmlContentsRect();
  int32_t height = rect.Height();

  if (!positioned) {
    rptWriteString(file, m_box.m_top != 0 ? "\r\n\r\n<p />" : "\r\n\r\n<br />");
    height += bordered ? 2 : 6;
  }
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) boxhtml::WriteHtmlPositioned(m_box, file, &counter, 0, false);
  std::string out;
  if (css) {
    out += "\r\n<div>";
    height += readOnly && bordered ? -3 : 1;
  } else if (readOnly) {
    height -= 2;
  }
  const std::string number = std::to_string(counter);
  std::string prefix = "EI";
  if (readOnly && !matchField)
    prefix = "RO";
  else
    out += "\r\n<input id=\"EF" + number + "\" name=\"EF" + number + "\" type=\"hidden\" value=\"" +
           rptHtmlEscape(*fields) + "\" />";
  const bool input = maxLines == 1;
  out += std::string("\r\n<") + (input ? "input" : "textarea") + " id=\"" + prefix + number + "\" name=\"" + prefix +
         number + "\" class=\"" + HtmlContentClass() + "\" tabindex=\"" + std::to_string((m_box.m_tabSkip & 0x01) ? -1 : m_box.m_tabOrder) +
         "\"" + hooks;
  if (css) {
    out += " style=\"background-color:" + rptRgbColor(htmlInputBackground(m_box));
    if (positioned) out += "; position:absolute; left:" + htmlPx(rect.left) + "; top:" + htmlPx(rect.top);
    out += "; width:" + htmlPx(rect.Width()) + "; height:" + std::to_string(height);
    if (!bordered) out += "; border:solid black 0px";
    else if (readOnly) out += "; border:solid black 1px";
    out += "\"";
  } else if (readOnly) {
    out += " style=\"border:solid black 1px\"";
  }
  if (readOnly) out += " readonly=\"readonly\"";
  const std::string& value = m_box.m_items.front().defaultText;
  if (input) {
    rptWriteString(file, out + " value=\"");
    rptWriteHtmlText(file, value, false);
    out = "\" />";
  } else {
    if (!css) {
      const int average = helper->GetOutputDC().Metrics(helper->GetFont(first->font, false)).averageCharWidth;
      const int columns = average > 0 ? rect.Width() / average : 0;
      out += " rows=\"" + std::to_string(minLines) + "\" cols=\"" + std::to_string(columns > 0 ? columns : 60) + "\"";
    }
    rptWriteString(file, out + " wrap=\"virtual\">");
    rptWriteHtmlText(file, value, false);
    out = "</textarea>";
  }
  if (css) out += "\r\n</div>\r\n";
  rptWriteString(file, out);
  ++counter;
  return 1;
}

int CDisplayBoxHtml::WriteHtmlPasswordInput(tagTFILE* file, uint16_t& counter) {
  CFormWindowViewHelper* helper = m_box.Helper();
  if (!helper) return 0;
  const uint32_t window = helper->WindowKind();
  const bool queryScreen = window == KIND_QUERY_DESIGNER;
  std::string hooks = " onchange=\"bc()\"";
  if (rptWebOptions().BoxHighlighting)
    hooks += queryScreen ? " onfocus=\"bf(this,1,1)\" onblur=\"bb(this)\"" : " onfocus=\"bf(this,1,1,1)\" onblur=\"bb(this)\"";
  const bool positioned = htmlIsPositioned(m_box, *helper);
  const bool css = htmlIsCss(m_box);
  const bool bordered = (m_box.m_flags & BOXF_BORDER) != 0;
  if (!positioned) {
    const bool designer = window == KIND_FORM_DESIGNER || queryScreen;
    rptWriteString(file, designer && m_box.m_top != 0 ? "\r\n\r\n<p> </p>" : "\r\n\r\n<br />");
  }
  if ((m_box.m_flags & BOXF_SHOW_LABEL) && !m_box.m_label.empty()) boxhtml::WriteHtmlPositioned(m_box, file, &counter, 0, false);
  std::string out = css ? "\r\n<div>" : "";
  const int tabIndex = (m_box.m_tabSkip & 0x01) ? -1 : m_box.m_tabOrder * (queryScreen ? 250 : 1);
  out += "\r\n<input id=\"ID\" name=\"ID\" type=\"password\" class=\"" +
         (m_box.m_items.empty() ? std::string("FC1") : HtmlContentClass()) + "\" tabindex=\"" + std::to_string(tabIndex) +
         "\"" + hooks;
  const RECT rect = HtmlContentsRect();
  if (css) {
    int32_t left = rect.left, width = rect.Width();
    if (queryScreen) {
      // Beside the label as the label itself moves.
      const bool operators = htmlShowsOperators(*helper), buttons = htmlShowsQueryButtons(*helper);
      width -= 11;
      if (!buttons && operators) {
        left += 57;
      } else if (buttons && operators) {
        left += 11;
      } else if (buttons) {
        left += (m_box.m_labelFlags & LBL_POSITION_MASK) == LBL_LEFT ? HtmlLabelRect().Width() + 11 : -46;
        width += 11;
      }
    }
    const int32_t height =
        rect.Height() + (window == KIND_FORM_DESIGNER ? (bordered ? 1 : 5) : (bordered ? 0 : 4));
    out += " style=\"background-color:" + rptRgbColor(htmlInputBackground(m_box));
    if (positioned) out += "; position:absolute; left:" + htmlPx(left) + "; top:" + htmlPx(rect.top);
    out += "; width:" + htmlPx(width) + "; height:" + std::to_string(height);
    if (!bordered) out += "; border:solid black 0px";
    out += "\"";
  } else {
    const uint16_t font = m_box.m_items.empty() ? m_box.m_labelFont : m_box.m_items.front().font;
    const int average = helper->GetOutputDC().Metrics(helper->GetFont(font, false)).averageCharWidth;
    const int size = average > 0 ? rect.Width() / average : 0;
    out += " size=\"" + std::to_string(size > 0 ? size : 60) + "\"";
  }
  out += " value=\"\" />";
  if (css) out += "\r\n</div>\r\n";
  rptWriteString(file, out);
  return 1;
}
