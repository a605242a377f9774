// Stored dates shown in a form with a date format: the textbase's own rules
// read the value, the reading user's locale writes it.
#include <gtest/gtest.h>

#include "engine/header.h"
#include "engine/intl.h"
#include "engine/objects.h"
#include "forms/form_definition.h"
#include "tests/forms/window_fixture.h"

namespace formtest {
namespace {

// One box of the Date Added field in a date format, one more that omits
// the text after the date.
std::vector<uint8_t> DatesForm() {
  FORMDEF def;
  def.form.horizontalUnits = 1;
  def.form.verticalUnits = 1;
  LOGFONT font;
  font.lfHeight = -16;
  def.form.fonts = {font, font};
  auto box = [](const char* label, uint16_t format) {
    BOXDEF b;
    b.m_type = BOXT_FIELD;
    b.m_area = BOXA_RECORD;
    b.m_anchorMode = ANCHOR_FORM;
    b.m_width = 600;
    b.m_label = label;
    FBOXITEM& item = b.m_items.emplace_back();
    item.type = ITEM_FIELD;
    item.field = 6;  // Date Added
    item.numberFlags = format;
    item.separator = "\x1F";
    return b;
  };
  def.recordBoxes = {box("Added", uint16_t{FMT_DATE} | DATEFMT_LONG_NO_DAY),
                     box("Day", uint16_t{FMT_DATE} | DATEFMT_LONG_NO_DAY | FMT_OMIT_TEXT), box("As stored", 0)};
  return frmWriteDefinition(def, 96);
}

class LocaleFiling : public WindowTest {};

TEST_F(LocaleFiling, StoredDatesShowInTheReadersLocale) {
  header().valueRules = VALUERULES{"dmy", ".", "en_GB"};  // the textbase writes its dates day first
  testing_support::TextbaseFixture::Write(db, {{"Date Added", "05/03/2024 evening\x1F" "2024-12-25 10:00:00"}}, 1);
  SaveForm("Dates", DatesForm());
  TBOBJINFO dates;
  dates.name = "Dates";
  dates.flags = OBJF_PUBLIC;
  struct Case {
    const char* reader;
    const char* added;
    const char* day;
  };
  const Case cases[] = {
      {"en_US", "\u2022 March 5, 2024 evening\n\u2022 December 25, 2024 10:00:00", "\u2022 March 5, 2024\n\u2022 December 25, 2024"},
      {"de_DE", "\u2022 5. M\xC3\xA4rz 2024 evening\n\u2022 25. Dezember 2024 10:00:00", "\u2022 5. M\xC3\xA4rz 2024\n\u2022 25. Dezember 2024"},
  };
  for (const Case& c : cases) {
    app.SetLocale(c.reader);
    auto helper = Helper();
    ASSERT_EQ(helper->OpenForm(&dates, 0), 0);
    ASSERT_EQ(helper->ShowRecord(1, 0, false), 0);
    EXPECT_EQ(Shown(*helper, "Added"), c.added) << c.reader;
    EXPECT_EQ(Shown(*helper, "Day"), c.day) << c.reader;
    EXPECT_EQ(Shown(*helper, "As stored"), "\u2022 05/03/2024 evening\n\u2022 2024-12-25 10:00:00") << c.reader;
  }
}

}  // namespace
}  // namespace formtest
