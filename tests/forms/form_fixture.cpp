/*
 * Builds one sample form in memory: the textbase structure as text, the form-level fields, and
 * boxes appended to a record list and a margin list. Item and Add fill in shared values, which
 * SampleBoxes then overrides box by box. The lists own the boxes, and the plain pointers kept in
 * SampleBoxes serve to set fields and to tie anchors to boxes appended earlier. MakeBox goes the
 * other way, choosing a class for a stored box definition, and LiveFields copies out the fields of
 * a list's boxes that are not deleted.
 */
#include "tests/forms/form_fixture.h"

#include "forms/boxes/display_box.h"
#include "forms/boxes/search_menu_box.h"

namespace forms_test {

const char* const kFormFieldsDefinition = R"([textbase]
format=1
description=Forms for tests
[field 1]
name=Title
type=1
index=0x31b
[field 2]
name=Author
type=1
index=0x31b
[field 3]
name=Year
type=3
index=0x13
[field 4]
name=Notes
type=1
index=0x300
[field 5]
name=Review
type=16
index=0
[field 6]
name=Publisher
type=9
index=0x31b
link-textbase=publishers
link-field=1
)";

namespace {

// Values that differ from zero go into the number, flag, font and colour fields, so a test that
// compares items can tell them from cleared ones. Callers add what their item type needs.
FBOXITEM Item(uint8_t type) {
  FBOXITEM item;
  item.type = type;
  item.numberFlags = 0x22;
  item.decimals = 2;
  item.itemFlags = 0x1001;
  item.font = 1;
  item.color = RGB(10, 20, 30);
  return item;
}

// The area follows from the list's own code, so a box cannot be put in one list and marked for the
// other. Ownership passes to the list; the returned pointer is for setting further fields. Width
// 300 and 1 to 4 lines are starting values that a caller may replace.
CBox* Add(CBoxList& list, std::unique_ptr<CBox> box, uint16_t kind, uint16_t type, int16_t left, int16_t top) {
  box->m_kind = kind;
  box->m_type = type;
  box->m_area = list.Code() == BOXLIST_MARGIN ? BOXA_MARGIN : BOXA_RECORD;
  box->m_left = left;
  box->m_top = top;
  box->m_width = 300;
  box->m_minLines = 1;
  box->m_maxLines = 4;
  return list.Append(std::move(box));
}

}  // namespace

FORMFIELDS SampleFormFields(size_t scriptLength) {
  FORMFIELDS form;
  form.layoutKind = LAYOUT_FORM;
  form.horizontalUnits = 2;
  form.verticalUnits = 4;
  form.options = FORMO_DISPLAY | FORMO_REPORT | FORMO_BACKGROUND | FORMO_HIGHLIGHT;
  form.recordSpacing = 12;
  form.horizontalGrid = 5;
  form.verticalGrid = 10;
  form.scriptLanguage = SCRIPT_VBSCRIPT;
  form.sort.kind = SORTK_FIELDS;
  // The counts must agree with the array entries filled in below: two keys here, one interfile
  // entry further down.
  form.sort.keyCount = 2;
  form.sort.keys[0] = {3, 0, SORTF_REVERSE};
  form.sort.keys[1] = {2, 6, SORTF_EMPTIES_LAST};  // through the Publisher link
  form.sort.interfileCount = 1;
  form.sort.interfile[0] = {5, 0, 0};
  form.backgroundColor = RGB(250, 240, 230);
  form.includeTexts[2] = "http://example.invalid/head.html|foot.html";
  form.includeTexts[6] = "seam six";
  form.includeNumbers[1] = 3;
  form.includeNumbers[6] = 65535;
  LOGFONT regular;
  regular.lfHeight = -16;
  regular.lfWeight = 400;
  regular.lfCharSet = 1;
  regular.lfPitchAndFamily = 0x22;
  regular.lfFaceName = "DejaVu Sans";
  LOGFONT bold = regular;
  bold.lfHeight = -13;
  bold.lfWeight = 700;
  bold.lfFaceName = "Liberation Serif Condensed Extra";  // more than 31 bytes: cut
  // The name above has 32 bytes, so this drops its last letter. A Windows LOGFONT face holds 32
  // characters with the closing zero, which leaves 31 for the name.
  bold.lfFaceName.resize(31);
  LOGFONT italic = regular;
  italic.lfItalic = 1;
  italic.lfUnderline = 1;
  italic.lfEscapement = -900;
  italic.lfFaceName = "Gentium Äö";
  form.fonts = {regular, bold, italic};
  form.pageSetup.flags = PAGE_BREAK_REC | PAGE_LANDSCAPE;
  form.pageSetup.pageHeight = 1100;
  form.pageSetup.pageWidth = 850;
  form.pageSetup.topMargin = 50;
  form.pageSetup.leftMargin = 75;
  form.pageSetup.bottomMargin = 60;
  form.pageSetup.rightMargin = 70;
  form.pageSetup.firstPage = 3;
  // Bytes 8 to 18 get 56 to 126, each a different value, so a shifted byte is noticed. The bytes
  // outside that range keep their defaults.
  for (size_t i = 8; i < 19; ++i) form.htmlOptions.bytes[i] = static_cast<uint8_t>(i * 7);
  form.htmlOptions.leadLogo = "lead.png";
  form.htmlOptions.trailLogo = "trail.png";
  form.htmlOptions.backgroundImage = "paper.jpg";
  // The cast keeps the low eight bits: index 0 gives 7, index 8 gives 255, and an index 9 would
  // give 286, cut to 30. Neighbouring bytes therefore differ.
  for (size_t i = 0; i < form.webSettings.bytes.size(); ++i)
    form.webSettings.bytes[i] = static_cast<uint8_t>(i * 31 + 7);
  form.script.reserve(scriptLength);
  while (form.script.size() < scriptLength) form.script += "Sub onRecordOpen() : End Sub\n";
  // The loop adds whole lines of 29 characters and can overshoot. For a length of 100 it stops at
  // 116, and this cuts the text to exactly 100, in the middle of a line. A length of 0 leaves the
  // script empty.
  form.script.resize(scriptLength);
  form.headText = "<meta name=\"robots\" content=\"noindex\">";
  return form;
}

