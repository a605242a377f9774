// Plain-text reports: the records of a report form written as lines of a
// fixed-width grid (fixed metrics: the 13-pixel fixed font is 6 pixels a
// column and 14 pixels a line), and the clipboard's 64K limit.
#include <gtest/gtest.h>

#include "engine/header.h"
#include "platform/framework/message_box.h"
#include "tests/output/output_fixture.h"

namespace {

using formtest::EmptyForm;
using formtest::FieldBoxDef;

class PlainTextReport : public outtest::WriteTest {
 protected:
  uint16_t Field(const char* name) { return header().FldNameToFldNo(name); }
  // A box without a label at a place of its own (hundredths of an inch).
  BOXDEF PlacedBox(const char* field, int16_t left, int16_t top, int16_t width) {
    BOXDEF box = FieldBoxDef(Field(field), "", width);
    box.m_flags = 0;
    box.m_label.clear();
    box.m_anchorMode = ANCHOR_FORM;
    box.m_left = left;
    box.m_top = top;
    return box;
  }
  std::string Write(const FORMDEF& def) {
    SaveReportForm(def);
    auto writer = Writer();
    std::unique_ptr<WRITEDESC> job(NewJob(OUTKIND_TEXT));
    EXPECT_EQ(Run(*writer, *job), 0);
    return FileText();
  }
  platform::MessageBoxResponder boxes;
};

TEST_F(PlainTextReport, BoxesSideBySideShareTheirLines) {
  FORMDEF def = EmptyForm();
  def.recordBoxes.push_back(PlacedBox("Title", 0, 0, 200));
  def.recordBoxes.push_back(PlacedBox("Author", 250, 0, 150));
  // 250 hundredths of an inch are 240 pixels: column 40. The second
  // entry of an author goes on the next line, after its mark.
  EXPECT_EQ(Write(def),
            "Dune                                    Herbert\r\n"
            "Emma                                    Austen\r\n"
            "Ulysses                                 \u2022Joyce\r\n"
            "                                        \u2022 Anon\r\n");
}

}  // namespace
