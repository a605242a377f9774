// Fixture of the image window tests: the application with its real window
// kinds on a textbase of pictures ("pics", with Image fields of its own and
// one reached through a Link field to "makers"), image files the tests
// write beside it, and the image window opened from another window.
#pragma once

#include <string>

#include "image_windows/image_view.h"
#include "tests/imaging/imaging_fixture.h"
#include "tests/output/report_fixture.h"

namespace imgtest {

// Records of "pics": 1 "Colours" (Scan: red.png, green.png, blue.png), 2
// "Pages" (Scan: three.tif, three pages), 3 "Bare" (no image), 4 "Made"
// (Photo: red.png; its maker's Logo, logo.png, through the link).
class ImageWindowTest : public outtest::OutputTest {
 protected:
  void SetUp() override;

  std::string File(const std::string& name) const { return tb.dir().file(name); }
  // Opens "pics" with every record in the set.
  void OpenPictures();
  // The display window on the set (a form of Title and Scan), active.
  CView* ShowDisplay();
  // Makes a form of the title and a picture of the Scan field, 200 pixels
  // square, the current form of the class (CUR_DISPLAY, CUR_REPORT).
  void SavePictureForm(int formClass);
  // Presses a command in the active window.
  void Press(UINT id);
  // The image window; null when it is not open.
  CImageView* Images();
  // The frame title of the image window.
  std::string ImageTitle();
};

}  // namespace imgtest
