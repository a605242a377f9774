// The plain-text report writer.
#include "output/plain_text_writer.h"

#include "engine/util.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/persistent_view_helper.h"

namespace {

constexpr int kNothingLeft = 3;

}  // namespace

CPlainTextWriter::CPlainTextWriter(CPersistentViewHelper& helper, const TEXTGRID& grid, int32_t recordSpacing,
                                   Target target)
    : m_helper(helper), m_grid(grid), m_spacing(recordSpacing), m_target(target) {
  m_grid.tabular = helper.m_layoutKind == LAYOUT_TABULAR;
}

void CPlainTextWriter::ClearLine() { m_line.clear(); }

std::string CPlainTextWriter::FinishLine() const {
  const size_t end = m_line.find_last_not_of(U' ');
  const size_t length = end == std::u32string::npos ? 0 : end + 1;
  // Only blanks are taken off at the left: a box never writes left of its
  // own edge, but the grid is not cut into text.
  size_t start = std::min<size_t>(static_cast<size_t>(std::max(0, m_leftColumn)), length);
  const size_t text = m_line.find_first_not_of(U' ');
  if (text != std::u32string::npos) start = std::min(start, text);
  std::string line;
  line.reserve(length - start + 2);
  for (size_t i = start; i < length; ++i) {
    const char32_t c = m_line[i];
    if (c < 0x80)
      line += static_cast<char>(c);
    else
      uAppendChar(line, c);
  }
  line += m_target == Target::Clipboard ? "\n" : "\r\n";
  return line;
}

int32_t CPlainTextWriter::SpacingLines() const {
  if (m_grid.lineHeight <= 0) return 0;
  // The spacing in whole lines, the nearest count; records of a form that
  // is not tabular are parted by one empty line at least.
  const int32_t lines = (std::max(0, m_spacing) + m_grid.lineHeight / 2) / m_grid.lineHeight;
  return m_grid.tabular ? lines : std::max(1, lines);
}

bool CPlainTextWriter::WriteRecord(bool first, const LineSink& sink) {
  CBoxList* boxes = m_helper.GetBoxList(BOXLIST_RECORD);
  if (m_leftColumn < 0 && boxes) {
    int left = -1;
    for (const auto& box : boxes->Boxes())
      if (!box->IsDeleted()) {
        const int column = m_grid.Column(box->m_boxRect.left);
        left = left < 0 ? column : std::min(left, column);
      }
    m_leftColumn = std::max(0, left);
  }
  const std::string_view empty = m_target == Target::Clipboard ? "\n" : "\r\n";
  if (!first)
    for (int32_t i = 0; i < SpacingLines(); ++i)
      if (!sink(empty)) return false;
  if (first && m_grid.tabular && m_helper.HeadingHeight() > 0 && boxes) {
    ClearLine();
    for (const auto& box : boxes->Boxes())
      if (!box->IsDeleted()) box->WriteText(m_grid, -1, m_line);
    if (!sink(FinishLine())) return false;
  }
  if (!boxes || boxes->Empty()) return true;
  // Empty lines above a record's first text and below its last are the
  // boxes' room, not text: only those between texts are kept (in a file).
  bool started = false;
  int32_t emptyLines = 0;
  // A box with nothing left at one line has nothing at any line below it
  // (it is hidden, empty, or above the line): it is not asked again.
  const auto& all = boxes->Boxes();
  m_finished.assign(all.size(), 0);
  for (int y = 0;; y += m_grid.lineHeight) {
    ClearLine();
    bool more = false;
    for (size_t i = 0; i < all.size(); ++i) {
      if (m_finished[i] || all[i]->IsDeleted()) continue;
      if (all[i]->WriteText(m_grid, y, m_line) == kNothingLeft) m_finished[i] = 1;
      else more = true;
    }
    if (!more) return true;
    const std::string line = FinishLine();
    if (line == empty) {
      if (started && m_target == Target::File) ++emptyLines;
    } else {
      for (; emptyLines > 0; --emptyLines)
        if (!sink(empty)) return false;
      started = true;
      if (!sink(line)) return false;
    }
    if (m_grid.lineHeight <= 0) return true;
  }
}
