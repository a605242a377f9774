// Form boxes: the edit box's state, loading and committing, the two forms
// of its value, keys, focus and the editing commands' states.
#include "forms/boxes/edit_box.h"

#include <QApplication>
#include <QTextDocument>
#include <algorithm>

#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/state.h"
#include "engine/util.h"
#include "forms/boxes/box_contents.h"
#include "forms/form_document.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"

namespace {

// Keeps one field's text consistent in three places while it is edited: the control, the formatted
// value and the list of entry mark positions. CommitEdit carries the control's text into the
// value, StoreEditedText and NormalizeSeparators then add or drop marks on both sides, and
// RebuildEntryMarks scans the control again for their positions. ConvertEntryMarks switches the
// value between display and stored form and consults that list, so CheckEntries commits and
// rebuilds before it converts for a write. The key, focus and command code at the end works from
// the same state and tells the helper which commands and browsers suit the box.
constexpr uint32_t VK_BACK = 8;
// Any one of these flags on a link field is enough for ClearViewStates to turn off editing of the
// secondary record and, unless the field has a thesaurus, the choices too.
constexpr uint16_t kLinkHidesSecondary = FF_LINK_HIDDEN | FF_LINK_CONDITION | FF_LINK_CONDITION_2;  // 0x4404

// Every lone line feed of a text as CR LF (the stored form of a line break
// inside an entry).
std::string WithCrLf(std::string_view text) {
  // A line feed that already follows a CR is left alone, so "a\nb\r\nc" becomes "a\r\nb\r\nc" and
  // a second pass changes nothing.
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
    out += text[i];
  }
  return out;
}

// Replaces every `from` in `text` by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty pattern is found at every position, so the loop below would never end.
  if (from.empty()) return text;
  // The search resumes after the inserted text, so a replacement that contains the pattern is not
  // replaced again.
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

}  // namespace

CEditBox::CEditBox() = default;

CEditBox::~CEditBox() = default;

// In the control's text the mark is one position; in the value's UTF-8 it takes three bytes.
// Offsets into one must not be used in the other.
QString CEditBox::Mark() { return QString::fromStdString(frmEntryMark()); }

QString CEditBox::Prefix() { return QString::fromStdString(frmEntriesPrefix()); }

QString CEditBox::ControlText() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->Text() : QString();
}

// Returns 0 without a control, which a caller cannot tell from a caret at the start.
int CEditBox::Caret(bool collapse) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 0;
  const int caret = contents->GetCaretIndex();
  if (collapse) contents->SetSelection(caret, caret);
  return caret;
}

// Works through the selection, so the user's selection is lost: callers that must keep it read it
// first and set it again, shifted by what was inserted or removed.
void CEditBox::ReplaceRange(int start, int end, const QString& text, bool undoable) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  contents->SetSelection(start, end);
  contents->ReplaceSelection(text, undoable);
}

bool CEditBox::SingleEntryOnly() const { return (ValidationFlags() & VF_SINGLE) != 0; }

void CEditBox::NoteComputedChange() {
  CFormWindowViewHelper* helper = Helper();
  if (helper && (m_state & BOXS_RECALC)) helper->m_helperFlags |= HELPER_COMPUTED_PENDING;
}

std::string CEditBox::EditFieldName() const {
  const FLDDEF* field = EditFieldDef();
  return field ? field->name : std::string();
}

// --- State ----------------------------------------------------------------------------------

int CEditBox::IsReadOnly() const {
  // An existing control decides by its own style; before it is created, the interaction flags
  // answer instead.
  const CBoxContents* contents = Contents();
  if (contents && contents->Exists()) return (contents->Style() & CS_READ_ONLY) ? 1 : 0;
  return (m_interaction & BOXI_TYPED_INPUT) ? 0 : 1;
}

int CEditBox::IsOverwriteMode() const {
  const CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents) return 0;
  return contents->IsInsertMode() ? 0 : 1;
}

