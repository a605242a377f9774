// HTML output: output's writers of the boxes into a page. A box of forms/
// knows nothing of HTML; each writer here writes one kind of box (display
// boxes, picture boxes, query boxes) as table cells, flowing and
// positioned blocks, labels, values with their formatting sequences and
// web treatments, and the inputs of exported edit forms and query pages.
// The functions of boxhtml:: take any box and choose its kind's writer;
// a box of a kind without one writes nothing.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "platform/gdi.h"

class CBox;
class CDisplayBox;
class CPictureBox;
class CQueryBox;
struct QUERYHTML;
struct tagTFILE;

namespace boxhtml {

// One <td> of a tabular report row.
int WriteHtmlTableCell(CBox& box, tagTFILE* file, bool even, uint16_t& counter);
// The box with its label in flowing or positioned output; `kind` 1 the
// first box of the job, 2 a line break before it, 3 a paragraph; the box's
// bottom (positioned) goes to `bottom`. The counter numbers the inputs and
// labels of the page's boxes.
int WriteHtmlBreaks(CBox& box, tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom);
// The box's value.
int WriteHtmlRichText(CBox& box, tagTFILE* file, uint16_t& counter, int32_t top);
// The label; `counter` null: no input to point at.
int WriteHtmlPositioned(CBox& box, tagTFILE* file, uint16_t* counter, int32_t top, bool breakAfter);
// A fixed-text box with a web treatment; 0 when the box is not one.
int WriteHtmlLinks(CBox& box, tagTFILE* file);
// The box on an exported web edit form: its password input, else its
// fixed text with a web treatment, else its edit input; the box's bottom
// goes to `bottom`. 0 when it writes nothing (in the form designer only
// field, text, picture and link-field boxes are written).
int WriteHtmlContent(CBox& box, tagTFILE* file, uint16_t& counter, int32_t* bottom);
// The edit input of an exported edit form or query page (0 elsewhere), and
// the password input of a box whose web treatment is Password.
int WriteHtmlEditInput(CBox& box, tagTFILE* file, uint16_t& counter);
int WriteHtmlPasswordInput(CBox& box, tagTFILE* file, uint16_t& counter);

}  // namespace boxhtml

// A display box (and the kinds built on it) in a page
// (output/box_html.cpp, output/box_html_inputs.cpp).
class CDisplayBoxHtml {
 public:
  explicit CDisplayBoxHtml(CDisplayBox& box) : m_box(box) {}

  int WriteHtmlTableCell(tagTFILE* file, bool even, uint16_t& counter);
  int WriteHtmlBreaks(tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom);
  int WriteHtmlRichText(tagTFILE* file, uint16_t& counter, int32_t top);
  int WriteHtmlPositioned(tagTFILE* file, uint16_t* counter, int32_t top, bool breakAfter);
  // The value text with its formatting and web treatments, from the start
  // of `text` (a value with its sequences) to its end or to the contents
  // position `limit` (-1: none); the style state goes back to the caller.
  int WriteHtmlDisplay(tagTFILE* file, std::string_view text, uint8_t& state, uint16_t& counter, int32_t top,
                       int32_t limit = -1);
  // The box's rectangles in view pixels: its contents and its label.
  RECT HtmlContentsRect() const;
  RECT HtmlLabelRect() const;
  // The contents rectangle of the value's division: on an exported query
  // screen that shows Boolean operators but no query buttons, 57 pixels
  // further right and 11 narrower.
  RECT HtmlValueRect() const;
  // "FC%d" of the first item's font use and of the label's.
  std::string HtmlContentClass() const;
  std::string HtmlLabelClass() const;
  // Exported web edit forms: a fixed text with its web treatment, the edit
  // input of the box's fields and the password input.
  int WriteHtmlLinks(tagTFILE* file);
  int WriteHtmlEditInput(tagTFILE* file, uint16_t& counter);
  int WriteHtmlPasswordInput(tagTFILE* file, uint16_t& counter);
  // The choices browser's link around the label of input `counter` of an
  // exported edit form (`query` false) or query screen: its start and end,
  // both empty when the box gets none.
  std::pair<std::string, std::string> HtmlChoicesLink(uint16_t counter, bool query) const;

 private:
  CDisplayBox& m_box;
};

// A picture box: its image as a link or an <img> (output/box_html.cpp).
class CPictureBoxHtml : public CDisplayBoxHtml {
 public:
  explicit CPictureBoxHtml(CPictureBox& box);

  int WriteHtmlBreaks(tagTFILE* file, uint16_t& counter, int kind, int32_t top, int32_t* bottom);
  int WriteHtmlRichText(tagTFILE* file, uint16_t& counter, int32_t top);
  int WriteHtmlLinks(tagTFILE* file);

 private:
  CPictureBox& m_box;
};

// A query box's controls on an exported query page
// (output/query_box_html.cpp).
class CQueryBoxHtml : public CDisplayBoxHtml {
 public:
  explicit CQueryBoxHtml(CQueryBox& box);

  // Flowing layout: a table with the label, the connector, the hidden
  // field list "QF%d" and the text control "QI%d" (a drop-down of index
  // terms, an input or a text area) with its browse button or word-wheel
  // applet. 0 and nothing for a box without a field item; the running
  // number grows by one for a box written.
  int WriteHtmlQueryInput(tagTFILE* file, uint16_t& number);
  // The same controls absolutely positioned beside the label on a
  // positioned page (box flag 0x40); a box without that flag writes the
  // flowing table.
  int WriteHtmlEditInput(tagTFILE* file, uint16_t& number);

 private:
  // What both layouts write of the box (false: it has no field item), the
  // connector's options, the options of the first field's index terms,
  // the browse button and the word-wheel applet.
  bool HtmlControls(uint16_t number, QUERYHTML& controls) const;
  std::string HtmlConnectorOptions() const;
  std::string HtmlTermOptions(const QUERYHTML& controls) const;
  bool HtmlHasBrowseButton() const;
  std::string HtmlBrowseButton(const QUERYHTML& controls) const;
  std::string HtmlWordWheel(const QUERYHTML& controls) const;

  CQueryBox& m_box;
};
