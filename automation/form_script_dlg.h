// The Form Script dialog of the designers (template 2724): a sheet of two
// pages over the form being designed. Script (2700): the language (only
// JScript runs here; VBScript is shown for a form that has it), the script
// text, checked for its syntax at OK, and the events a script may handle;
// Names (2701): the script names of the form's boxes (the
// names under which a script reaches a box through Form.Boxes). The
// designer loads it from its form, runs it, and after OK with changes has
// it written back.
//
//   CDesFormScriptDlg dialog(parent);
//   dialog.LoadFromForm(helper, 33171);
//   if (dialog.DoModal() == IDOK && dialog.Changed()) dialog.ApplyToForm();
#pragma once

#include <QString>
#include <string>
#include <vector>

#include "app/dialogs/dialog_sizer.h"
#include "platform/framework/dialog.h"
#include "platform/framework/property_page.h"
#include "platform/framework/property_sheet.h"

class CBox;
class CDesFormScriptDlg;
class CFormWindowViewHelper;

// A box of the Names page and its script name.
struct BOXNAMEINFO {
  CBox* box = nullptr;
  std::string name;
};

class CDesFormScriptScriptPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 2700;
  CDesFormScriptScriptPage() : CPropertyPage(IDD) {}

  int m_languageIndex = -1;  // -1 none, 0 JScript, 1 VBScript
  QString m_script;          // line ends CR LF
  bool m_changed = false;
  CDesFormScriptDlg* m_dialog = nullptr;

  // Takes the controls' values (the dialog's OK).
  void TakeControls();
  // Reads a JScript text for its syntax (never running it): false after
  // telling the user the first error's line and text, the caret on it.
  bool CheckScript();
  // The events a script may handle: the form's, and the named boxes'.
  void FillEvents();
  // The text with CR LF line ends.
  static QString Normalized(const QString& text);

 protected:
  bool OnInitDialog() override;
  bool OnSetActive() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnScriptChange();
  void OnLanguageChange();
  DECLARE_MESSAGE_MAP()

 private:
  bool m_loading = false;
};

class CDesFormScriptNamesPage : public CPropertyPage {
 public:
  static constexpr UINT IDD = 2701;
  static constexpr int kNameChars = 30;
  static constexpr size_t kDescriptionChars = 203;
  CDesFormScriptNamesPage() : CPropertyPage(IDD) {}

  std::vector<BOXNAMEINFO> m_boxes;
  int m_selected = 0;
  bool m_nameEdited = false;
  CDesFormScriptDlg* m_dialog = nullptr;

  // Applies a name typed and not yet changed; false when it was refused.
  bool ApplyPendingName();

 protected:
  bool OnInitDialog() override;
  bool OnKillActive() override;
  void OnBoxSelect();
  void OnNameSelect();
  void OnNameEdit();
  void OnChange();
  DECLARE_MESSAGE_MAP()

 private:
  void Select(int index);
  void FillNames();
  bool m_loading = false;
};

class CDesFormScriptSheet : public CPropertySheet {
 public:
  CDesFormScriptSheet();
  CDesFormScriptScriptPage m_scriptPage;
  CDesFormScriptNamesPage m_namesPage;
};

class CDesFormScriptDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2724;
  static constexpr UINT IDS_FORM_SCRIPT = 33171;
  static constexpr UINT IDS_SCREEN_SCRIPT = 33172;
  static constexpr UINT IDS_MENU_SCREEN_SCRIPT = 33174;

  explicit CDesFormScriptDlg(CWnd* parent = nullptr);
  ~CDesFormScriptDlg() override;

  // Fills the pages from the designer's form; the caption is the string
  // given (33171 form, 33172 query screen, 33174 menu screen).
  void LoadFromForm(CFormWindowViewHelper& helper, UINT captionId);
  // Writes the language, the text and the box names back into the form.
  // Marking the form modified is the designer's.
  void ApplyToForm();

  bool Changed() const { return m_changed; }
  void MarkChanged() { m_changed = true; }
  UINT CaptionId() const { return m_captionId; }
  // The help topic by the designer's kind: 2726 menu screens, 2730 query
  // screens, else 2728.
  UINT HelpTopic() const { return m_nIDHelp; }
  CDesFormScriptSheet& Sheet() { return m_sheet; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  CDesFormScriptSheet m_sheet;
  CDialogSizer m_sizer;
  UINT m_captionId = IDS_FORM_SCRIPT;
  CFormWindowViewHelper* m_helper = nullptr;
  bool m_changed = false;
};

// Runs the dialog on a designer's form: IDOK when it wrote changes back
// (the caller marks the form modified), else IDCANCEL.
int autRunFormScriptDialog(CFormWindowViewHelper& helper, UINT captionId, CWnd* parent = nullptr);

// The caption of the dialog in a designer of the kind: 33174 menu screens,
// 33172 query screens, else 33171.
UINT autFormScriptCaption(UINT designerKind);
// Serves the designers' Form Script command (33050) with the dialog, and
// takes it back.
void autInstallFormScriptDialog();
void autRemoveFormScriptDialog();
