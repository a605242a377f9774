// File dialogs by family: each family's title, filters, extension and help
// topic as the dialog shows them, the choice read back and split, several
// files that do not fit, Browse Files choosing a folder, and the
// annotation file's name filled in.
#include <QDir>

#include "app/dialogs/file_browser_dialog.h"
#include "app/dialogs/file_dialogs.h"
#include "tests/app/dialogs/dialogs_fixture.h"

namespace {

using testing_support::DialogsTest;

// A test queues in answers what the user does in the common dialog, then calls the function that
// opens it. The queued lambda sees the dialog as it was set up, checks it, puts in the chosen
// files and returns the button. Answers are used in the order they were queued, so two may be
// prepared for two calls. From the open and save functions null means that no choice was made or
// that it was refused; a refusal also shows a message box, while a cancel is silent. Path
// splitting is tested on ready results, with no dialog.
class FileDialogs : public DialogsTest {
 protected:
  platform::CommonDialogResponder answers;
};

// The order of the filters is kept, so the comparisons check the order too.
QStringList Descriptions(const CFileDialog& dlg) {
  QStringList out;
  for (const auto& filter : dlg.GetFilters()) out.append(filter.description);
  return out;
}

TEST_F(FileDialogs, EachFamilyShowsItsTitleFiltersExtensionAndHelp) {
  // A name typed without an extension gets the family's default one, so "notes" is saved as
  // "notes.txt", and a name that has one is left alone. Opening and saving show topics 4008 and
  // 4009, except for the two conversion families, which have their own.
  const struct {
    uint16_t family;
    int mode;
    const char* title;
    QStringList filters;
    const char* extension;
    uint16_t help;
    const char* typed;   // the name the user types
    const char* chosen;  // what the caller gets
  } cases[] = {
      {12299, FILEDLG_OPEN, "Select File", {"Text Files (*.txt)", "All Files (*.*)"}, "txt", 4008, "notes.txt",
       "notes.txt"},
      {12299, FILEDLG_SAVE_AS, "Save File As", {"Text Files (*.txt)", "All Files (*.*)"}, "txt", 4009, "notes",
       "notes.txt"},
      {12294, FILEDLG_OPEN, "Select Import File",
       {"Import Files (*.add;*.dmp;*.tag;*.csv;*.tab;*.tsv;*.txt;*.asc;*.xml)", "Tagged Files (*.add;*.dmp;*.tag;*.txt)",
        "Delimited Files (*.csv;*.tab;*.tsv;*.txt;*.asc)", "XML Files (*.xml)", "Exception Files (*.x*)",
        "All Files (*.*)"},
       "add", 4008, "books.dmp", "books.dmp"},
      {12288, FILEDLG_SAVE_AS, "Specify New Folivar Textbase", {"Textbases (*.cba)"}, "cba", 4009, "catalogue",
       "catalogue.cba"},
      {12338, FILEDLG_OPEN, "Select Textbases to Convert to Folivar for SQL", {"Textbases (*.tba)"}, "tba", 4465,
       "old.tba", "old.tba"},
      {12339, FILEDLG_OPEN, "Select Menu Screens to Convert to Folivar for SQL", {"Folivar Menu Screen Files (*.tbm)"},
       "tbm", 4466, "menu.tbm", "menu.tbm"},
      // No texts at all: every file, no extension added.
      {12345, FILEDLG_SAVE_AS, "", {"All Files (*.*)"}, "", 4009, "raw", "raw"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.family);
    const QString folder = QString::fromStdString(env.file(""));
    uint16_t helpWhileUp = 0;
    answers.answer<CFileDialog>([&](CFileDialog& dlg) {
      EXPECT_EQ(dlg.IsOpenDialog(), c.mode == FILEDLG_OPEN);
      EXPECT_EQ(dlg.m_ofn.title, c.title);
      EXPECT_EQ(Descriptions(dlg), c.filters);
      EXPECT_EQ(dlg.GetDefExt(), c.extension);
      EXPECT_TRUE(dlg.m_ofn.Flags & OFN_EXPLORER);
      // Only opening demands that the file exists; a save may name a new one.
      EXPECT_EQ((dlg.m_ofn.Flags & OFN_FILEMUSTEXIST) != 0, c.mode == FILEDLG_OPEN);
      EXPECT_EQ(dlg.m_ofn.nMaxFile, 520);
      // The topic is set only while the dialog is up and is 0 again after it, so it has to be read
      // in here.
      helpWhileUp = g_helpContextId;
      dlg.SetChosenFiles({folder + c.typed});
      return IDOK;
    });
    auto result = fwFileDialog(nullptr, c.family, c.mode, 0);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(helpWhileUp, c.help);
    EXPECT_EQ(g_helpContextId, 0);
    // The typed name went in unchanged; the default extension is added on the way to the caller.
    EXPECT_EQ(result->lpstrFile, (folder + c.chosen).toStdString());
    EXPECT_EQ(result->files.size(), 1u);
  }
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileDialogs, CancelledGivesNothingAndSaysNothing) {
  answers.cancel();
  EXPECT_EQ(fwSaveFileDialog(nullptr, 12295, 0x8002), nullptr);
  // A cancel must clear the help topic as well, or it would stay in force with no dialog open.
  EXPECT_EQ(g_helpContextId, 0);
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(FileDialogs, SeveralDocumentsMustFitTheBuffer) {
  const QString folder = QString::fromStdString(env.file("docs"));
  // Room for the folder and two short names, not four longer ones.
  ctx().appOptions->ImpDocBuffSize = static_cast<uint16_t>(folder.size() + 20);
  // Beside the folder there is room for 20 characters. The two names take 10 and fit; the four
  // take 33, too many even before separators are counted.
  const QStringList two = {folder + "/a.txt", folder + "/b.txt"};
  const QStringList many = {folder + "/first.txt", folder + "/second.txt", folder + "/third.txt", folder + "/x.txt"};
  for (const QStringList* chosen : {&two, &many}) {
    // The pointer is captured by value because the loop variable is gone by the time the answer is
    // used; the lists it points to are still there.
    answers.answer<CFileDialog>([&, chosen](CFileDialog& dlg) {
      EXPECT_TRUE(dlg.m_ofn.Flags & OFN_ALLOWMULTISELECT);
      EXPECT_EQ(dlg.m_ofn.nMaxFile, folder.size() + 20);
      dlg.SetChosenFiles(*chosen);
      return IDOK;
    });
  }
  auto fits = fwOpenFileDialog(nullptr, 12301, 0x204);
  ASSERT_NE(fits, nullptr);
  EXPECT_EQ(fits->files, (std::vector<std::string>{two[0].toStdString(), two[1].toStdString()}));
  EXPECT_TRUE(boxes.boxes().empty());

  // Queued only now, as the first call must not bring up a box.
  boxes.answer(IDOK);
  EXPECT_EQ(fwOpenFileDialog(nullptr, 12301, 0x204), nullptr);
  EXPECT_EQ(LastBox(), "You have selected too many document files. Please select fewer files and try again.");
  // The mask picks the icon bits out of the flags, so the buttons do not matter to this check.
  EXPECT_EQ(boxes.boxes().back().flags & MB_ICONMASK, MB_ICONERROR);
}

TEST_F(FileDialogs, ChosenPathSplitsIntoFolderNameAndExtension) {
  // The extension is what follows the last dot, so archive.tar.gz gives "gz" and keeps
  // "archive.tar" as its name. The keep flag changes only the name, not the extension read apart
  // from it. The folder keeps its closing slash, even when it is the root.
  const struct {
    const char* path;
    bool keep;
    const char* folder;
    const char* name;
    const char* extension;
  } cases[] = {
      {"/data/report.txt", false, "/data/", "report", "txt"},
      {"/data/report.txt", true, "/data/", "report.txt", "txt"},
      {"/data/README", false, "/data/", "README", ""},
      {"/data/archive.tar.gz", false, "/data/", "archive.tar", "gz"},
      {"/notes.txt", false, "/", "notes", "txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    OPENFILENAME result;
    result.lpstrFile = c.path;
    std::string folder;
    std::string name;
    std::string extension;
    fwSplitFileDialogPath(result, &folder, &name, c.keep);
    fwGetFileDialogExtension(result, extension);
    EXPECT_EQ(folder, c.folder);
    EXPECT_EQ(name, c.name);
    EXPECT_EQ(extension, c.extension);
  }
}

TEST_F(FileDialogs, BrowseFilesTakesFilesOrTheFolderShown) {
  const QString folder = QString::fromStdString(env.file("pictures"));
  answers.answer<CFileBrowserDialog>([&](CFileBrowserDialog& dlg) {
    EXPECT_EQ(dlg.m_ofn.title, "Select Files");
    EXPECT_EQ(Descriptions(dlg), (QStringList{"Image Files (*.gif;*.jpg;*.png;*.tif)",
                                              "Documents (*.doc;*.docx;*.pdf;*.rtf;*.txt)", "All Files (*.*)"}));
    EXPECT_EQ(dlg.m_ofn.Flags, CFileBrowserDialog::kBrowseFlags);
    EXPECT_EQ(dlg.m_ofn.nMaxFile, 64000);
    // OK with an empty name: the dialog puts in its stand-in name.
    dlg.SetChosenFiles({folder + "/" + CFileBrowserDialog::kFolderChoice});
    return IDOK;
  });
  CFileBrowserDialog folderChoice(nullptr);
  ASSERT_EQ(folderChoice.DoModal(), IDOK);
  EXPECT_EQ(folderChoice.GetPathName(), folder);
  EXPECT_EQ(folderChoice.GetFileName(), "pictures");
  EXPECT_EQ(folderChoice.GetChosenPaths(), QStringList{folder});

  answers.answer<CFileBrowserDialog>([&](CFileBrowserDialog& dlg) {
    dlg.SetChosenFiles({folder + "/cover.png", folder + "/map.tif"});
    return IDOK;
  });
  CFileBrowserDialog files(nullptr);
  ASSERT_EQ(files.DoModal(), IDOK);
  // With several files the single-name getters answer for the first one; GetChosenPaths gives them
  // all.
  EXPECT_EQ(files.GetPathName(), folder + "/cover.png");
  EXPECT_EQ(files.GetFileTitle(), "cover");
  EXPECT_EQ(files.GetChosenPaths().size(), 2);
}

TEST_F(FileDialogs, AnnotationSaveAsOpensWithTheEditorsFileName) {
  fwSetDefaultAnnotationFileName([] { return std::string("scan-0042.ann"); });
  answers.answer<CFileDialog>([&](CFileDialog& dlg) {
    EXPECT_EQ(dlg.GetInitialFileName(), "scan-0042.ann");
    // Cancelled because only the name offered at the start matters here.
    return IDCANCEL;
  });
  EXPECT_EQ(fwSaveFileDialog(nullptr, FAMILY_ANNOTATIONS, 0x8002), nullptr);
  // The name function outlives the test, so it is emptied to keep this name out of later ones.
  fwSetDefaultAnnotationFileName({});
}

}  // namespace
