// The RTF report writer: the document head (font and colour tables from
// the form's font uses, the page in twips), then each record of a report
// form: a tabular form as table rows, any other form box by box in reading
// order, boxes side by side as the cells of a row, labels as paragraphs of
// their own (or cells before their boxes), each box's text from
// CBox::WriteRtf. Text leaves as 7-bit RTF (other characters as \uN?).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "forms/form_records.h"
#include "forms/report_output.h"

class CBox;
class CPersistentViewHelper;

class CRtfReportWriter : public CRtfSink {
 public:
  using Out = std::function<void(std::string_view text)>;

  // `screenPpiY`: the resolution the form's font heights are in.
  CRtfReportWriter(CPersistentViewHelper& helper, int screenPpiY, Out out);

  // "{\rtf1..." with the font table, colour table, page and, for a tabular
  // form, its heading row.
  void WriteHead();
  // The record the helper has loaded.
  void WriteRecord();
  // The space between records, as an empty paragraph of that height.
  void WriteSpacer(int32_t pixels);
  // "}".
  void WriteEnd();

  void Write(std::string_view text) override { m_out(text); }
  // "\plain\f<i+1>\fs<half points>..." for font use i.
  void WriteFontChange(uint16_t fontUse) override;

  // The word of a font family (the pitch-and-family byte's upper bits):
  // "roman ", "swiss ", "modern ", "script ", "decor ", else "nil ".
  static const char* FamilyWord(uint8_t pitchAndFamily);

 private:
  int32_t TwipsX(int32_t pixels) const;
  int32_t TwipsY(int32_t pixels) const;
  std::vector<CBox*> RecordBoxes() const;
  // The font use of a box's label font (kNoFontUse when none).
  uint16_t LabelFontUse(const CBox& box) const;
  // "\r\n\trowd\trleft<x>" and a cell per box (a label left of its box
  // takes a cell of its own when `labelCells`).
  std::string RowDefinition(const std::vector<CBox*>& boxes, bool borders, bool labelCells) const;
  void WriteTabularRecord();
  void WriteFlowingRecord();
  void WriteFlowingBox(CBox& box, bool inRow, bool moreInRow);
  // The text width: the page less its margins (a label form keeps its
  // right margin), in pixels.
  int32_t TextWidth() const;
  // The form's page set-up in its own units; a form without a page of its
  // own (no width or height) takes the printer's sheet, else the form
  // defaults' page, with the defaults' margins when it sets none.
  PAGESETUP Page() const;

  CPersistentViewHelper& m_helper;
  int m_screenPpiY;
  // The words of font changes written, kept with what they were made of:
  // a record switches among a few fonts many times.
  struct FontWords {
    uint16_t fontUse;
    LOGFONT font;
    std::string words;
  };
  std::vector<FontWords> m_fontWords;
  Out m_out;
  std::string m_recordRow;  // a tabular form's row definition for records
};
