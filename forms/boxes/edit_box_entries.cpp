// Form boxes: the edit box's entries: the caret kept behind a mark, a new
// entry added at the caret or after its entry, the one-entry rule, and the
// entries the selection covers deleted with their marks.
#include <QTextDocument>
#include <algorithm>

#include "app/app_context.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"

namespace {

constexpr uint16_t IDS_MULTIPLE_ENTRIES = 16506;  // "Multiple entries are not permitted in field '%s'."

}  // namespace

// A mark counts only at the start of the text or straight after a line feed, so the same character
// typed inside an entry stays plain text.
bool CEditBox::IsAtEntryMark(int position) const {
  const QString text = ControlText();
  const QString mark = Mark();
  if (mark.isEmpty() || position < 0 || position >= text.size() || text.at(position) != mark.at(0)) return false;
  return position == 0 || text.at(position - 1) == u'\n';
}

void CEditBox::SkipEntryMark() {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) return;
  int start = 0, end = 0;
  contents->GetSelection(start, end);
  // Only a bare caret is moved; a selection keeps both its ends even when it starts on a mark.
  if (start == end && IsAtEntryMark(start)) contents->SetSelection(start + 1, start + 1);
}

// Finds where a new entry goes: after the caret's entry, or before it when the caret stands at its
// start or on its mark. With "*" as the mark, in "*ab\n*cd" positions 4 and 5 give 3, the end of
// "ab", and position 6 gives 7, the end of "cd". In the first entry the result stops at 0.
int CEditBox::PrevEntryEnd(int position) const {
  if (position <= 0) return 0;
  const int start = EntryIndexAt(position);
  if (position == start || position == start - 1) return std::max(0, start - 2);
  return EntryEndAt(position);
}

void CEditBox::InsertEntrySeparator() {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  const int caret = contents->GetCaretIndex();
  if (caret > 0) {
    if (IsAtEntryMark(caret)) {
      // AddEntry moves the caret back to the end of the entry before and calls this method again;
      // the caret is then off the mark, so the second call does the inserting.
      AddEntry();
      return;
    }
    AdjustSelection(ADJUST_TYPE);
    contents->ReplaceSelection(Prefix(), true);
  } else {
    const QString text = ControlText();
    const QString mark = Mark();
    if (text.isEmpty() || !text.startsWith(mark)) {
      // The old text becomes the second entry.
      ReplaceRange(0, 0, mark, true);
      ReplaceRange(1, 1, Prefix(), false);
    } else {
      // A text that already starts with a mark only needs an empty entry in front: "*ab" becomes
      // "*\n*ab".
      ReplaceRange(0, 0, mark + QStringLiteral("\n"), true);
    }
    contents->SetSelection(1, 1);
  }
  contents->SetModified(true);
  StoreEditedText();
  ScrollToCaret(1);
}

int CEditBox::AddEntry() {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return -1;
  Caret(true);
  if (ValidateValue(0, 0) == -1) return -1;
  // The caret is read after ValidateValue, whose corrections can change the text and move the
  // caret.
  const int at = PrevEntryEnd(contents->GetCaretIndex());
  contents->SetSelection(at, at);
  InsertEntrySeparator();
  EnsureVisible();
  return 0;
}

int CEditBox::AddEntryAtCaret(int option) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 0;
  const int caret = contents->GetCaretIndex();
  std::string entry;
  // Where GetEntryText gives 0 no separator is added, and the caller's text goes into the entry at
  // the caret.
  if (GetEntryText(caret, entry) == 0) return 0;
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  // With a nonzero option the user's preference decides; without it the caller's text goes in at
  // the caret, inside the present entry.
  if (option && !(options && options->InsertNewEntry)) return 0;
  const int at = PrevEntryEnd(caret);
  contents->SetSelection(at, at);
  InsertEntrySeparator();
  return 0;
}

int CEditBox::CanAddEntry(int force, int report) {
  if (IsReadOnly() || !GetEditField()) return 0;
  // Force passes over the one-entry rule, but not over the read-only test above.
  if (force) return 1;
  if (!SingleEntryOnly()) return 1;
  // The error is only recorded here; showing it is left to the caller, as Paste does.
  if (report)
    if (CDBCtx* dbctx = DbCtx()) dbctx->ErrorDesc().SetError(IDS_MULTIPLE_ENTRIES, 0, ERRSEV_INPUT, EditFieldName());
  return 0;
}

int CEditBox::DeleteSelectedEntries() {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return -1;
  CommitEdit(1);
  const int length = GetTextLength();
  if (length == 0) return 0;
  int start = 0, end = 0;
  if (m_entryMarks.empty()) {
    end = length;
  } else {
    int s = 0, e = 0;
    contents->GetSelection(s, e);
    const int first = EntryIndexAt(s);
    const int last = EntryEndAt(e);
    if (first <= 1) {
      start = 0;
      end = last >= length ? length : last + 1;  // the next entry's line feed goes too
    } else if (last >= length) {
      start = std::max(0, first - 2);  // its line feed and mark
      end = length;
    } else {
      // In the middle the first deleted entry's mark stays and serves the entry that follows. In
      // "*ab\n*cd\n*ef" with "cd" selected, 5 to 9 goes, which leaves "*ab\n*ef".
      start = first;
      end = last + 2;
    }
  }
  ReplaceRange(start, end, QString(), true);
  contents->SetModified(true);
  StoreEditedText();
  NoteComputedChange();
  return 0;
}

std::vector<std::pair<int, int>> CEditBox::EntryRanges() const {
  std::vector<std::pair<int, int>> ranges;
  // Without marks the whole text is one entry, so callers get a range even for an empty box.
  if (m_entryMarks.empty()) {
    ranges.emplace_back(0, GetTextLength());
    return ranges;
  }
  for (size_t i = 0; i < m_entryMarks.size(); ++i) {
    int start = 0, end = 0;
    GetEntryRange(static_cast<int>(i), start, end);
    ranges.emplace_back(start, end);
  }
  return ranges;
}

std::pair<int, int> CEditBox::EntryRangeAt(int position) const {
  if (m_entryMarks.empty()) return {0, GetTextLength()};
  return {EntryIndexAt(position), EntryEndAt(position)};
}
