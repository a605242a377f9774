// The summary of a structure edit and its update map: the old-to-new
// numbering against a model of the field table, the lines of single
// changes, an empty textbase, and the log entry written on OK only.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "admin/confirm_update_dlg.h"
#include "admin/structure_changes.h"
#include "admin/structure_edit_dlg.h"
#include "engine/strings.h"
#include "tests/admin/structure_fixture.h"

namespace {

using admtest::StructureTest;

size_t ChangeCount(const DBCHG* list) {
  size_t n = 0;
  for (; list; list = list->next) ++n;
  return n;
}

// One entry of the model's field table.
struct ModelField {
  int old = 0;          // number before the edit; 0 new
  std::string name;
  bool gone = false;    // deleted with its data (the entry stays)
  bool slot = false;    // a deleted entry
  // A deleted entry taken again for a new field. It keeps its old number, so it is still followed
  // in the update map.
  bool reused = false;
  int id = 0;           // who it is: the old number, or from 1000 on a new field
};

// Works with two kinds of edit: EditOf builds one from a list of names for the comparison with the
// model, and BeginEdit takes that of the open textbase. Table and Summary serve both.
class StructureSummary : public StructureTest {
 protected:
  // An edit of a header of `names` (a name "-" is a deleted entry) that is
  // not bound to a textbase.
  std::unique_ptr<DBEDIT> EditOf(CDBHeader& open, const std::vector<std::string>& names, bool fresh) {
    for (const std::string& n : names) {
      FLDDEF f;
      f.name = n == "-" ? "Old" : n;
      f.indexFlags = n == "-" ? 0 : 0x31B;
      f.flags = n == "-" ? FF_DELETED : 0;
      open.fields.push_back(f);
    }
    auto edit = std::make_unique<DBEDIT>();
    edit->header = std::make_unique<CDBHeader>();
    // The edit works on a copy, so `open` keeps the table as it was and the summary can compare
    // against it.
    edit->header->Copy(open, Ctx(), 1);
    // This has to be set before AttachSession, which marks the entries of a textbase that is not
    // fresh as existing before the edit.
    edit->header->fresh = fresh ? 1 : 0;
    CEditTextbaseStructureDlg dlg;
    dlg.AttachSession(nullptr, edit.get(), false);
    return edit;
  }
  // Makes one change to the field table. The answer is 0, or ST_FIELD_KILLED when a delete removed
  // the entry itself and did not just mark it.
  int Table(DBEDIT& edit, uint16_t fno, uint8_t subKind, const std::string& name = "") {
    return admRecordFieldChange(Ctx(), *edit.header, fno, subKind, CHGC_FIELD_TABLE, 0, 0, &name, nullptr, nullptr,
                                &edit.changes);
  }
  std::string Summary(DBEDIT& edit, const CDBHeader& open, bool empty) {
    // The same list stays in `changes`, so a test can record more and ask for a summary again.
    edit.confirmed = edit.changes;
    return admBuildStructureSummary(Ctx(), edit, open, empty);
  }
};

// Applies random steps to a real edit and to a plain vector that models the field table, then
// derives the update map and the summary from the model and compares. Each seed starts with up to
// five entries and takes up to eight steps.
TEST_F(StructureSummary, NumberingMarksAndLinesAgreeWithAModelOfTheFieldTable) {
  for (int seed = 1; seed <= 400; ++seed) {
    // The generator's sequence is fixed by the seed, and taking a remainder instead of a library
    // distribution keeps the picks the same everywhere. The seed in the failure message is
    // therefore enough to repeat a run.
    std::mt19937 random(seed);
    const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const bool fresh = seed % 2 == 0;
    // A fresh textbase is necessarily empty, but an empty one need not be fresh; about half of the
    // others are empty too.
    const bool empty = fresh || pick(2) == 0;
    const int count = pick(6);
    std::vector<std::string> names;
    std::vector<ModelField> model;
    for (int i = 1; i <= count; ++i) {
      const bool slot = pick(5) == 0;
      names.push_back(slot ? "-" : "F" + std::to_string(i));
      model.push_back({i, slot ? "Old" : names.back(), false, slot, false, i});
    }
    CDBHeader open;
    std::unique_ptr<DBEDIT> edit = EditOf(open, names, fresh);
    std::string trace;
    // Moves made (mover, partner); a new field removed again takes the
    // moves that passed it along.
    std::vector<std::pair<ModelField, int>> moves;
    const int steps = 1 + pick(8);
    for (int s = 0, made = 0; s < steps; ++s) {
      const int n = static_cast<int>(model.size());
      // A step whose condition does not hold, such as deleting an entry that is already deleted,
      // changes nothing but still counts as a step.
      const int op = pick(6);
      const auto live = [&](int p) { return p >= 0 && p < n && !model[p].gone && !model[p].slot; };
      const int p = n ? pick(n) : 0;
      const uint16_t fno = static_cast<uint16_t>(p + 1);
      if (op == 0) {  // add
        // One place more than there are entries, so a field can also be added at the end.
        const int at = pick(n + 1);
        const std::string name = "N" + std::to_string(++made);
        ASSERT_EQ(Table(*edit, static_cast<uint16_t>(at + 1), CHG_INSERT_FIELD, name), 0);
        model.insert(model.begin() + at, {0, name, false, false, false, 1000 + made});
        trace += " add" + std::to_string(at + 1);
      } else if (op == 1 && live(p)) {  // delete
        // The entry itself goes if the textbase is fresh, or if the field is new or took over a
        // deleted entry. Otherwise the stored data still needs it, and it stays with a mark.
        const bool outright = fresh || model[p].old == 0 || model[p].reused;
        ASSERT_EQ(Table(*edit, fno, CHG_DELETE), outright ? ST_FIELD_KILLED : 0);
        // Take F1 F2 with N1 added between them and F2 moved up past it. Deleting N1 leaves F1 F2
        // again, so that move must be forgotten. An entry with an old number leaves its moves in
        // place.
        if (outright && !model[p].old)
          std::erase_if(moves, [&](const auto& m) { return m.first.id == model[p].id || m.second == model[p].id; });
        if (outright) model.erase(model.begin() + p);
        else model[p].gone = true;
        trace += " del" + std::to_string(fno);
      } else if (op == 2 && p < n && model[p].slot) {  // re-use
        const std::string name = "R" + std::to_string(++made);
        ASSERT_EQ(Table(*edit, fno, CHG_REUSE_DELETED, name), 0);
        model[p].slot = false;
        model[p].reused = true;
        model[p].name = name;
        trace += " reuse" + std::to_string(fno);
      } else if (op == 3 && p >= 1) {  // up
        ASSERT_EQ(Table(*edit, fno, CHG_MOVE_UP), 0);
        // Mover and partner are noted before the swap, while the positions still name them.
        moves.emplace_back(model[p], model[p - 1].id);
        std::swap(model[p], model[p - 1]);
        trace += " up" + std::to_string(fno);
      } else if (op == 4 && p + 1 < n) {  // down
        ASSERT_EQ(Table(*edit, fno, CHG_MOVE_DOWN), 0);
        moves.emplace_back(model[p], model[p + 1].id);
        std::swap(model[p], model[p + 1]);
        trace += " down" + std::to_string(fno);
      } else if (op == 5 && live(p)) {  // rename
        // About half of the renames give the name the field already has; they are recorded as well
        // but must not produce a rename line.
        const std::string name = pick(2) ? "X" + std::to_string(++made) : model[p].name;
        std::string text = name;
        admRecordFieldChange(Ctx(), *edit->header, fno, CHG_RENAME, CHGC_RENAME, 0, 0, &text, nullptr, nullptr,
                             &edit->changes);
        model[p].name = name;
        trace += " ren" + std::to_string(fno);
      }
    }
    SCOPED_TRACE("seed " + std::to_string(seed) + (fresh ? " fresh" : "") + (empty ? " empty" : "") + ":" + trace);
    ASSERT_EQ(edit->header->FieldCount(), model.size());
    for (size_t p = 0; p < model.size(); ++p) ASSERT_EQ(edit->header->Field(p + 1)->name, model[p].name);

    const std::string summary = Summary(*edit, open, empty);
    // The expected text uses the same string table and line helper as the summary, so this test
    // checks which lines appear and in what order, not their wording.
    std::string expected;
    const auto line = [&](uint16_t id, const auto&... args) {
      std::string text;
      wuLoadString(Ctx(), text, id, args...);
      admAppendSummaryLine(expected, text);
    };
    bool moved = false, deleted = false, indexes = false;
    for (int c = 1; c <= count; ++c) {
      // The place of old field c in the new table, or 0 when its entry is gone. A field deleted
      // with its data keeps its entry and so has a place.
      int at = 0;
      for (size_t p = 0; p < model.size(); ++p)
        if (model[p].old == c) at = static_cast<int>(p) + 1;
      EXPECT_EQ(edit->updMap[c].after, at) << "field " << c;
      const ModelField* m = at ? &model[at - 1] : nullptr;
      // An entry that was deleted before the edit and not used again gives no line and does not
      // count as moved.
      if (names[c - 1] == "-" && !(m && m->reused)) continue;
      // Any shift counts, even without a move command: a field added in front takes old field 1 to
      // place 2.
      if (at != c) moved = true;
      if (!m || m->gone) {
        line(17440, names[c - 1]);
        EXPECT_TRUE(edit->updMap[c].deleted());
        // Data has to be removed from records only where the entry stayed; an entry removed
        // outright does not set this.
        deleted = deleted || (m && m->gone);
      } else if (m->reused) {
        line(17448, m->name);
      } else if (m->name != names[c - 1]) {
        line(17441, names[c - 1], m->name);
        EXPECT_TRUE(edit->updMap[c].renamed());
      }
    }
    // New fields follow all the old ones, in table order. With records present each also gets its
    // two index lines.
    for (const ModelField& m : model) {
      if (m.old) continue;
      line(17443, m.name);
      if (!empty) {
        line(17444, m.name);
        line(17445, m.name);
        indexes = true;
      }
    }
    // Moving a new field is not a reorder; the mover must have existed before the edit.
    if (std::any_of(moves.begin(), moves.end(), [](const auto& m) { return m.first.old != 0; })) line(17459);
    if (!empty && (moved || deleted)) line(17456);
    if (!empty && indexes) line(17457);
    EXPECT_EQ(summary, expected);
    // This flag does not depend on whether the textbase is empty, unlike the closing lines above.
    EXPECT_EQ(edit->fieldDataDeletion, deleted ? 1 : 0);
  }
}

// Every block begins an edit of its own, so changes from one block do not reach the next, and the
// open textbase stays as it was created.
TEST_F(StructureSummary, SingleChangesGiveTheirLinesAndFlags) {
  ASSERT_TRUE(OpenStructure(4));
  {
    // Text to Rich Text: the type line, the rewrite, and its word index
    // (the only one it had, which it keeps) made anew.
    std::unique_ptr<DBEDIT> edit = BeginEdit();
    admRecordFieldChange(Ctx(), *edit->header, 4, CHG_CHANGE, CHGC_TYPE, FT_RICH_TEXT, 0, nullptr, nullptr, nullptr,
                         &edit->changes);
    // The summary is built with CR LF line ends, while the text read back from the confirmation
    // dialog in other tests has plain newlines.
    EXPECT_EQ(Summary(*edit, OpenHeader(), false),
              "  Changed field 'Notes' type from Text to Rich Text.\r\n"
              "  Will delete and recreate word index for field 'Notes'.\r\n"
              "\r\nThe textbase indexes must be changed; this may take significant time.\r\n");
    EXPECT_TRUE(edit->updMap[4].testFlag(UPDF_TYPE_CHANGED));
    EXPECT_TRUE(edit->updMap[4].testFlag(UPDF_RICH_TEXT));
    EXPECT_EQ(edit->richTextRewrite, 1);
  }
  {
    // A rename by letter case alone is a rename; the word index off says so.
    std::unique_ptr<DBEDIT> edit = BeginEdit();
    std::string name = "TITLE";
    admRecordFieldChange(Ctx(), *edit->header, 1, CHG_RENAME, CHGC_RENAME, 0, 0, &name, nullptr, nullptr,
                         &edit->changes);
    admRecordFieldChange(Ctx(), *edit->header, 2, CHG_CHANGE, CHGC_WORD, 0, 0, nullptr, nullptr, nullptr,
                         &edit->changes);
    EXPECT_EQ(Summary(*edit, OpenHeader(), false),
              "  Renamed field 'Title' to 'TITLE'.\r\n"
              "  Remove word index from field 'Author'.\r\n"
              "\r\nThe textbase indexes must be changed; this may take significant time.\r\n");
    EXPECT_TRUE(edit->updMap[1].renamed());
    EXPECT_TRUE(edit->updMap[2].testFlag(UPDF_REMOVE_WORDS));
  }
  {
    // A field added and deleted again leaves no node and no line; up and
    // down again reorder without a rewrite.
    std::unique_ptr<DBEDIT> edit = BeginEdit();
    EXPECT_EQ(Table(*edit, 3, CHG_INSERT_FIELD, "Extra"), 0);
    EXPECT_EQ(Table(*edit, 3, CHG_DELETE), ST_FIELD_KILLED);
    // Adding and deleting cancel out to an empty list, not to two nodes that the summary would
    // have to skip.
    EXPECT_EQ(ChangeCount(edit->changes), 0u);
    EXPECT_EQ(Summary(*edit, OpenHeader(), false), "");
    // The first move puts Author before Title and the second puts them back. The reorder line
    // follows from the recorded moves, while the line about rewriting records follows from final
    // places, which are unchanged here.
    Table(*edit, 2, CHG_MOVE_UP);
    Table(*edit, 1, CHG_MOVE_DOWN);
    EXPECT_EQ(Summary(*edit, OpenHeader(), false), "  One or more fields reordered.\r\n");
  }
  {
    // A field with data deleted, and textbase-level changes, each line once.
    std::unique_ptr<DBEDIT> edit = BeginEdit();
    // The answer is 0 because Notes existed before the edit: its entry stays, marked for its data
    // to be deleted.
    EXPECT_EQ(Table(*edit, 4, CHG_DELETE), 0);
    const std::string description = "New";
    admRecordHeaderChange(*edit->header, CHG_CHANGE, CHGC_DESCRIPTION, 0, &description, &edit->changes);
    admRecordHeaderChange(*edit->header, CHG_CHANGE, CHGC_MAX_USERS, 4, nullptr, &edit->changes);
    // Two changes to the log settings share a single line in the summary.
    admRecordLogFileChange(*edit->header, CHG_CHANGE, CHGC_LOG_ENABLED, 0, &edit->changes);
    admRecordLogFileChange(*edit->header, CHG_CHANGE, CHGC_LOG_FIELD1, 2, &edit->changes);
    admRecordListChange(*edit->header, CHG_ADD, CHGC_STOP_WORDS, "a", "", &edit->changes);
    // The lines come in a fixed order: the description was recorded first and the stop word last,
    // yet the stop word line comes before the description's.
    EXPECT_EQ(Summary(*edit, OpenHeader(), false),
              "  Deleted field 'Notes'.\r\n"
              "  Stop Word list changed.\r\n"
              "  Log File information changed.\r\n"
              "  Textbase description changed.\r\n"
              "  Textbase maximum users changed.\r\n"
              "\r\nExisting textbase records must be rewritten; this may take significant time.\r\n");
    EXPECT_TRUE(edit->updMap[4].testFlag(UPDF_DELETED_DATA));
    EXPECT_EQ(edit->fieldDataDeletion, 1);
    // Recording a change also updates the edit's header at once, before anything is applied.
    EXPECT_EQ(edit->header->description, "New");
    EXPECT_EQ(edit->header->maxUsers, 4);
  }
}

TEST_F(StructureSummary, AnEmptyTextbaseNeedsNoRewriteAndNoIndexLines) {
  ASSERT_TRUE(OpenStructure(0));
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  ASSERT_TRUE(edit->header->fresh);
  // Number 6 is one past the last field, so Extra goes to the end. It becomes field 5 when Twice
  // is deleted below.
  Table(*edit, 6, CHG_INSERT_FIELD, "Extra");
  Table(*edit, 1, CHG_MOVE_DOWN);
  admRecordFieldChange(Ctx(), *edit->header, 3, CHG_CHANGE, CHGC_TYPE, FT_RICH_TEXT, 0, nullptr, nullptr, nullptr,
                       &edit->changes);
  // The textbase is fresh, so the entry is removed outright, and its place in the map is 0.
  EXPECT_EQ(Table(*edit, 5, CHG_DELETE), ST_FIELD_KILLED);
  const std::string summary = Summary(*edit, OpenHeader(), true);
  // A changed type, a new field and a move would each call for index or rewrite lines if there
  // were records; here the list of changes stands alone.
  EXPECT_EQ(summary,
            "  Changed field 'Year' type from Number to Rich Text.\r\n"
            "  Deleted field 'Twice'.\r\n"
            "  Add new field 'Extra'.\r\n"
            "  One or more fields reordered.\r\n");
  EXPECT_EQ(edit->updMap[1].after, 2);
  EXPECT_EQ(edit->updMap[2].after, 1);
  EXPECT_EQ(edit->updMap[5].after, 0);
}

// The confirmation names the index each change makes again: numeric
// filing and leading articles order terms, stop words are the word
// index's, and another type reads every value anew.
TEST_F(StructureSummary, TheConfirmationNamesTheIndexEachChangeRemakes) {
  ASSERT_TRUE(OpenStructure(2));
  const std::string again = "\nThe textbase indexes must be changed; this may take significant time.\n";
  // One change to one field in each case, with the complete text the dialog has to show. The cases
  // begin separate edits, so their summaries do not add up.
  const struct {
    uint16_t fno;
    uint16_t code;
    uint32_t value;
    std::string shown;
  } cases[] = {
      {1, CHGC_NUMERIC, 0,
       "  Special indexing options changed for field 'Title'.\n"
       "  Will delete and recreate term index for field 'Title'.\n" + again},
      {1, CHGC_LEADING_ARTICLES_USE, 0,
       "  Special indexing options changed for field 'Title'.\n"
       "  Will delete and recreate term index for field 'Title'.\n" + again},
      {1, CHGC_STOP_WORDS_USE, 0,
       "  Special indexing options changed for field 'Title'.\n"
       "  Will delete and recreate word index for field 'Title'.\n" + again},
      {3, CHGC_TYPE, FT_DATE,
       "  Changed field 'Year' type from Number to Date.\n"
       "  Will delete and recreate term index for field 'Year'.\n" + again},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown.substr(0, 40));
    std::unique_ptr<DBEDIT> edit = BeginEdit();
    // The confirmation receives nothing but the edit, so the open textbase has to be named in it.
    edit->dbctx = &Db();
    admRecordFieldChange(Ctx(), *edit->header, c.fno, CHG_CHANGE, c.code, c.value, 0, nullptr, nullptr, nullptr,
                         &edit->changes);
    // A null list here would mean nothing to confirm, and the dialog would not appear.
    edit->confirmed = edit->changes;
    std::string shown;
    dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
      shown = dlg.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString();
      platform::Press(dlg, IDCANCEL);
    });
    EXPECT_EQ(admConfirmStructureChanges(*edit), IDCANCEL);
    EXPECT_EQ(shown, c.shown);
  }
}

