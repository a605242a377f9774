// HTML output: the page frame of CFormWindowViewHelper (head, font
// classes, trailing logo, foot) and the page helpers.
#include "output/html_page.h"

#include <cstdlib>

#include "app/about/program_identity.h"
#include "app/app_context.h"
#include "app/dialogs/gdi_utils.h"
#include "app/program_settings.h"
#include "app/web_options.h"
#include "engine/header.h"
#include "engine/recset.h"
#include "engine/strings.h"
#include "forms/form_view_helper.h"
#include "forms/html_text.h"

namespace {

constexpr uint16_t IDS_CREATED_USING = 21352;
constexpr uint16_t IDS_TITLE_QUERY = 21322;
constexpr uint16_t IDS_TITLE_MENU = 21323;
constexpr uint16_t IDS_TITLE_MAIL = 21324;
constexpr uint16_t IDS_TITLE_REPORT = 21325;
constexpr uint16_t IDS_TITLE_NEW_RECORD = 21328;

constexpr const char* kXhtmlDocType =
    "<!DOCTYPE html PUBLIC \"-//W3C//DTD XHTML 1.0 Transitional//EN\" "
    "\"http://www.w3.org/TR/xhtml1/DTD/xhtml1-transitional.dtd\">";

// What a page is for the web publishing product.
enum class PageType { None, Query, Menu, Edit };

bool HasSlash(const std::string& path) { return path.find('/') != std::string::npos; }

// "%.2x%.2x%.2x" of a colour (red, green, blue), appended.
void AppendHexColor(std::string& out, COLORREF color) {
  // A COLORREF keeps red in its lowest byte, so the shifts go upwards to give the red, green, blue
  // order HTML wants: 0x00FF8000 has red 00, green 80 and blue ff and is appended as "0080ff". No
  // "#" is written; the caller adds its own.
  static constexpr char kDigits[] = "0123456789abcdef";
  for (const unsigned part : {color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF}) {
    out += kDigits[part >> 4];
    out += kDigits[part & 0xF];
  }
}

// A negative count means that the text takes no count. Zero is passed on, so a report on an empty
// set still gets its number. Without an engine context the text is empty.
std::string LoadText(uint16_t id, const std::string& name = {}, long count = -1) {
  std::string out;
  if (!g_engineCtx) return out;
  if (count >= 0) wuLoadString(*g_engineCtx, out, id, name, count);
  else wuLoadString(*g_engineCtx, out, id, name);
  return out;
}

}  // namespace

const CTrlWebOptions& rptWebOptions() {
  // Built once, at the first call, and kept for the life of the program. A reference taken while
  // the context has no options goes on showing these defaults, so callers ask again for each page.
  static const CTrlWebOptions defaults(nullptr);
  return g_engineCtx && g_engineCtx->webOptions ? *g_engineCtx->webOptions : defaults;
}

int rptWriteDocType(tagTFILE* file) {
  const std::string& docType = rptWebOptions().WebDocType;
  // A configured document type is markup and is written unescaped. The XHTML namespace on the
  // start tag follows it whatever type it names.
  rptWriteString(file, docType.empty() ? kXhtmlDocType : docType);
  return rptWriteString(file, "\r\n<html xmlns=\"http://www.w3.org/1999/xhtml\">");
}

int rptHtmlFontSize(const LOGFONT& font) {
  // A LOGFONT height is negative for a character height and positive for a cell height; both are
  // measured alike here. The upper limits are inclusive: -16 becomes 16 and gives size 3, 12 gives
  // 1, and 48 and above give 7.
  const int height = std::abs(font.lfHeight);
  if (height < 13) return 1;
  if (height <= 15) return 2;
  if (height <= 18) return 3;
  if (height <= 20) return 4;
  if (height <= 28) return 5;
  if (height <= 47) return 6;
  return 7;
}

