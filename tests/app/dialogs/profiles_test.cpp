// Named profiles in a real textbase's settings file: numbering, overwrite,
// deletion and reading back, the limits, and the Manage Profiles page in
// an option sheet.
#include <QComboBox>

#include "app/dialogs/profile_store.h"
#include "app/dialogs/profiled_sheet.h"
#include "engine/dbctx.h"
#include "platform/framework/dlg_items.h"
#include "platform/profile/private_profile.h"
#include "tests/app/dialogs/dialogs_fixture.h"
#include "tests/engine/textbase_fixture.h"

namespace {

using testing_support::DialogsTest;

// Profiles live in numbered sections of one settings file, Export_Desc_1 and up, each with a name
// and the record's own keys, and Export_Desc_Profiles holds the count. CProfileStore saves and
// recalls them through the ExportRecord, which reads or writes its key in whichever section it is
// told. The tests also read and write the file directly, to set up odd states and to see what was
// stored, and a second store on the same file shows what lasts. In the last test a sheet carries
// the delimiter between the record and its page while the Manage Profiles page works the store.
constexpr char kPrefix[] = "Export_Desc";

// An option record with one key; a delimiter "bad" cannot be loaded.
class ExportRecord : public CParamManager {
 public:
  std::string delimiter = ",";
  void SetDefaults() override { delimiter = ","; }
  void Load(CDBCtx& ctx, const std::string& section) override {
    const std::string value = GetPrivateProfileString(section, "Export_Delimiter", ",", fwTextbaseSettingsFile(ctx));
    // Thrown before the member is assigned, so a failed load leaves the record's delimiter as it
    // was.
    if (value == "bad") throw std::runtime_error("unreadable profile");
    delimiter = value;
  }
  void Save(CDBCtx& ctx, const std::string& section) override {
    WritePrivateProfileString(section, "Export_Delimiter", delimiter.c_str(), fwTextbaseSettingsFile(ctx));
  }
};

class Profiles : public DialogsTest {
 protected:
  void SetUp() override {
    ASSERT_TRUE(tb.Create());
    ASSERT_EQ(tb.Open(dbctx), ST_OK);
    // The path is asked of dbctx, so the textbase is opened first.
    file = fwTextbaseSettingsFile(dbctx);
  }
  void TearDown() override { dbCloseTextbase(dbctx); }
  std::string Read(const std::string& section, const std::string& key) {
    // The default tells a missing key apart from one that is there but empty.
    return GetPrivateProfileString(section, key, "<none>", file);
  }
  void Write(const std::string& section, const std::string& key, const std::string& value) {
    // This ASSERT leaves only the helper: the failure is recorded, but the calling test goes on.
    ASSERT_TRUE(WritePrivateProfileString(section, key.c_str(), value.c_str(), file));
  }
  std::vector<std::string> Names(const CProfileStore& store) {
    std::vector<std::string> names;
    for (const auto& [name, number] : store.GetProfiles()) names.push_back(name + "=" + std::to_string(number));
    return names;
  }

