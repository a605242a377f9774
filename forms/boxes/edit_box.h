// Form boxes: CEditBox, the box the user edits a field in. Its value is
// kept in display form while it is edited: every entry starts with the
// entry mark (U+2022), entries after the first after a line feed, and a
// value of one entry has no mark at all; the stored form (entries
// separated by 0x1F) comes back for the engine's writes (CheckEntries).
// The box keeps the text, the value and the entry marks consistent while
// the user types, deletes and adds entries, expands and validates the
// entries before the user leaves it, inserts dates, series and terms, and
// offers itself to the browsers as a CBrowserTarget.
//
// Edit boxes live in the editing windows (their helper decides which are
// editable and sets BOXS_EDIT_FIELD) and under the query box and the
// script input box. The validation routine is the helper's
// (CFormWindowViewHelper::ValidateEntry).
#pragma once

#include <QPointer>
#include <QSyntaxHighlighter>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/boxes/edit_formatting_box.h"
#include "forms/browser_target.h"

class QTextEdit;

// The actions of PasteEntry (the choices browser's buttons).
enum : unsigned {
  PASTE_ENTRY_REPLACE = 3077,
  PASTE_ENTRY_PASTE = 3121,
};

class CEditBox : public CEditFormattingBox, public CBrowserTarget {
 public:
  CEditBox();
  ~CEditBox() override;

  // --- State ---------------------------------------------------------------------

  int IsReadOnly() const override;
  int IsEditableNow() const override { return IsReadOnly() ? 0 : 1; }
  int IsOverwriteMode() const override;
  int CanModify() const override;
  // 0 for a read-only box without a forced value; 1 when the control or the
  // value changed, or (deep) the record's updates are pending.
  int IsModified(int deep) const override;
  void MarkModified() override;
  void MarkNotModified() override;
  void LockValue() override;
  void UnlockValue() override;
  uint32_t GetContentsStyle() const override;
  void ApplyFormChange(int mask) override;
  void ResolveFontUse() override;
  int CreateWindows() override;

  // --- Loading and committing ------------------------------------------------------

  // The display box's loading, then the choices are taken from the value.
  int LoadControlText() override;
  int CommitEdit(int rebuild = 0) override;
  void StoreEditedText() override;
  int NormalizeSeparators() override;
  void RebuildEntryMarks() override;
  int ConvertEntryMarks(int toStored) override;
  void CheckEntries(int writing) override;
  // A value set by the program (a link key handed back) counts as typed.
  void SetValueText(const std::string& text) override;

  // --- Entries (edit_box_entries.cpp) -------------------------------------------------

  // Whether an entry mark stands at the position (after a line end, or at 0).
  bool IsAtEntryMark(int position) const;
  void SkipEntryMark() override;
  // The end of the entry before the position's (the position's own when it
  // stands inside an entry); 0 at the start.
  int PrevEntryEnd(int position) const;
  void InsertEntrySeparator();
  int AddEntry() override;
  int AddEntryAtCaret(int option);
  int CanAddEntry(int force, int report) override;
  int DeleteSelectedEntries() override;

  // --- Validation (edit_box_validation.cpp) ---------------------------------------------

  // -1 when an entry was refused (the caret is put on it), else 0. `all`:
  // every entry, else the caret's.
  int ValidateValue(int all, int flag) override;
  // Expands the entry in [start, end) through the field's substitution list
  // or thesaurus; 0 when it expanded, 1 when not, -1 on a failure told.
  int ExpandEntry(int start, int end);
  // 1 when the entry in [start, end) is accepted.
  int ValidateTypedEntry(int start, int end);
  int CommitRichText(int flag);
  // The entries the box held when its text was last loaded are accepted as
  // they are; AddChoice adds one the user accepted by an override.
  void LoadChoices();
  void AddChoice(const std::string& text);
  bool IsChoice(const std::string& text) const;
  const std::vector<std::string>& Choices() const { return m_choices; }

  // --- Inserting (edit_box_insert.cpp) -------------------------------------------------------