int rptWriteFontTag(tagTFILE* file, const LOGFONT& font, COLORREF color, uint8_t& state, bool face) {
  // Every value and label of a flowing page opens one: built in place.
  state |= HTMLS_FONT;
  std::string out;
  out.reserve(48);
  out += "<font size=\"";
  // One digit is enough because the size runs from 1 to 7.
  out += static_cast<char>('0' + rptHtmlFontSize(font));
  out += '"';
  // A colour inside a link would override the browser's own link colours.
  if (!(state & HTMLS_IN_LINK)) {
    out += " color=\"#";
    AppendHexColor(out, color);
    out += '"';
  }
  if (face && !font.lfFaceName.empty()) {
    out += " FACE=\"";
    out += rptHtmlEscape(font.lfFaceName);
    out += '"';
  }
  out += '>';
  if (font.lfItalic) {
    out += "<i>";
    state |= HTMLS_ITALIC;
  }
  if (font.lfUnderline) {
    out += "<u>";
    state |= HTMLS_UNDERLINE;
  }
  // 400 and 500 stay plain and 600 is bold. Bold is opened last, so rptWriteCloseTags has to close
  // it first.
  if (font.lfWeight > 500) {
    out += "<b>";
    state |= HTMLS_BOLD;
  }
  return rptWriteString(file, out);
}

int rptWriteFontClassTag(tagTFILE* file, uint16_t fontUse, uint8_t& state) {
  // Only the font bit is set: weight, slant and underline come from the class, so
  // rptWriteCloseTags writes just </font>. The number is the index plus one, as in
  // WriteHtmlFontClasses: font use 0 is "FC1".
  state |= HTMLS_FONT;
  return rptWriteString(file, "<font class=\"FC" + std::to_string(fontUse + 1) + "\">");
}

int rptWriteCloseTags(tagTFILE* file, uint8_t state) {
  std::string out;
  // The reverse of the order in which rptWriteFontTag opens the tags, so that they nest. A state
  // of 0x05 (bold and font) gives "</b></font>".
  if (state & HTMLS_BOLD) out += "</b>";
  if (state & HTMLS_UNDERLINE) out += "</u>";
  if (state & HTMLS_ITALIC) out += "</i>";
  if (state & HTMLS_FONT) out += "</font>";
  return rptWriteString(file, out);
}

std::string rptHexColor(COLORREF color) {
  std::string text;
  AppendHexColor(text, color);
  return text;
}

std::string rptRgbColor(COLORREF color) {
  return "rgb(" + std::to_string(color & 0xFF) + "," + std::to_string((color >> 8) & 0xFF) + "," +
         std::to_string((color >> 16) & 0xFF) + ")";
}

// "logo.gif" becomes "/arv-lvd/images/logo.gif", while "pics/logo.gif" stays as it is. A backslash
// does not count as a slash.
std::string rptWebImagePath(const std::string& path) { return HasSlash(path) ? path : kWebImageFolder + path; }

// --- The page frame ---------------------------------------------------------------

