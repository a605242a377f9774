// The plain-text report writer.
#include "output/plain_text_writer.h"

#include "engine/util.h"
#include "forms/box.h"
#include "forms/box_list.h"
#include "forms/persistent_view_helper.h"

namespace {

constexpr int kNothingLeft = 3;

}  // namespace

CPlainTextWriter::CPlainTextWriter(CPersistentViewHelper& helper, const TEXTGRID& grid, int32_t recordSpacing)
    : m_helper(helper), m_grid(grid), m_spacing(recordSpacing) {
  m_grid.tabular = helper.m_layoutKind == LAYOUT_TABULAR;
}

void CPlainTextWriter::ClearLine() { m_line.clear(); }

std::string CPlainTextWriter::FinishLine() const {
  const size_t end = m_line.find_last_not_of(U' ');
  const size_t length = end == std::u32string::npos ? 0 : end + 1;
  std::string line;
  line.reserve(length + 2);
  for (size_t i = 0; i < length; ++i) uAppendChar(line, m_line[i]);
  line += "\r\n";
  return line;
}

bool CPlainTextWriter::WriteRecord(bool first, const LineSink& sink) {
  CBoxList* boxes = m_helper.GetBoxList(BOXLIST_RECORD);
  if (!first && m_grid.lineHeight > 0)
    for (int32_t i = 0; i < m_spacing / m_grid.lineHeight; ++i)
      if (!sink("\r\n")) return false;
  if (first && m_grid.tabular && m_helper.HeadingHeight() > 0 && boxes) {
    ClearLine();
    for (const auto& box : boxes->Boxes())
      if (!box->IsDeleted()) box->WriteText(m_grid, -1, m_line);
    if (!sink(FinishLine())) return false;
  }
  if (!boxes || boxes->Empty()) return true;
  for (int y = 0;; y += m_grid.lineHeight) {
    ClearLine();
    bool more = false;
    for (const auto& box : boxes->Boxes())
      if (!box->IsDeleted() && box->WriteText(m_grid, y, m_line) != kNothingLeft) more = true;
    if (!more) return true;
    if (!sink(FinishLine())) return false;
    if (m_grid.lineHeight <= 0) return true;
  }
}
