// "Check Spelling" (template 2970): the spelling service's check of the
// text of an editor (a QTextEdit or a QPlainTextEdit), whole or its
// selection. The dialog shows each misspelt word in turn, selected in the
// editor, with the dictionary's suggestions: Ignore, Ignore All (for the
// session), Change, Change All (every later occurrence in the text
// checked), Add (to the user dictionary) and Close. Changes are made in
// the editor's document, each one undoable.
//
//   int changes = 0;
//   const int result = spCheckSpelling(editor, selectionOnly, changes, owner);
//   // -1 no dictionary, 0 the user closed the dialog, 1 the text was checked
#pragma once

#include <QPointer>
#include <QString>
#include <QTextDocument>

#include "platform/framework/dialog.h"

class QWidget;

namespace spelling {

class CSpellCheckDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 2970;

  // Checks [start, end) of the editor's document.
  CSpellCheckDlg(QWidget* editor, int start, int end, CWnd* parent = nullptr);

  // Moves to the first misspelt word from the range's start: false when
  // there is none (the dialog need not show).
  bool FindFirst();
  int Changes() const { return m_changes; }
  // Where the range ends now (changes move it).
  int RangeEnd() const { return m_end; }

 protected:
  bool OnInitDialog() override;
  void OnIgnore();
  void OnIgnoreAll();
  void OnChange();
  void OnChangeAll();
  void OnAdd();
  void OnSuggestion();
  DECLARE_MESSAGE_MAP()

 private:
  // The word found next from `from`: shown, or the dialog ends (IDOK).
  void Next(int from);
  void ShowWord();
  // Replaces [start, start + length) by `text` (undoable) and moves the
  // range's end.
  void Replace(int start, int length, const QString& text);
  QString Text() const;

  QPointer<QWidget> m_editor;
  QPointer<QTextDocument> m_document;
  int m_start = 0;
  int m_end = 0;
  int m_wordStart = 0;
  int m_wordLength = 0;
  int m_changes = 0;
};

// Checks the editor's text (its selection when `selectionOnly` and there is
// one): -1 when no dictionary is available, 0 when the user closed the
// dialog, 1 when the text was checked to its end; `changes` gets the words
// changed. The editor's selection is put back (its end moved by the
// change of length), or the caret to 0 without a selection.
int spCheckSpelling(QWidget* editor, bool selectionOnly, int& changes, CWnd* owner = nullptr);

}  // namespace spelling
