// The Form Script dialog served to the form designer: Form Script (33050)
// opens it on the form being designed, and OK writes the script back and
// marks the form changed.
#include <gtest/gtest.h>

#include "automation/form_script_dlg.h"
#include "designer/form_design_view.h"
#include "designer/form_design_view_helper.h"
#include "engine/header.h"
#include "engine/objinfo.h"
#include "forms/box.h"
#include "forms/form_obj_ctx.h"
#include "platform/framework/dialog_responder.h"
#include "tests/designer/designer_fixture.h"

namespace designertest {
namespace {

// The fixture adds nothing to DesignerTest; it only gives these tests a suite name of their own.
class FormScriptDialogInDesigner : public DesignerTest {};

TEST_F(FormScriptDialogInDesigner, FormScriptEditsTheDesignedForm) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // Cleared first, so that the flag found set after OK can only come from the dialog. The
  // complement is an int, hence the cast back to the flags' 16 bits.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  // The answer has to be queued before the command is pressed, because the dialog is driven by
  // this handler while the command runs.
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Form Script");
    platform::Choose(dlg.Sheet().m_scriptPage, 1134, 0);
    platform::Type(dlg.Sheet().m_scriptPage, 1126, "function onRecordOpen() {}\nvar a;");
    // The name is typed but not applied with the page's button 3177, so OK itself has to commit it
    // to the first box.
    platform::Type(dlg.Sheet().m_namesPage, 1137, "First");
    platform::Press(dlg, IDOK);
  });
  Press(33050);
  EXPECT_EQ(dialogs.pending(), 0u);
  // The stored language counts from 1: row 0 of the list gives 1, while 0 means no language.
  EXPECT_EQ(h.Context().scriptLanguage, 1);
  // The typed "\n" is stored as "\r\n".
  EXPECT_EQ(h.Context().scriptText, "function onRecordOpen() {}\r\nvar a;");
  ASSERT_FALSE(h.Context().recordBoxes.Boxes().empty());
  EXPECT_EQ(h.Context().recordBoxes.Boxes().front()->m_name, "First");
  EXPECT_TRUE(h.m_helperFlags & HELPER_FORM_CHANGED);

  // Cancel without changes leaves the form as it is.
  h.m_helperFlags &= static_cast<uint16_t>(~HELPER_FORM_CHANGED);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) { platform::Press(dlg, IDCANCEL); });
  Press(33050);
  EXPECT_FALSE(h.m_helperFlags & HELPER_FORM_CHANGED);
}

TEST_F(FormScriptDialogInDesigner, AFormSavedForTheDisplayWindowIsItsFormAtOnce) {
  ASSERT_NE(DesignNew(ROW_BASIC), nullptr);
  CFormDesignViewHelper& h = Helper();
  // CUR_ values count from 1 and the array from 0, hence the - 1.
  const std::string before = Header().CurrentForms()[CUR_DISPLAY - 1].name;
  const std::string reportBefore = Header().CurrentForms()[CUR_REPORT - 1].name;
  AnswerSaveAs("Scripted cards", OBJF_DISPLAY);
  ASSERT_EQ(h.SaveObject(true), 0);
  EXPECT_EQ(dialogs.pending(), 0u);
  // Without this, the next check could pass with nothing assigned.
  EXPECT_NE(before, "Scripted cards");
  EXPECT_EQ(Header().CurrentForms()[CUR_DISPLAY - 1].name, "Scripted cards") << "no Select Forms needed";
  EXPECT_EQ(Header().CurrentForms()[CUR_REPORT - 1].name, reportBefore) << "a use not given is left";
}

}  // namespace
}  // namespace designertest
