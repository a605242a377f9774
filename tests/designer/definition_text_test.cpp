// The definition text on real textbases: forms and query screens stored,
// exported as text and imported again (compared as read definitions), and
// how imported definitions are stored.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/textfile.h"
#include "forms/definition_text.h"
#include "forms/persistent_view_helper.h"
#include "tests/designer/definition_text_fixture.h"
#include "textbase/query/qbe_view_helper.h"

namespace doctest {
namespace {

using namespace deftext_test;

// The tests of this group share one path: a FORMDEF is built in memory, Store puts it into the
// textbase, Export writes it as text, and where the way back matters Import reads that text while
// the first element is still there. The import therefore lands under a second name, and Load can
// fetch both copies.
class DefinitionText : public DefinitionTextTest {};

// Everything a free-form report form can hold that the text carries.
FORMDEF ReportForm() {
  FORMDEF def;
  FORMFIELDS& f = def.form;
  f.layoutKind = LAYOUT_FORM;
  f.horizontalUnits = 1;
  f.verticalUnits = 4;
  f.options = FORMO_HIGHLIGHT | FORMO_SHOW_PARAG | FORMO_XLATE_UNDERBAR | FORMO_REMOVE_PATH | FORMO_BACKGROUND;
  f.backgroundColor = RGB(250, 240, 230);
  f.recordSpacing = 12;
  f.horizontalGrid = 5;
  f.verticalGrid = 10;
  f.scriptLanguage = SCRIPT_VBSCRIPT;
  f.fonts = SampleFonts();
  f.htmlOptions.leadLogo = "lead.png";
  // The line break inside a file name is deliberate. The text format is made of lines, so a value
  // that holds a break has to be written in some other form and turned back on import.
  f.htmlOptions.trailLogo = "trail\r\nlogo.png";
  f.htmlOptions.backgroundImage = "paper.jpg";
  f.htmlOptions.SetWebFlags(HTMLW_I | HTMLW_C | HTMLW_S | HTMLW_X);
  SetHtmlBytes(f.htmlOptions, {{9, 3}, {10, 0}, {11, 40}, {12, 1}, {13, 1}, {14, 2}, {15, 0x10}, {16, 0x20}, {17, 0x30}});
  SetWebForms(f.webSettings, "Cards", "Lists", "Entry", WEBLIST_NO_DISPLAY | WEBLIST_NO_REPORT | WEBLIST_NO_EDIT);
  // Slots 1 and 3 are filled and slot 2 is left as it was, so the text has to carry the slot's
  // number and not just the order of the texts.
  f.includeNumbers[1] = 1;
  f.includeTexts[1] = "<b>one</b>\r\n<i>two</i>";
  f.includeTexts[3] = "three";
  f.sort.kind = SORTK_FIELDS_OMIT;
  // The count and the entries are set separately. Whoever adds a key, an alternate or an interfile
  // entry here must raise the matching count too.
  f.sort.keyCount = 2;
  f.sort.keys[0] = {3, 0, SORTF_REVERSE | SORTF_EXPLODED | SORTF_EMPTIES_LAST};
  // The numbers 2 and 6 are the same pair as in Field(2, 6) below, noted there as Name@Publisher,
  // while the first key has 0 in the second place. Both shapes of a key go through the text.
  f.sort.keys[1] = {2, 6, SORTF_EMPTIES_LAST};
  f.sort.alternateCount = 1;
  f.sort.alternates[0] = {1, 0, SORTF_EXPLODED};
  f.sort.interfileCount = 1;
  f.sort.interfile[0] = {2, 0, SORTF_REVERSE};
  f.pageSetup.flags = PAGE_BREAK_REC | PAGE_NEW_AT_REC | PAGE_NEW_AT_SORT | PAGE_LANDSCAPE;
  f.pageSetup.pageWidth = 850;
  f.pageSetup.pageHeight = 1100;
  f.pageSetup.topMargin = 50;
  f.pageSetup.bottomMargin = 60;
  f.pageSetup.leftMargin = 75;
  f.pageSetup.rightMargin = 70;
  f.pageSetup.firstPage = 3;
  // Whole procedures are added until the script has at least 5000 characters. The first ten take
  // 22 characters, the next ninety 23 and the later ones 24, so the loop ends after 213 rounds
  // with 5002. The running number makes each line pair different, so a lost or doubled piece
  // changes the result.
  for (int i = 0; f.script.size() < 5000; ++i) f.script += "Sub Line" + std::to_string(i) + "()\r\nEnd Sub\r\n";
  f.headText = "<meta name=\"robots\" content=\"noindex\">\r\n<style>b{}</style>";

  // Record area: every item kind in a field box, then the others.
  BOXDEF fields = Box(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD);
  fields.m_label = "Title and\r\nmore";
  fields.m_name = "TitleBox";
  fields.m_flags = BOXF_BORDER | BOXF_SCROLL_BAR | BOXF_SHOW_LABEL | BOXF_SIZE2C | BOXF_NOSPACE | BOXF_RIGHT |
                   BOXF_OWN_BACKGROUND;
  fields.m_backgroundColor = RGB(1, 2, 3);
  fields.m_labelFlags = LBL_LEFT | LBL_FIXED_WIDTH;
  fields.m_labelWidth = 120;
  fields.m_labelFont = 2;
  fields.m_labelColor = RGB(9, 8, 7);
  fields.m_lineBreakFlags = LBRK_NEWLINES_I;
  fields.m_indent = 25;
  fields.m_webFlags = 0x40 | 0x80 | 0x100 | 0x200 | 0x400 | 0x1000 | 0x2000;
  fields.m_dropListCount = 7;
  fields.m_tabSkip = 1;
  FBOXITEM title = Field(1);
  title.itemFlags = 0x1 | 0x2 | 0x4 | 0x20 | 0x400 | 0x800 | 0x1000;
  title.numberFlags = 0x1 | 0x20 | 0x4 | 0x8;
  title.webFlags = 0x3FFF;
  title.font = 1;
  title.color = RGB(200, 0, 0);
  title.beginText = "[\r\n";
  title.endText = "]";
  title.punctuation = ".\r\n";
  title.separator = "; ";
  title.defaultText = "none\r\nhere";
  title.fileAltText = "the title";
  fields.m_items.push_back(title);
  fields.m_items.push_back(Field(2, 6));  // Name@Publisher
  FBOXITEM shown = Field(2, 6);
  shown.type = ITEM_LINK_DISPLAY;
  fields.m_items.push_back(shown);
  // One item for each set of number flags, because some of the bits are tried apart from one
  // another: the third value comes to 0x1F2, the last to 0x6.
  for (uint16_t m : {0x11, 0x41, 0x2 | 0x10 | 0x20 | 0x40 | 0x80 | 0x100, 0x2 | 0x4}) {
    FBOXITEM year = Field(3);
    year.numberFlags = m;
    // Decimals go with bit 0x2, which only the last two values have. The items for 0x11 and 0x41
    // keep the decimals that Field gave them.
    if (m & 0x2) year.decimals = 2;
    fields.m_items.push_back(year);
  }
  fields.m_items.push_back(Text("Line one\r\nline two\r\nline three"));
  FBOXITEM calc = Text("Year + 1");
  calc.type = ITEM_CALC;
  fields.m_items.push_back(calc);
  // A hundred characters without a break or a blank, so the writer finds no natural place to
  // divide the text.
  FBOXITEM prompt = Text(std::string(100, 'p'));
  prompt.type = ITEM_PROMPT;
  fields.m_items.push_back(prompt);
  for (uint8_t v : {1, 2, 3, 4, 5, 6, 7, 8}) fields.m_items.push_back(Variable(v));
  FBOXITEM key = Variable(VAR_SORT_KEY);
  // The level does not go beyond the two sort keys set up above; keep it within keyCount when the
  // keys change.
  key.varLevel = 2;
  fields.m_items.push_back(key);
  FBOXITEM sets;
  sets.type = ITEM_SETS;
  fields.m_items.push_back(sets);
  def.recordBoxes.push_back(fields);

  BOXDEF literal = Box(BOXK_LITERAL, BOXT_LITERAL, BOXA_RECORD);
  // Negative positions check that the sign survives the way through the text.
  literal.m_left = -20;
  literal.m_top = -5;
  literal.anchors = {0};
  literal.m_labelFlags = LBL_ABOVE_CENTRE;
  literal.m_flags = BOXF_CENTRED;
  literal.m_items.push_back(Text("Literal"));
  def.recordBoxes.push_back(literal);
  BOXDEF picture = Box(BOXK_PICTURE, BOXT_PICTURE, BOXA_RECORD);
  picture.m_anchorMode = ANCHOR_BOXES;
  // The picture is the third box pushed, so 0 and 1 are the positions of the two boxes before it,
  // fields and literal. A box inserted ahead of them would shift these positions.
  picture.anchors = {0, 1};
  picture.m_fixedHeight = 1;
  picture.m_height = 300;
  picture.m_items.push_back(Field(4));
  def.recordBoxes.push_back(picture);
  // The report's bands.
  for (uint16_t area : {uint16_t(BOXA_HEADER), uint16_t(BOXA_FOOTER), uint16_t(64), uint16_t(128), uint16_t(32768)}) {
    // Bands go into recordBoxes like the ordinary record boxes, and just the area value tells them
    // apart. The casts in the loop's list are needed because a braced list must have a single
    // element type.
    BOXDEF band = Box(BOXK_FIELD, BOXT_FIELD, area);
    band.m_items.push_back(Field(2));
    def.recordBoxes.push_back(band);
  }
  // Margin boxes.
  BOXDEF page = Box(BOXK_FIELD, BOXT_FIELD, BOXA_MARGIN);
  page.m_anchorMode = ANCHOR_FORM;
  page.m_items.push_back(Variable(VAR_PAGE));
  def.marginBoxes.push_back(page);
  BOXDEF heading = Box(BOXK_LITERAL, BOXT_LITERAL, BOXA_MARGIN);
  heading.m_items.push_back(Text("Heading"));
  def.marginBoxes.push_back(heading);
  return def;
}

// One box per field, at 150, 300 and 450 from the left. SortedBy starts from this form, so a
// change here reaches the sort cases as well.
FORMDEF TabularForm() {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_TABULAR;
  def.form.fonts = SampleFonts();
  SetHtmlBytes(def.form.htmlOptions, {{9, 4}});
  def.form.sort.kind = SORTK_UNSORTED;
  for (uint16_t field : {1, 2, 3}) {
    BOXDEF column = Box(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD);
    column.m_left = static_cast<int16_t>(field * 150);
    column.m_anchorMode = ANCHOR_FORM;
    column.m_items.push_back(Field(field));
    def.recordBoxes.push_back(column);
  }
  return def;
}

// The single record box matters beyond this function: the patch tests store this form as "Cards"
// and check afterwards that it still has exactly one box.
FORMDEF LabelForm() {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_LABELS;
  def.form.fonts = SampleFonts();
  def.form.sort.kind = SORTK_RELEVANCE;
  def.form.pageSetup.flags = PAGE_LABELS;
  def.form.pageSetup.pageWidth = 850;
  def.form.pageSetup.pageHeight = 1100;
  def.form.pageSetup.topMargin = 50;
  def.form.pageSetup.leftMargin = 20;
  def.form.pageSetup.bottomMargin = 263;  // label width
  def.form.pageSetup.rightMargin = 100;   // label height
  // Two numbers share this value: 3 in the low byte and 10 in the high byte, together 2563. Both
  // have to come back from the text.
  def.form.pageSetup.firstPage = 3 | (10 << 8);
  BOXDEF address = Box(BOXK_FIELD, BOXT_FIELD, BOXA_RECORD);
  address.m_items.push_back(Field(1));
  address.m_items.push_back(Field(2));
  def.recordBoxes.push_back(address);
  return def;
}

// The other sort kinds: the textbase's order, and plain sort fields.
FORMDEF SortedBy(uint8_t kind) {
  FORMDEF def = TabularForm();
  def.form.layoutKind = LAYOUT_FORM;
  // Takes back the HTML byte that TabularForm set, so these cases run with default web options.
  def.form.htmlOptions = HTMLOPTIONS();
  def.form.sort.kind = kind;
  // Only sorting by fields needs a key. For the textbase's order the count stays as TabularForm
  // left it, and the kind alone has to come through.
  if (kind == SORTK_FIELDS) {
    def.form.sort.keyCount = 1;
    def.form.sort.keys[0] = {2, 6, 0};
  }
  return def;
}

// Two query boxes and a text box, in this order. The caption test relies on there being three: the
// box it adds is number 4 in the text and has index 3 after the import.
FORMDEF QueryScreen() {
  FORMDEF def;
  def.form.layoutKind = LAYOUT_QUERY_SCREEN;
  def.form.options = FORMO_EDIT;  // show_qops
  def.form.fonts = SampleFonts();
  def.form.htmlOptions.backgroundImage = "sky.png";
  def.form.htmlOptions.SetWebFlags(HTMLW_I);
  SetHtmlBytes(def.form.htmlOptions, {{9, 2}, {kHtmlPasswordAt, 1}});
  BOXDEF title = Box(BOXK_FIELD, BOXT_QUERY, BOXA_RECORD);
  title.m_flags = BOXF_QUERY_OR;
  title.m_items.push_back(Field(1));
  def.recordBoxes.push_back(title);
  BOXDEF author = Box(BOXK_FIELD, BOXT_QUERY, BOXA_RECORD);
  author.m_flags = BOXF_QUERY_NOT;
  author.anchors = {0};
  author.m_items.push_back(Field(2));
  def.recordBoxes.push_back(author);
  BOXDEF words = Box(BOXK_LITERAL, BOXT_LITERAL, BOXA_RECORD);
  words.m_items.push_back(Text("Find books"));
  def.recordBoxes.push_back(words);
  return def;
}

// Each case is stored, exported to the same out.txt and imported next to its original, which is
// why the copy is looked up with " (2)" after its name. The case names must differ, or the
// numbering would no longer be (2).
TEST_F(DefinitionText, ExportThenImportGivesBackTheSameDefinitions) {
  Header().accessLevel = PWL_MASTER;  // a textbase with a password takes "usepassword"
  const struct {
    const char* name;
    uint8_t kind;
    FORMDEF def;
    uint16_t usage;
  } cases[] = {
      {"Report\r\nwith two lines", OBJ_FORM, ReportForm(),
       OBJF_DISPLAY | OBJF_EDIT | OBJF_REPORT | OBJF_REPORT_PRINT | OBJF_WEB | OBJF_WEB_ONLY},
      {"Rows", OBJ_FORM, TabularForm(), OBJF_REPORT},
      {"Labels", OBJ_FORM, LabelForm(), OBJF_REPORT_PRINT},
      {"Textbase order", OBJ_FORM, SortedBy(SORTK_TEXTBASE), OBJF_REPORT},
      {"By fields", OBJ_FORM, SortedBy(SORTK_FIELDS), OBJF_REPORT},
      {"Find", OBJ_QUERY_SCREEN, QueryScreen(), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TBOBJINFO info = Element(c.name, OBJF_PUBLIC | c.usage);
    // The second line looks like the start of another definition. If the break were written as it
    // is, the reader could take that line for a new name, so one definition found and an equal
    // description show that it was kept inside the value.
    info.description = "Described\r\nfname=not a new one";
    ASSERT_EQ(Store(c.kind, c.def, info), 0);
    const std::string path = tb.dir().file("out.txt");
    ASSERT_EQ(Export(c.kind, {info}, path), 1);
    // Import reports two numbers: its return value is how many definitions were stored, found is
    // how many were read. They agree here but part ways in the tests of definitions that cannot be
    // stored.
    uint16_t found = 0;
    EXPECT_EQ(Import(c.kind, path, OBJF_PUBLIC, found), 1) << Boxes().size();
    EXPECT_EQ(found, 1);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    TBOBJINFO copy = info;
    copy.name += " (2)";
    TBOBJINFO original, imported;
    // The reference is what the textbase gives back, not c.def. Anything that storing itself
    // changes is then on both sides, and the comparison is about the text alone.
    const FORMDEF before = Load(c.kind, info, &original);
    const FORMDEF after = Load(c.kind, copy, &imported);
    ExpectSameDefinition(before, after);
    EXPECT_EQ(imported.description, original.description);
    // Only the flag bits inside the mask have to agree. Bits 2 to 7, 12 and 14 may differ between
    // the two elements.
    EXPECT_EQ(imported.flags & 0xAF03, original.flags & 0xAF03);
  }
}

TEST_F(DefinitionText, WrittenLinesKeepRestOfLineValuesApart) {
  // Values read to the end of their line must not take in what follows.
  FORMDEF qs = QueryScreen();
  // The background option is added so that the color line checked below is written at all.
  qs.form.options |= FORMO_BACKGROUND;
  ASSERT_EQ(Store(OBJ_QUERY_SCREEN, qs, Element("Sky", OBJF_PUBLIC)), 0);
  const std::string path = tb.dir().file("sky.xpq");
  ASSERT_EQ(Export(OBJ_QUERY_SCREEN, {Element("Sky", OBJF_PUBLIC)}, path), 1);
  const std::string text = ReadFileText(path);
  // The file starts with the UTF-8 byte order mark. The literal is split after it because a hex
  // escape takes in all hex digits that follow, and the f of fname is one.
  EXPECT_TRUE(text.starts_with("\xEF\xBB\xBF" "fname=Sky\r\n")) << text.substr(0, 40);
  // The image name runs to the end of its line, so usepassword has to start a new one. On the same
  // line it would be read as part of the name.
  EXPECT_NE(text.find("\r\n  wBgImage=sky.png\r\n  usepassword nav_buttons=B"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n  fm_bkg_color="), std::string::npos);
  // An empty value also needs its line to itself, or the next entry would become the value.
  EXPECT_NE(text.find("\r\n  edit_form=\r\n"), std::string::npos) << text;
}

TEST_F(DefinitionText, AQueryScreensBoxThatStartsWithTextIsExportedAsALiteralBox) {
  FORMDEF qs = QueryScreen();
  BOXDEF caption = Box(BOXK_FIELD, BOXT_QUERY, BOXA_RECORD);
  // The order of these two items decides the outcome: with the text first the box is written as a
  // literal box, while the title box, which starts with a field, is written as a query box.
  caption.m_items.push_back(Text("Title words:"));
  caption.m_items.push_back(Field(1));
  qs.recordBoxes.push_back(caption);
  ASSERT_EQ(Store(OBJ_QUERY_SCREEN, qs, Element("Captioned", OBJF_PUBLIC)), 0);
  const std::string path = tb.dir().file("captioned.xpq");
  ASSERT_EQ(Export(OBJ_QUERY_SCREEN, {Element("Captioned", OBJF_PUBLIC)}, path), 1);
  const std::string text = ReadFileText(path);
  EXPECT_NE(text.find("\r\n[1] box_type=R obj_type=F class_type=Q"), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n[4] box_type=R obj_type=L class_type=L"), std::string::npos) << text;

  // Read back, it is a text box with the text.
  uint16_t found = 0;
  ASSERT_EQ(Import(OBJ_QUERY_SCREEN, path, OBJF_PUBLIC, found), 1);
  const FORMDEF imported = Load(OBJ_QUERY_SCREEN, Element("Captioned (2)", OBJF_PUBLIC), nullptr);
  ASSERT_EQ(imported.recordBoxes.size(), 4u);
  // Boxes are numbered from 1 in the text and from 0 in the vector, so this is the box written as
  // [4].
  const BOXDEF& box = imported.recordBoxes[3];
  EXPECT_EQ(box.m_kind, BOXK_LITERAL);
  EXPECT_EQ(box.m_type, BOXT_LITERAL);
  // Stops the test here if there are no items, since front() on an empty vector is undefined.
  ASSERT_FALSE(box.m_items.empty());
  EXPECT_EQ(box.m_items.front().type, ITEM_TEXT);
  EXPECT_EQ(box.m_items.front().text, "Title words:");
}

// --- Storing imported definitions ------------------------------------------------------

class DefinitionImport : public DefinitionTextTest {};

TEST_F(DefinitionImport, ATakenNameIsMadeUniqueAndTheStoredElementStaysAsItWas) {
  ASSERT_EQ(Store(OBJ_FORM, LabelForm(), Element("Cards", OBJF_PUBLIC)), 0);
  // The stored bytes are taken before the import, so the comparison afterwards covers the whole
  // element and not just the parts a read definition shows.
  const std::vector<uint8_t> before = tbfGetObject(Header(), OBJ_FORM, Element("Cards", OBJF_PUBLIC));
  const std::string path = WriteText("fname=Cards\r\nreport_boxes:\r\n[1] box_type=R\r\n  (1) item_field=Title\r\n");
  uint16_t found = 0;
  EXPECT_EQ(Import(OBJ_FORM, path, OBJF_PUBLIC, found), 1);
  EXPECT_EQ(tbfGetObject(Header(), OBJ_FORM, Element("Cards", OBJF_PUBLIC)), before);
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_FORM, Element("Cards (2)", OBJF_PUBLIC)));
}

TEST_F(DefinitionImport, DefinitionsThatCannotBeStoredAreToldAndTheReadingGoesOn) {
  ASSERT_EQ(Store(OBJ_FORM, LabelForm(), Element("Cards", OBJF_PUBLIC)), 0);
  const std::string script = "Sub onFormOpen()\r\nEnd Sub";
  // The cases run in order on the one stored "Cards": the third gives it a script and the fourth
  // replaces that script. In the third, the paragraph sign (UTF-8 C2 B6) stands for a line break
  // inside the value, and its literal is split because the E of End is a hex digit.
  const struct {
    const char* text;
    int stored;
    std::vector<std::string> boxes;
    const char* patchedScript;  // the script of "Cards" afterwards, or null
  } cases[] = {
      {"fname=Empty\r\nreport_boxes:\r\nmargin_boxes:\r\n[1] box_type=P\r\n  (1) item_var=P\r\n", 0,
       {"Form must contain at least one box in the Record Area with contents."}, nullptr},
      {"fname=basic record FORM\r\nreport_boxes:\r\n[1]\r\n  (1) item_field=Title\r\n", 0,
       {"The Basic names are reserved and cannot be used."}, nullptr},
      {"fname=Cards\r\npatch_script\r\n\r\n  fscript=Sub onFormOpen()\xC2\xB6" "End Sub\r\n", 1, {},
       "Sub onFormOpen()\r\nEnd Sub"},
      {"fname=Cards\r\npatch_script\r\n  fdesc=more\r\n  fscript=X\r\n", 1,
       {"'patch_script' will ignore all entries except for the new script (fscript=)."}, "X"},
      {"fname=Cards\r\npatch_script\r\n  fdesc=no script\r\n", 0,
       {"Found 'patch_script' without script (no fscript=)."}, nullptr},
      {"fname=Missing\r\npatch_script\r\n  fscript=Y\r\n", 0, {"Form: 'Missing' not found, using Basic form."}, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Boxes() keeps the messages of all cases so far, so the place is remembered and Since gives
    // just those of this import.
    const size_t seen = Boxes().size();
    // Answers are queued before the import, one for each message expected, because the messages
    // come up while Import is running.
    for (size_t i = 0; i < c.boxes.size(); ++i) boxes.answer(IDOK);
    uint16_t found = 0;
    EXPECT_EQ(Import(OBJ_FORM, WriteText(c.text), OBJF_PUBLIC, found), c.stored);
    // A definition counts as found even when it is refused, so this holds for the cases that store
    // nothing too.
    EXPECT_EQ(found, 1);
    EXPECT_EQ(Since(seen), c.boxes);
    if (c.patchedScript) {
      const FORMDEF cards = Load(OBJ_FORM, Element("Cards", OBJF_PUBLIC), nullptr);
      EXPECT_EQ(cards.form.script, c.patchedScript);
      EXPECT_EQ(cards.recordBoxes.size(), 1u);  // nothing else of the stored form changed
    }
  }
  // Still one form after six imports: the refused definitions left nothing behind, and the patches
  // changed "Cards" in place where an ordinary import would have added "Cards (2)".
  EXPECT_EQ(tbfObjectCount(Header(), {OBJ_FORM}), 1);
  // A query screen that is missing says so in its own words.
  const size_t seen = Boxes().size();
  boxes.answer(IDOK);
  uint16_t found = 0;
  EXPECT_EQ(Import(OBJ_QUERY_SCREEN, WriteText("fname=Gone\r\npatch_script\r\n  fscript=Y\r\n"), OBJF_PUBLIC, found), 0);
  EXPECT_EQ(Since(seen), std::vector<std::string>{"Query screen: 'Gone' not found, using Basic query screen."});
}

}  // namespace
}  // namespace doctest
