// CSRHandler: what a searchable window offers the main frame's one Find and
// Replace dialog. A window mixes it in and registers it with its child
// frame; while the dialog is up the frame hands every request to the
// handler of the active window. Windows that search one multi-line edit
// control answer the requests with the edit-control operations below;
// form windows search box by box (forms/form_search.cpp).
#pragma once

#include <QString>
#include <cstdint>

class QWidget;

class CSRHandler {
 public:
  virtual ~CSRHandler() = default;

  // A request of the dialog: fromFindDialog is true for the Find dialog,
  // false for Replace; flags are FR_* bits (find_replace_dialog.h) with the
  // change marks; each text has at most 250 characters.
  virtual void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                             const QString& replaceText) = 0;
  // The dialog now works for this handler instead of `previous` (which may
  // be null). By default a find-only handler closes an open Replace dialog;
  // the Find dialog stays.
  virtual void ReleaseFindReplace(CSRHandler* previous);

  // Records the direction of a request (bit 0 of the option flags) and
  // that this window has searched.
  void SetSearchDirection(bool down);

  // --- One edit control (a QPlainTextEdit or a QTextEdit; find_in_edit.cpp) ---
  // Finds the text from the selection in the direction of `flags` (FR_DOWN,
  // FR_MATCHCASE, FR_NOPROMPT), offering to go on at the other end (17258,
  // 17259) and telling a search that found nothing (17248). The match is
  // selected and scrolled into view: 1; 0 when not found or declined.
  static int FindInEditControl(QWidget* edit, uint32_t flags, const QString& findText);
  // Replaces the selection (undoably) when it is the find text, then finds
  // the next occurrence; whether it replaced.
  static int ReplaceInEditControl(QWidget* edit, uint32_t flags, const QString& findText, const QString& replaceText);
  // Replaces every occurrence from the top, each search going on after the
  // replacement made (so a replacement that holds the find text ends); 1
  // when anything was replaced, else the selection is put back and 17248
  // told.
  static int ReplaceAllInEditControl(QWidget* edit, uint32_t flags, const QString& findText, const QString& replaceText);
  // Whether the selection is the text (compared up to its first line break).
  static bool SelectionMatches(QWidget* edit, const QString& text, bool matchCase);

  int m_bFindOnly = 1;      // the window offers Find only; those that replace clear it
  int m_bSearched = 0;      // a request has come
  uint32_t m_nOptions = 0;  // bit 0: the last direction was down
};
