// Form boxes: loading a display box's assembled text into its contents
// control: the formatting sequences switch the format of what follows and
// are recorded where they take effect, hit starts and entry marks are
// recorded, a rich-text value goes in as RTF.
#include <QString>
#include <cstdint>
#include <cstring>

#include "engine/util.h"
#include "forms/boxes/box_contents.h"
#include "forms/boxes/display_box.h"
#include "forms/format_sequences.h"

namespace {

// The control's length of a character: UTF-16 units.
int32_t ControlUnits(char32_t ch) { return ch > 0xFFFF ? 2 : 1; }

// The length of the run of plain ASCII that starts `text`: bytes below
// 0x80 other than `a`, `b` and `c`. Eight bytes are looked at a time: a
// value's text is mostly such a run.
size_t PlainRun(std::string_view text, unsigned char a, unsigned char b, unsigned char c) {
  constexpr uint64_t kOnes = 0x0101010101010101ULL;
  constexpr uint64_t kHigh = 0x8080808080808080ULL;
  // Non-zero when a byte of the word is `byte` (or past ASCII, which stops
  // the run anyway).
  const auto holds = [](uint64_t word, unsigned char byte) {
    const uint64_t x = word ^ (kOnes * byte);
    return (x - kOnes) & ~x & kHigh;
  };
  size_t i = 0;
  for (uint64_t word; i + 8 <= text.size(); i += 8) {
    std::memcpy(&word, text.data() + i, 8);
    if ((word & kHigh) | holds(word, a) | holds(word, b) | holds(word, c)) break;
  }
  for (; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte >= 0x80 || byte == a || byte == b || byte == c) break;
  }
  return i;
}

// The entry mark's first character, decoded again only when the mark
// changes: every load asks for it.
char32_t EntryMarkChar() {
  thread_local std::string mark;
  thread_local char32_t first = 0;
  std::string now = frmEntryMark();
  if (now != mark) {
    size_t at = 0;
    first = now.empty() ? 0 : uNextChar(now, at);
    mark = std::move(now);
  }
  return first;
}

// Marks a value's first entry as its later entries are marked (the mark,
// and the blank behind theirs when they have one), on the screen and in
// print alike; `text` takes the marked value, and `unmarked` (when given)
// the value as it was. False when nothing was added: one entry, a first
// entry marked already, an HTML form's box, rich text.
bool MarkFirstEntry(CDisplayBox& box, std::string& text, std::string* unmarked = nullptr) {
  // Not in a box written as an HTML form, nor in a rich-text value.
  if (box.m_viewFlags & BOXV_HTML_FORM) return false;
  const bool richText = box.m_type == BOXT_FIELD || box.m_type == BOXT_RICH_TEXT;
  if (box.HasForcedValue() && !(box.m_viewFlags & BOXV_RICH_AS_TEXT) && richText) return false;
  CFormattedValue* value = box.Value();
  if (!value) return false;
  const std::string& data = value->getData();
  const std::string mark = frmEntryMark();
  if (mark.empty()) return false;
  // The mark goes in after a leading sequence.
  FRMSEQUENCE seq;
  const size_t start = frmParseSequenceAtByte(data, 0, seq) == 0 ? kSequenceLength : 0;
  const std::string_view rest = std::string_view(data).substr(start);
  const size_t later = rest.find(mark);
  if (rest.starts_with(mark) || later == std::string_view::npos) return false;
  // The entries after the first have a blank behind their mark when the
  // entry before did not end in one: the first entry gets it too.
  std::string lead = mark;
  if (rest.substr(later + mark.size()).starts_with(' ')) lead += ' ';
  if (unmarked) *unmarked = data;
  const bool modified = value->IsModified();
  value->insertRawData(start, lead, uCharCount(lead));  // the sequence's characters are single bytes
  if (!modified) value->ClearModified();
  text = value->getData();
  return true;
}

}  // namespace

