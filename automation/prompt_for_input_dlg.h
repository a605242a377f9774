// "Information Needed" (CScrPromptForInput, template 2795): a script's
// question with a text box for the answer (Application.promptForInput).
// The box starts empty; the answer is its text after OK, "" otherwise.
#pragma once

#include <QString>

#include "platform/framework/dialog.h"

class CScrPromptForInput : public CDialog {
 public:
  static constexpr UINT IDD = 2795;
  static constexpr int IDC_PROMPT = 1206;
  static constexpr int IDC_ANSWER = 1207;

  explicit CScrPromptForInput(const QString& prompt);

  QString m_prompt;
  QString m_answer;

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};

// Asks and answers: the text typed, "" when the dialog was not ended with OK.
QString autPromptForInput(const QString& prompt);
