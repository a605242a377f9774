// "Information Needed": the prompt and the answer exchanged with their
// controls.
#include "automation/prompt_for_input_dlg.h"

#include "platform/framework/data_exchange.h"

CScrPromptForInput::CScrPromptForInput(const QString& prompt) : CDialog(IDD, nullptr), m_prompt(prompt) {}

void CScrPromptForInput::DoDataExchange(CDataExchange* pDX) {
  CDialog::DoDataExchange(pDX);
  DDX_Text(pDX, IDC_PROMPT, m_prompt);
  DDX_Text(pDX, IDC_ANSWER, m_answer);
}

QString autPromptForInput(const QString& prompt) {
  CScrPromptForInput dialog(prompt);
  return dialog.DoModal() == IDOK ? dialog.m_answer : QString();
}
