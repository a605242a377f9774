// Settings kept with a textbase's structure and changed on their own: the
// spelling settings, the default update mode; and a menu-screen line's
// forms taken as one session's current forms.
#include <gtest/gtest.h>

#include "engine/header.h"
#include "engine/menuline.h"
#include "engine/objects.h"
#include "engine/records.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::TextbaseFixture;

class HeaderSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(db), ST_OK);
  }
  CDBHeader& H() { return *db.engPrimaryDBh(); }
  void Reopen() {
    dbCloseTextbase(db);
    ASSERT_EQ(tb.Open(db), ST_OK);
  }
  TextbaseFixture tb;
  CDBCtx db;
};

TEST_F(HeaderSettings, SpellingSettingsHaveDefaultsAndAreStored) {
  EXPECT_FALSE(H().SCSettingsRead());
  ASSERT_EQ(H().ReadSCSettings(), ST_OK);
  ASSERT_EQ(H().spelling.size(), SC_BLOCK_SIZE);
  // Defaults: Text fields checked (Title, Author, Notes), the others skipped.
  EXPECT_EQ(H().spelling[0], 0);
  EXPECT_EQ(H().spelling[2], SC_SKIP);  // Year
  EXPECT_EQ(H().spelling[4], SC_SKIP);  // Record ID
  EXPECT_EQ(H().spelling[SC_AS_YOU_TYPE], 1);

  H().DefaultSCSettings(CDBHeader::SCDEF_SKIP_ALL);
  H().spelling[SC_LANGUAGE] = 7;
  H().spelling[SC_AS_YOU_TYPE] = 0;
  ASSERT_EQ(H().WriteSCSettings(), ST_OK);
  Reopen();
  ASSERT_EQ(H().ReadSCSettings(), ST_OK);
  EXPECT_EQ(H().spelling[0], SC_SKIP);
  EXPECT_EQ(H().spelling[SC_LANGUAGE], 7);
  EXPECT_EQ(H().spelling[SC_AS_YOU_TYPE], 0);
  H().DefaultSCSettings(CDBHeader::SCDEF_CHECK_ALL);
  EXPECT_EQ(H().spelling[2], 0);
  EXPECT_EQ(H().spelling[SC_LANGUAGE], 7);  // the values stay
}

TEST_F(HeaderSettings, TheDefaultModeIsStored) {
  ASSERT_EQ(H().SetDefaultMode(UPD_DEFERRED), ST_OK);
  EXPECT_EQ(H().SetDefaultMode(3), ST_FAIL);
  Reopen();
  EXPECT_EQ(H().defaultMode, UPD_DEFERRED);
  EXPECT_TRUE(H().Database().testUpdateSetting(UPD_DEFERRED));
}

TEST_F(HeaderSettings, AMenuLinesFormsAreThisSessionsCurrentForms) {
  MenuLineEx line;
  TBOBJINFO report;
  report.name = "Shelf List";
  report.flags = OBJF_PUBLIC;
  const auto packed = report.Pack();
  std::copy(packed.begin(), packed.end(), line.initial[MLINIT_REPORT].begin());
  const TBOBJINFO displayBefore = H().CurrentForms()[MLINIT_DISPLAY];
  ASSERT_EQ(tbfTBMenuOverride(db, line), ST_OK);
  EXPECT_EQ(H().CurrentForms()[MLINIT_REPORT].name, "Shelf List");
  EXPECT_EQ(H().CurrentForms()[MLINIT_DISPLAY].name, displayBefore.name);  // an empty choice changes nothing
  // Nothing is stored: the stored choices come back.
  tbfRefreshPreferences(H());
  EXPECT_NE(H().CurrentForms()[MLINIT_REPORT].name, "Shelf List");
}

}  // namespace