// A locked box refuses changes even when its control is not read-only.
int CEditBox::CanModify() const { return !IsReadOnly() && !(m_flags & BOXF_LOCKED) ? 1 : 0; }

int CEditBox::IsModified(int deep) const {
  // This comes first: a read-only box without a forced value reports no change, even when its
  // value is locked.
  if (IsReadOnly() && !HasForcedValue()) return 0;
  const CBoxContents* contents = Contents();
  if ((contents && contents->Exists() && contents->IsModified()) || (Value() && Value()->IsModified()) ||
      m_valueLocked)
    return 1;
  // A box in the Rich Text Editor counts the editor's changes.
  if (m_viewFlags & BOXV_RICH_EDITOR)
    if (const CFormWindowViewHelper* helper = Helper(); helper && helper->Document() &&
                                                         helper->Document()->IsRichTextEditorModified())
      return 1;
  // Pending changes of the whole record count only for callers that ask deep; ConvertEntryMarks
  // passes 0 to learn about this box alone.
  if (deep && (m_state & BOXS_ALL_CHANGED)) return 1;
  return 0;
}

void CEditBox::MarkModified() {
  if (CBoxContents* contents = Contents(); contents && contents->Exists()) contents->SetModified(true);
  if (CFormattedValue* value = Value()) {
    // setData marks the value changed, with its text as it was.
    const std::string data = value->getData();
    value->setData(data);
  }
}

void CEditBox::MarkNotModified() {
  if (CBoxContents* contents = Contents(); contents && contents->Exists()) contents->SetModified(false);
  if (CFormattedValue* value = Value()) value->ClearModified();
}

// The flag outlasts MarkNotModified, so an editable box goes on reporting a change until
// UnlockValue clears it.
void CEditBox::LockValue() {
  m_valueLocked = true;
  MarkModified();
}

void CEditBox::UnlockValue() {
  m_valueLocked = false;
  m_state &= ~BOXS_ALL_CHANGED;
  MarkNotModified();
}

uint32_t CEditBox::GetContentsStyle() const {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->Edge3D ? uint32_t{CS_CLIENT_EDGE} : 0u;
}

// The base class applies the change first; bit 0x4 of the mask then loads the control's text
// again, and the choices with it.
void CEditBox::ApplyFormChange(int mask) {
  CEditFormattingBox::ApplyFormChange(mask);
  if (mask & 0x4) LoadControlText();
}

void CEditBox::ResolveFontUse() {
  CEditFormattingBox::ResolveFontUse();
  m_viewFlags &= ~static_cast<uint32_t>(BOXV_DETECT_URLS);  // no links while editing
}

int CEditBox::CreateWindows() {
  const int result = CEditFormattingBox::CreateWindows();
  // Giving the control its format is no edit of the user's.
  if (CBoxContents* contents = Contents(); contents && contents->Exists()) contents->SetModified(false);
  return result;
}

// --- Loading and committing ------------------------------------------------------------------

int CEditBox::LoadControlText() {
  const int loaded = CEditFormattingBox::LoadControlText();
  LoadChoices();
  return loaded;
}

// An unmodified control is not copied, so a value set by the program is not overwritten by the
// control's text. The result is 0 whether or not anything was stored.
int CEditBox::CommitEdit(int rebuild) {
  CBoxContents* contents = Contents();
  if (contents && contents->Exists() && contents->IsModified() && Value()) {
    contents->StoreTextInValue(*Value());
    if (rebuild) RebuildEntryMarks();
  }
  return 0;
}

