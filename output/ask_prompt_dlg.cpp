// Information Needed: the prompted texts of a form.
#include "output/ask_prompt_dlg.h"

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/strings.h"
#include "forms/form_view_helper.h"

namespace {

constexpr UINT IDD_ASK_RUNTIME_LITERAL = 2794;
constexpr UINT IDH_ASK_RUNTIME_LITERAL = 2090;
constexpr int IDC_PROMPT = 1053;
constexpr int IDC_ANSWER = 1054;

// The window's word after the title.
uint16_t WindowWordId(uint32_t kind) {
  switch (kind) {
    case KIND_DISPLAY: return 17969;        // "Display"
    case KIND_EDIT:
    case KIND_EDIT_SECONDARY: return 17968; // "Edit"
    case KIND_REPORT:
    case KIND_WRITE_TO_FILE:
    case KIND_WRITE_TO_HTML: return 17970;  // "Report"
    case KIND_PRINTING:
    case KIND_PRINT_PREVIEW: return 17971;  // "Print"
    default: return 0;
  }
}

}  // namespace

// The prompt is read as UTF-8. The window kind serves only to choose the word added to the title.
CAskRuntimLiterDlg::CAskRuntimLiterDlg(uint32_t windowKind, const std::string& prompt, CWnd* parent)
    : CDialog(IDD_ASK_RUNTIME_LITERAL, parent), m_prompt(QString::fromStdString(prompt)), m_windowKind(windowKind) {
  m_nIDHelp = IDH_ASK_RUNTIME_LITERAL;
}

std::string CAskRuntimLiterDlg::Answer() const {
  QString text = m_answer;
  // Line feeds stay, so "a\r\nb" is answered as "a\nb". The copy leaves m_answer as it was typed.
  text.remove(QChar('\r'));
  return text.toStdString();
}

bool CAskRuntimLiterDlg::OnInitDialog() {
  const bool result = CDialog::OnInitDialog();
  std::string word;
  // A kind without a word gives id 0. In that case, or when there is no engine context, the word
  // stays empty and the title is left unchanged.
  if (const uint16_t id = WindowWordId(m_windowKind); id && g_engineCtx) wuLoadString(*g_engineCtx, word, id);
  if (!word.empty()) SetWindowText(GetWindowText() + ": " + QString::fromStdString(word));
  return result;
}

void CAskRuntimLiterDlg::DoDataExchange(CDataExchange* pDX) {
  DDX_Text(pDX, IDC_PROMPT, m_prompt);
  DDX_Text(pDX, IDC_ANSWER, m_answer);
}

void outInstallPromptDialog() {
  frmSetPromptAsker([](uint32_t windowKind, const std::string& prompt, std::string& answer) {
    CAskRuntimLiterDlg dialog(windowKind, prompt);
    // Anything but OK answers 0 and leaves the caller's `answer` untouched. OK answers 1 even for
    // an empty text, so the two cases stay distinct.
    if (dialog.DoModal() != IDOK) return 0;
    answer = dialog.Answer();
    return 1;
  });
}
