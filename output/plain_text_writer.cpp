// The plain-text report writer.
#include "output/plain_text_writer.h"

#include <algorithm>

#include "engine/util.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/persistent_view_helper.h"

namespace {

// A box's answers (CBox::WriteText). A box that starts lower (a display
// box whose top is below the line) has nothing above its top.
constexpr int kStartsLower = 1;
constexpr int kNothingLeft = 3;

}  // namespace

CPlainTextWriter::CPlainTextWriter(CPersistentViewHelper& helper, const TEXTGRID& grid, int32_t recordSpacing,
                                   Target target)
    : m_helper(helper), m_grid(grid), m_spacing(recordSpacing), m_target(target) {
  m_grid.tabular = helper.m_layoutKind == LAYOUT_TABULAR;
}

void CPlainTextWriter::ClearLine() { m_line.clear(); }

const std::string& CPlainTextWriter::FinishLine() {
  size_t length = m_line.size();
  while (length > 0 && m_line[length - 1] == U' ') --length;
  // Only blanks are taken off at the left: a box never writes left of its
  // own edge, but the grid is not cut into text.
  const size_t grid = std::min<size_t>(static_cast<size_t>(std::max(0, m_leftColumn)), length);
  size_t start = 0;
  while (start < grid && m_line[start] == U' ') ++start;
  // Most of a line is ASCII: copied a byte a character until the first
  // character that is not.
  size_t i = start;
  while (i < length && m_line[i] < 0x80) ++i;
  m_out.resize(i - start);
  std::transform(m_line.begin() + static_cast<std::ptrdiff_t>(start), m_line.begin() + static_cast<std::ptrdiff_t>(i),
                 m_out.begin(), [](char32_t c) { return static_cast<char>(c); });
  for (; i < length; ++i) {
    const char32_t c = m_line[i];
    if (c < 0x80)
      m_out += static_cast<char>(c);
    else
      uAppendChar(m_out, c);
  }
  m_out += m_target == Target::Clipboard ? "\n" : "\r\n";
  return m_out;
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
  // (it is hidden, empty, or above the line): it is not asked again. A box
  // that starts lower is not asked again before the line of its top.
  const auto& all = boxes->Boxes();
  m_asking.clear();
  for (size_t i = 0; i < all.size(); ++i) m_asking.push_back({i, 0});
  for (int y = 0;; y += m_grid.lineHeight) {
    ClearLine();
    size_t kept = 0;
    for (const Asked asked : m_asking) {
      CBox& box = *all[asked.box];
      if (box.IsDeleted()) continue;
      int from = asked.from;
      if (y >= from) {
        const int answer = box.WriteText(m_grid, y, m_line);
        if (answer == kNothingLeft) continue;
        if (answer == kStartsLower) from = box.m_boxRect.top;
      }
      m_asking[kept++] = {asked.box, from};
    }
    m_asking.resize(kept);
    if (kept == 0) return true;
    const std::string& line = FinishLine();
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