void CEditBox::StoreEditedText() {
  CommitEdit(0);
  CBoxContents* contents = Contents();
  CFormattedValue* value = Value();
  if (!contents || !contents->Exists() || !value) return;
  const std::string mark = frmEntryMark();
  const std::string& data = value->getData();
  const bool leading = data.starts_with(mark);
  // The search starts past a leading mark: "•A" has a leading mark and no later one, "A\n•B" a
  // later one and no leading one. Just these two cases need correcting.
  const bool later = data.find(mark, leading ? mark.size() : 0) != std::string::npos;
  int start = 0, end = 0;
  // Read before the text is changed, since ReplaceRange moves the selection.
  contents->GetSelection(start, end);
  if (leading && !later) {
    // One entry left: it needs no mark.
    ReplaceRange(0, 1, QString(), false);
    // Control and value are corrected separately: one position goes from the control, the mark's
    // whole byte length from the value. A caret at 4 goes to 3, and one at 0 stays there.
    value->setData(data.substr(mark.size()));
    contents->SetSelection(std::max(0, start - 1), std::max(0, end - 1));
    RebuildEntryMarks();
  } else if (!leading && later) {
    // A second entry came: the first gets its mark too.
    ReplaceRange(0, 0, Mark(), false);
    value->setData(mark + data);
    contents->SetSelection(start + 1, end + 1);
    RebuildEntryMarks();
  } else {
    RebuildEntryMarks();
  }
}

void CEditBox::RebuildEntryMarks() {
  CBoxContents* contents = Contents();
  // Cleared before the checks, so a box without a control keeps no stale positions.
  m_entryMarks.clear();
  if (!contents || !contents->Exists()) return;
  const QString mark = Mark();
  if (mark.isEmpty()) return;
  QString text = contents->Text();
  for (int i = 0; i < text.size(); ++i) {
    if (text.at(i) != mark.at(0)) continue;
    if (i > 0 && text.at(i - 1) != u'\n') {
      // A mark inside an entry starts an entry of its own.
      int s = 0, e = 0;
      contents->GetSelection(s, e);
      ReplaceRange(i, i, QStringLiteral("\n"), false);
      // Only ends past the insertion point move. In "ab•c" the line feed goes in at 2: a caret at
      // 3 moves to 4, one at 2 stays.
      contents->SetSelection(s > i ? s + 1 : s, e > i ? e + 1 : e);
      // The local copy gets the same line feed, and the index steps back onto the mark, so the
      // scan stays in step with the control.
      text.insert(i, u'\n');
      ++i;
      // The refresh is put off: ConvertEntryMarks performs it when it turns the value back into
      // display form.
      m_state |= BOXS_REFRESH_PENDING;
      if (CFormattedValue* value = Value()) contents->StoreTextInValue(*value);
    }
    // The position passed is the one before the mark: its line feed, or -1 for a mark at the very
    // start.
    AddEntryMark(i - 1);
  }
}

// Works on a copy of the control's text and shifts the saved selection along with each edit.
// Returns 1 when the text was rebuilt and the box refreshed, 0 otherwise, even if the value alone
// lost a lone leading mark.
int CEditBox::NormalizeSeparators() {
  if (IsReadOnly()) return 0;
  CBoxContents* contents = Contents();
  CFormattedValue* value = Value();
  if (!contents || !contents->Exists() || !value) return 0;
  int start = 0, end = 0;
  contents->GetSelection(start, end);
  CommitEdit(0);
  const QString mark = Mark();
  QString text = contents->Text();
  const QChar m = mark.isEmpty() ? QChar() : mark.at(0);
  const int marks = static_cast<int>(text.count(m));
  // A lone leading mark goes from the value (its control follows at the refresh).
  bool changedLeading = false;
  if (marks == 1 && text.startsWith(m)) {
    text.remove(0, 1);
    changedLeading = true;
    if (start > 0) --start;
    if (end > 0) --end;
  }
  bool changed = false;
  if (SingleEntryOnly()) {
    // One entry only: former entries become lines of one entry.
    for (int i = 0; i < text.size();) {
      if (text.at(i) == m) {
        text.remove(i, 1);
        // The index stays where it is after a removal, so two marks in a row both go. Ends beyond
        // the removed mark move back by one.
        if (start > i) --start;
        if (end > i) --end;
        changed = true;
      } else {
        ++i;
      }
    }
  } else if (text.count(m) > 0) {
    // With "a•b" and the caret at 3, the leading mark gives "•a•b" and caret 4; the loop below
    // then puts a line feed at 2, giving "•a\n•b" and caret 5.
    if (!text.startsWith(m)) {
      text.insert(0, m);
      ++start;
      ++end;
      changed = true;
    }
    for (int i = 1; i < text.size(); ++i) {
      if (text.at(i) == m && text.at(i - 1) != u'\n') {
        text.insert(i, u'\n');
        if (start >= i) ++start;
        if (end >= i) ++end;
        // Steps onto the mark just moved, so the loop goes on after it and does not meet it twice.
        ++i;
        changed = true;
      }
    }
  }
  if (!changed) {
    if (changedLeading) {
      value->setData(text.toStdString());
      // The control keeps its text; only the value loses its mark.
    }
    RebuildEntryMarks();
    return 0;
  }
  // The value must hold the new text before the refresh, and the selection is set last because its
  // offsets belong to that text.
  value->setData(text.toStdString());
  m_choicesSuspended = 1;
  Refresh();
  m_choicesSuspended = 0;
  MarkModified();
  RebuildEntryMarks();
  contents->SetSelection(start, end);
  return 1;
}

