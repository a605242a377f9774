// Form boxes: a display box's entries as its loaded text shows them (each
// entry after its mark; every entry but the first after a line feed), the
// selection fitted to whole entries, search hits, and layout snapshots.
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>

#include "engine/bytes.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"

namespace {

constexpr size_t kHitCountAt = 42;
constexpr size_t kTextLengthAt = 46;
constexpr size_t kTextAt = 50;

void Put32(std::span<uint8_t> record, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) record[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

// --- Entry positions ---------------------------------------------------------------------

int CDisplayBox::EntryIndexAt(int position) const {
  const int length = GetTextLength();
  if (m_entryMarks.empty() || length == 0) return 0;
  const int x = std::min(position, length - 1);
  if (m_entryMarks.size() < 2 || x <= m_entryMarks[1].position) return 1;
  int start = 1;
  for (const BOXENTRYMARK& mark : m_entryMarks)
    if (mark.position < x) start = mark.position + 2;
  return start;
}

int CDisplayBox::EntryEndAt(int position) const {
  const int length = GetTextLength();
  if (length == 0 || m_entryMarks.empty() || position >= length) return length;
  // The first entry's mark stands at 0: its end is the next mark.
  for (size_t i = 1; i < m_entryMarks.size(); ++i)
    if (m_entryMarks[i].position >= position) return m_entryMarks[i].position;
  return length;
}

void CDisplayBox::GetEntryRange(int index, int& start, int& end) const {
  const int length = GetTextLength();
  const size_t marks = m_entryMarks.size();
  if (marks == 0) {
    start = 0;
    end = length;
  } else if (index <= 0) {
    start = 1;
    end = marks > 1 ? m_entryMarks[1].position : length;
  } else if (static_cast<size_t>(index) >= marks - 1) {
    start = m_entryMarks[marks - 1].position + 2;
    end = length;
  } else {
    start = m_entryMarks[static_cast<size_t>(index)].position + 2;
    end = m_entryMarks[static_cast<size_t>(index) + 1].position;
  }
  start = std::clamp(start, 0, length);
  end = std::clamp(end, start, length);
}

int CDisplayBox::GetEntryText(int position, std::string& text) const {
  return GetEntryText(position, text, GetTextLength());
}

int CDisplayBox::GetEntryText(int position, std::string& text, int maximum) const {
  text.clear();
  const CBoxContents* contents = Contents();
  if (!contents || !contents->Exists() || maximum <= 0) return 0;
  const int start = EntryIndexAt(position);
  const int end = std::min(EntryEndAt(position), start + maximum);
  if (end <= start) return 0;
  // Read through a cursor of its own: the user's selection stays.
  QTextCursor cursor(const_cast<QTextDocument*>(&contents->Document()));
  cursor.setPosition(start);
  cursor.setPosition(end, QTextCursor::KeepAnchor);
  QString entry = cursor.selectedText();
  entry.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
  text = entry.toStdString();
  return static_cast<int>(entry.size());
}

void CDisplayBox::SelectCurrentEntry() {
  CommitEdit();
  const int caret = GetCaretIndex();
  SetSel(std::max(0, EntryIndexAt(caret) - 1), EntryEndAt(caret), false);
}

int CDisplayBox::AdjustSelection(int mode) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 1;
  const int length = GetTextLength();
  int s = 0, e = 0;
  contents->GetSelection(s, e);
  // 1. A line end selected alone stands for the place before it.
  if (e - s == 1 && contents->Document().characterAt(s) == QChar::ParagraphSeparator) e = s;
  if (mode == ADJUST_SELECT_ALL) {
    s = 0;
    e = length;
  }
  if (m_entryMarks.empty()) {
    contents->SetSelection(s, std::min(e, length));
    return 1;
  }
  if (s == e) {
    contents->SetSelection(s, e);
    if (mode == ADJUST_TYPE) SkipEntryMark();
    return 1;
  }
  if (s == 0 && e >= length) {
    contents->SetSelection(0, length);
    return 2;
  }
  CommitEdit();
  const int c = EntryIndexAt(s);
  const int d1 = EntryEndAt(s);
  const int d = EntryEndAt(e);
  // At an entry: its first character, its mark or the line feed before it;
  // the end: the entry's end, or one or two characters into the next one.
  bool startsAtEntry = s == c || s == c - 1 || s == c - 2;
  bool endsAtEntry = e == d || e == d + 1 || e == d + 2;
  if (!startsAtEntry && !endsAtEntry && s == d1 && e == s + 1) {
    e = s;  // one character right after an entry
    endsAtEntry = true;
  }
  switch (mode) {
    case ADJUST_DELETE:
      if (startsAtEntry && endsAtEntry) {
        if (s == 0) {
          e = d >= length ? d : d + 1;  // the next entry's line feed goes too
        } else {
          s = std::max(0, c - 2);  // whole entries with their mark and line feed
          e = d;
        }
      }
      break;
    case ADJUST_TYPE:
      if (startsAtEntry) s = c;
      if (endsAtEntry) e = d;
      break;
    case ADJUST_COPY:
      if (startsAtEntry) s = c;  // the mark is not copied
      break;
    default:
      break;
  }
  contents->SetSelection(s, std::max(s, e));
  return 2;
}

// --- Search hits -------------------------------------------------------------------------------

int CDisplayBox::GoToNextHit(int position, bool forward) const {
  if (m_hits.empty()) return -1;
  const CBoxContents* contents = Contents();
  // A box written as an HTML form shows its first lines only.
  const bool limited = (m_viewFlags & BOXV_HTML_FORM) && m_maxLines > 0 && contents && contents->Exists();
  const auto shown = [&](int32_t hit) { return !limited || contents->LineFromChar(hit) < m_maxLines; };
  if (forward) {
    for (int32_t hit : m_hits)
      if (position < 0 || hit > position) return shown(hit) ? hit : -1;
    return -1;
  }
  for (auto it = m_hits.rbegin(); it != m_hits.rend(); ++it)
    if (shown(*it) && (position < 0 || *it < position)) return *it;
  return -1;
}

// --- Layout snapshots ------------------------------------------------------------------------------

uint32_t CDisplayBox::GetSnapshotSize() const {
  const std::string* text = GetValueData();
  return SnapshotSize(IsHidden(), text ? text->size() : 0, m_hits.size());
}

int CDisplayBox::SaveSnapshot(std::span<uint8_t> record) const {
  if (record.size() < GetSnapshotSize() || !CBox::SaveSnapshot(record)) return 0;
  const std::string* data = GetValueData();
  const std::string_view text = IsHidden() || !data ? std::string_view() : std::string_view(*data);
  const size_t hits = IsHidden() ? 0 : m_hits.size();
  Put32(record, kHitCountAt, static_cast<uint32_t>(hits));
  Put32(record, kTextLengthAt, static_cast<uint32_t>(text.size()));
  std::copy(text.begin(), text.end(), record.begin() + kTextAt);
  record[kTextAt + text.size()] = 0;
  for (size_t i = 0; i < hits; ++i) Put32(record, kTextAt + 1 + text.size() + 4 * i, static_cast<uint32_t>(m_hits[i]));
  return 1;
}

int CDisplayBox::RestoreSnapshot(std::span<const uint8_t> record) {
  if (!CBox::RestoreSnapshot(record)) return 0;
  const CByteReader r(record);
  m_hits.clear();
  if (m_flags & BOXF_VSCROLL)
    m_contentsStyle |= CS_VSCROLL | CS_AUTO_VSCROLL;
  else
    m_contentsStyle &= ~static_cast<uint32_t>(CS_VSCROLL | CS_AUTO_VSCROLL);
  ApplyScrollBar();
  FreeValueData();
  // Every count is checked against the record: a short one restores less.
  const size_t length = record.size() >= kTextAt ? r.U32(kTextLengthAt) : 0;
  if (length > 0 && kTextAt + length < record.size()) {
    AppendValueText(std::string_view(reinterpret_cast<const char*>(record.data() + kTextAt), length));
    const size_t count = r.U32(kHitCountAt);
    const size_t hitsAt = kTextAt + length + 1;
    for (size_t i = 0; i < count && hitsAt + 4 * (i + 1) <= record.size(); ++i)
      m_hits.push_back(r.S32(hitsAt + 4 * i));
  }
  ResetValue();
  MoveToViewCoords();
  if (CBoxContents* contents = Contents()) contents->MoveTo(m_contentsRect);
  Refresh();
  return 1;
}
