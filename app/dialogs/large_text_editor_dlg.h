// CLargeTextEditorDlg: the Enlarged Text Editor (template 2754), which
// other dialogs open to edit a long plain text in place: a box text, a
// formula, a calculation, a script's debugging string. The caption names
// what is edited (strings 21364 to 21379); the text may be limited.
//
//   CLargeTextEditorDlg dialog;
//   dialog.SetText(21365, prompt, 100);  // "Prompted Text Contents", 100 characters
//   dialog.DoModal();                    // OK changes `prompt` only when the user did
#pragma once

#include <QString>

#include "app/dialogs/dialog_sizer.h"
#include "platform/framework/dialog.h"

class QPlainTextEdit;

class CLargeTextEditorDlg : public CDialog {
 public:
  static constexpr UINT IDD = 2754;
  static constexpr int kDefaultLimit = 32767;  // what the box takes without a limit of the caller's

  CLargeTextEditorDlg(CWnd* parent = nullptr);

  // Before DoModal: the caption's string id, the caller's text (edited in
  // place), the limit in characters (0 the box's default, -1 none).
  void SetText(UINT captionId, QString& text, int limit);
  int Limit() const { return m_limit; }
  bool Changed() const { return m_changed; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  QPlainTextEdit* Edit() const;
  // Cuts what goes beyond the limit from a change of the box.
  void Enforce(int position, int added);

  UINT m_captionId = 0;
  QString* m_target = nullptr;
  QString m_text;
  int m_limit = kDefaultLimit;
  bool m_changed = false;
  bool m_enforcing = false;
  CDialogSizer m_sizer;
};