int CEditBox::ConvertEntryMarks(int toStored) {
  CFormattedValue* value = Value();
  if (!value) return 0;
  // Taken before setData, which marks the value changed: converting between the two forms is no
  // edit, so the earlier state is put back afterwards.
  const bool modified = IsModified(0) != 0;
  const std::string mark = frmEntryMark();
  const std::string prefix = frmEntriesPrefix();
  std::string data = value->getData();
  if (toStored) {
    if (!m_entryMarks.empty() && !mark.empty()) {
      if (data.starts_with(mark)) data.erase(0, mark.size());
      // The form with a CR goes first; otherwise the shorter pattern would match inside it and
      // leave the CR at the end of the entry before. "•A\r\n•B" becomes A, 0x1F, B.
      data = ReplaceAll(std::move(data), "\r" + prefix, std::string(1, kEntrySeparator));
      data = ReplaceAll(std::move(data), prefix, std::string(1, kEntrySeparator));
    }
    // Done after the entry breaks have become separators, so only line feeds inside entries get a
    // CR. A forced value is left as it is.
    if (!HasForcedValue()) data = WithCrLf(data);
  } else {
    // Without known marks or without a separator there is nothing to turn back, and a pending
    // refresh stays pending.
    if (m_entryMarks.empty() || data.find(kEntrySeparator) == std::string::npos) return 0;
    // The first entry gets the bare mark and each later one a line feed and the mark: A, 0x1F, B
    // becomes "•A\n•B".
    data = mark + ReplaceAll(std::move(data), std::string(1, kEntrySeparator), prefix);
  }
  if (data != value->getData()) value->setData(std::move(data));
  if (modified)
    MarkModified();
  else
    MarkNotModified();
  if (!toStored && (m_state & BOXS_REFRESH_PENDING)) {
    m_state &= ~BOXS_REFRESH_PENDING;
    m_choicesSuspended = 1;
    Refresh();
    m_choicesSuspended = 0;
    if (modified) MarkModified();
  }
  return 1;
}

// Read-only boxes and forced values skip the commit but are still converted. A call with 0 turns
// the value back into display form.
void CEditBox::CheckEntries(int writing) {
  // The marks as the text has them, whether or not it was checked.
  if (writing && !IsReadOnly() && !HasForcedValue()) {
    CommitEdit(0);
    RebuildEntryMarks();
  }
  ConvertEntryMarks(writing);
}

void CEditBox::SetValueText(const std::string& text) {
  CEditFormattingBox::SetValueText(text);
  MarkModified();
}

// --- Keys, focus and the commands' states ------------------------------------------------------