  testing_support::TextbaseFixture tb;
  CDBCtx dbctx;
  std::string file;
  ExportRecord record;
};

TEST_F(Profiles, SaveTakesTheFirstFreeNumberAndOverwritesInPlace) {
  EXPECT_EQ(file, tb.dir().file("user-a/books.tbs"));
  // The stored count is 2 while the numbers in use are 1 and 3, so the store must find a profile
  // whose number is above the count. The gap at 2 is then the first free number, and filling it
  // raises the count to 3.
  Write("Export_Desc_Profiles", "Export_Desc_Count", "2");
  Write("Export_Desc_1", "Export_Desc_Name", "Monthly");
  Write("Export_Desc_3", "Export_Desc_Name", "Yearly");
  CProfileStore store(kPrefix, dbctx, record);
  EXPECT_EQ(Names(store), (std::vector<std::string>{"Monthly=1", "Yearly=3"}));

  record.delimiter = ";";
  EXPECT_EQ(store.SaveProfile("Weekly"), 2);
  EXPECT_EQ(Read("Export_Desc_2", "Export_Desc_Name"), "Weekly");
  EXPECT_EQ(Read("Export_Desc_2", "Export_Delimiter"), ";");
  EXPECT_EQ(Read("Export_Desc_Profiles", "Export_Desc_Count"), "3");
  EXPECT_EQ(store.GetCurrentName(), "Weekly");

  record.delimiter = "|";
  // A known name keeps its number and its section gets the new settings; the count does not
  // change.
  EXPECT_EQ(store.SaveProfile("Monthly"), 1);
  EXPECT_EQ(Read("Export_Desc_1", "Export_Delimiter"), "|");
  EXPECT_EQ(Read("Export_Desc_Profiles", "Export_Desc_Count"), "3");
  EXPECT_EQ(store.GetCount(), 3);
}

TEST_F(Profiles, DeletedProfilesStayGoneWhenReadAgain) {
  CProfileStore store(kPrefix, dbctx, record);
  // With no profiles at all the answer is 0; an unknown name among existing ones gives -1, as a
  // later test shows.
  EXPECT_EQ(store.LoadProfile("Monthly"), 0) << "no profiles yet";
  for (const char* name : {"Monthly", "Weekly", "Yearly"}) ASSERT_GT(store.SaveProfile(name), 0);
  EXPECT_EQ(store.DeleteProfile("Weekly"), 1);
  EXPECT_EQ(store.DeleteProfile("Weekly"), 0);
  EXPECT_EQ(Read("Export_Desc_2", "Export_Desc_Name"), "<none>");
  EXPECT_EQ(Read("Export_Desc_Profiles", "Export_Desc_Count"), "3") << "written by the next save";

  // The file still says 3 although two profiles are left. The new store counts what it finds,
  // keeps 1 and 3 as they were, and gives the freed 2 to the next name.
  CProfileStore again(kPrefix, dbctx, record);
  EXPECT_EQ(Names(again), (std::vector<std::string>{"Monthly=1", "Yearly=3"}));
  EXPECT_EQ(again.GetCount(), 2);
  EXPECT_EQ(again.SaveProfile("Daily"), 2);
  EXPECT_EQ(Read("Export_Desc_Profiles", "Export_Desc_Count"), "3");
}

TEST_F(Profiles, LoadAnswersTheNumberOrWhyNot) {
  CProfileStore store(kPrefix, dbctx, record);
  record.delimiter = "\\t";
  ASSERT_EQ(store.SaveProfile("Tabs"), 1);
  Write("Export_Desc_2", "Export_Desc_Name", "Broken");
  Write("Export_Desc_2", "Export_Delimiter", "bad");
  // "Broken" was put in the file behind the first store's back, so a fresh store is needed to find
  // it.
  CProfileStore reread(kPrefix, dbctx, record);
  reread.SetCurrentName("Tabs");

  // Changed after the save, so the last check shows that loading really put the stored value back.
  record.delimiter = ",";
  EXPECT_EQ(reread.LoadProfile("Nothing"), -1);
  // The record's exception becomes -2. Neither failure changes the current name or drops the
  // profile from the count.
  EXPECT_EQ(reread.LoadProfile("Broken"), -2);
  EXPECT_EQ(reread.GetCurrentName(), "Tabs");
  EXPECT_EQ(reread.GetCount(), 2);
  EXPECT_EQ(reread.LoadProfile("Tabs"), 1);
  EXPECT_EQ(record.delimiter, "\\t");
}

TEST_F(Profiles, NamesAndNumbersHaveTheirLimits) {
  // A stored name is read only up to 99 characters, which makes 99 the longest name that can be
  // saved and found again.
  Write("Export_Desc_7", "Export_Desc_Name", std::string(120, 'n'));
  CProfileStore store(kPrefix, dbctx, record);
  EXPECT_EQ(Names(store), std::vector<std::string>{std::string(99, 'n') + "=7"});
  EXPECT_EQ(store.SaveProfile(std::string(100, 'm')), -1) << "it would be read back as another name";
  EXPECT_EQ(store.SaveProfile(""), -1);
  EXPECT_EQ(store.SaveProfile(std::string(99, 'm')), 1);

  // Two profiles exist already, so the loop adds "Profile 2" to "Profile 99" and stops at 100.
  for (int n = 2; store.GetCount() < CProfileStore::kMostProfiles; ++n)
    ASSERT_GT(store.SaveProfile("Profile " + std::to_string(n)), 0);
  // The whole file is compared, so a refused save may not change even the count.
  const std::string before = testing_support::readFile(file);
  EXPECT_EQ(store.SaveProfile("One too many"), -1);
  EXPECT_EQ(testing_support::readFile(file), before);
  // Number 7 is taken from the start, so "Profile 7" gets 8 and "Profile 50" gets 51; the number
  // has to be asked for, not read off the name.
  EXPECT_EQ(store.SaveProfile("Profile 50"), store.NumberOf("Profile 50")) << "an existing one is still overwritten";
  CProfileStore reread(kPrefix, dbctx, record);
  EXPECT_EQ(reread.GetCount(), 100);
}

// An export sheet: a format page and the Manage Profiles page.
class FormatPage : public CPropertyPage {
 public:
  FormatPage() : CPropertyPage(9203) {}
  QString delimiter;