// Boxes are appended to what the lists already hold, so pass empty lists to get just the sample.
// The order of the calls fixes each box's index, which matters for the anchors below.
void SampleBoxes(CBoxList& records, CBoxList& margin) {
  // Record area: a field box with every kind of item, a deleted box, a box
  // floating below the first, one anchored to both, a picture box and a
  // menu-screen box.
  CBox* title = Add(records, std::make_unique<CDisplayBox>(), BOXK_FIELD, BOXT_FIELD, 100, 50);
  title->m_name = "title";
  title->SetLabelText("Title:");
  title->m_flags = BOXF_SHOW_LABEL | BOXF_BORDER | BOXF_OWN_BACKGROUND;
  title->m_labelFlags = LBL_LEFT | LBL_FIXED_WIDTH;
  title->m_labelWidth = 120;
  title->m_lineBreakFlags = LBRK_NEWLINES_W;
  title->m_indent = 15;
  title->m_labelFont = 1;
  title->m_labelColor = RGB(0, 0, 128);
  title->m_backgroundColor = RGB(255, 255, 200);
  title->m_tabOrder = 1;
  title->m_webFlags = BOXW_DROP_LIST | BOXW_BROWSE_LIMIT;
  title->m_dropListCount = 8;
  FBOXITEM field = Item(ITEM_FIELD);
  field.field = 3;
  field.beginText = "«";
  field.endText = "»";
  field.punctuation = ".";
  field.separator = "; ";
  field.defaultText = "(none)";
  field.webFlags = ITEMW_FILE_ALT | 0x0100;
  field.fileAltText = "picture of the title";
  title->m_items.push_back(field);
  FBOXITEM linked = Item(ITEM_FIELD);
  // Field 2 is meant in the linked textbase, reached through field 6 of this one, the Publisher
  // link.
  linked.field = 2;
  linked.linkField = 6;
  title->m_items.push_back(linked);
  FBOXITEM variable = Item(ITEM_VARIABLE);
  variable.varKind = VAR_SORT_KEY;
  variable.varLevel = 2;
  title->m_items.push_back(variable);
  FBOXITEM text = Item(ITEM_TEXT);
  // The literal is split because a hex escape takes every hex digit that follows: B is one, so
  // written in one piece the escape would run on to 1BB, too large for a char.
  text.text = "Price:\x1B" "B\x1C";  // not a formatting sequence, just bytes
  title->m_items.push_back(text);
  FBOXITEM calc = Item(ITEM_CALC);
  calc.text = "[Price] * 1.2";
  calc.runNumber = 1;
  title->m_items.push_back(calc);
  FBOXITEM prompt = Item(ITEM_PROMPT);
  prompt.text = "Which year?";
  prompt.runNumber = 1;
  title->m_items.push_back(prompt);
  title->m_items.push_back(Item(ITEM_SETS));
  FBOXITEM display = Item(ITEM_LINK_DISPLAY);
  display.field = 4;
  display.linkField = 6;
  title->m_items.push_back(display);

  // This box takes index 1, so the author box after it has index 2 in the list but is only the
  // second box that is not deleted. The price box's anchor to author therefore depends on which of
  // the two counts is used.
  CBox* gone = Add(records, std::make_unique<CDisplayBox>(), BOXK_FIELD, BOXT_FIELD, 0, 0);
  gone->m_state |= BOXS_DELETED;
  gone->m_name = "gone";

  CBox* author = Add(records, std::make_unique<CDisplayBox>(), BOXK_FIELD, BOXT_FIELD, 0, 10);
  author->m_name = "author";
  author->m_items.push_back(Item(ITEM_FIELD));
  author->m_items.back().field = 1;
  author->AddAnchorBox(title, ANCHOR_FLOAT);

  CBox* price = Add(records, std::make_unique<CDisplayBox>(), BOXK_RICH_TEXT, BOXT_RICH_TEXT, 20, -5);
  price->m_fixedHeight = 1;
  price->m_height = 240;
  price->m_items.push_back(Item(ITEM_FIELD));
  price->m_items.back().field = 5;
  price->AddAnchorBox(title, ANCHOR_BOXES);
  price->AddAnchorBox(author, ANCHOR_BOXES);

  CBox* picture = Add(records, std::make_unique<CBox>(), BOXK_PICTURE, BOXT_PICTURE, 400, 0);
  picture->m_fixedHeight = 1;
  picture->m_height = 100;
  picture->m_anchorMode = ANCHOR_FORM;
  picture->m_minLines = picture->m_maxLines = 0;  // a picture box stores no line settings

  CBox* menu = Add(records, std::make_unique<CSearchMenuBox>(), BOXK_FIELD, BOXT_MENU_SCREEN, 10, 400);
  menu->m_flags = BOXF_LOCKED;
  MenuLineEx& line = menu->m_menuLine.Make();
  line.targetFile = "catalogue.cbm";
  line.iconFile = "books.bmp";
  // One byte set in an otherwise untouched array shows whether the array is carried over as it is.
  line.unused520[3] = 9;
  line.initialAction = MLACT_QUERY;
  line.queryName = "New books";
  FBOXITEM description = Item(ITEM_TEXT);
  description.text = "The catalogue";
  menu->m_items.push_back(description);

  // Margin: a page number and a deleted box.
  CBox* page = Add(margin, std::make_unique<CDisplayBox>(), BOXK_FIELD, BOXT_FIELD, 700, 1050);
  page->m_items.push_back(Item(ITEM_VARIABLE));
  page->m_items.back().varKind = VAR_PAGE;
  page->m_anchorMode = ANCHOR_FORM;
  CBox* marginGone = Add(margin, std::make_unique<CDisplayBox>(), BOXK_FIELD, BOXT_FIELD, 0, 0);
  marginGone->m_state |= BOXS_DELETED;
}

// The class depends on the kind part alone, not on the kind or type. A picture box thus comes back
// as a plain CBox, as SampleBoxes made it, and a value without a case of its own gives a display
// box.
std::unique_ptr<CBox> MakeBox(const BOXDEF& def) {
  switch (def.m_kindPart) {
    case KINDPART_NONE:
      return std::make_unique<CBox>();
    case KINDPART_MENU:
      return std::make_unique<CSearchMenuBox>();
    default:
      return std::make_unique<CDisplayBox>();
  }
}

// The result keeps the order of the list but not its indexes, since deleted boxes leave no gap.
// The fields are copied by value, so later changes to the boxes do not show in it.
std::vector<BOXFIELDS> LiveFields(const CBoxList& list) {
  std::vector<BOXFIELDS> out;
  for (const auto& box : list.Boxes())
    if (!box->IsDeleted()) out.push_back(*box);
  return out;
}

}  // namespace forms_test