  void Paste(int checked) override;
  void Cut() override;
  void InsertDateTime(int date) override;
  int InsertSeries(const CDBHeader& header, const SERIESDESC& series) override;
  int PasteEntry(const std::string& term, unsigned action);
  void InsertTextAtCaret(const std::string& text) override;
  int ReplaceSelectionIfMatch(const std::string& find, const std::string& replace, int flags) override;
  int CanPaste() const override;
  int CanCut() const override;
  void Undo() override;
  void Redo() override;
  int CanUndo() const override;
  int CanRedo() const override;

  // --- Keys, focus and the commands' states --------------------------------------------------

  int OnKey(uint32_t key, uint32_t flags, UINT message) override;
  int OnGotFocus() override;
  void FocusNext(bool forward) override;
  void ClearViewStates() override;
  int GetThesaurus() const override;
  void PublishBrowseTarget() override;
  void PublishEditTarget() override;

  // --- Spelling (edit_box_spelling.cpp) ------------------------------------------------------

  // Checks the selection, or the whole text, in the spelling dialog:
  // `changes` gets the number of words changed; 0 when the user ended the
  // check (or it failed), 1 to go on.
  int SpellCheck(int& changes);
  // Background underlining of misspelt words, as the textbase's spelling
  // settings ask for the box's field.
  void CheckAsYouType(bool on);

  // --- Scripts and browsers ---------------------------------------------------------------------

  void termEditPaste(const std::string& term) override { PasteEntry(term, PASTE_ENTRY_PASTE); }
  void termEditReplace(const std::string& term) override { PasteEntry(term, PASTE_ENTRY_REPLACE); }

  // CBrowserTarget (edit_box_insert.cpp)
  std::optional<std::string> GetTargetName() const override;
  uint8_t GetTargetKind() const override;
  int FillFieldList(QComboBox& combo) const override { return 0; }
  uint16_t GetFieldNumber() const override;
  uint16_t GetLinkDisplayField() const override;
  std::string GetCurrentEntryText() const override;
  int PasteTerm(const std::string& term, unsigned command) override { return PasteEntry(term, command); }
  int PasteQueryTerm(const std::string&, bool, bool&, uint16_t, uint16_t) override { return 1; }
  void SetRichText(const std::string& rtf, int flags) override;
  std::string GetRichText() const override;
  bool CanReceiveTerm() override { return ValidateValue(1, 0) == 0; }
  int GetTargetTextLength() const override { return GetTextLength(); }

 protected:
  // The mark and the entries prefix (a line feed and the mark).
  static QString Mark();
  static QString Prefix();
  // The control's text; empty without a control.
  QString ControlText() const;
  // The caret (the selection collapsed to its end when `collapse`).
  int Caret(bool collapse = false);
  // Replaces [start, end) of the control by `text`.
  void ReplaceRange(int start, int end, const QString& text, bool undoable);
  // The validation record's flags of the field the box edits.
  bool SingleEntryOnly() const;
  // The helper sets HELPER_COMPUTED_PENDING when the box's field counts in
  // computed fields.
  void NoteComputedChange();
  // The entry at [start, end) as the validation routine gets it: its text,
  // trailing blanks removed; a rich-text field's plain text.
  std::string GetTypedEntry(int start, int end) const;
  // Replaces the entry [start, end) by a correction (undoable) and commits.
  void ReplaceEntry(int start, int end, const std::string& text);
  // The entry ranges of the control: one per entry mark, or the whole text.
  std::vector<std::pair<int, int>> EntryRanges() const;
  // The range of the entry that holds the position.
  std::pair<int, int> EntryRangeAt(int position) const;
  // The field's name (for messages).
  std::string EditFieldName() const;
  // The background highlighter made for check-as-you-type; null when off.
  QPointer<QSyntaxHighlighter> m_highlighter;

 private:
  std::vector<std::string> m_choices;
  uint8_t m_choicesSuspended = 0;
  const std::string* m_validating = nullptr;  // the entry the validation routine has now
  bool m_valueLocked = false;                  // LockValue: the value counts as changed
};
