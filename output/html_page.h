// HTML output: the page helpers that the page frame and the boxes share
// (the document type, font tags and the style state of a value), the web
// options they read and the fixed names of the web publishing product's
// pages, and the frame of every page (CHtmlPageWriter).
#pragma once

#include <cstdint>
#include <string>

#include "platform/gdi.h"

class CFormWindowViewHelper;
class CTrlWebOptions;
struct LOGFONT;
struct tagTFILE;

// Command ids of the jobs that write pages.
constexpr uint32_t kCmdHtmlPreview = 32960;      // the designers' HTML preview
constexpr uint32_t kCmdSendReportMail = 57612;   // Send Report as Mail: a mail body

// The web image folder and the page scripts (after VirtualRoot).
constexpr const char* kWebImageFolder = "/arv-lvd/images/";
constexpr const char* kQueryPageScript = "jscript/arv-q-main.js";
constexpr const char* kMenuPageScript = "jscript/arv-m-main.js";
constexpr const char* kEditPageScript = "jscript/arv-e-main.js";

// The style state of one value: which tags are open.
enum : uint8_t {
  HTMLS_BOLD = 0x01,
  HTMLS_ITALIC = 0x02,
  HTMLS_FONT = 0x04,
  HTMLS_UNDERLINE = 0x08,
  HTMLS_IN_LINK = 0x10,       // inside a link: font tags give no colour
  HTMLS_ITEM_WRITTEN = 0x20,  // a link writer wrote the item: its characters are not written again
};

// The program's web options (defaults when the program has none).
const CTrlWebOptions& rptWebOptions();

// The document type (WebDocType, else XHTML 1.0 Transitional), CR LF and
// the <html> start tag; no line break after it.
int rptWriteDocType(tagTFILE* file);
// The HTML font size 1-7 of a font height (pixels, either sign).
int rptHtmlFontSize(const LOGFONT& font);
// <font size color [FACE]> and <i>, <u>, <b> as the font asks; the state
// records what is open.
int rptWriteFontTag(tagTFILE* file, const LOGFONT& font, COLORREF color, uint8_t& state, bool face);
// <font class="FC%d"> for a font-use index.
int rptWriteFontClassTag(tagTFILE* file, uint16_t fontUse, uint8_t& state);
// Closes what the state says is open: </b>, </u>, </i>, </font>. The
// caller clears the bits.
int rptWriteCloseTags(tagTFILE* file, uint8_t state);
// "%.2x%.2x%.2x" of a colour (red, green, blue).
std::string rptHexColor(COLORREF color);
// "rgb(%d,%d,%d)".
std::string rptRgbColor(COLORREF color);
// A path for an exported page: unchanged when it holds a slash, else in
// the web image folder.
std::string rptWebImagePath(const std::string& path);

// The frame of every page written as HTML from a form window's helper: the
// head (document type, comments, <head> with title, scripts and font
// classes, <body> and the leading logo), the trailing logo and the foot.
// `command` is the job's command id (32960 the designer's HTML preview,
// 57612 a mail body); designers give an export name, the report writer
// none.
class CHtmlPageWriter {
 public:
  explicit CHtmlPageWriter(CFormWindowViewHelper& helper) : m_helper(helper) {}

  int WriteHtmlPageHead(tagTFILE* file, uint32_t command, const std::string* exportName);
  // The <style> element of the font-use table's classes (".FC1" ...) in
  // the class modes; the number of classes written (0 and nothing in 512).
  int WriteHtmlFontClasses(tagTFILE* file);
  void WriteHtmlPageHeader(tagTFILE* file);
  void WriteHtmlPageFoot(tagTFILE* file, bool closeDivision, bool closeForm);

 private:
  CFormWindowViewHelper& m_helper;
};
