// CSRHandler: what a searchable window offers the main frame's one Find and
// Replace dialog. A window mixes it in and registers it with its child
// frame; while the dialog is up the frame hands every request to the
// handler of the active window.
#pragma once

#include <QString>
#include <cstdint>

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

  int m_bFindOnly = 1;      // the window offers Find only; those that replace clear it
  int m_bSearched = 0;      // a request has come
  uint32_t m_nOptions = 0;  // bit 0: the last direction was down
};
