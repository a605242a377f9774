// Record skeletons on the catalog: saved and reopened in the skeleton
// editor, opened while another session or the password keeps them from
// being changed, a new record started from one, their text written and
// read back, and a store that fails leaving nothing behind.
#include <gtest/gtest.h>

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
      platform::Type(dlg, 3213, QString::fromStdString(name));
      if (asPublic) platform::Press(dlg, 3215);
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

}  // namespace
}  // namespace edittest
