/*
 * Sets up what form tests run against: a three-record textbase, a document over it, helpers laid
 * out at 96 dots per inch, and a real scroll view for the tests that need one. Each fixture layer
 * adds to the one below and undoes its own part first, so the view goes before the textbase
 * closes. The free functions build definitions in memory; these become bytes through
 * frmWriteDefinition, are saved as public forms through the header and are then opened by name.
 */
#include "tests/forms/window_fixture.h"

#include <filesystem>

#include "engine/objects.h"
#include "tests/imaging/picture_wait.h"
#include "engine/textbase.h"
#include "forms/form_units.h"
#include <QCoreApplication>
#include <QWidget>

#include "forms/boxes/box_contents.h"
#include "platform/framework/scroll_view.h"

namespace formtest {

void TestDocument::RemoveRecordFromSet(int32_t recno) {
  removed.push_back(recno);
  if (set) set->getRecSet()->RemoveRecno(recno);
}

WindowTest::WindowTest() : saved(g_engineCtx) {
  app.userFilePath = tb.dir().file("user-app") + "/";
  app.computerUser = "test:app";
  std::filesystem::create_directories(app.userFilePath);
  EXPECT_EQ(app.LoadLangDLL(), ST_OK);
  app.appOptions = std::make_unique<CTrlAppOptions>(&app);
  app.appOptions->Display = 1;
  app.appOptions->Printing = 1;
  app.boxLogFont.lfHeight = -16;
  app.titleLogFont.lfHeight = -16;
  app.titleLogFont.lfWeight = 700;
  g_engineCtx = &app;
  // A constructor cannot use ASSERT, so a failed Create just returns, leaving doc.db null and
  // doc.set empty; the destructor still runs and puts the old context back.
  if (!tb.Create()) return;
  EXPECT_EQ(tb.Open(db, 0, "books", {}, &app), ST_OK) << testing_support::TextbaseFixture::ErrorText(app, &db);
  testing_support::TextbaseFixture::Write(db, {{"Title", "Dune"}, {"Author", "Herbert"}});
  testing_support::TextbaseFixture::Write(db, {{"Title", "Emma"}, {"Author", "Austen"}});
  // The literal is split because a hex escape takes every hex digit after it: unsplit, the A of
  // Anon would be read as part of \x1FA.
  testing_support::TextbaseFixture::Write(db, {{"Title", "Ulysses"}, {"Author", "Joyce\x1F" "Anon"}});
  doc.db = &db;
  doc.set = rsNewRSet(db, "", std::make_unique<CRecSet>(std::vector<int32_t>{1, 2, 3}), nullptr, nullptr);
}

WindowTest::~WindowTest() {
  // The set was made on db, so it is released before the textbase closes; left to member
  // destruction, it would go only after the close.
  doc.set.reset();
  dbCloseTextbase(db);
  g_engineCtx = saved;
}

std::unique_ptr<CPersistentViewHelper> WindowTest::Helper(uint32_t kind) {
  auto helper = std::make_unique<CPersistentViewHelper>(kind);
  helper->SetScreenDevice(std::make_unique<CFixedMetricsDC>(96, 96));
  helper->SetDocument(&doc);
  return helper;
}

void WindowTest::SaveForm(const std::string& name, const std::vector<uint8_t>& definition, int kind) {
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PUBLIC;
  // ASSERT returns from this function only; a caller such as Open carries on after a failed save.
  ASSERT_EQ(tbfSaveObject(header(), kind, info, definition), 0)
      << testing_support::TextbaseFixture::ErrorText(app, &db);
}

std::string WindowTest::Shown(CFormWindowViewHelper& helper, const std::string& label) {
  // The first box with this label that has contents wins; one without contents is passed over. The
  // fallback text names the label, so a failed comparison shows which box was missing.
  for (const auto& box : helper.Context().recordBoxes.Boxes())
    if (box->m_label == label)
      if (const CBoxContents* contents = box->Contents()) return contents->Text().toStdString();
  return "<no box " + label + ">";
}

ViewTest::ViewTest() {
  view = new CScrollView;
  view->Create(nullptr);
  view->GetWidget()->resize(640, 480);
  view->GetWidget()->show();
}

ViewTest::~ViewTest() {
  if (view) view->DestroyWindow();
  Pump();
}

void ViewTest::Pump() { imgtest::RunUntilPicturesTaken(); }

std::unique_ptr<CPersistentViewHelper> ViewTest::ViewHelper(uint32_t kind) {
  auto helper = Helper(kind);
  helper->AttachView(view, nullptr);
  return helper;
}

void ViewTest::Open(CPersistentViewHelper& helper, const FORMDEF& def) {
  SaveForm("Test", frmWriteDefinition(def, 96));
  TBOBJINFO test = PublicForm("Test");
  ASSERT_EQ(helper.OpenForm(&test, 0), 0);
}

void ScriptedViewTest::SetUp() {
  // The logs are static, shared by every host the maker creates, and outlast a test, so they are
  // emptied before each one.
  RecordingHost::calls.clear();
  RecordingHost::answers.clear();
  frmSetScriptHostMaker([] { return std::make_unique<RecordingHost>(); });
}

void ScriptedViewTest::TearDown() { frmSetScriptHostMaker({}); }

std::vector<std::string> ScriptedViewTest::Runs() {
  std::vector<std::string> runs;
  // Cutting four characters drops the "run " prefix: "run Title_onEnter" gives "Title_onEnter".
  for (const std::string& call : RecordingHost::calls)
    if (call.starts_with("run ") && call.find("_on") != std::string::npos) runs.push_back(call.substr(4));
  return runs;
}

FORMDEF EmptyForm() {
  FORMDEF def;
  def.form.horizontalUnits = UNIT_INCH_100;
  def.form.verticalUnits = UNIT_INCH_100;
  LOGFONT font;
  font.lfHeight = -16;
  LOGFONT bold = font;
  bold.lfWeight = 700;
  def.form.fonts = {font, bold};
  return def;
}

BOXDEF FieldBoxDef(uint16_t field, const std::string& label, int16_t width) {
  BOXDEF box;
  box.m_type = BOXT_FIELD;
  box.m_area = BOXA_RECORD;
  box.m_anchorMode = ANCHOR_FLOAT;
  box.m_width = width;
  box.m_flags = BOXF_SHOW_LABEL;
  box.m_labelFlags = LBL_ABOVE_LEFT;
  box.m_label = label;
  // The reference holds only while no further item is added to the vector.
  FBOXITEM& item = box.m_items.emplace_back();
  item.field = field;
  item.separator = "\x1F";  // entries after their marks, as the designers give a field
  return box;
}

BOXDEF PictureBoxDef(const std::string& file, int16_t width, int16_t height, uint16_t field) {
  BOXDEF box;
  box.m_kind = BOXK_PICTURE;
  box.m_type = BOXT_PICTURE;
  box.m_kindPart = KINDPART_NONE;
  box.m_area = BOXA_RECORD;
  box.m_anchorMode = ANCHOR_FLOAT;
  box.m_width = width;
  box.m_height = height;
  box.m_fixedHeight = 1;
  FBOXITEM& item = box.m_items.emplace_back();
  // Field 0 means no field, so the item carries the file name; with field 4 it becomes a field
  // item and the file argument is ignored.
  item.type = field ? ITEM_FIELD : ITEM_TEXT;
  item.field = field;
  item.text = field ? std::string() : file;
  return box;
}

TBOBJINFO PublicForm(const std::string& name) {
  TBOBJINFO info;
  info.name = name;
  info.flags = OBJF_PUBLIC;
  return info;
}

void SavePageARecordForm(CDBHeader& header) {
  FORMDEF def = EmptyForm();
  def.form.pageSetup.flags = PAGE_NEW_AT_REC;
  def.form.pageSetup.pageWidth = 850;
  def.form.pageSetup.pageHeight = 1100;
  // In hundredths of an inch, 50 is a half-inch margin, and the 600 of the box below is 6 inches.
  def.form.pageSetup.topMargin = def.form.pageSetup.leftMargin = 50;
  def.recordBoxes.push_back(FieldBoxDef(header.FldNameToFldNo("Title"), "", 600));
  TBOBJINFO info = PublicForm("Pages");
  EXPECT_EQ(tbfSaveObject(header, OBJ_FORM, info, frmWriteDefinition(def, 96)), 0);
  EXPECT_EQ(tbfUpdateCurrent(header, CUR_REPORT_PRINT, info, CURRENT_BY_DEFAULT), 0);
}

}  // namespace formtest
