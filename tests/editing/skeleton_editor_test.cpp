// Record skeletons on the catalog: saved and reopened in the skeleton
// editor, opened while another session or the password keeps them from
// being changed, a new record started from one, their text written and
// read back, and a store that fails leaving nothing behind.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "app/dialogs/save_object_dlg.h"
#include "editing/skeleton/rec_skel_view.h"
#include "editing/skeleton/skeleton_text.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/objects.h"
#include "engine/recset.h"
#include "engine/textfile.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

class SkeletonEditor : public EditingTest {
 protected:
  CRecSkelViewHelper* Editor() {
    auto* view = dynamic_cast<CRecSkelView*>(doc->ShowWindowOfKind(KIND_RECORD_SKELETON));
    Pump();
    return view ? &view->SkeletonHelper() : nullptr;
  }
  // A skeleton's reference by name and place.
  static TBOBJINFO Skeleton(const std::string& name, uint16_t flags = OBJF_PRIVATE) {
    TBOBJINFO info;
    info.name = name;
    info.flags = flags;
    return info;
  }
  // Saves the editor's skeleton under a name: the Save Element As dialog
  // answered.
  int SaveAs(CRecSkelViewHelper* editor, const std::string& name, bool asPublic = false) {
    dialogs.then<CSaveObjectDlg>([&](CSaveObjectDlg& dlg) {
      platform::Type(dlg, 3078, QString::fromStdString(name));
      if (asPublic) platform::Press(dlg, 3157);
      platform::Press(dlg, IDOK);
    });
    return editor->SaveSkeleton(true);
  }
  std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // Writes stored skeletons as text into a file.
  void Export(const std::vector<TBOBJINFO>& skeletons, const std::string& path) {
    tagTFILE* file = tFileOpen(tb.ctx(), path, TFO_CREATE);
    ASSERT_NE(file, nullptr);
    txtfInitOutput(file, TextFileEncodingOption::eUTF8, TXTBOM_NONE);
    for (const TBOBJINFO& skeleton : skeletons) ASSERT_EQ(edtWriteSkeletonText(Header(), skeleton, file, false), 0);
    tclose(file);
  }
};

TEST_F(SkeletonEditor, ANewSkeletonIsUntitledAndUnchanged) {
  CRecSkelViewHelper* editor = Editor();
  ASSERT_NE(editor, nullptr);
  EXPECT_EQ(editor->CurrentSkeleton().info.name, editor->UntitledName());
  EXPECT_EQ(editor->Usage(), EDIT_USAGE_SKELETON);
  EXPECT_FALSE(editor->PrepareSave());
  EXPECT_FALSE(doc->TestState(STATE_NEW_RECORD));
}

TEST_F(SkeletonEditor, ASkeletonIsSavedReopenedAndStartsNewRecords) {
  CRecSkelViewHelper* editor = Editor();
  Box(editor, F_GENRE)->SetValueText("Fiction");
  Box(editor, F_AUTHOR)->SetValueText("\u2022Anon\n\u2022Smith");
  ASSERT_EQ(SaveAs(editor, "Defaults"), 0);
  EXPECT_EQ(editor->CurrentSkeleton().info.name, "Defaults");
  EXPECT_NE(editor->CurrentSkeleton().address, 0u);
  EXPECT_FALSE(editor->PrepareSave());
  // Saved again: the same object, its values rewritten in place.
  const uint32_t address = editor->CurrentSkeleton().address;
  Box(editor, F_FORMAT)->SetValueText("Paper");
  ASSERT_EQ(editor->SaveSkeleton(false), 0);
  EXPECT_EQ(editor->CurrentSkeleton().address, address);

  ASSERT_EQ(editor->NewSkeleton(), 0);
  EXPECT_EQ(Shown(Box(editor, F_GENRE)), "");
  ASSERT_EQ(editor->LoadSkeleton(Skeleton("Defaults"), false), 0);
  EXPECT_EQ(Shown(Box(editor, F_GENRE)), "Fiction");
  EXPECT_EQ(Shown(Box(editor, F_AUTHOR)), "\u2022Anon\n\u2022Smith");
  EXPECT_EQ(Shown(Box(editor, F_FORMAT)), "Paper");

  // The textbase's current skeleton fills a new record in the edit window.
  ASSERT_EQ(tbfUpdateCurrent(Header(), CUR_SKELETON, Skeleton("Defaults"), CURRENT_BY_USER), ST_OK);
  tbfRefreshPreferences(Header());
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  EXPECT_EQ(Shown(Box(Edit(), F_GENRE)), "Fiction");
  EXPECT_EQ(Shown(Box(Edit(), F_AUTHOR)), "\u2022Anon\n\u2022Smith");
  Box(Edit(), F_TITLE)->SetValueText("Beowulf");
  ASSERT_EQ(doc->SaveEditedRecord(*Edit(), SAVE_WRITE), 0);
  EXPECT_EQ(Stored(4, F_AUTHOR), "Anon\x1FSmith");

  // A skeleton gone is told once and no longer chosen.
  ASSERT_EQ(edtDeleteSkeleton(Header(), Skeleton("Defaults")), ST_OK);
  boxes.answer(IDOK);
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  EXPECT_EQ(Boxes().back(), "Skeleton: 'Defaults' not found, no Skeleton used.");
  EXPECT_EQ(Shown(Box(Edit(), F_GENRE)), "");
  TBOBJINFO current;
  tbGetCurrentFormName(Header(), CUR_SKELETON, current, 0);
  EXPECT_TRUE(current.flags & OBJF_NONE);
}