int CHtmlPageWriter::WriteHtmlPageHead(tagTFILE* file, uint32_t command, const std::string* exportName) {
  // The head leaves <body> open: the caller writes the content after it and ends with
  // WriteHtmlPageFoot. The page type settles the scripts, the load handlers and how image paths
  // are written; a report or mail page stays None and gets no script.
  const CTrlWebOptions& web = rptWebOptions();
  const bool designerForm = m_helper.IsWebEditForm();
  PageType page = PageType::None;
  if (m_helper.m_definitionKind == DEFKIND_QUERY_SCREEN) page = PageType::Query;
  else if (m_helper.m_definitionKind == DEFKIND_MENU_SCREEN) page = PageType::Menu;
  else if (designerForm) page = PageType::Edit;

  // An edit form page starts without a document type, which puts browsers in quirks mode.
  if (designerForm) rptWriteString(file, "<html>\r\n");
  else rptWriteDocType(file);

  const ProgramIdentity& program = fwProgramIdentity();
  std::string creator;
  if (g_engineCtx) {
    wuLoadString(*g_engineCtx, creator, IDS_CREATED_USING, program.name,
                 std::string(program.version) + program.suffix, fwGetServicePackText(*g_engineCtx));
  }
  rptWriteString(file, creator + "\r\n");
  // The name ends a comment only at "--": the name is written without it.
  if (exportName) {
    std::string name = *exportName;
    // The search starts again from the front after each replacement, so longer runs shrink too:
    // "a---b" becomes "a--b" and then "a-b". Each pass shortens the name by one, so the loop ends.
    for (size_t at = name.find("--"); at != std::string::npos; at = name.find("--")) name.replace(at, 2, "-");
    rptWriteString(file, "<!-- Exported from '" + name + "' -->\r\n");
  }

  rptWriteString(file, "\r\n<head>\r\n");
  const CDBHeader* header = m_helper.GetHeader();
  // The character set comes before the title, so that the browser knows it when it reads the
  // title's characters.
  rptWriteCharsetMeta(file, rptFileCharsetName(file));
  // Escaped here because the loaded titles are written to the page as they are.
  const std::string tbName = header ? rptHtmlEscape(header->name) : std::string();
  std::string title;
  if (page == PageType::Query) title = LoadText(IDS_TITLE_QUERY, tbName);
  else if (page == PageType::Menu) title = LoadText(IDS_TITLE_MENU);
  else if (designerForm) title = LoadText(IDS_TITLE_NEW_RECORD, tbName);
  else if (command == kCmdSendReportMail) title = LoadText(IDS_TITLE_MAIL, tbName);
  else {
    const CRecSet* set = m_helper.CurrentSet() ? m_helper.CurrentSet()->getRecSet() : nullptr;
    title = LoadText(IDS_TITLE_REPORT, tbName, set ? set->getOrigSetCount() : 0);
  }
  rptWriteString(file, "\r\n" + title);

  if (page != PageType::None) {
    const char* script = page == PageType::Query ? kQueryPageScript
                         : page == PageType::Menu ? kMenuPageScript
                                                  : kEditPageScript;
    // The script names start without a slash and none is added, so VirtualRoot has to bring its
    // own.
    rptWriteString(file, "\r\n<script type=\"text/javascript\" language=\"JavaScript\" src=\"" + web.VirtualRoot +
                             script + "\"></script>\r\n");
    // These calls pair with the load handlers put on <body> further down, under the same
    // conditions. The designers' preview leaves both out, and a menu page only loads its script.
    if (command != kCmdHtmlPreview && (page == PageType::Query || page == PageType::Edit)) {
      rptWriteString(file, "\r\n<script type=\"text/javascript\" language=\"JavaScript\">");
      if (web.HideJavaScriptErrors) rptWriteString(file, "\r\nwindow.onerror=function(){return true;}");
      rptWriteString(file, "\r\n<!--\r\nflvr_initialize(\"\", \"\", \"\");\r\n//-->\r\n</script>\r\n");
    }
  }
  WriteHtmlFontClasses(file);
  // Written as it stands. Coming after the font classes, its style rules win over them where they
  // are equally specific.
  if (!m_helper.m_context->headText.empty()) rptWriteString(file, m_helper.m_context->headText);
  // The tag stays open for the attributes below; its ">" is written with the userData division.
  rptWriteString(file, "\r\n</head>\r\n\r\n<body");

  COLORREF background = 0;
  if (m_helper.GetBackgroundColor(background, 0x02)) rptWriteString(file, " bgcolor=\"" + rptHexColor(background) + "\"");
  const HTMLOPTIONS& html = m_helper.m_context->htmlOptions;
  if ((html.WebFlags() & HTMLW_I) && !html.backgroundImage.empty()) {
    // Report pages keep the path as given; the query, menu and edit pages look for bare names in
    // the web image folder. The leading logo follows the same rule.
    const std::string path = page == PageType::None ? html.backgroundImage : rptWebImagePath(html.backgroundImage);
    rptWriteString(file, " background=\"" + rptHtmlEscape(path) + "\"");
  }
  if (command != kCmdHtmlPreview) {
    if (page == PageType::Query)
      rptWriteString(file, " onload=\"flvr_init_page()\" onunload=\"flvr_terminate_page();ClosePopup();\"");
    else if (page == PageType::Edit)
      rptWriteString(file, " onload=\"flvr_init_page()\" onunload=\"flvr_terminate_page()\"");
  }
  rptWriteString(file, ">\r\n\r\n<div class=\"userData\" style=\"BEHAVIOR: url(#default#userdata)\" id=\"uData\"></div>\r\n");

  if (!html.leadLogo.empty()) {
    if (page == PageType::None)
      rptWriteString(file, "<p><img src=\"" + rptHtmlEscape(html.leadLogo) + "\" alt=\"\" /><br /><br /></p>\r\n");
    else
      rptWriteString(file, "\r\n<p><img src=\"" + rptHtmlEscape(rptWebImagePath(html.leadLogo)) + "\" alt=\"\" /></p>\r\n");
  }
  return 0;
}

