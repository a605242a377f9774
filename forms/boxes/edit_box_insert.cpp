// Form boxes: what comes into an edit box from elsewhere: the clipboard,
// the current date and time, a series, a term of a browser, a text at the
// caret, a replacement; undo and redo; and the box as a browser target.
#include <QTextDocument>
#include <algorithm>

#include "app/app_context.h"
#include "app/dialogs/insert_series_dlg.h"
#include "app/messages.h"
#include "engine/dbctx.h"
#include "engine/header.h"
#include "engine/intl.h"
#include "engine/valid.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/edit_box.h"
#include "forms/form_view_helper.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"

namespace {

constexpr uint16_t IDS_REPLACE_SINGLE_ENTRY = 33215;  // "Multiple entries are not permitted in field '%s'. Do you want to replace ..."
constexpr uint16_t kSeriesTextRoom = 4000;           // characters a text series item may grow to
constexpr int kCurrentEntryLimit = 250;              // characters of the entry a browser is given

// The date format of inserted dates: the long form without the weekday
// when the user's preference asks for it, else the short one.
uint16_t InsertedDateFormat() {
  const CTrlAppOptions* options = g_engineCtx ? g_engineCtx->appOptions.get() : nullptr;
  return options && options->LDate ? DATEFMT_LONG_NO_DAY : DATEFMT_SHORT;
}

// The items of a number series: the first entry's number, kept in its own
// form (grouping and decimals); false when the text is not a whole number.
bool NumberSeriesStart(const CTX& ctx, const std::string& text, double& value, uint16_t& format, int& decimals) {
  int consumed = 0;
  // The number has to use up the whole text. The length is taken from the QString, in UTF-16 units
  // rather than UTF-8 bytes. A text with anything left over is refused, and InsertSeries then
  // counts it up as text.
  if (text.empty() || intlParseNumber(ctx, text, value, &consumed) != ST_OK ||
      consumed != QString::fromStdString(text).size())
    return false;
  format = FMT_NUMBER;
  // Grouping is used for the whole series as soon as the first text contains a separator.
  if (const std::string group = tThousandSep(ctx); !group.empty() && text.find(group) != std::string::npos)
    format |= FMT_THOUSANDS;
  const std::string point = tDecimalPoint(ctx);
  decimals = 0;
  // The digits typed after the decimal point set the decimals of all items: with "." as the point,
  // "1.50" gives 2, so a step of 2 goes on with 3.50 and 5.50.
  if (const size_t at = text.find(point); !point.empty() && at != std::string::npos) {
    for (size_t i = at + point.size(); i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) ++decimals;
    if (at == 0) return true;  // ".5" stays without its leading zero
  }
  format |= FMT_LEADING_ZERO;
  return true;
}

}  // namespace

// --- The clipboard, dates and times ---------------------------------------------------------

void CEditBox::Paste(int checked) {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // CanAddEntry records the error and fwCheckDbError shows it. An empty box skips this test, since
  // the pasted text does not add to an entry already there.
  if (HasText() && checked && !CanAddEntry(0, 1)) {
    fwCheckDbError(DbCtx(), 0, nullptr, 1);
    return;
  }
  AdjustSelection(ADJUST_TYPE);
  if (checked) {
    // The entry at the caret has to pass before a new one is opened; on a refusal ValidateValue
    // has already put the caret on it, and nothing is pasted.
    if (ValidateValue(0, 0) == -1) return;
    if (AddEntryAtCaret(0) != 0) return;
  }
  // Underlining is off while the text comes in and is stored. Both returns above come before this
  // line, so the highlighter is not left off by a refused paste.
  CheckAsYouType(false);
  contents->PasteAsText();
  contents->SetModified(true);
  StoreEditedText();
  CheckAsYouType(true);
}

void CEditBox::Cut() {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  // The copy comes first because the next step removes the selection it is taken from.
  Copy();
  contents->ReplaceSelection(QString(), true);
  NoteComputedChange();
}

void CEditBox::InsertDateTime(int date) {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists() || !g_engineCtx) {
    MessageBeep(MB_ICONEXCLAMATION);
    return;
  }
  std::string text;
  if (date)
    intlFormatCurrentDate(*g_engineCtx, text, InsertedDateFormat());
  else
    intlFormatCurrentTime(*g_engineCtx, text, 0);
  const QString inserted = QString::fromStdString(text);
  // In an empty box, or where no further entry is permitted, the text simply replaces the
  // selection, without validation or a new entry.
  if (!HasText() || !CanAddEntry(0, 0)) {
    contents->ReplaceSelection(inserted, true);
    return;
  }
  AdjustSelection(ADJUST_TYPE);
  // The selection goes before the check, so what is validated is the entry as it will remain.
  contents->ReplaceSelection(QString(), true);
  if (ValidateValue(0, 0) == -1) return;
  // Option 1 leaves the choice to the user's preference: the date becomes an entry of its own, or
  // goes into the present one at the caret.
  if (AddEntryAtCaret(1) != 0) return;
  contents->ReplaceSelection(inserted, true);
  ScrollToCaret(1);
}

