// The spelling dialog and the check of an editor's text.
#include "platform/spelling/spell_check_dlg.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QTextCursor>
#include <QTextEdit>

#include "platform/framework/control_notify.h"
#include "platform/framework/dlg_items.h"
#include "platform/spelling/spelling_service.h"

namespace spelling {

namespace {

enum : int {
  IDC_NOT_FOUND = 1002,
  IDC_CHANGE_TO = 1003,
  IDC_SUGGESTIONS = 1004,
  IDC_IGNORE = 1010,
  IDC_IGNORE_ALL = 1011,
  IDC_CHANGE = 1012,
  IDC_CHANGE_ALL = 1013,
  IDC_ADD = 1014,
};

// QTextEdit and QPlainTextEdit have no common base that hands out the document, so each is tried
// in turn. A null widget or one of another class gives nullptr, which spCheckSpelling turns into
// -1.
QTextDocument* DocumentOf(QWidget* editor) {
  if (auto* rich = qobject_cast<QTextEdit*>(editor)) return rich->document();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) return plain->document();
  return nullptr;
}

// The cursor is a copy: moving it leaves the editor alone until SetCursorOf puts it back.
QTextCursor CursorOf(QWidget* editor) {
  if (auto* rich = qobject_cast<QTextEdit*>(editor)) return rich->textCursor();
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) return plain->textCursor();
  return {};
}

void SetCursorOf(QWidget* editor, const QTextCursor& cursor) {
  if (auto* rich = qobject_cast<QTextEdit*>(editor)) rich->setTextCursor(cursor);
  if (auto* plain = qobject_cast<QPlainTextEdit*>(editor)) plain->setTextCursor(cursor);
}

// The document's text with one character per position (paragraph ends as
// line feeds).
QString PlainText(const QTextDocument& document) {
  // The raw text has one QChar per document position, and the loop swaps characters one for one,
  // so an index into the string serves directly as a cursor position. In "ab", paragraph end,
  // "cd", the c is at 3 in both.
  QString text = document.toRawText();
  for (QChar& c : text)
    if (c == QChar::ParagraphSeparator || c == QChar::LineSeparator) c = u'\n';
  return text;
}

}  // namespace

BEGIN_MESSAGE_MAP(CSpellCheckDlg, CDialog)
  ON_BN_CLICKED(IDC_IGNORE, &CSpellCheckDlg::OnIgnore)
  ON_BN_CLICKED(IDC_IGNORE_ALL, &CSpellCheckDlg::OnIgnoreAll)
  ON_BN_CLICKED(IDC_CHANGE, &CSpellCheckDlg::OnChange)
  ON_BN_CLICKED(IDC_CHANGE_ALL, &CSpellCheckDlg::OnChangeAll)
  ON_BN_CLICKED(IDC_ADD, &CSpellCheckDlg::OnAdd)
  ON_LBN_SELCHANGE(IDC_SUGGESTIONS, &CSpellCheckDlg::OnSuggestion)
END_MESSAGE_MAP()

CSpellCheckDlg::CSpellCheckDlg(QWidget* editor, int start, int end, CWnd* parent)
    : CDialog(kTemplate, parent), m_editor(editor), m_document(DocumentOf(editor)), m_start(start), m_end(end) {}

// Built anew on each call, so offsets taken after a Replace fit the changed text.
QString CSpellCheckDlg::Text() const { return m_document ? PlainText(*m_document) : QString(); }

bool CSpellCheckDlg::FindFirst() {
  return CSpellingService::Instance().FindMisspelling(Text(), m_start, m_end, m_wordStart, m_wordLength);
}

// Shows the word that FindFirst has stored, so FindFirst must have returned true before DoModal.
bool CSpellCheckDlg::OnInitDialog() {
  CDialog::OnInitDialog();
  ShowWord();
  return true;
}

void CSpellCheckDlg::ShowWord() {
  const QString word = Text().mid(m_wordStart, m_wordLength);
  if (m_editor && m_document) {
    QTextCursor cursor(m_document);
    // Anchor at the word's start and caret at its end, so the editor shows the word selected.
    cursor.setPosition(m_wordStart);
    cursor.setPosition(m_wordStart + m_wordLength, QTextCursor::KeepAnchor);
    SetCursorOf(m_editor, cursor);
  }
  SetDlgItemText(IDC_NOT_FOUND, word);
  const QStringList suggestions = CSpellingService::Instance().Suggestions(word);
  if (auto* list = qobject_cast<QListWidget*>(framework::FindControl(GetWidget(), IDC_SUGGESTIONS))) {
    list->clear();
    list->addItems(suggestions);
    if (!suggestions.isEmpty()) list->setCurrentRow(0);
  }
  // Without suggestions the field holds the word itself, ready to be edited by hand.
  SetDlgItemText(IDC_CHANGE_TO, suggestions.isEmpty() ? word : suggestions.front());
}