int CDisplayBox::LoadControlText() {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return 0;
  if (m_state & BOXS_PRINTING) return ReloadWithoutMarks();
  const std::string* data = GetValueData();
  // The value's text, read where it is until the document takes it; marking
  // its first entry changes the value (the mark's text is then `marked`, and
  // the text as it was, which the load notes, `unmarked`).
  std::string_view value = data ? std::string_view(*data) : std::string_view();
  const bool rich =
      HasForcedValue() && !(m_viewFlags & BOXV_RICH_AS_TEXT) && (m_type == BOXT_FIELD || m_type == BOXT_RICH_TEXT);
  // The same text as the last load, in the same format, is in the document
  // already: only what the load records beside it is made again.
  const bool noted = !rich && !(m_viewFlags & BOXV_DETECT_URLS);
  if (noted && contents->HoldsLoad(value)) {
    ClearSequenceOffsets();
    m_entryMarks.clear();
    m_hits.clear();
    contents->LockRedraw(true);
    const bool empty = value.empty();
    if (!empty) {
      std::string marked;
      WalkIntoContents(MarkFirstEntry(*this, marked) ? std::string_view(marked) : value, true, false);
    }
    contents->SelectAndScroll(0, 0, 0);
    contents->SetModified(false);
    contents->LockRedraw(false);
    return empty ? 0 : 1;
  }
  const QTextCharFormat format = contents->OwnFormat();
  std::string marked;
  std::string unmarked;
  bool wasMarked = false;
  // A text whose formatting sequences all come before its first character
  // (the font of its item) is one run in one format: a write job's control
  // may take it without putting it into its document. Its sequences, hits
  // and entry marks are recorded all the same.
  if (noted && !value.empty()) {
    wasMarked = MarkFirstEntry(*this, marked, &unmarked);
    const std::string_view text = wasMarked ? std::string_view(marked) : value;
    size_t rest = 0;
    FRMSEQUENCE seq;
    while (rest < text.size() && text[rest] == kSequenceStart && frmParseSequenceAtByte(text, rest, seq) == 0)
      rest += kSequenceLength;
    const std::string_view shown = text.substr(rest);
    if (!shown.empty() && shown.find(kSequenceStart) == std::string_view::npos &&
        shown.find('\r') == std::string_view::npos) {
      ClearSequenceOffsets();
      m_entryMarks.clear();
      m_hits.clear();
      for (size_t at = 0; at < rest; at += kSequenceLength) {
        frmParseSequenceAtByte(text, at, seq);
        ApplySequenceAt(seq, static_cast<int32_t>(at), 0);
        if (seq[1] == SEQ_HIT_START) m_hits.push_back(0);
      }
      m_state |= BOXS_LOADING;
      const bool taken =
          contents->TakeLoadedText(QString::fromUtf8(shown.data(), static_cast<qsizetype>(shown.size())));
      m_state &= ~BOXS_LOADING;
      if (taken) {
        WalkIntoContents(shown, true, false);
        contents->SelectAndScroll(0, 0, 0);
        contents->NoteLoad(wasMarked ? std::string_view(unmarked) : value, format);
        return 1;
      }
    }
  }
  // What follows replaces the whole document, whose signals may reach the
  // value: the texts are copies from here on.
  const std::string loaded = !noted ? std::string() : wasMarked ? std::move(unmarked) : std::string(value);
  std::string text = wasMarked ? std::move(marked) : std::string(value);
  contents->DropTakenText();
  ClearSequenceOffsets();
  m_state |= BOXS_LOADING;
  contents->LockRedraw(true);
  contents->SuspendLayout(true);
  // Text that goes in through the walk replaces the old text as it goes
  // in: one edit of the document where clearing it first made two.
  const bool replace = !text.empty() && !rich;
  if (replace) {
    contents->SetSelection(0, -1);
    m_entryMarks.clear();
    contents->SetModified(false);
  } else {
    ClearContents(false);
  }
  m_hits.clear();
  const auto done = [&](int answer) {
    // The caret at the start, where typing takes the box's own format.
    contents->SelectAndScroll(0, 0, 0);
    contents->SuspendLayout(false);
    contents->SetModified(false);
    m_state &= ~BOXS_LOADING;
    contents->LockRedraw(false);
    if (noted) contents->NoteLoad(loaded, format);
    return answer;
  };
  if (text.empty()) return done(0);

  if (rich) {
    contents->StreamInRtf(QByteArray::fromStdString(text));
    return done(1);
  }

  MarkFirstEntry(*this, text);
  WalkIntoContents(text, true, true, true);
  if (m_viewFlags & BOXV_DETECT_URLS) contents->DetectUrls();
  return done(1);
}

int CDisplayBox::ReloadWithoutMarks() {
  // The box is not sized to the text while half of it is in.
  const uint32_t loading = m_state & BOXS_LOADING;
  m_state |= BOXS_LOADING;
  CBoxContents* contents = Contents();
  if (contents) contents->SuspendLayout(true);
  ClearContents(false);
  ClearSequenceOffsets();
  const std::string* data = GetValueData();
  int answer = 0;
  if (contents && contents->Exists() && data && !data->empty()) {
    if (HasForcedValue() && !(m_viewFlags & BOXV_RICH_AS_TEXT) && (m_type == BOXT_FIELD || m_type == BOXT_RICH_TEXT)) {
      contents->StreamInRtf(QByteArray::fromStdString(*data));
    } else {
      // Printed and written, the first entry is marked as on the screen.
      std::string marked;
      if (MarkFirstEntry(*this, marked)) data = &marked;
      WalkIntoContents(*data, false);
    }
    contents->SetSelection(0, 0);
    answer = 1;
  }
  if (contents) contents->SuspendLayout(false);
  m_state = (m_state & ~BOXS_LOADING) | loading;
  return answer;
}