// --- Series ---------------------------------------------------------------------------------------

int CEditBox::InsertSeries(const CDBHeader& header, const SERIESDESC& series) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists() || !g_engineCtx || series.count <= 0) return -1;
  const CTX& ctx = *g_engineCtx;
  // Typed changes are committed before the series opens its own entry.
  CommitEdit(1);
  if (AddEntryAtCaret(0) != 0) return -1;
  CWaitCursor wait;
  const FLDDEF* field = header.Field(series.fieldNo);
  std::vector<std::string> items;
  if (series.dateMode) {
    VDATE date = series.firstDate;
    const int32_t n = series.increment;
    const int32_t sign = n < 0 ? -1 : 1;
    bool halfway = false;  // the last half-month step added 15 days
    for (int32_t i = 0; i < series.count; ++i) {
      std::string text;
      // Each date is written before it is stepped, so the first item is firstDate itself. A date
      // that cannot be formatted or stepped ends the series, and the items gathered so far are
      // still inserted.
      if (intlFormatDate(ctx, date, InsertedDateFormat(), text) != ST_OK) break;
      items.push_back(text);
      if (series.unit != SERIES_HALF_MONTHS) {
        // Units other than weeks, months and years count as days.
        const int unit = series.unit == SERIES_WEEKS || series.unit == SERIES_MONTHS || series.unit == SERIES_YEARS
                             ? int{series.unit}
                             : int{DATEUNIT_DAYS};
        if (vDateAdd(date, n, unit) != ST_OK) break;
      } else if (n % 2 == 0) {
        // An even number of half months is a whole number of months, so the day needs no shift: 4
        // half months are 2 months.
        if (vDateAdd(date, n / 2, DATEUNIT_MONTHS) != ST_OK) break;
      } else if (!halfway) {
        // An odd number of half months: the 16th, then back to the 1st.
        if (intlDateAdd(date, 15 * sign) != ST_OK || vDateAdd(date, n / 2, DATEUNIT_MONTHS) != ST_OK) break;
        halfway = true;
      } else {
        // Takes back the 15 days and adds the month they complete. With n = 3 from 1 January, the
        // first step gives 16 January plus 1 month, 16 February; this one gives 1 February plus 1
        // + 1 months, 1 April. The sign makes the same steps run backwards for a negative n.
        if (intlDateAdd(date, -15 * sign) != ST_OK || vDateAdd(date, n / 2 + sign, DATEUNIT_MONTHS) != ST_OK) break;
        halfway = false;
      }
    }
  } else {
    double number = 0;
    uint16_t format = 0;
    int decimals = 0;
    // Only a number field with a first text that is a number throughout is counted in numbers;
    // everything else goes through vStrIncr below.
    if (field && field->type == FT_NUMBER && NumberSeriesStart(ctx, series.firstText, number, format, decimals)) {
      for (int32_t i = 0; i < series.count; ++i) {
        std::string text;
        intlFormatNumber(ctx, number, format, decimals, text);
        items.push_back(text);
        number += series.increment;
      }
    } else {
      std::string text = series.firstText;
      for (int32_t i = 0; i < series.count; ++i) {
        items.push_back(text);
        // The item is kept before the text is counted up, so a failure here loses only the items
        // after it.
        if (vStrIncr(const_cast<CTX&>(ctx), text, kSeriesTextRoom, series.increment) != ST_OK) break;
      }
    }
  }
  for (size_t i = 0; i < items.size(); ++i) {
    const QString item = QString::fromStdString(items[i]);
    // The first item goes into the entry AddEntryAtCaret has made ready; each later one brings its
    // own separator through Prefix. ReplaceSelection is relied on to leave the caret behind the
    // text, so that the items follow in order.
    contents->ReplaceSelection(i == 0 ? item : Prefix() + item, true);
  }
  contents->SetModified(true);
  StoreEditedText();
  ScrollToCaret(1);
  return 0;
}

// --- Terms and texts -------------------------------------------------------------------------------

int CEditBox::PasteEntry(const std::string& term, unsigned action) {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  if (SingleEntryOnly()) {
    // A field limited to one entry has its entry replaced whatever the action. The question is
    // asked only when there is text to lose and the caller did not ask for a replacement.
    if (action != PASTE_ENTRY_REPLACE && HasText() && g_engineCtx &&
        fwAskQuestion(*g_engineCtx, IDS_REPLACE_SINGLE_ENTRY, EditFieldName()) != IDYES)
      return 0;
    SelectCurrentEntry();
    AdjustSelection(ADJUST_TYPE);
  } else if (action == PASTE_ENTRY_PASTE) {
    CommitEdit(1);
    if (AddEntryAtCaret(0) != 0) return 0;
  } else if (action == PASTE_ENTRY_REPLACE) {
    SelectCurrentEntry();
    AdjustSelection(ADJUST_TYPE);
  } else {
    // An unknown action leaves the box untouched, and 0 tells the caller that the term was not
    // taken.
    return 0;
  }
  contents->ReplaceSelection(QString::fromStdString(term), true);
  contents->SetModified(true);
  StoreEditedText();
  ScrollToCaret(1);
  contents->FocusGuarded();
  return 1;
}

