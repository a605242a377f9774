// The designs' web exports and the designers' HTML preview: the page
// frame is output's page writer (CHtmlPageWriter, in
// output/), the boxes are written by output's box writers (boxhtml::WriteHtmlContent); what is
// here is what each page puts around them: the form element or the script
// that makes it, the submit and reset buttons, the help link and the
// hidden fields the web publishing product's programs read.
#include "designer/design_html_export.h"

#include <QString>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "app/app_context.h"
#include "app/application.h"
#include "app/dialogs/file_dialogs.h"
#include "app/frames/main_frame.h"
#include "app/messages.h"
#include "app/web_options.h"
#include "app/window_kind_ids.h"
#include "designer/design_view_helper.h"
#include "designer/form_design_view_helper.h"
#include "designer/query_design_view_helper.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/objinfo.h"
#include "engine/strings.h"
#include "engine/textfile.h"
#include "forms/box.h"
#include "forms/box_item.h"
#include "forms/box_list.h"
#include "forms/boxes/display_box.h"
#include "forms/form_definition.h"
#include "forms/html_text.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "output/box_html.h"
#include "output/doc_output.h"
#include "output/html_page.h"
#include "output/write_desc.h"
#include "platform/framework/message_box.h"
#include "textbase/textbase_doc.h"

namespace {

constexpr uint16_t FAMILY_HTML_FILE = 12297;    // "Select HTML File"
constexpr uint32_t kHtmlSaveFlags = 0x8002;     // the usual Save As
constexpr uint32_t kCmdExportQueryScreen = 32947;
constexpr uint32_t kCmdExportMenuScreen = 32959;
constexpr uint32_t kCmdExportEditForm = 33218;

constexpr uint16_t IDS_NO_QUERY_BOXES = 16861;  // "The exported search screen will not contain any boxes ..."
constexpr uint16_t IDS_NO_SEARCH_BOXES = 16862; // "The exported menu screen will not contain any boxes ..."
constexpr uint16_t IDS_NO_EDIT_BOXES = 16875;   // "The exported edit form will not contain any editable boxes. ..."
constexpr uint16_t IDS_HIDE_MARGIN = 16878;     // "You must hide the margin area before exporting ..."
constexpr uint16_t IDS_FILE_CREATED = 17201;    // "Successfully created file %s."
constexpr uint16_t IDS_SUBMIT_QUERY = 21336;
constexpr uint16_t IDS_RESET_QUERY = 21339;
constexpr uint16_t IDS_SUBMIT_RECORD = 21411;
constexpr uint16_t IDS_RESET_RECORD = 21412;

// The web publishing product and its programs (after VirtualRoot).
constexpr const char* kWebProduct = "Folivar Lumivex for SQL";
constexpr const char* kIsapiProgram = "exec/ArvLVXro.dll";
constexpr const char* kCgiProgram = "exec/Arvpcgi.exe";
constexpr const char* kEditAction = "/TrellicBrowse/LVX_Edit.aspx";

// Item web treatments of the record links an entry page has no use for.
constexpr uint16_t kRecordLinkTreatments = 0x1C00;  // new, edit and delete record links
// The page options' alternate search page.
constexpr uint8_t kAlternatePage = HTMLW_X;
// The box view flags that say how a box goes into a page.
constexpr uint32_t kBoxHtmlModes = BOXV_WRITE_ONLY | BOXV_POSITIONED | BOXV_HTML_CLASSES;

std::string LoadText(uint16_t id) {
  std::string text;
  if (g_engineCtx) wuLoadString(*g_engineCtx, text, id);
  return text;
}

// One hidden field; every value is escaped, so none can end the attribute.
std::string HiddenField(const std::string& name, const std::string& value) {
  return "\r\n<input type=\"hidden\" id=\"" + name + "\" name=\"" + name + "\" value=\"" + rptHtmlEscape(value) +
         "\" />";
}

bool RunsSearch(const CBox& box) {
  return box.m_menuLine && box.m_menuLine->initialAction == MLACT_QUERY;
}

// The boxes a menu screen's checks count: textbase and menu-screen boxes
// with contents, not deleted, not locked.
bool CountsOnMenu(const CBox& box) {
  return (box.m_type == BOXT_TB_MENU || box.m_type == BOXT_MENU_SCREEN) && !box.m_items.empty() && !box.IsDeleted() &&
         !(box.m_flags & BOXF_LOCKED);
}

// Field types whose values the engine makes: no entry page can set them.
bool MadeByEngine(uint8_t type) {
  return type == FT_COMP_NUMBER || type == FT_COMP_DATE || type == FT_AUTO_NUMBER || type == FT_AUTO_DATE;
}

// The XML name of the field a box lets the user enter: its first field
// item of the textbase itself that the user may change. Empty when none.
std::string EditableFieldXmlName(const CBox& box, const CDBHeader* header) {
  if (!header || box.m_kind != BOXK_FIELD) return {};
  for (const FBOXITEM& item : box.m_items) {
    if (!item.IsFieldItem() || item.linkField != 0) continue;
    const FLDDEF* field = header->Field(item.field);
    if (!field || (field->flags & FF_READ_ONLY) || MadeByEngine(field->type)) return {};
    return header->getFldNameXML(item.field);
  }
  return {};
}

// The helper's page and box modes for one page, put back as they were
// when the page is written: the designer goes on showing the boxes as
// before.
class PageModes {
 public:
  PageModes(CFormWindowViewHelper& helper, uint16_t pageMode, bool placeholders) : helper_(helper) {
    savedMode_ = helper.m_outputMode;
    savedPlaceholders_ = helper.m_htmlPlaceholders;
    helper.m_outputMode = pageMode;
    helper.m_htmlPlaceholders = placeholders;
    for (const auto& box : helper.Context().recordBoxes.Boxes())
      saved_.push_back({box.get(), box->m_viewFlags, box->GetOutputState()});
  }
  ~PageModes() {
    helper_.m_outputMode = savedMode_;
    helper_.m_htmlPlaceholders = savedPlaceholders_;
    for (const Saved& saved : saved_) {
      saved.box->m_viewFlags = saved.viewFlags;
      saved.box->SetOutputState(saved.outputState);
    }
  }
  PageModes(const PageModes&) = delete;
  PageModes& operator=(const PageModes&) = delete;