int CHtmlPageWriter::WriteHtmlFontClasses(tagTFILE* file) {
  if (!m_helper.IsHtmlCssMode()) return 0;
  rptWriteString(file, "\r\n<style type=\"text/css\">\r\n");
  int written = 0;
  const std::vector<FONTUSE>& entries = m_helper.m_context->fontUses.Entries();
  // Classes are numbered by table index, not by how many were written, since rptWriteFontClassTag
  // knows only the index. With the second of three entries skipped, the page has FC1 and FC3 and
  // the result is 2.
  for (size_t index = 0; index < entries.size(); ++index) {
    const FONTUSE& entry = entries[index];
    const FORMFONT* font = m_helper.GetFontEntry(entry.fontNumber);
    if (!entry.font || !font) continue;  // the class number stays unused
    const LOGFONT& description = font->description;
    std::string line = "   .FC" + std::to_string(index + 1) + " {color:" + rptRgbColor(entry.textColor);
    if (!description.lfFaceName.empty()) line += "; font-family:\"" + rptHtmlEscape(description.lfFaceName) + "\"";
    line += "; font-size:" + std::to_string(fwHeightToPoints(description.lfHeight, m_helper.m_pixelsPerInchY)) + "pt";
    // The class carries the exact weight, where the font tag only knows bold above 500. Zero is
    // LOGFONT's "don't care" and is left to the browser.
    if (description.lfWeight > 0) line += "; font-weight:" + std::to_string(description.lfWeight);
    if (description.lfItalic) line += "; font-style:italic";
    if (description.lfUnderline) line += "; text-decoration:underline";
    rptWriteString(file, line + "}\r\n");
    ++written;
  }
  rptWriteString(file, "</style>\r\n");
  return written;
}

void CHtmlPageWriter::WriteHtmlPageHeader(tagTFILE* file) {
  // Despite the method's name this is the trailing logo, which belongs after the content and
  // before WriteHtmlPageFoot.
  const std::string& logo = m_helper.m_context->htmlOptions.trailLogo;
  if (logo.empty()) return;
  if (m_helper.m_definitionKind == DEFKIND_FORM && !m_helper.IsWebEditForm())
    rptWriteString(file, "<p /><img src=\"" + rptHtmlEscape(logo) + "\" alt=\"\" />\r\n");
  else
    rptWriteString(file, "\r\n<p /><img src=\"" + rptHtmlEscape(rptWebImagePath(logo)) + "\" alt=\"\" />\r\n");
}

void CHtmlPageWriter::WriteHtmlPageFoot(tagTFILE* file, bool closeDivision, bool closeForm) {
  // Closed from the inside out: a division must have been opened within the form, and both flags
  // must match what the caller opened.
  if (closeDivision) rptWriteString(file, "\r\n</div>");
  if (closeForm) rptWriteString(file, "\r\n</form>");
  rptWriteString(file, "\r\n</body>\r\n</html>\r\n");
}