 protected:
  // Moves the text between control 1100 and the member, in the direction pDX gives.
  void DoDataExchange(CDataExchange* pDX) override { DDX_Text(pDX, 1100, delimiter); }
};

class ExportSheet : public CProfiledSheet {
 public:
  ExportSheet(ExportRecord& record, CProfileStore& store)
      : CProfiledSheet(QStringLiteral("Export")), record_(record), manage(*this, store) {
    // The order of adding sets the page numbers used below: 0 for the format page, 1 for Manage
    // Profiles.
    AddPage(&format);
    AddPage(&manage);
  }
  // Fills only the page's member; the control gets it when the page exchanges its data.
  void DataToPages() override { format.delimiter = QString::fromStdString(record_.delimiter); }
  void PagesToData() override { record_.delimiter = format.delimiter.toStdString(); }

  ExportRecord& record_;
  FormatPage format;
  CManageProfilesDialog manage;
};

TEST_F(Profiles, ManageProfilesPageSavesRecallsAndDeletes) {
  CProfileStore store(kPrefix, dbctx, record);
  ExportSheet sheet(record, store);
  sheet.DataToPages();
  platform::DialogResponder dialogs;
  dialogs.then<ExportSheet>([&](ExportSheet& dlg) {
    CWnd& page = dlg.manage;
    auto enabled = [&](int id) { return page.GetDlgItem(id)->IsWindowEnabled(); };
    // The record does not have this text yet. It can reach the file only if saving a profile first
    // collects the pages, which the read of Export_Delimiter below checks.
    platform::Type(dlg.format, 1100, ";");
    dlg.SetActivePage(1);  // the page is made when first shown
    auto* combo = qobject_cast<QComboBox*>(framework::FindControl(page.GetWidget(), 1001));
    ASSERT_NE(combo, nullptr);
    // A textbase with no settings file: nothing to save over or delete.
    EXPECT_EQ(combo->count(), 0);
    EXPECT_FALSE(enabled(1002));
    EXPECT_FALSE(enabled(1007));
    EXPECT_FALSE(enabled(1003));
    // Button 1003 saves under the name in box 1005 and is enabled only while there is one; a save
    // empties the box, which turns the button off again.
    platform::Type(page, 1005, "Semicolons");
    EXPECT_TRUE(enabled(1003));
    platform::Press(page, 1003);
    EXPECT_EQ(page.GetDlgItemText(1005), "");
    EXPECT_FALSE(enabled(1003));
    EXPECT_EQ(combo->currentText(), "Semicolons");
    EXPECT_TRUE(enabled(1002));
    EXPECT_TRUE(enabled(1007));
    EXPECT_TRUE(dlg.manage.JustSavedAsNew());
    EXPECT_EQ(Read("Export_Desc_1", "Export_Delimiter"), ";");

    dlg.SetActivePage(0);
    platform::Type(dlg.format, 1100, "|");
    dlg.SetActivePage(1);
    platform::Type(page, 1005, "Pipes");
    platform::Press(page, 1003);
    ASSERT_EQ(combo->count(), 2);
    // "Pipes" was saved second but is listed first, so rows do not follow the profile numbers and
    // are looked up by text.
    EXPECT_EQ(combo->itemText(0), "Pipes");

    // Choosing a profile shows its settings on the pages.
    platform::Choose(page, 1001, combo->findText("Semicolons"));
    // The page last held "|", so the semicolon shows that the recalled record was sent back to the
    // page.
    EXPECT_EQ(dlg.format.GetDlgItemText(1100), ";");
    EXPECT_EQ(store.GetCurrentName(), "Semicolons");

    // The answers are used in order: the first press of Delete gets No, the second Yes.
    boxes.answer(IDNO).answer(IDYES);
    platform::Press(page, 1007);
    EXPECT_EQ(LastBox(), "Please confirm deleting profile 'Semicolons'");
    EXPECT_EQ(combo->count(), 2) << "No keeps it";
    platform::Press(page, 1007);
    EXPECT_EQ(combo->count(), 1);
    EXPECT_EQ(Read("Export_Desc_1", "Export_Desc_Name"), "<none>");

    // OK with a name typed and not saved asks first; No stays.
    platform::Type(page, 1005, "Unsaved");
    // The first OK gets No and the sheet stays open; the second gets Yes and closes it.
    boxes.answer(IDNO).answer(IDYES);
    platform::Press(dlg, IDOK);
    EXPECT_EQ(LastBox(), "Warning: If you continue, the 'Unsaved' profile will NOT be saved. Do you want to continue?");
    EXPECT_TRUE(dlg.GetWidget()->isVisible());
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(sheet.DoModal(), IDOK);
  // An unknown name has number 0, so the typed name was dropped. "Pipes" still has number 2, as
  // deleting profile 1 does not renumber the others.
  EXPECT_EQ(store.NumberOf("Unsaved"), 0);
  EXPECT_EQ(Names(store), std::vector<std::string>{"Pipes=2"});
}

}  // namespace