// Callers pass the position just after the word dealt with, so it is not met again. IDOK here
// becomes the result 1 of spCheckSpelling.
void CSpellCheckDlg::Next(int from) {
  if (CSpellingService::Instance().FindMisspelling(Text(), from, m_end, m_wordStart, m_wordLength)) {
    ShowWord();
    return;
  }
  EndDialog(IDOK);
}

void CSpellCheckDlg::Replace(int start, int length, const QString& text) {
  if (!m_document) return;
  QTextCursor cursor(m_document);
  cursor.setPosition(start);
  cursor.setPosition(start + length, QTextCursor::KeepAnchor);
  cursor.insertText(text);
  // The range must follow the text: with the end at 20, "teh" replaced by "there" moves it to 22.
  m_end += static_cast<int>(text.size()) - length;
  ++m_changes;
}

void CSpellCheckDlg::OnIgnore() { Next(m_wordStart + m_wordLength); }

void CSpellCheckDlg::OnIgnoreAll() {
  CSpellingService::Instance().IgnoreWord(Text().mid(m_wordStart, m_wordLength));
  Next(m_wordStart + m_wordLength);
}

void CSpellCheckDlg::OnChange() {
  // Read before Next, whose ShowWord overwrites the field.
  const QString to = GetDlgItemText(IDC_CHANGE_TO);
  Replace(m_wordStart, m_wordLength, to);
  // The search goes on behind the replacement, which is not itself checked: a word at 10 replaced
  // by five letters resumes at 15.
  Next(m_wordStart + static_cast<int>(to.size()));
}

void CSpellCheckDlg::OnChangeAll() {
  // Both strings are taken once, before the first Replace alters the text at m_wordStart.
  const QString word = Text().mid(m_wordStart, m_wordLength);
  const QString to = GetDlgItemText(IDC_CHANGE_TO);
  int from = m_wordStart;
  // The word and every later occurrence of it as a whole word.
  for (;;) {
    // Each replacement may shift what follows, so text and word spans are taken again every round.
    // The comparison is exact: "Teh" stays when "teh" is changed.
    const QString text = Text();
    int at = -1;
    for (const WORDSPAN& span : spWordsOf(text, from, m_end))
      if (text.mid(span.start, span.length) == word) {
        at = span.start;
        break;
      }
    if (at < 0) break;
    Replace(at, static_cast<int>(word.size()), to);
    // Stepping over the replacement ends the loop even when it contains the word, as with "foo"
    // changed to "foo bar".
    from = at + static_cast<int>(to.size());
  }
  // Resumes after the first replacement, not at the last one, so other misspelt words between the
  // occurrences are still shown.
  Next(m_wordStart + static_cast<int>(to.size()));
}

void CSpellCheckDlg::OnAdd() {
  CSpellingService::Instance().AddWord(Text().mid(m_wordStart, m_wordLength));
  Next(m_wordStart + m_wordLength);
}

void CSpellCheckDlg::OnSuggestion() {
  // With no current item the field keeps its text.
  if (auto* list = qobject_cast<QListWidget*>(framework::FindControl(GetWidget(), IDC_SUGGESTIONS)))
    if (QListWidgetItem* item = list->currentItem()) SetDlgItemText(IDC_CHANGE_TO, item->text());
}

int spCheckSpelling(QWidget* editor, bool selectionOnly, int& changes, CWnd* owner) {
  changes = 0;
  QTextDocument* document = DocumentOf(editor);
  if (!document || !CSpellingService::Instance().Available()) return -1;
  const QTextCursor selection = CursorOf(editor);
  // Without a selection the whole text is checked, even when selectionOnly is set.
  const bool partial = selectionOnly && selection.hasSelection();
  const int start = partial ? selection.selectionStart() : 0;
  const int end = partial ? selection.selectionEnd() : static_cast<int>(PlainText(*document).size());
  CSpellCheckDlg dialog(editor, start, end, owner);
  int result = 1;
  // With nothing misspelt the dialog never opens and the result is 1. A result of 0 can still come
  // with changes, since those made before closing stay.
  if (dialog.FindFirst()) result = dialog.DoModal() == IDOK ? 1 : 0;
  changes = dialog.Changes();
  // The selection as it was, its end moved by the change of length.
  QTextCursor restored(document);
  // A selection from 5 to 20 that grew by two comes back as 5 to 22, with the caret at its end
  // whichever way it was first drawn.
  if (partial) {
    restored.setPosition(start);
    restored.setPosition(dialog.RangeEnd(), QTextCursor::KeepAnchor);
  }
  SetCursorOf(editor, restored);
  return result;
}

}  // namespace spelling