TEST_F(SkeletonEditor, ASkeletonSomeoneElseEditsOrThePasswordGuardsOpensReadOnly) {
  CRecSkelViewHelper* editor = Editor();
  Box(editor, F_GENRE)->SetValueText("History");
  ASSERT_EQ(SaveAs(editor, "Shared", true), 0);
  ASSERT_EQ(editor->NewSkeleton(), 0);
  const TBOBJINFO shared = Skeleton("Shared", OBJF_PUBLIC);
  CDBHeader& theirs = *other.engPrimaryDBh();
  ASSERT_EQ(acfLockObject(theirs, shared, OBJLOCK_DESIGN), ST_OK);

  boxes.answer(IDNO);
  EXPECT_EQ(editor->LoadSkeleton(shared, false), -1);
  EXPECT_EQ(Boxes().back(),
            "This record skeleton is read-only because someone else is currently editing it. Any changes must be "
            "saved under a new name. Continue?");
  boxes.answer(IDYES);
  ASSERT_EQ(editor->LoadSkeleton(shared, false), 0);
  EXPECT_EQ(Shown(Box(editor, F_GENRE)), "History");
  EXPECT_TRUE(doc->TestState(kSkeletonReadOnly));
  EXPECT_EQ(editor->CurrentSkeleton().info.name, editor->UntitledName());
  // Save asks a name: the stored skeleton stays as it was.
  Box(editor, F_GENRE)->SetValueText("Fiction");
  ASSERT_EQ(SaveAs(editor, "Mine"), 0);
  EXPECT_FALSE(doc->TestState(kSkeletonReadOnly));
  EXPECT_EQ(acfLockObject(theirs, Skeleton("Mine"), OBJLOCK_DESIGN), ST_OK) << "a private skeleton is mine alone";
  acfUnlockObject(theirs, shared);

  // Public skeletons the password may not change open read-only.
  Header().accessLevel = PWL_SILENT;
  Header().rights = 0;
  ASSERT_FALSE(tbfPublicOK(Header()));
  boxes.answer(IDOK);
  ASSERT_EQ(editor->LoadSkeleton(shared, false), 0);
  EXPECT_EQ(Boxes().back(), "This record skeleton is read-only. Save changes under a new name.");
  EXPECT_TRUE(doc->TestState(kSkeletonReadOnly));
  Header().accessLevel = PWL_NO_MASTER;
}

TEST_F(SkeletonEditor, TheTextOfSkeletonsReadsBackByteForByte) {
  CRecSkelViewHelper* editor = Editor();
  Box(editor, F_AUTHOR)->SetValueText("\u2022Anon\n\u2022Smith");
  Box(editor, F_GENRE)->SetValueText("Fiction");
  Box(editor, F_SHELF_MARK)->SetValueText("SC 823");
  ASSERT_EQ(SaveAs(editor, "Defaults"), 0);
  ASSERT_EQ(editor->NewSkeleton(), 0);
  Box(editor, F_STATE)->SetValueText("+ first\n$ second");
  ASSERT_EQ(SaveAs(editor, "Odd values"), 0);
  editor->ReleaseSkeleton();

  const std::string first = tb.dir().file("first.xpk"), second = tb.dir().file("second.xpk");
  Export({Skeleton("Defaults"), Skeleton("Odd values")}, first);
  EXPECT_EQ(ReadFile(first),
            "skname=Defaults\r\ntextbase=catalog\r\nskdesc=\r\n"
            "Author=Anon\r\nAuthor=Smith\r\nGenre=Fiction\r\n\"Shelf Mark\"=SC 823\r\n$\r\n"
            "skname=Odd values\r\ntextbase=catalog\r\nskdesc=\r\n"
            "State=\\+ first\r\n+=\\$ second\r\n$\r\n");

  for (const char* name : {"Defaults", "Odd values"}) ASSERT_EQ(edtDeleteSkeleton(Header(), Skeleton(name)), ST_OK);
  int seen = 0, problems = 0;
  EXPECT_EQ(edtImportSkeletons(*doc->GetDBCtx(), first, OBJF_PRIVATE, seen, problems), 2);
  EXPECT_EQ(seen, 2);
  EXPECT_EQ(problems, 0);
  Export({Skeleton("Defaults"), Skeleton("Odd values")}, second);
  EXPECT_EQ(ReadFile(second), ReadFile(first));

  // Imported again: names of their own.
  EXPECT_EQ(edtImportSkeletons(*doc->GetDBCtx(), first, OBJF_PRIVATE, seen, problems), 2);
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_SKELETON, Skeleton("Defaults (2)")));
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_SKELETON, Skeleton("Odd values (2)")));
}

