// CSRHandler: finding and replacing in one multi-line edit control. The
// text is searched as the control holds it; a candidate never starts in the
// middle of a character (the second half of a surrogate pair), so the
// search steps by characters, not by UTF-16 units.
#include <QPlainTextEdit>
#include <QTextEdit>

#include "app/app_context.h"
#include "app/frames/find_replace_dialog.h"
#include "app/frames/find_replace_handler.h"
#include "app/messages.h"
#include "platform/framework/message_box.h"
#include "platform/framework/wait_cursor.h"

namespace {

constexpr uint16_t IDS_WINDOW_NOT_FOUND = 17248;  // "%p has finished searching this window. The search item was not found."
constexpr uint16_t IDS_WINDOW_END_WRAP = 17258;   // "%p has reached the end of the window. ... at the beginning?"
constexpr uint16_t IDS_WINDOW_START_WRAP = 17259; // "%p has reached the beginning of the window. ... at the end?"

// The two kinds of edit control, behind one face.
class EditAccess {
 public:
  explicit EditAccess(QWidget* widget)
      : plain_(qobject_cast<QPlainTextEdit*>(widget)), rich_(qobject_cast<QTextEdit*>(widget)) {}
  bool Valid() const { return plain_ || rich_; }
  QTextCursor Cursor() const { return plain_ ? plain_->textCursor() : rich_->textCursor(); }
  void SetCursor(const QTextCursor& cursor) {
    if (plain_) {
      plain_->setTextCursor(cursor);
      plain_->ensureCursorVisible();
    } else {
      rich_->setTextCursor(cursor);
      rich_->ensureCursorVisible();
    }
  }
  QTextDocument* Document() const { return plain_ ? plain_->document() : rich_->document(); }
  // The text with paragraph ends as line feeds, as positions count them.
  QString Text() const {
    QString text = Document()->toRawText();
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return text;
  }
  void Select(int start, int end) {
    QTextCursor cursor(Document());
    cursor.setPosition(start);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    SetCursor(cursor);
  }

 private:
  QPlainTextEdit* plain_;
  QTextEdit* rich_;
};

bool Ask(uint16_t id) { return g_engineCtx && fwAskQuestion(*g_engineCtx, id) == IDYES; }

void Tell(uint16_t id) {
  if (g_engineCtx) fwReportMessage(*g_engineCtx, FWMB_INFORMATION, id);
}

// Whether a candidate may start here: not inside a surrogate pair.
bool StartsCharacter(const QString& text, int position) {
  return position <= 0 || position >= text.size() || !text.at(position).isLowSurrogate();
}

// One pass from `from` in the direction; -1 when nothing matched.
int Scan(const QString& text, const QString& find, int from, bool down, Qt::CaseSensitivity cs) {
  const int n = static_cast<int>(text.size());
  const int m = static_cast<int>(find.size());
  for (int p = from; down ? p + m <= n : p >= 0; p += down ? 1 : -1) {
    if (p < 0 || p + m > n || !StartsCharacter(text, p)) continue;
    if (QStringView(text).mid(p, m).compare(find, cs) == 0) return p;
  }
  return -1;
}

}  // namespace