void CEditBox::InsertTextAtCaret(const std::string& text) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  // A refused entry stops the insertion, because the text would otherwise open a new entry behind
  // one that still needs correcting.
  if (ValidateValue(0, 0) == -1) return;
  if (AddEntryAtCaret(0) != 0) return;
  contents->ReplaceSelection(QString::fromStdString(text), true);
  contents->SetModified(true);
}

int CEditBox::ReplaceSelectionIfMatch(const std::string& find, const std::string& replace, int flags) {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents || !contents->Exists()) {
    MessageBeep(MB_ICONEXCLAMATION);
    return 0;
  }
  const QString wanted = QString::fromStdString(find);
  const QString selected = contents->GetSelectedText();
  const Qt::CaseSensitivity cs = (flags & FIND_MATCH_CASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  // The selection has to be the search text itself, not merely contain it: "abcd" does not match
  // "abc", while "ABC" does unless FIND_MATCH_CASE is set.
  if (selected.size() != wanted.size() || selected.compare(wanted, cs) != 0) return 0;
  if (flags & FIND_WHOLE_WORD) MessageBeep(MB_ICONEXCLAMATION);
  contents->ReplaceSelection(QString::fromStdString(replace), true);
  contents->SetModified(true);
  return 1;
}

// --- Clipboard and undo states -------------------------------------------------------------------------

int CEditBox::CanPaste() const {
  const CBoxContents* contents = Contents();
  return !IsReadOnly() && contents && contents->Exists() && contents->CanPaste() ? 1 : 0;
}

int CEditBox::CanCut() const { return !IsReadOnly() && HasSelection() ? 1 : 0; }

void CEditBox::Undo() {
  CBoxContents* contents = Contents();
  if (IsReadOnly() || !contents) return;
  // The highlighter is taken off the document while the step is undone, and comes back only if the
  // settings still ask for it.
  CheckAsYouType(false);
  contents->Undo();
  CheckAsYouType(true);
}

void CEditBox::Redo() {
  if (CBoxContents* contents = Contents(); contents && !IsReadOnly()) contents->Redo();
}

int CEditBox::CanUndo() const {
  const CBoxContents* contents = Contents();
  return !IsReadOnly() && contents && contents->CanUndo() ? 1 : 0;
}

int CEditBox::CanRedo() const {
  const CBoxContents* contents = Contents();
  return !IsReadOnly() && contents && contents->CanRedo() ? 1 : 0;
}

// --- CBrowserTarget --------------------------------------------------------------------------------------

std::optional<std::string> CEditBox::GetTargetName() const {
  if (const std::string* label = GetLabelText()) return *label;
  return std::nullopt;
}

uint8_t CEditBox::GetTargetKind() const { return m_kind == BOXK_LINK_FIELD ? TARGET_LINK_EDIT_BOX : TARGET_EDIT_BOX; }

uint16_t CEditBox::GetFieldNumber() const {
  // The first field item decides; 0 means that the box shows no field.
  for (const FBOXITEM& item : m_items)
    if (item.IsFieldItem()) return item.field;
  return 0;
}

uint16_t CEditBox::GetLinkDisplayField() const {
  // The display field counts only when its item comes directly after the first field item. Testing
  // i + 1 keeps the look ahead inside the list and also holds for an empty one.
  for (size_t i = 0; i + 1 < m_items.size(); ++i)
    if (m_items[i].IsFieldItem()) return m_items[i + 1].type == ITEM_LINK_DISPLAY ? m_items[i + 1].field : 0;
  return 0;
}

std::string CEditBox::GetCurrentEntryText() const {
  // While ValidateTypedEntry runs the helper's check, m_validating points to its local copy of the
  // entry. A browser asking during that time gets the entry being checked, uncut, instead of the
  // one at the caret. The pointer is cleared as soon as the check returns.
  if (m_validating) return *m_validating;
  std::string text;
  GetEntryText(GetCaretIndex(), text, kCurrentEntryLimit);
  return text;
}

void CEditBox::SetRichText(const std::string& rtf, int) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  contents->StreamInRtf(QByteArray::fromStdString(rtf));
  contents->FocusGuarded();
}

std::string CEditBox::GetRichText() const {
  const CBoxContents* contents = Contents();
  return contents && contents->Exists() ? contents->GetRtfText().toStdString() : std::string();
}