  // Every record-area box gets the box mode and waits to be written.
  void SetBoxModes(uint32_t boxMode) {
    for (const Saved& saved : saved_) {
      saved.box->m_viewFlags = (saved.box->m_viewFlags & ~kBoxHtmlModes) | boxMode;
      saved.box->SetOutputState(OUTPUT_PENDING);
    }
  }

 private:
  CFormWindowViewHelper& helper_;
  uint16_t savedMode_ = 0;
  bool savedPlaceholders_ = false;
  struct Saved {
    CBox* box;
    uint32_t viewFlags;
    int outputState;
  };
  std::vector<Saved> saved_;
};

// The record-area boxes in reading order: the smallest top first, on equal
// tops the smallest left. Deleted and hidden boxes are left out.
std::vector<CBox*> ReadingOrder(CFormWindowViewHelper& helper) {
  std::vector<CBox*> boxes;
  for (const auto& box : helper.Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && !box->IsHidden()) boxes.push_back(box.get());
  std::stable_sort(boxes.begin(), boxes.end(), [](const CBox* a, const CBox* b) {
    if (a->m_boxRect.top != b->m_boxRect.top) return a->m_boxRect.top < b->m_boxRect.top;
    return a->m_boxRect.left < b->m_boxRect.left;
  });
  return boxes;
}

// The layout of an exported page: the form's style-sheet page option
// gives positioned output, else the web options' table layout gives
// flowing output with style classes, else flowing output with font tags.
struct PageLayout {
  bool positioned = false;
  uint16_t pageMode = OUTMODE_HTML_FLOWING;
  uint32_t boxMode = BOXV_WRITE_ONLY;
};
PageLayout LayoutOf(const CFormWindowViewHelper& helper) {
  PageLayout layout;
  if (helper.Context().htmlOptions.WebFlags() & HTMLW_S) {
    layout.positioned = true;
    layout.pageMode = OUTMODE_HTML_POSITIONED;
    layout.boxMode = BOXV_POSITIONED;
  } else if (rptWebOptions().FCTOpt) {
    layout.pageMode = OUTMODE_HTML_CLASSES;
    layout.boxMode = BOXV_HTML_CLASSES;
  }
  return layout;
}

// An exported page's file, asked with the Save As dialog of HTML files and
// opened for UTF-8 text with a byte-order mark. Null when cancelled or when
// the file cannot be made (the engine's error reported; nothing written).
tagTFILE* OpenExportFile(CTX& ctx) {
  std::unique_ptr<OPENFILENAME> chosen = fwSaveFileDialog(fwGetMainFrame(), FAMILY_HTML_FILE, kHtmlSaveFlags);
  if (!chosen) return nullptr;
  const std::string path = chosen->lpstrFile;
  fwFreeFileDialog(chosen);
  tagTFILE* file = tFileOpen(ctx, path, TFO_REPLACE);
  if (file && txtfInitOutput(file, static_cast<int>(TextFileEncodingOption::eUTF8), TXTBOM_UNICODE) != ST_OK) {
    tdiscard(file);
    file = nullptr;
  }
  if (!file) fwCheckCtxError(ctx);
  return file;
}

// Closes an exported page: 17201 with its name when every byte reached the
// file, else the engine's error and the file deleted (one written aside
// is never put in place: the older file stays).
int CloseExportFile(CTX& ctx, tagTFILE* file) {
  const std::string path = file->path;
  const bool aside = tWritesAside(file);
  const bool lost = tnospace(file);
  if (lost) tdiscard(file);
  if (lost || tclose(file) != ST_OK) {
    fwCheckCtxError(ctx);
    if (!aside) outDeleteFailedOutput(ctx, path);
    return -1;
  }
  fwReportMessage(ctx, FWMB_INFORMATION, IDS_FILE_CREATED, path);
  return 0;
}

// The submit and reset buttons below the boxes: in a block of their own 20
// pixels below the lowest positioned box, else after a paragraph break.
void WriteButtons(tagTFILE* file, bool positioned, int32_t lowest, uint16_t submit, uint16_t reset) {
  if (positioned)
    rptWriteString(file, "\r\n<div style=\"position:absolute; top:" + std::to_string(lowest + 20) + "px\">\r\n");
  else
    rptWriteString(file, "\r\n<p />");
  rptWriteString(file, "\r\n" + LoadText(submit) + "\r\n" + LoadText(reset));
}

// The file's name without its folder and extension.
std::string PageName(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The end of a page whose positioned boxes stand in a relative block and
// whose buttons stand in an absolute block below them. Blocks and the form
// close in the order they were opened: the form element stands inside the
// relative block (`formInsideBlock`) or around it. A page whose form the
// page script writes (`ownForm` false) ends no form: the end tag would
// stand alone in the page as written, and the browser ends the script's
// form with the page.
void WritePageEnd(CFormWindowViewHelper& helper, tagTFILE* file, bool positioned, bool formInsideBlock, bool ownForm) {
  CHtmlPageWriter(helper).WriteHtmlPageHeader(file);
  if (!positioned) {
    CHtmlPageWriter(helper).WriteHtmlPageFoot(file, false, ownForm);
    return;
  }
  rptWriteString(file, "\r\n</div>");  // the buttons' block
  if (formInsideBlock || !ownForm) {
    CHtmlPageWriter(helper).WriteHtmlPageFoot(file, true, ownForm);
  } else {
    rptWriteString(file, "\r\n</form>");
    CHtmlPageWriter(helper).WriteHtmlPageFoot(file, true, false);
  }
}

// The names of the web display, edit and report forms a search page
// offers, as hidden fields; an entry that names no stored form is left out.
std::string WebFormFields(const WEBPUBSETTINGS& web) {
  std::string out;
  constexpr std::pair<const char*, size_t> kForms[] = {
      {"DF", WEBPUBSETTINGS::kDisplayForm}, {"EF", WEBPUBSETTINGS::kEditForm}, {"RF", WEBPUBSETTINGS::kReportForm}};
  for (const auto& [field, index] : kForms) {
    TBOBJINFO info;
    if (!info.Unpack(web.Reference(index)) || (info.flags & OBJF_EMPTY) || info.name.empty()) continue;
    out += HiddenField(field, info.name);
  }
  return out;
}

// The search page's form: the page script builds it (option 0), the page
// holds it (1), or both, the page's own for browsers without scripts (2).
std::string SearchFormBlock(const CTrlWebOptions& web) {
  const int option = web.ExportQBEtoHTMLOption;
  std::string out;
  if (option != 1)
    out += "\r\n<script type=\"text/javascript\" language=\"JavaScript\">\r\n<!--\r\nflvr_q_form();\r\n//-->\r\n</script>\r\n";
  if (option != 1 && option != 2) return out;
  // The server extension's pages read the form with both onSubmit
  // attributes as it stands (browsers keep the first): it is written so.
  const std::string extraSubmit = option == 1 ? " onSubmit=\"return flvr_q_submit(this)\"" : "";
  if (option == 2) out += "\r\n<noscript>";
  out += uFormat("\r\n<!-- The following invokes %s using ISAPI. -->\r\n", kWebProduct);
  out += "<!-- Turn these lines into HTML comments or remove them if using CGI. -->\r\n";
  out += "<form action=\"" + web.VirtualRoot + kIsapiProgram +
         "\" method=\"post\" onSubmit=\"qbeFormSubmit()\" onReset=\"qbeFormGetData()\" id=\"qbe_form\" "
         "name=\"qbe_form\"" +
         extraSubmit + ">\r\n";
  out += "<input type=\"hidden\" id=\"XC\" name=\"XC\" value=\"" + web.VirtualRoot + kIsapiProgram + "\" />\r\n";
  out += uFormat("\r\n<!-- The following invokes %s using CGI. -->\r\n", kWebProduct);
  out += "<!-- Remove the comment characters if you wish to use CGI rather than ISAPI. -->\r\n";
  out += "<!-- <form action=\"" + web.VirtualRoot + kCgiProgram + "\" method=\"post\" id=\"qbe_form\" name=\"qbe_form\"" +
         extraSubmit + "> -->\r\n";
  out += "<!-- <input type=\"hidden\" id=\"XC\" name=\"XC\" value=\"" + web.VirtualRoot + kCgiProgram + "\" /> -->\r\n";
  if (option == 2) {
    out += "</noscript>\r\n";
  } else {
    out += "\r\n<!-- The following tries to create HTML which will make the 'New Search' button and some image "
           "references work. -->\r\n";
    out += "<!-- If you expect this query screen to be used in browser clients that do not have script support, -->\r\n";
    out += "<!-- you should either use ExportQBEtoHTMLOption=2, or insert a line like the following in this file: "
           "-->\r\n";
    out += "<!-- <input type=\"hidden\" id=\"BU\" name=\"BU\" value=\"(url for this query screen page goes here)\" /> "
           "-->\r\n";
    out += "<script type=\"text/javascript\" language=\"JavaScript\">\r\n<!--\r\n";
    out += "document.write('<input type=\"hidden\" id=\"BU\" name=\"BU\" value=\"' + window.location + '\" />');\r\n";
    out += "//-->\r\n</script>\r\n";
  }
  return out;
}

}  // namespace

// --- The query screen as a search page ----------------------------------------------------------

int CQBEDesignViewHelper::ExportQueryScreenToHtml(tagTFILE* preview) {
  if (!m_ctx) return -1;
  CTX& ctx = *m_ctx;
  bool searchable = false;
  for (const auto& box : Context().recordBoxes.Boxes())
    if (!box->IsDeleted() && box->m_type == BOXT_QUERY && !box->m_items.empty()) searchable = true;
  if (!searchable && fwAskQuestion(ctx, IDS_NO_QUERY_BOXES) != IDYES) return -1;

  tagTFILE* file = preview ? preview : OpenExportFile(ctx);
  if (!file) return -1;

  const CTrlWebOptions& web = rptWebOptions();
  const PageLayout layout = LayoutOf(*this);
  const bool alternate = (Context().htmlOptions.WebFlags() & kAlternatePage) != 0;
  const std::string pageName = preview ? std::string("HtmlPreview") : rptHtmlEscape(PageName(file->path));
  PageModes modes(*this, layout.pageMode, preview != nullptr);

  CHtmlPageWriter(*this).WriteHtmlPageHead(file, preview ? kCmdHtmlPreview : kCmdExportQueryScreen, &m_reference.name);
  if (preview)
    rptWriteString(file, "\r\n<form action=\"" + web.VirtualRoot + kIsapiProgram + "\"  method=\"post\">");
  else
    rptWriteString(file, SearchFormBlock(web));
  if (layout.positioned) rptWriteString(file, "\r\n<div style=\"position:relative\">");

  modes.SetBoxModes(layout.boxMode);
  uint16_t counter = 1;
  int32_t lowest = 0;
  for (CBox* box : ReadingOrder(*this)) {
    int32_t bottom = 0;
    boxhtml::WriteHtmlContent(*box, file, counter, &bottom);
    lowest = std::max(lowest, bottom);
    box->SetOutputState(OUTPUT_DONE);
  }

  WriteButtons(file, layout.positioned, lowest, IDS_SUBMIT_QUERY, IDS_RESET_QUERY);

  // Help on the page: the product's help page; the preview shows the
  // program's own help icon.
  const std::string helpPage = alternate ? "help/web_alt_begin.htm" : "help/web_begin.htm";
  std::string icon;
  if (preview) {
    const std::string folder = ctx.programDir.empty() ? std::string(".") : ctx.programDir;
    icon = QUrl::fromLocalFile(QString::fromStdString((std::filesystem::path(folder) / "help.gif").string()))
               .toString(QUrl::FullyEncoded)
               .toStdString();
  } else {
    icon = web.VirtualRoot + "images/help.gif";
  }
  rptWriteString(file, "\r\n<a href=\"" + rptHtmlEscape(web.VirtualRoot + helpPage) +
                           "\"><img align=\"top\" border=\"0\" src=\"" + rptHtmlEscape(icon) +
                           "\" alt=\"Help\" /></a>\r\n");

  // What the product's search program reads.
  const CDBHeader* header = GetHeader();
  const WEBPUBSETTINGS& settings = Context().webSettings;
  const HTMLOPTIONS& html = Context().htmlOptions;
  std::string fields = HiddenField("TN", header ? header->name : std::string());
  fields += HiddenField("AC", "QBE_QUERY");
  if (m_formOptions & FORMO_BACKGROUND) {
    fields += HiddenField("BG", rptHexColor(m_backgroundColor));
    COLORREF label = 0;
    for (const auto& box : Context().recordBoxes.Boxes()) {
      label = box->m_labelColor;
      break;
    }
    fields += HiddenField("FG", rptHexColor(label));
  }
  fields += WebFormFields(settings);
  const uint8_t lists = settings.ListFlags();
  fields += HiddenField("DL", (lists & WEBLIST_NO_DISPLAY) ? "0" : "1");
  fields += HiddenField("EL", (lists & WEBLIST_NO_EDIT) ? "0" : "1");
  fields += HiddenField("RL", (lists & WEBLIST_NO_REPORT) ? "0" : "1");
  fields += HiddenField("NP", std::to_string(html.NavigationButtons()));
  fields += HiddenField("MF", "");
  if (html.RecordLimit() != 0) fields += HiddenField("MR", std::to_string(html.RecordLimit()));
  if (!preview) fields += HiddenField("QS", pageName);
  fields += HiddenField("BAF", std::to_string(web.BoxHighlighting));
  if (alternate) fields += HiddenField("SS", "1");
  rptWriteString(file, fields);

  // The page holds its own form start in the preview and with option 1;
  // option 2's stands inside <noscript>, which ends it.
  const bool ownForm = preview || web.ExportQBEtoHTMLOption == 1;
  WritePageEnd(*this, file, layout.positioned, true, ownForm);
  return preview ? 0 : CloseExportFile(ctx, file);
}

// --- The edit form as an entry page ------------------------------------------------------------

int CFormDesignViewHelper::ExportEditFormToHtml(tagTFILE* given) {
  if (!m_ctx) return -1;
  CTX& ctx = *m_ctx;
  const CDBHeader* header = GetHeader();
  if (!given) {
    if (TestSurfaceOption(SURF_MARGIN_SHOWN)) {
      fwReportMessage(ctx, FWMB_ERROR, IDS_HIDE_MARGIN);
      return -1;
    }
    bool editable = false;
    for (const auto& box : Context().recordBoxes.Boxes())
      if (!box->IsDeleted() && !EditableFieldXmlName(*box, header).empty()) editable = true;
    if (!editable && fwAskQuestion(ctx, IDS_NO_EDIT_BOXES) != IDYES) return -1;
  }
  tagTFILE* file = given ? given : OpenExportFile(ctx);
  if (!file) return -1;

  const CTrlWebOptions& web = rptWebOptions();
  const PageLayout layout = LayoutOf(*this);
  PageModes modes(*this, layout.pageMode, given != nullptr);

  CHtmlPageWriter(*this).WriteHtmlPageHead(file, given ? kCmdHtmlPreview : kCmdExportEditForm, &m_reference.name);
  if (layout.positioned) rptWriteString(file, "\r\n<div style=\"position:relative\">");
  rptWriteString(file, std::string("\r\n<form action=\"") + kEditAction +
                           "\" method=\"post\" onSubmit=\"editFormSubmit(); return false;\" "
                           "onReset=\"editFormGetText()\" id=\"edit_form\" name=\"edit_form\" "
                           "accept-charset=\"UTF-8\">\r\n");

  modes.SetBoxModes(layout.boxMode);
  uint16_t counter = 1;
  int32_t lowest = 0;
  std::string fieldList;
  for (CBox* box : ReadingOrder(*this)) {
    box->SetOutputState(OUTPUT_DONE);
    // The web publishing product's record links need a record: an entry
    // page leaves them out.
    if (!box->m_items.empty() && (box->m_items.front().webFlags & kRecordLinkTreatments)) continue;
    int32_t bottom = 0;
    boxhtml::WriteHtmlContent(*box, file, counter, &bottom);
    lowest = std::max(lowest, bottom);
    const std::string xml = EditableFieldXmlName(*box, header);
    if (!xml.empty()) fieldList += (fieldList.empty() ? "" : "|") + xml;
  }

  WriteButtons(file, layout.positioned, lowest, IDS_SUBMIT_RECORD, IDS_RESET_RECORD);

  // What the product's entry program reads.
  std::string fields = HiddenField("TN", header ? header->name : std::string());
  fields += HiddenField("AC", "INSERT");
  if (m_formOptions & FORMO_BACKGROUND) {
    fields += HiddenField("BG", rptHexColor(m_backgroundColor));
    COLORREF foreground = 0;
    for (const auto& box : Context().recordBoxes.Boxes()) {
      if (!box->m_items.empty()) foreground = box->m_items.front().color;
      break;
    }
    fields += HiddenField("FG", rptHexColor(foreground));
  }
  fields += HiddenField("BAF", std::to_string(web.boxAutoFormat));
  fields += HiddenField("BHL", std::to_string(web.BoxHighlighting));
  fields += HiddenField("BMX", std::to_string(web.MaxOnScreenLines));
  fields += HiddenField("BEK", web.BoxEntrySeparatorKey);
  fields += HiddenField("AEC", web.alternateEntryChar);
  fields += HiddenField("XC", "");
  fields += HiddenField("SR", "1");
  fields += HiddenField("FN", fieldList);
  fields += "\r\n\r\n<!-- these options will change the how the record is added -->";
  fields += HiddenField("_validation", "none");
  fields += HiddenField("_debug_output", "false");
  fields += "\r\n\r\n<!-- these options will change the response to the record submitted -->";
  fields += HiddenField("_display_keyfields", "true");
  fields += HiddenField("_display_emptykeyfields", "false");
  rptWriteString(file, fields);

  WritePageEnd(*this, file, layout.positioned, false, true);
  return given ? 0 : CloseExportFile(ctx, file);
}

// --- The menu screen as a menu page ------------------------------------------------------------

bool desMenuScreenRunsSearch(const CSearchMenuDesignViewHelper& helper) {
  for (const auto& box : helper.Context().recordBoxes.Boxes())
    if (CountsOnMenu(*box) && !box->m_menuLine->targetFile.empty() && RunsSearch(*box)) return true;
  return false;
}

int desExportMenuScreenToHtml(CSearchMenuDesignViewHelper& helper, int mode) {
  if (!g_engineCtx) return -1;
  CTX& ctx = *g_engineCtx;
  if (!desMenuScreenRunsSearch(helper) && fwAskQuestion(ctx, IDS_NO_SEARCH_BOXES) != IDYES) return -1;
  tagTFILE* file = OpenExportFile(ctx);
  if (!file) return -1;

  // The page is named by the menu file's full name as it stands.
  std::string pageName;
  if (!helper.GetMenuFileName().empty())
    tcatfname(helper.GetMenuFileName(), helper.GetMenuFileDirectory(), FK_MENU_SCREEN, pageName);
  const bool positioned = mode == MENUHTML_POSITIONED;
  PageModes modes(helper, positioned ? OUTMODE_HTML_POSITIONED : OUTMODE_HTML_CLASSES, false);
  // Whichever window shows it, the page is a menu screen's.
  const uint8_t definitionKind = helper.m_definitionKind;
  helper.m_definitionKind = DEFKIND_MENU_SCREEN;
  modes.SetBoxModes(positioned ? BOXV_POSITIONED : BOXV_HTML_CLASSES);

  CHtmlPageWriter(helper).WriteHtmlPageHead(file, kCmdExportMenuScreen, &pageName);
  uint16_t counter = 1;
  for (const auto& box : helper.Context().recordBoxes.Boxes()) {
    if (box->IsDeleted()) continue;
    boxhtml::WriteHtmlContent(*box, file, counter, nullptr);
  }
  CHtmlPageWriter(helper).WriteHtmlPageHeader(file);
  CHtmlPageWriter(helper).WriteHtmlPageFoot(file, false, false);
  helper.m_definitionKind = definitionKind;
  return CloseExportFile(ctx, file);
}

// --- HTML Preview ------------------------------------------------------------------------------

int desHtmlPreview(CDesignViewHelper& helper) {
  auto* doc = dynamic_cast<CFvarTNGDoc*>(helper.Document());
  if (!doc || !g_engineCtx) return -1;
  CTX& ctx = *g_engineCtx;
  if (doc->FindViewOfKind(KIND_HTML_PREVIEW)) {
    doc->ActivateView(KIND_HTML_PREVIEW);
    return 0;
  }
  if (helper.QuerySaveChanges() != 0) return -1;
  tagTFILE* file = tTempFileOpen(ctx, FK_TEMP_HTML, 0);
  if (file && txtfInitOutput(file, static_cast<int>(TextFileEncodingOption::eUTF8), TXTBOM_UNICODE) != ST_OK) {
    const std::string path = file->path;
    tclose(file);
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    file = nullptr;
  }
  if (!file) {
    fwCheckCtxError(ctx);
    return -1;
  }
  const std::string path = file->path;

  int result = -1;
  auto* query = dynamic_cast<CQBEDesignViewHelper*>(&helper);
  auto* form = dynamic_cast<CFormDesignViewHelper*>(&helper);
  if (query) {
    result = query->ExportQueryScreenToHtml(file);
  } else if (form && (form->m_reference.flags & OBJF_EDIT)) {
    result = form->ExportEditFormToHtml(file);
  } else if (form) {
    // Any other form is written as a report of the current records.
    auto* job = new WRITEDESC;
    job->SetJob(JOBCMD_HTML_PREVIEW, KIND_WRITE_TO_HTML,
                (form->Context().htmlOptions.WebFlags() & HTMLW_S) ? OUTKIND_POSITIONED_HTML : OUTKIND_HTML);
    job->suppliedForm = &form->m_reference;
    job->outputFile = file;
    job->outputFileName = path;
    job->writerOwnsJob = 0;  // this caller reads how it went
    file = nullptr;          // the job closes it
    const bool ran = outputdoc::RunWriteJob(*doc, job, false) == 0;
    // The writer hands the job back when it ends.
    for (int slice = 0; ran && job->writer && slice < 100000; ++slice)
      if (!doc->DoIdleWork()) break;
    if (!job->writer) {
      const bool wrote = ran && job->result == 0 && !job->failed;
      job->CloseOutput();
      result = wrote && !job->failed ? 0 : -1;
      delete job;
    } else {
      // Still bound (it should never be): the writer keeps it and ends it.
      job->writerOwnsJob = 1;
    }
  }
  if (file) {
    const bool lost = tnospace(file);
    if (tclose(file) != ST_OK || lost) {
      fwCheckCtxError(ctx);
      result = -1;
    }
  }
  if (result != 0) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    return -1;
  }
  return outputdoc::OpenAppWindow(*doc, KIND_HTML_PREVIEW, path) ? 0 : -1;
}
