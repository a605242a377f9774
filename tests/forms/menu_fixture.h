// Test support for menu screens: a small menu screen (a textbase box and a
// menu-screen box) written as a menu-screen file into the test's folder,
// and a run-time menu helper that records the boxes it runs.
#pragma once

#include <string>
#include <vector>

#include "forms/boxes/search_menu_box.h"
#include "tests/forms/menu_boxes.h"
#include "forms/surface/search_menu_design_view_helper.h"
#include "tests/forms/window_fixture.h"

namespace menutest {

// A menu helper of a run-time menu screen: it runs nothing but notes the
// description of every box it is asked to run.
class RunTimeMenuHelper : public CSearchMenuDesignViewHelper {
 public:
  RunTimeMenuHelper() : CSearchMenuDesignViewHelper(KIND_RUNTIME_MENU_SCREEN) {}
  bool IsRunTimeMenu() const override { return true; }
  int CanBoxBecomeCurrent(CBox*, int) override { return 1; }
  void RunMenuBox(CSearchMenuBox& box) override { ran.push_back(box.m_items.front().text); }
  std::vector<std::string> ran;
};

// A menu screen with "Books" (a textbase box opening "books", icon
// "books.bmp") above "More" (a menu-screen box opening "more"); with
// `icons` the menu screen shows icons.
FORMDEF MenuScreen(bool icons);

class MenuTest : public formtest::ViewTest {
 protected:
  MenuTest();
  // The folder of the test's menu files, with its trailing separator.
  std::string Folder() const { return folder_; }
  // Writes the definition as <name>.cbm in the folder.
  void WriteMenuFile(const std::string& name, const FORMDEF& def);
  // Writes a 16 x 16 bitmap file.
  void WriteIcon(const std::string& path);
  // A run-time menu helper over the view, opened on <name>.cbm.
  std::unique_ptr<RunTimeMenuHelper> OpenMenu(const std::string& name);
  // The record-area menu boxes of a helper, in list order.
  static std::vector<CSearchMenuBox*> Boxes(CFormWindowViewHelper& helper);

 private:
  std::string folder_;
};

}  // namespace menutest