int CEditBox::OnKey(uint32_t key, uint32_t flags, UINT message) {
  // A key the base class handled gets no entry treatment. The 0 returned further down, even after
  // the selection was adjusted, reports the key as not handled here.
  if (CEditFormattingBox::OnKey(key, flags, message)) return 1;
  // Without entries there is nothing to fit the selection to (and the caret
  // keeps the format typing takes).
  if (m_entryMarks.empty()) return 0;
  if (message == WM_KEYDOWN && (key == VK_DELETE || key == VK_BACK)) {
    AdjustSelection(ADJUST_DELETE);
  } else if (message == WM_CHAR && tisPrint(static_cast<char32_t>(key))) {
    // The caret has to be past the mark first, or the typed character would land in front of it.
    SkipEntryMark();
    AdjustSelection(ADJUST_TYPE);
  }
  return 0;
}

int CEditBox::OnGotFocus() {
  const CFormWindowViewHelper* helper = Helper();
  // While the helper is synchronising, focus is ignored altogether: neither the base class nor the
  // spelling check sees it.
  if (helper && helper->TestState(COND_SYNCHRONISING)) return 0;
  const int result = CEditFormattingBox::OnGotFocus();
  CheckAsYouType(true);
  return result;
}

void CEditBox::FocusNext(bool forward) {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  CBox* next = helper->GetNextTabBox(this, forward, false);
  // The next box takes the focus only if the helper accepts it as the current one; if it refuses,
  // the focus stays.
  if (next && helper->SetCurrentBox(next)) next->TakeFocus(forward);
}

int CEditBox::GetThesaurus() const {
  const CDBHeader* header = Header();
  // The first field item that is not reached through a link decides; later items are not looked
  // at.
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem() && item.linkField == 0) return header && header->getFldThesaurus(item.field) ? 1 : 0;
  return 0;
}

// Works the states out afresh from the box's first direct field and sets each one on or off, so
// nothing remains from the box that was current before.
void CEditBox::ClearViewStates() {
  CFormWindowViewHelper* helper = Helper();
  if (!helper) return;
  const FBOXITEM* item = nullptr;
  for (const FBOXITEM& i : m_items)
    if (i.IsFieldItem() && i.linkField == 0) {
      item = &i;
      break;
    }
  const CDBHeader* header = Header();
  const FLDDEF* field = item && header ? header->Field(item->field) : nullptr;
  const bool thesaurus = GetThesaurus() != 0;
  // A thesaurus offers choices even in a read-only box; the other sources below require an
  // editable one.
  bool choices = thesaurus;
  if (!choices && field && !IsReadOnly()) {
    if (field->type == FT_IMAGE) {
      choices = false;
    } else if (field->type == FT_LINK) {
      // Links offer no choices inside a secondary record's own window.
      choices = helper->WindowKind() != KIND_EDIT_SECONDARY && !(field->flags & kLinkHidesSecondary);
    } else {
      // Other fields offer choices when their validation uses a value list or they have a
      // substitution list.
      choices = (field->valid && (field->valid->flags & VF_USEVLIST)) || (field->flags & FF_SUBSTITUTION);
    }
  }
  helper->SetState(COND_BROWSE_CHOICES, choices);
  helper->SetState(COND_BROWSE_THESAURUS, thesaurus);
  bool secondary = false;
  if (helper->WindowKind() == KIND_EDIT && field && field->type == FT_LINK)
    secondary = (field->flags & kLinkHidesSecondary) == 0;
  helper->SetState(COND_EDIT_SECONDARY, secondary);
  helper->SetState(COND_RICH_TEXT_BOX, HasForcedValue() != 0);
}

void CEditBox::PublishBrowseTarget() {
  // The states must be fresh, as the next step reads one back to choose between this box and null,
  // which stands for no target.
  ClearViewStates();
  if (CFormWindowViewHelper* helper = Helper())
    helper->PublishBrowseTarget(helper->TestState(COND_BROWSE_CHOICES) ? this : nullptr);
}

void CEditBox::PublishEditTarget() {
  ClearViewStates();
  if (CFormWindowViewHelper* helper = Helper())
    helper->PublishEditTarget(helper->TestState(COND_RICH_TEXT_BOX) ? this : nullptr);
}
