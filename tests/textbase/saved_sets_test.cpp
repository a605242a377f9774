// The document's set commands on a temporary textbase: Save Set As and
// Load Set bring the records back (without those deleted meanwhile), a set
// whose query names it cannot be saved under that name, and a save the
// engine refuses is said, not taken for done.
#include <gtest/gtest.h>

#include <QListWidget>

#include "app/dialogs/save_object_dlg.h"
#include "engine/header.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/records.h"
#include "engine/textbase.h"
#include "platform/framework/dialog_responder.h"
#include "tests/textbase/document_fixture.h"
#include "textbase/sets/ask_load_set_dlg.h"
#include "textbase/sets/saved_sets.h"
#include "textbase/sets/show_set_query_dlg.h"

namespace {

using Recnos = std::vector<int32_t>;

class SavedSets : public doctest::DocumentTest {
 protected:
  CFvarTNGDoc* OpenAll() {
    CFvarTNGDoc* doc = Open();
    if (doc) doc->OnFindAllRecords();
    return doc;
  }
  static Recnos Current(CFvarTNGDoc* doc) {
    const CTBRSet* set = doc->GetCurrentSet();
    return set && set->getRecSet() ? set->getRecSet()->Recnos() : Recnos{};
  }
  static std::optional<STOREDSET> Stored(CFvarTNGDoc* doc, const std::string& name) {
    TBOBJINFO info;
    info.name = name;
    info.flags = OBJF_PRIVATE;
    return docReadStoredSet(*doc->GetDBCtx()->engPrimaryDBh(), info);
  }
  // Save Set As with the name and description typed.
  void SaveAs(CFvarTNGDoc* doc, const QString& name, const QString& description = {}) {
    dialogs.then<CSaveObjectDlg>([&](CSaveObjectDlg& dlg) {
      platform::Type(dlg, 3078, name);
      platform::Type(dlg, 3119, description);
      platform::Press(dlg, IDOK);
    });
    doc->OnSaveSet(ID_SAVE_SET_AS);
  }

  platform::DialogResponder dialogs;
};

TEST_F(SavedSets, SaveSetAsThenLoadSetBringsTheRecordsBack) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_TRUE(doc);
  SaveAs(doc, "  All  ", "every record");
  EXPECT_EQ(doc->GetCurrentSet()->info.name, "All");
  std::optional<STOREDSET> stored = Stored(doc, "All");
  ASSERT_TRUE(stored);
  EXPECT_EQ(stored->info.description, "every record");
  EXPECT_EQ(stored->count, 3u);

  // Another set becomes current; a record of the saved set goes meanwhile.
  ASSERT_EQ(doc->RunQuery("find (Title CT dogs)", nullptr, false), 0);
  ASSERT_EQ(doc->GetDBCtx()->engPrimaryDBh()->Database().DeleteRecord(2, 0), ST_OK);
  dialogs.then<CAskLoadSetDlg>([&](CAskLoadSetDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Load Set");
    EXPECT_EQ(dlg.GetDlgItemText(3119), "every record");
    dialogs.then<CShowSetQueryDlg>([&](CShowSetQueryDlg& query) {
      EXPECT_EQ(query.GetDlgItemText(3290).toStdString(), doc->GetDBCtx()->Ctx()->QueryAllWord);
      platform::Press(query, 3070);
    });
    platform::Press(dlg, 3099);  // Show Query
    platform::Press(dlg, IDOK);
  });
  boxes.answer(IDOK);
  doc->OnLoadSet();
  EXPECT_EQ(Current(doc), (Recnos{1, 3}));
  EXPECT_EQ(doc->GetCurrentSet()->info.name, "All");
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"Removed 1 deleted or hidden records from the set."}));
  EXPECT_EQ(dialogs.pending(), 0u);
}

TEST_F(SavedSets, ASetWhoseQueryNamesItIsNotSavedUnderThatName) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_TRUE(doc);
  SaveAs(doc, "Mine");
  TBOBJINFO mine = doc->GetCurrentSet()->info;
  ASSERT_EQ(doc->RunQuery("find ({Mine}) not (Title CT dogs)", &mine, false), 0);
  ASSERT_EQ(doc->GetCurrentSet()->info.name, "Mine");

  boxes.answer(IDOK);
  doc->OnSaveSet(ID_SAVE_SET);
  EXPECT_EQ(Boxes(),
            (std::vector<std::string>{"Cannot save set 'Mine' because its query references a set with the same name."}));
  EXPECT_EQ(Stored(doc, "Mine")->count, 3u);

  SaveAs(doc, "Other");
  EXPECT_EQ(Boxes().size(), 1u);
  ASSERT_TRUE(Stored(doc, "Other"));
  EXPECT_EQ(Stored(doc, "Other")->count, 2u);
  EXPECT_EQ(doc->GetCurrentSet()->info.name, "Other");
}

TEST_F(SavedSets, ASaveAnotherSessionRefusesIsSaidAndChangesNothing) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_TRUE(doc);
  SaveAs(doc, "Locked");
  TBOBJINFO locked = doc->GetCurrentSet()->info;
  ASSERT_EQ(doc->RunQuery("find (Title CT dogs)", &locked, false), 0);

  CDBCtx other;
  ASSERT_EQ(tb.Open(other, 0, "books", {}, &app.Context()), ST_OK);
  ASSERT_EQ(acfLockObject(*other.engPrimaryDBh(), locked, OBJLOCK_CHANGE), ST_OK);
  boxes.answer(IDOK);
  doc->OnSaveSet(ID_SAVE_SET);
  EXPECT_EQ(Boxes().size(), 1u);
  EXPECT_EQ(Stored(doc, "Locked")->count, 3u);
  EXPECT_FALSE(doc->GetDBCtx()->ErrorDesc().Pending());
  acfUnlockObject(*other.engPrimaryDBh(), locked);
  dbCloseTextbase(other);

  doc->OnSaveSet(ID_SAVE_SET);
  EXPECT_EQ(Stored(doc, "Locked")->count, 1u);
  EXPECT_EQ(Boxes().size(), 1u);
}

TEST_F(SavedSets, SaveSetAsksForTheNameOfASetThatHasNone) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_TRUE(doc);
  dialogs.then<CSaveObjectDlg>([](CSaveObjectDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Save Set As");
    EXPECT_EQ(dlg.IsDlgButtonChecked(3158), 1);  // a new set is the user's own
    platform::Press(dlg, IDOK);                  // no name: refused
    platform::Type(dlg, 3078, "A{b");
    platform::Press(dlg, IDOK);
    platform::Type(dlg, 3078, "basic record form");
    platform::Press(dlg, IDOK);
    platform::Press(dlg, IDCANCEL);
  });
  boxes.answer(IDOK).answer(IDOK).answer(IDOK);
  doc->OnSaveSet(ID_SAVE_SET);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"You have not typed anything in this box yet.",
                                               "Set name cannot contain '{' or '}'.",
                                               "The Basic names are reserved and cannot be used."}));
  EXPECT_TRUE(doc->GetCurrentSet()->info.name.empty());
}

TEST_F(SavedSets, LoadSetWithNoSavedSetsSaysSo) {
  CFvarTNGDoc* doc = OpenAll();
  ASSERT_TRUE(doc);
  boxes.answer(IDOK);
  doc->OnLoadSet();
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"There are currently no saved sets."}));
}

}  // namespace
