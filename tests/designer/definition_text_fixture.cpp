/*
 * Builds form and query-screen definitions by hand and takes them through the program's own
 * storing, text export, text import and loading, so that tests can compare what comes back with
 * what went in. The small builders fill in a few members and leave the others at their defaults.
 * Store, Export and Import work on a helper made for the job, while Load reads the stored block
 * straight from the textbase. SetUp has to open the forms textbase first, since the helpers take
 * its document and Header() reads through it.
 */
#include "tests/designer/definition_text_fixture.h"

#include <fstream>
#include <memory>
#include <sstream>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/files.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/textfile.h"
#include "forms/form_device.h"
#include "forms/persistent_view_helper.h"
#include "textbase/query/qbe_view_helper.h"

namespace deftext_test {

// Tests refer to these fields by number as well as by name: Publisher is field 6, and its link
// goes to field 1 of publishers. Reordering or renaming them breaks expectations such as
// Name@Publisher giving field 2 through link field 6.
const char* const kFormsDefinition = R"([textbase]
format=1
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

const char* const kPublishersDefinition =
    "[textbase]\nformat=1\n[field 1]\nname=Code\ntype=1\nindex=0x1b\n"
    "[field 2]\nname=Name\ntype=1\nindex=0x31b\n";

TBOBJINFO Element(const std::string& name, uint16_t flags) {
  TBOBJINFO info;
  info.name = name;
  info.flags = flags;
  return info;
}

// Bold and italic are both copied from regular, so italic keeps height -16 and weight 400. A
// negative lfHeight asks for character height, and lfEscapement counts tenths of a degree, so -900
// is a quarter turn. The last face name has letters outside ASCII, so a comparison of fonts also
// covers their encoding.
std::vector<LOGFONT> SampleFonts() {
  LOGFONT regular;
  regular.lfHeight = -16;
  regular.lfWeight = 400;
  regular.lfCharSet = 1;
  regular.lfPitchAndFamily = 0x22;
  regular.lfFaceName = "DejaVu Sans";
  LOGFONT bold = regular;
  bold.lfHeight = -20;
  bold.lfWeight = 700;
  bold.lfFaceName = "Liberation Serif";
  LOGFONT italic = regular;
  italic.lfItalic = 1;
  italic.lfUnderline = 1;
  italic.lfStrikeOut = 1;
  italic.lfEscapement = -900;
  italic.lfFaceName = "Gentium Äö";
  return {regular, bold, italic};
}

void SetHtmlBytes(HTMLOPTIONS& html, std::initializer_list<std::pair<size_t, uint8_t>> bytes) {
  for (auto [at, value] : bytes) html.bytes[at] = value;
}

void SetWebForms(WEBPUBSETTINGS& ws, const std::string& display, const std::string& report, const std::string& edit,
                 uint8_t listFlags) {
  const std::pair<size_t, const std::string*> refs[] = {
      {WEBPUBSETTINGS::kDisplayForm, &display}, {WEBPUBSETTINGS::kReportForm, &report}, {WEBPUBSETTINGS::kEditForm, &edit}};
  // Each name is packed as a TBOBJINFO and copied over the bytes from 533 + 285 * i + 1 on, so
  // index 2 starts at 1104. The byte just before that is left as it was.
  for (auto [i, name] : refs) {
    TBOBJINFO info;
    info.name = *name;
    info.flags = OBJF_PUBLIC;
    const std::vector<uint8_t> packed = info.Pack();
    std::copy(packed.begin(), packed.end(), ws.bytes.begin() + 533 + 285 * i + 1);
  }
  ws.bytes[WEBPUBSETTINGS::kListFlagsAt] = listFlags;
}

BOXDEF Box(uint16_t kind, uint16_t type, uint16_t area) {
  BOXDEF box;
  box.m_kind = kind;
  box.m_type = type;
  box.m_area = area;
  box.m_left = 10;
  box.m_top = 5;
  box.m_width = 300;
  box.m_minLines = 1;
  box.m_maxLines = 4;
  return box;
}

FBOXITEM Field(uint16_t field, uint16_t linkField) {
  FBOXITEM item;
  item.type = ITEM_FIELD;
  item.field = field;
  item.linkField = linkField;
  return item;
}

FBOXITEM Text(const std::string& text) {
  FBOXITEM item;
  item.type = ITEM_TEXT;
  item.text = text;
  return item;
}

FBOXITEM Variable(uint8_t kind) {
  FBOXITEM item;
  item.type = ITEM_VARIABLE;
  item.varKind = kind;
  return item;
}

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

namespace {

// Only OBJ_QUERY_SCREEN gets the query helper; other kinds share the plain one and are told apart
// by m_definitionKind. The document is set here because the callers go on to parse, load or import
// at once.
std::unique_ptr<CPersistentViewHelper> Helper(uint8_t kind, CFvarTNGDoc* doc) {
  std::unique_ptr<CPersistentViewHelper> helper;
  if (kind == OBJ_QUERY_SCREEN) helper = std::make_unique<CQBEViewHelper>(KIND_QUERY_SCREEN);
  else helper = std::make_unique<CPersistentViewHelper>(KIND_REPORT);
  helper->SetDocument(doc);
  helper->m_definitionKind = kind;
  return helper;
}

TBOBJINFO WebForm(const WEBPUBSETTINGS& ws, size_t i) {
  TBOBJINFO info;
  info.Unpack(ws.Reference(i));
  return info;
}

}  // namespace

void DefinitionTextTest::SetUp() {
  DocumentTest::SetUp();
  // The link field of forms names publishers, so both textbases are created before forms is
  // opened.
  ASSERT_TRUE(tb.Create("forms", kFormsDefinition));
  ASSERT_TRUE(tb.Create("publishers", kPublishersDefinition));
  doc = Open("forms");
  ASSERT_NE(doc, nullptr);
}

int DefinitionTextTest::Store(uint8_t kind, const FORMDEF& def, TBOBJINFO info) {
  auto helper = Helper(kind, doc);
  // The definition goes in through its written bytes, not by assignment, so the helper holds what
  // parsing makes of them, at its own screen's vertical resolution.
  helper->ParseDefinition(frmWriteDefinition(def, helper->ScreenDevice().PixelsPerInchY()), &Header());
  helper->m_reference = info;
  if (kind == OBJ_QUERY_SCREEN) helper->MakeQueryScreenFromForm(false);
  // Numbering comes just before WriteDefinition so that the stored bytes carry it. A definition
  // loaded back can therefore differ in m_tabOrder from the one passed in.
  helper->AssignTabOrder(false);
  const int status = tbfSaveObject(Header(), kind, info, helper->WriteDefinition());
  helper->CloseForm();
  return status;
}

int DefinitionTextTest::Export(uint8_t kind, const std::vector<TBOBJINFO>& elements, const std::string& path) {
  tagTFILE* file = tFileOpen(*g_engineCtx, path, TFO_CREATE);
  // A file that can't be created gives -1, which keeps it apart from 0, a file in which no element
  // was written.
  if (!file) return -1;
  txtfInitOutput(file, TextFileEncodingOption::eDefault, TXTBOM_UNICODE);
  int written = 0;
  for (const TBOBJINFO& info : elements) {
    auto helper = Helper(kind, doc);
    // An element that doesn't load is passed over and not counted: three names of which one is
    // unknown give 2. Each element has a fresh helper, so nothing carries over from the one
    // before.
    if (helper->LoadFormObject(info) != 0) continue;
    // Set again after the load, so the export goes by the kind asked for whatever the load left
    // here.
    helper->m_definitionKind = kind;
    helper->ExportDefinitionText(file);
    txtfPutS("\r\n", file);
    ++written;
    helper->CloseForm();
  }
  tclose(file);
  return written;
}

int DefinitionTextTest::Import(uint8_t kind, const std::string& path, uint16_t storage, uint16_t& found) {
  auto helper = Helper(kind, doc);
  return helper->ImportDefinitionText(path, storage, found);
}

FORMDEF DefinitionTextTest::Load(uint8_t kind, const TBOBJINFO& info, TBOBJINFO* stored) {
  const std::vector<uint8_t> block = tbfGetObject(Header(), kind, info);
  // An ASSERT can't be used in a function that returns a value, so a short or absent block is
  // reported here and the next line hands back an empty definition.
  EXPECT_GE(block.size(), kObjectHeaderSize) << info.name;
  if (block.size() < kObjectHeaderSize) return {};
  // The block starts with the packed TBOBJINFO inside a header of kObjectHeaderSize bytes; the
  // definition proper is what follows the header.
  if (stored) stored->Unpack(std::span<const uint8_t>(block).first(TBOBJINFO::kPackedSize));
  FORMREADOPTS opts;
  opts.formType = kind == OBJ_QUERY_SCREEN ? 2 : 1;
  return frmParseDefinition(std::span<const uint8_t>(block).subspan(kObjectHeaderSize), opts);
}

std::string DefinitionTextTest::WriteText(const std::string& bytes) {
  const std::string path = tb.dir().file("in" + std::to_string(++files_) + ".txt");
  // The temporary stream is closed at the end of this statement, so the bytes are on file before
  // the path is returned. Binary mode keeps line ends as given.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

// The single members are compared before the whole structures, so a failure names the member. A
// differing count of fonts, boxes or items ends the comparison here, because the loops index both
// sides by the first one's size; the calling test goes on.
void ExpectSameDefinition(const FORMDEF& a, const FORMDEF& b) {
  const FORMFIELDS& f = a.form;
  const FORMFIELDS& g = b.form;
  EXPECT_EQ(f.layoutKind, g.layoutKind);
  EXPECT_EQ(f.horizontalUnits, g.horizontalUnits);
  EXPECT_EQ(f.verticalUnits, g.verticalUnits);
  EXPECT_EQ(f.options, g.options);
  EXPECT_EQ(f.recordSpacing, g.recordSpacing);
  EXPECT_EQ(f.horizontalGrid, g.horizontalGrid);
  EXPECT_EQ(f.verticalGrid, g.verticalGrid);
  EXPECT_EQ(f.scriptLanguage, g.scriptLanguage);
  EXPECT_TRUE(f.sort == g.sort) << "sort";
  // The colour counts only when the background option is on. The options were compared above, so
  // looking at one side is enough.
  if (f.options & FORMO_BACKGROUND) {
    EXPECT_EQ(f.backgroundColor, g.backgroundColor);
  }
  EXPECT_EQ(f.includeTexts, g.includeTexts);
  EXPECT_EQ(f.includeNumbers, g.includeNumbers);
  ASSERT_EQ(f.fonts.size(), g.fonts.size());
  for (size_t i = 0; i < f.fonts.size(); ++i) EXPECT_TRUE(f.fonts[i] == g.fonts[i]) << "font " << i;
  EXPECT_TRUE(f.pageSetup == g.pageSetup) << "page";
  EXPECT_EQ(f.htmlOptions.bytes, g.htmlOptions.bytes);
  EXPECT_EQ(f.htmlOptions.leadLogo, g.htmlOptions.leadLogo);
  EXPECT_EQ(f.htmlOptions.trailLogo, g.htmlOptions.trailLogo);
  EXPECT_EQ(f.htmlOptions.backgroundImage, g.htmlOptions.backgroundImage);
  EXPECT_EQ(f.script, g.script);
  EXPECT_EQ(f.headText, g.headText);
  // Web forms are compared by name and by the OBJF_EMPTY bit alone; other flags in the references,
  // such as OBJF_PUBLIC, may differ.
  for (size_t i : {WEBPUBSETTINGS::kDisplayForm, WEBPUBSETTINGS::kEditForm, WEBPUBSETTINGS::kReportForm}) {
    EXPECT_EQ(WebForm(f.webSettings, i).name, WebForm(g.webSettings, i).name) << "web form " << i;
    EXPECT_EQ(WebForm(f.webSettings, i).flags & OBJF_EMPTY, WebForm(g.webSettings, i).flags & OBJF_EMPTY);
  }
  EXPECT_EQ(f.webSettings.ListFlags(), g.webSettings.ListFlags());
  for (auto list : {&FORMDEF::recordBoxes, &FORMDEF::marginBoxes}) {
    const auto& x = a.*list;
    const auto& y = b.*list;
    ASSERT_EQ(x.size(), y.size());
    for (size_t i = 0; i < x.size(); ++i) {
      SCOPED_TRACE("box " + std::to_string(i + 1));
      ASSERT_EQ(x[i].m_items.size(), y[i].m_items.size());
      for (size_t k = 0; k < x[i].m_items.size(); ++k) {
        const FBOXITEM& p = x[i].m_items[k];
        const FBOXITEM& q = y[i].m_items[k];
        EXPECT_EQ(p.type, q.type) << "item " << k + 1 << " " << q.text;
        EXPECT_EQ(p.field, q.field) << "item " << k + 1;
        EXPECT_EQ(p.linkField, q.linkField) << "item " << k + 1;
        EXPECT_EQ(p.text, q.text) << "item " << k + 1;
        EXPECT_TRUE(p == q) << "item " << k + 1;
      }
      EXPECT_EQ(x[i].anchors, y[i].anchors);
      // Copies, because the items are cleared before the final comparison: they have been checked
      // one by one above, and what is left to compare is the box's own members.
      BOXFIELDS bx = x[i], by = y[i];
      bx.m_items.clear();
      by.m_items.clear();
      EXPECT_EQ(bx.m_kind, by.m_kind);
      EXPECT_EQ(bx.m_type, by.m_type);
      EXPECT_EQ(bx.m_area, by.m_area);
      EXPECT_EQ(bx.m_flags, by.m_flags);
      EXPECT_EQ(bx.m_label, by.m_label);
      EXPECT_EQ(bx.m_left, by.m_left);
      EXPECT_EQ(bx.m_top, by.m_top);
      EXPECT_EQ(bx.m_tabOrder, by.m_tabOrder);
      EXPECT_TRUE(bx == by);
    }
  }
}

}  // namespace deftext_test
