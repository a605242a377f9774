// Fixture of the image window tests.
#include "tests/imaging/windows/image_window_fixture.h"

#include <filesystem>

#include "app/frames/child_frame.h"
#include "app/window_kind_ids.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "textbase/textbase_doc.h"
#include "tests/forms/window_fixture.h"

namespace imgtest {

// Builds the two textbases and the image files beside them, then gives the tests short steps for
// opening the set, showing a window and sending it commands. SetUp closes each textbase after
// writing, and OpenPictures then opens "pics" as the document the other helpers work on. Window
// helpers therefore need OpenPictures to have succeeded first.
void ImageWindowTest::SetUp() {
  OutputTest::SetUp();
  ASSERT_TRUE(tb.Create("makers", kMakersDefinition));
  ASSERT_TRUE(tb.Create("pics", kPicsDefinition));
  ASSERT_TRUE(WritePng(File("red.png"), Filled(40, 20, Qt::red)));
  ASSERT_TRUE(WritePng(File("green.png"), Filled(40, 20, Qt::green)));
  ASSERT_TRUE(WritePng(File("blue.png"), Filled(40, 20, Qt::blue)));
  ASSERT_TRUE(WritePng(File("logo.png"), Filled(10, 10, Qt::yellow)));
  ASSERT_TRUE(WriteTiffPages(File("three.tif"), 3, 30, 60));
  CDBCtx makers;
  ASSERT_EQ(tb.Open(makers, 0, "makers"), ST_OK);
  testing_support::TextbaseFixture::Write(makers, {{"Code", "ACME"}, {"Logo", "logo.png"}});
  dbCloseTextbase(makers);
  CDBCtx pics;
  ASSERT_EQ(tb.Open(pics, 0, "pics"), ST_OK);
  using testing_support::TextbaseFixture;
  // The literal is split before "blue.png" because b is a hex digit and would be read as part of
  // the \x1F escape; the g of "green.png" is not.
  TextbaseFixture::Write(pics, {{"Title", "Colours"}, {"Scan", "red.png\x1Fgreen.png\x1F" "blue.png"}});
  TextbaseFixture::Write(pics, {{"Title", "Pages"}, {"Scan", "three.tif"}});
  TextbaseFixture::Write(pics, {{"Title", "Bare"}});
  TextbaseFixture::Write(pics, {{"Title", "Made"}, {"Photo", "red.png"}, {"Maker", "acme"}});
  dbCloseTextbase(pics);
  Options().MultiplePageImage = 1;
  Options().DisplayImageAnnotation = 1;
  Options().SynchWin = 1;
}

// A failed assertion returns from this method only, so callers test doc again before using it.
void ImageWindowTest::OpenPictures() {
  doc = Open("pics");
  ASSERT_NE(doc, nullptr);
  Find();
}

// The form is saved before the window is shown, and the window is activated so that a following
// Press reaches it.
CView* ImageWindowTest::ShowDisplay() {
  SaveCurrentForm(outtest::FieldsForm({{1, "Title"}, {2, "Scan"}}), CUR_DISPLAY);
  CView* view = doc->ShowWindowOfKind(KIND_DISPLAY);
  doc->ActivateWindowOfKind(KIND_DISPLAY);
  Pump();
  return view;
}

// Answers to boxes the command raises must be queued before the call.
void ImageWindowTest::Press(UINT id) {
  Main()->SendMessage(WM_COMMAND, id);
  Pump();
}

void ImageWindowTest::SavePictureForm(int formClass) {
  FORMDEF def = outtest::FieldsForm({{1, "Title"}});
  BOXDEF picture = formtest::PictureBoxDef("", 200, 200, 2);
  picture.m_top = 10;
  picture.anchors = {0};
  def.recordBoxes.push_back(picture);
  SaveCurrentForm(def, formClass);
}

CImageView* ImageWindowTest::Images() { return dynamic_cast<CImageView*>(doc->FindViewOfKind(KIND_IMAGES)); }

// Without an image window the title is empty, so a search in it fails the test instead of
// crashing.
std::string ImageWindowTest::ImageTitle() {
  CImageView* view = Images();
  CChildFrame* frame = view ? dynamic_cast<CChildFrame*>(view->GetParentFrame()) : nullptr;
  return frame ? frame->GetWindowText().toStdString() : std::string();
}

}  // namespace imgtest