TEST_F(SkeletonEditor, ImportToldWhatItCannotUse) {
  const std::string path = tb.dir().file("mixed.xpk");
  std::ofstream(path, std::ios::binary) << "skname=Basic Record Form\r\nskdesc=reserved\r\nGenre=History\r\n$\r\n"
                                           "skname=No description\r\nGenre=History\r\n$\r\n"
                                           "colour=blue\r\n"
                                           "skname=Kept\r\ntextbase=other\r\nskdesc=kept\r\nGenre=History\r\n"
                                           "Nonsense\r\nColour=blue\r\n$\r\n"
                                           "skname=Never\r\nnot a key\r\nskdesc=never\r\n$\r\n";
  boxes.answer(IDOK);      // the reserved name
  boxes.answer(IDOK);      // "Genre=History" in a header that never ended
  boxes.answer(IDOK);      // "colour=blue"
  boxes.answer(IDCANCEL);  // "not a key": the import ends
  int seen = 0, problems = 0;
  EXPECT_EQ(edtImportSkeletons(*doc->GetDBCtx(), path, OBJF_PRIVATE, seen, problems), 1);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{"The Basic names are reserved and cannot be used.",
                                               "Unable to recognize 'Genre=History', ignoring...",
                                               "Unable to recognize 'colour=blue', ignoring...",
                                               "Unable to recognize 'not a key', ignoring..."}));
  EXPECT_EQ(seen, 4);
  EXPECT_EQ(problems, 1) << "the kept skeleton's lines that are no field";
  EXPECT_TRUE(tbfObjectExists(Header(), OBJ_SKELETON, Skeleton("Kept")));
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_SKELETON, Skeleton("Never")));
  EXPECT_FALSE(tbfObjectExists(Header(), OBJ_SKELETON, Skeleton("Basic Record Form")));
}

TEST_F(SkeletonEditor, AStoreThatFailsLeavesNoValuesBehind) {
  const auto rows = [&] {
    sqlite3* raw = nullptr;
    int count = -1;
    if (sqlite3_open_v2(tb.path("catalog").c_str(), &raw, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      // The document's connections may be checkpointing the log: wait for
      // them rather than count nothing.
      sqlite3_busy_timeout(raw, 5000);
      sqlite3_stmt* stmt = nullptr;
      sqlite3_prepare_v2(raw, "SELECT count(*) FROM skeleton_values", -1, &stmt, nullptr);
      if (sqlite3_step(stmt) == SQLITE_ROW) count = sqlite3_column_int(stmt, 0);
      sqlite3_finalize(stmt);
    }
    sqlite3_close(raw);
    return count;
  };
  const std::string path = tb.dir().file("one.xpk");
  std::ofstream(path, std::ios::binary) << "skname=Public one\r\nskdesc=\r\nGenre=History\r\n$\r\n";
  // Public skeletons are refused to this password.
  Header().accessLevel = PWL_SILENT;
  Header().rights = 0;
  const int before = rows();
  boxes.answer(IDOK);
  int seen = 0, problems = 0;
  EXPECT_EQ(edtImportSkeletons(*doc->GetDBCtx(), path, OBJF_PUBLIC, seen, problems), 0);
  EXPECT_EQ(boxes.boxes().size(), 1u) << "the refusal is told";
  EXPECT_EQ(rows(), before) << "the values written for it were freed";

  Header().accessLevel = PWL_NO_MASTER;

  // The editor's Save As of a name another session holds.
  ASSERT_EQ(acfLockObject(*other.engPrimaryDBh(), Skeleton("Taken", OBJF_PUBLIC), OBJLOCK_DESIGN), ST_OK);
  CRecSkelViewHelper* editor = Editor();
  Box(editor, F_GENRE)->SetValueText("History");
  boxes.answer(IDOK);
  EXPECT_EQ(SaveAs(editor, "Taken", true), -1);
  EXPECT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(rows(), before);
  EXPECT_TRUE(editor->PrepareSave()) << "the changes stay in the form";
}

}  // namespace
}  // namespace edittest
