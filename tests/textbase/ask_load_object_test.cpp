// The Open dialog of the designers and the skeleton editor: its rows and
// start codes per kind, nothing saved, the Basic Form radios, the label
// stocks, "Current Query Screen" and "Existing Record Form".
#include <gtest/gtest.h>

#include <QListWidget>

#include "engine/objects.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/ask_load_object_dlg.h"

namespace doctest {
namespace {

QStringList Rows(CWnd& dialog, int id) {
  QStringList rows;
  if (auto* list = dialog.GetDlgItemWidget<QListWidget>(id))
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
  return rows;
}

QString Selected(CWnd& dialog, int id) {
  auto* list = dialog.GetDlgItemWidget<QListWidget>(id);
  return list && list->currentItem() ? list->currentItem()->text() : QString();
}

bool Enabled(CWnd& dialog, int id) { return dialog.GetDlgItem(id)->IsWindowEnabled(); }

class AskLoadObject : public DocumentTest {
 protected:
  void SetUp() override {
    DocumentTest::SetUp();
    doc = Open();
    ASSERT_NE(doc, nullptr);
  }
  void Save(int kind, const std::string& name, uint16_t flags) {
    TBOBJINFO info;
    info.name = name;
    info.description = name + " described";
    info.flags = flags;
    ASSERT_EQ(tbfSaveObject(*doc->GetDBCtx()->engPrimaryDBh(), kind, info, std::vector<uint8_t>{1}), 0);
  }
  // Runs the dialog over a selection of the kind with a step.
  template <class F>
  int Run(TBSELOBJ& selection, F step, const TBSELOBJ* stocks = nullptr) {
    dialogs.then<CAskLoadObject>(step);
    CAskLoadObject dlg;
    dlg.SetSelectableObjects(doc->GetDBCtx(), &selection);
    if (stocks) dlg.SetLabelStocks(*stocks);
    TBOBJINFO preselect;
    preselect.name = "Second";
    preselect.flags = OBJF_PUBLIC;
    dlg.SetPreselected(preselect);
    const int result = static_cast<int>(dlg.DoModal());
    help = dlg.m_nIDHelp;
    return result;
  }

