// The plain-text report writer: each record of a report form written as
// lines of a fixed-width character grid, every record-area box at its own
// columns (CBox::WriteText), trailing blanks removed, lines ended by CR LF.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "forms/report_output.h"

class CPersistentViewHelper;

class CPlainTextWriter {
 public:
  // Takes a line (with its CR LF); false stops the record.
  using LineSink = std::function<bool(std::string_view line)>;

  CPlainTextWriter(CPersistentViewHelper& helper, const TEXTGRID& grid, int32_t recordSpacing);

  // The record the helper has loaded: the empty lines of the record spacing
  // before every record but the first, a tabular form's heading line before
  // the first, then its lines. False when the sink stopped it.
  bool WriteRecord(bool first, const LineSink& sink);

 private:
  // Empties the line buffer (reused for every line; the boxes fill it).
  void ClearLine();
  // The buffer's text without trailing blanks, with CR LF.
  std::string FinishLine() const;

  CPersistentViewHelper& m_helper;
  TEXTGRID m_grid;
  int32_t m_spacing;
  std::u32string m_line;
};