void CDisplayBox::WalkIntoContents(std::string_view text, bool marks, bool insert, bool replaceAll) {
  CBoxContents* contents = Contents();
  const char32_t mark = EntryMarkChar();
  if (insert && !replaceAll) contents->SetSelection(0, 0);
  bool replaced = false;  // the selected old text is gone
  std::string pending;  // characters not yet in the control (only when they go in)
  if (insert) pending.reserve(text.size());
  int32_t position = 0;  // in the control, counting what is pending
  int32_t offset = 0;    // characters of the value text
  const auto flush = [&] {
    if (pending.empty()) return;
    if (insert)
      contents->ReplaceSelection(QString::fromUtf8(pending.data(), static_cast<qsizetype>(pending.size())), false);
    replaced = true;
    pending.clear();
  };
  // A run of ASCII without a sequence's start, a CR or the entry mark is a
  // character and a control unit a byte, with nothing to record: taken at
  // once.
  const auto start = static_cast<unsigned char>(kSequenceStart);
  const unsigned char asciiMark = mark < 0x80 ? static_cast<unsigned char>(mark) : start;
  for (size_t at = 0; at < text.size();) {
    const size_t run = at + PlainRun(text.substr(at), start, '\r', asciiMark);
    if (run > at) {
      if (insert) pending.append(text.substr(at, run - at));
      position += static_cast<int32_t>(run - at);
      offset += static_cast<int32_t>(run - at);
      at = run;
      continue;
    }
    const unsigned char byte = static_cast<unsigned char>(text[at]);
    FRMSEQUENCE seq;
    if (byte == static_cast<unsigned char>(kSequenceStart) && frmParseSequenceAtByte(text, at, seq) == 0) {
      flush();
      ApplySequenceAt(seq, offset, position);
      if (marks && seq[1] == SEQ_HIT_START) m_hits.push_back(position);
      at += kSequenceLength;
      offset += static_cast<int32_t>(kSequenceLength);
      continue;
    }
    if (byte == '\r' && at + 1 < text.size() && text[at + 1] == '\n') {
      // The control ends a line at the line feed alone.
      ++at;
      ++offset;
      continue;
    }
    size_t next = at;
    char32_t ch = byte;
    if (byte < 0x80)
      ++next;
    else
      ch = uNextChar(text, next);
    if (marks && ch == mark) AddEntryMark(position - 1);
    if (insert) pending.append(text.substr(at, next - at));
    position += ControlUnits(ch);
    ++offset;
    at = next;
  }
  flush();
  // A text of formatting sequences alone put nothing in: the old text goes.
  if (insert && replaceAll && !replaced) contents->ReplaceSelection(QString(), true);
  // Text typed later takes the box's own format again.
  contents->SetInsertionFormat(m_fontUse);
}

void CDisplayBox::ApplySequenceAt(const FRMSEQUENCE& seq, int32_t textOffset, int32_t controlPosition) {
  if (CBoxContents* contents = Contents()) {
    switch (seq[1]) {
      case SEQ_HIT_START:
      case SEQ_FONT_CHANGE:
        contents->SetInsertionFormat(static_cast<uint16_t>(frmGetSequenceNumber(seq)));
        break;
      case SEQ_HIT_END:
        contents->SetInsertionFormat(static_cast<uint16_t>(frmGetSequenceNumber(seq, kSequenceField1)));
        break;
      default:
        break;  // treatments change nothing on the screen
    }
  }
  AddSequenceOffset(textOffset, controlPosition);
}

void CDisplayBox::ClearContents(bool modified) {
  CBoxContents* contents = Contents();
  if (!contents || !contents->Exists()) return;
  contents->SetSelection(0, -1);
  contents->ReplaceSelection(QString(), true);
  m_entryMarks.clear();
  contents->SetModified(modified);
}

void CDisplayBox::AddSequenceOffset(int32_t textOffset, int32_t controlPosition) {
  m_sequenceOffsets.push_back({textOffset, controlPosition});
}

int CDisplayBox::GetSequenceOffset(size_t n, int32_t& textOffset, int32_t& controlPosition) const {
  if (n >= m_sequenceOffsets.size()) return 0;
  textOffset = m_sequenceOffsets[n].textOffset;
  controlPosition = m_sequenceOffsets[n].controlPosition;
  return 1;
}