  CFvarTNGDoc* doc = nullptr;
  platform::DialogResponder dialogs;
  UINT help = 0;
};

TEST_F(AskLoadObject, FormRowsStartCodesAndTheBasicFormRadios) {
  Save(OBJ_FORM, "First", OBJF_PUBLIC | OBJF_DISPLAY);
  Save(OBJ_FORM, "Second", OBJF_PUBLIC | OBJF_REPORT);
  TBSELOBJ stocks;
  TBOBJINFO stock;
  stock.name = "5160";
  stock.description = "1 x 2 5/8 inches";
  stocks.entries = {stock};
  const struct {
    int row;
    uint8_t code;
    uint16_t flags;   // of the choice after OK
    bool savedList;   // the saved list offered
  } cases[] = {
      {0, 0, OBJF_PUBLIC | OBJF_REPORT, true},   // Existing Form: the preselected "Second"
      {1, 1, OBJF_NEW | OBJF_DISPLAY, false},    // Basic Form
      {2, 2, OBJF_NEW, false},                   // Blank Form
      {3, 4, OBJF_NEW, true},                    // New Label Form: a stock
      {4, 3, OBJF_NEW, false},                   // New Tabular Form
  };
  for (const auto& c : cases) {
    TBSELOBJ selection;
    selection.kind = OBJ_FORM;
    const int result = Run(selection, [&](CAskLoadObject& d) {
      EXPECT_EQ(d.GetWindowText(), "Open Form");
      EXPECT_EQ(Rows(d, 3029), (QStringList{"Existing Form", "Basic Form", "Blank Form", "New Label Form",
                                            "New Tabular Form"}));
      EXPECT_EQ(Selected(d, 3029), "Existing Form");
      EXPECT_EQ(Selected(d, 3079), "Second (public)");
      platform::Choose(d, 3029, c.row);
      EXPECT_EQ(Enabled(d, 3079), c.savedList) << c.row;
      EXPECT_EQ(Enabled(d, 3161), c.row == 1) << c.row;
      if (c.row == 3) {
        EXPECT_EQ(d.GetDlgItemText(3618), "Dimensions:");
        EXPECT_EQ(d.GetDlgItemText(3080), "&Stock Number:");
        EXPECT_EQ(Rows(d, 3079), QStringList{"5160"});
        EXPECT_EQ(d.GetDlgItemText(3119), "1 x 2 5/8 inches");
        EXPECT_TRUE(d.GetDlgItemText(3617).isEmpty());
      } else {
        EXPECT_EQ(d.GetDlgItemText(3618), "Created:");
      }
      if (c.row == 2) {
        EXPECT_EQ(d.GetDlgItemText(3121), "Starts a form with no boxes.");
      }
      platform::Press(d, IDOK);
    }, &stocks);
    ASSERT_EQ(result, IDOK) << c.row;
    EXPECT_EQ(selection.choice.startCode, c.code) << c.row;
    EXPECT_EQ(selection.choice.flags, c.flags) << c.row;
    if (c.row == 0) {
      EXPECT_EQ(selection.choice.name, "Second");
    }
    if (c.row == 3) {
      EXPECT_EQ(selection.choice.name, "5160");
    }
  }
  EXPECT_EQ(help, 2047u);

  // Report Form gives a Basic form the report uses, Record Form display.
  TBSELOBJ selection;
  selection.kind = OBJ_FORM;
  Run(selection, [](CAskLoadObject& d) {
    platform::Choose(d, 3029, 1);
    platform::Press(d, 3162);
    platform::Press(d, IDOK);
  });
  EXPECT_EQ(selection.choice.flags, OBJF_NEW | OBJF_REPORT | OBJF_REPORT_PRINT);
}

TEST_F(AskLoadObject, NothingSavedKeepsTheChoiceAndADoubleClickOpens) {
  TBSELOBJ selection;
  selection.kind = OBJ_SKELETON;
  boxes.answer(IDOK);
  const int result = Run(selection, [&](CAskLoadObject& d) {
    EXPECT_EQ(d.GetWindowText(), "Open Record Skeleton");
    EXPECT_EQ(Rows(d, 3029), (QStringList{"Existing Record Skeleton", "New Record Skeleton"}));
    EXPECT_EQ(Selected(d, 3029), "New Record Skeleton");  // nothing saved
    platform::Choose(d, 3029, 0);
    EXPECT_EQ(Selected(d, 3029), "New Record Skeleton");
    auto* list = d.GetDlgItemWidget<QListWidget>(3029);
    emit list->itemDoubleClicked(list->item(1));
  });
  EXPECT_EQ(result, IDOK);
  EXPECT_EQ(Boxes(), std::vector<std::string>{"You cannot make a selection because nothing is saved."});
  EXPECT_EQ(selection.choice.flags, OBJF_NEW);
  EXPECT_EQ(selection.choice.startCode, 1);
  EXPECT_EQ(help, 2071u);
}

TEST_F(AskLoadObject, QueryScreensOfferTheCurrentOneAndRecordForms) {
  Save(OBJ_FORM, "Cards", OBJF_PUBLIC | OBJF_DISPLAY);
  Save(OBJ_FORM, "Listing", OBJF_PUBLIC | OBJF_REPORT);
  Save(OBJ_FORM, "Entry", OBJF_PRIVATE | OBJF_EDIT);
  Save(OBJ_QUERY_SCREEN, "Quick", OBJF_PUBLIC);
  for (bool offered : {false, true}) {
    TBSELOBJ selection;
    selection.kind = OBJ_QUERY_SCREEN;
    if (offered) {
      selection.choice.flags = OBJF_NEW;
      selection.choice.startCode = STARTCODE_CURRENT_QUERY_SCREEN;
    }
    QStringList expected{"Existing Query Screen", "Basic Query Screen", "Blank Query Screen"};
    if (offered) expected << "Current Query Screen";
    expected << "Existing Record Form";
    const int result = Run(selection, [&](CAskLoadObject& d) {
      EXPECT_EQ(d.GetWindowText(), "Open Query Screen");
      EXPECT_EQ(Rows(d, 3029), expected);
      EXPECT_EQ(Rows(d, 3079), QStringList{"Quick (public)"});
      platform::Choose(d, 3029, static_cast<int>(expected.size()) - 1);
      EXPECT_EQ(Rows(d, 3079), (QStringList{"Cards (public)", "Entry"}));
      platform::Choose(d, 3079, 1);
      platform::Press(d, IDOK);
    });
    ASSERT_EQ(result, IDOK);
    EXPECT_EQ(selection.choice.name, "Entry");
    EXPECT_EQ(selection.choice.startCode, 6);
    EXPECT_TRUE(selection.choice.flags & OBJF_NEW);
  }
  EXPECT_EQ(help, 2070u);
}

}  // namespace
}  // namespace doctest