int CSRHandler::FindInEditControl(QWidget* widget, uint32_t flags, const QString& findText) {
  EditAccess edit(widget);
  if (!edit.Valid() || findText.isEmpty()) return 0;
  const bool down = (flags & FR_DOWN) != 0;
  const bool noPrompts = (flags & FR_NOPROMPT) != 0;
  const Qt::CaseSensitivity cs = (flags & FR_MATCHCASE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
  const QString text = edit.Text();
  const int n = static_cast<int>(text.size());
  const int m = static_cast<int>(findText.size());
  // 2. A text shorter than the search cannot hold it.
  if (n < m) {
    Tell(IDS_WINDOW_NOT_FOUND);
    return 0;
  }
  const QTextCursor cursor = edit.Cursor();
  int start = cursor.selectionStart();
  const int end = cursor.selectionEnd();
  bool everything = false;
  bool declined = false;
  // 3. and 4. No room before (up) or after (down) the selection.
  if (!down) {
    if (start < m) {
      if (noPrompts || !Ask(IDS_WINDOW_START_WRAP)) return 0;
      start = n;
    }
    everything = start == n;
  } else {
    if (start + m > n) {
      if (noPrompts || !Ask(IDS_WINDOW_END_WRAP)) return 0;
      start = 0;
    }
    everything = start == 0;
  }
  CWaitCursor wait;
  // 5. and 6. The first candidate: before the selection (up), or the
  // selection itself unless it is already the match (down).
  int from = start;
  if (!down) {
    from = start - 1;
    if (from + m > n) from = n - m;
  } else if (end > start && QStringView(text).mid(start, end - start).compare(findText, cs) == 0) {
    from = start + 1;
    if (from < n && text.at(from).isLowSurrogate()) ++from;
  }
  // 7. and 8. The search, and once more from the other end.
  int found = Scan(text, findText, from, down, cs);
  if (found < 0 && !everything && !noPrompts) {
    if (Ask(down ? IDS_WINDOW_END_WRAP : IDS_WINDOW_START_WRAP))
      found = Scan(text, findText, down ? 0 : n - m, down, cs);
    else
      declined = true;
  }
  // 9. Nothing.
  if (found < 0) {
    if (!noPrompts && !declined) Tell(IDS_WINDOW_NOT_FOUND);
    return 0;
  }
  // 10. The match, selected and in view.
  edit.Select(found, found + m);
  return 1;
}

bool CSRHandler::SelectionMatches(QWidget* widget, const QString& text, bool matchCase) {
  EditAccess edit(widget);
  if (!edit.Valid()) return false;
  QString selected = edit.Cursor().selectedText();
  if (selected.size() != text.size()) return false;
  for (const QChar end : {QChar(QChar::ParagraphSeparator), QChar(QChar::LineSeparator), QChar(u'\n'), QChar(u'\r')}) {
    const qsizetype at = selected.indexOf(end);
    if (at >= 0) selected.truncate(at);
  }
  return selected.compare(text.left(selected.size()), matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive) == 0;
}

int CSRHandler::ReplaceInEditControl(QWidget* widget, uint32_t flags, const QString& findText,
                                     const QString& replaceText) {
  EditAccess edit(widget);
  if (!edit.Valid()) return 0;
  int replaced = 0;
  if (SelectionMatches(widget, findText, (flags & FR_MATCHCASE) != 0)) {
    QTextCursor cursor = edit.Cursor();
    cursor.insertText(replaceText);  // one step of the control's undo
    edit.SetCursor(cursor);
    replaced = 1;
  }
  FindInEditControl(widget, flags, findText);
  return replaced;
}

int CSRHandler::ReplaceAllInEditControl(QWidget* widget, uint32_t flags, const QString& findText,
                                        const QString& replaceText) {
  EditAccess edit(widget);
  if (!edit.Valid() || findText.isEmpty()) return 0;
  const QTextCursor kept = edit.Cursor();
  const int keptAnchor = kept.anchor();
  const int keptPosition = kept.position();
  edit.Select(0, 0);
  // Each search goes on from the end of the replacement just made, down
  // and without wrapping, so the walk ends at the end of the text.
  const uint32_t walk = (flags | FR_NOPROMPT | FR_DOWN);
  int replaced = 0;
  if (FindInEditControl(widget, walk, findText)) {
    for (;;) {
      QTextCursor cursor = edit.Cursor();
      if (!SelectionMatches(widget, findText, (flags & FR_MATCHCASE) != 0)) break;
      cursor.insertText(replaceText);
      edit.SetCursor(cursor);
      ++replaced;
      if (!FindInEditControl(widget, walk, findText)) break;
    }
  }
  if (replaced) return 1;
  QTextCursor back(edit.Document());
  back.setPosition(keptAnchor);
  back.setPosition(keptPosition, QTextCursor::KeepAnchor);
  edit.SetCursor(back);
  Tell(IDS_WINDOW_NOT_FOUND);
  return 0;
}