// Takes one edit through Cancel, Resume and OK in turn. The change list survives the first two, so
// the final OK has the same rename to log.
TEST_F(StructureSummary, OnlyOkWritesTheSummaryToTheLog) {
  ASSERT_TRUE(OpenStructure(2));
  std::unique_ptr<DBEDIT> edit = BeginEdit();
  edit->dbctx = &Db();
  std::string name = "Heading";
  admRecordFieldChange(Ctx(), *edit->header, 1, CHG_RENAME, CHGC_RENAME, 0, 0, &name, nullptr, nullptr,
                       &edit->changes);
  edit->confirmed = edit->changes;
  std::string shown;
  dialogs.then<CDBDesConfirmUpdateDlg>([&](CDBDesConfirmUpdateDlg& dlg) {
    shown = dlg.GetDlgItemText(CDBDesConfirmUpdateDlg::IDC_SUMMARY).toStdString();
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(admConfirmStructureChanges(*edit), IDCANCEL);
  EXPECT_EQ(shown, "  Renamed field 'Title' to 'Heading'.\n");
  dialogs.then<CDBDesConfirmUpdateDlg>([](CDBDesConfirmUpdateDlg& dlg) {
    platform::Press(dlg, CDBDesConfirmUpdateDlg::IDC_RESUME);
  });
  EXPECT_EQ(admConfirmStructureChanges(*edit), CDBDesConfirmUpdateDlg::IDC_RESUME);
  // Checked after both Cancel and Resume, so neither of them has written the entry.
  EXPECT_EQ(LogText().find("Heading"), std::string::npos);
  dialogs.then<CDBDesConfirmUpdateDlg>([](CDBDesConfirmUpdateDlg& dlg) { platform::Press(dlg, IDOK); });
  EXPECT_EQ(admConfirmStructureChanges(*edit), IDOK);
  EXPECT_NE(LogText().find("Renamed field 'Title' to 'Heading'."), std::string::npos);
  // Nothing to confirm: no dialog, go on.
  dbFreeChgList(edit->changes);
  // Brings the name back in line with the emptied change list.
  edit->header->Field(1)->name = "Title";
  // This still pointed to the list just freed; null is what tells the confirmation that there is
  // nothing to show.
  edit->confirmed = nullptr;
  EXPECT_EQ(admConfirmStructureChanges(*edit), 1);
}

}  // namespace
