// The textbase information text (the field summary of every kind of
// field, the structure form against the full text, the validation summary
// on the status bar), its window (kind 139: refresh, find, printing to a
// PDF and to a text file) and Print Structure of the structure dialog, on
// temporary textbases opened as the program opens them.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QPrinter>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "admin/structure_edit_dlg.h"
#include "admin/textbase_info.h"
#include "admin/textbase_info_view.h"
#include "app/app_context.h"
#include "app/window_kind_ids.h"
#include "engine/dbctx.h"
#include "engine/files.h"
#include "engine/header.h"
#include "platform/framework/common_dialog_responder.h"
#include "platform/framework/file_dialog.h"
#include "platform/framework/print_dialog.h"
#include "tests/admin/structure_fixture.h"
#include "tests/support/pdf_tools.h"
#include "textbase/tool_services.h"

namespace {

using admtest::StructureTest;
using testing_support::PdfText;

// A field of every kind the summary says something particular of: flags
// words, computed and automatic fields, a link to a textbase that is not
// open, special filing both ways, a thesaurus, validation with bounds and
// a mask, a deleted field left out; stop words for more than one line.
const char* const kEveryKind = R"([textbase]
format=1
description=Every kind of field
log=1
log-field1=1
log-field2=3
leading-articles=the a
stop-words=about above across after against along among around because before behind below beneath beside between beyond
match-fields=1 3
[field 1]
name=Title
type=1
index=0x31b
flags=0x70
[field 2]
name=Code
type=1
index=0x11b
[field 3]
name=Year
type=3
index=0x3
[field 4]
name=Twice
type=5
index=0x13
formula=[Year] * 2
[field 5]
name=Serial
type=10
index=0x13
auto-next=7
auto-increment=2
[field 6]
name=Stamp
type=11
index=0x13
date-when=2
date-what=1
[field 7]
name=Writer
type=9
index=0x3
link-textbase=people
link-field=2
[field 8]
name=Subject
type=1
index=0x31b
thes-name=subjects
valid-flags=0x810
[field 9]
name=Price
type=3
index=0x13
valid-flags=0xa7
valid-min=3:0:1.5
valid-max=3:0:99
[field 10]
name=Zip
type=1
index=0x1b
valid-flags=0x48
valid-mask=#####
[field 11]
name=Scan
type=7
index=0x9
[field 12]
name=Gone
type=1
flags=0x80
)";

class TextbaseInformation : public StructureTest {
 protected:
  CAppContext& App() { return app.Context(); }
  std::string Build(int form) {
    std::string text;
    admBuildTextbaseInfo(App(), OpenHeader(), form, text);
    return text;
  }
  CTBInfoView* InfoView() { return dynamic_cast<CTBInfoView*>(doc->FindViewOfKind(KIND_TEXTBASE_INFO)); }
  std::string Shown() { return InfoView() ? InfoView()->GetText().toStdString() : "<no window>"; }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  platform::CommonDialogResponder answers;
};

TEST_F(TextbaseInformation, TheFieldSummaryDescribesEveryKindOfField) {
  ASSERT_TRUE(OpenStructure(0, kEveryKind));
  std::string text;
  admAppendFieldSummary(App(), OpenHeader(), text, TBINFO_FULL);
  const std::string thesaurus = uFormatFileName("subjects", tb.folder(), FK_TEXTBASE);
  EXPECT_EQ(text,
            "\r\nField Summary:\r\n"
            "  1. Title: Text(strict, trail, subst-list), Term & Word\r\n"
            "  2. Code: Text, Term & Word\r\n"
            "        Special Filing: do not use stop word list\r\n"
            "  3. Year: Number, Term\r\n"
            "        Special Filing: file numbers alphabetically\r\n"
            "  4. Twice: Computed Number([Year] * 2), Term\r\n"
            "  5. Serial: Automatic Number(next avail=7, increm=2), Term\r\n"
            "  6. Stamp: Automatic Date(Both Date and Time,When Created or Modified), Term\r\n"
            "  7. Writer: Link(to field 2 in textbase people), Term\r\n"
            "  8. Subject: Text, Term & Word\r\n"
            "        Thesaurus: " + thesaurus + "\r\n"
            "        Validation: valid-list(thesaurus)\r\n"
            "  9. Price: Number, Term\r\n"
            "        Validation: unique, required, override, min 1.5, max 99\r\n"
            "  10. Zip: Text, Term\r\n"
            "        Validation: single-only, mask #####\r\n"
            "  11. Scan: Image, Term\r\n"
            "        Special Filing: do not file word by word, ignore leading articles\r\n"
            "\r\n"
            "Log file enabled, showing 'Title' and 'Year'\r\n"
            "Leading articles: the a \r\n"
            // 80 characters of words and blanks on the first line.
            "Stop words: about above across after against along among around because before behind below \r\n"
            "beneath beside between beyond \r\n"
            "XML Match Fields:\r\n"
            "  1. Title \r\n"
            "  3. Year \r\n");
}

TEST_F(TextbaseInformation, EmptyListsKeepTheirLabelsAndTheValidationSummaryAnswersOnlyForValidation) {
  ASSERT_TRUE(OpenStructure(0));
  std::string text;
  admAppendFieldSummary(App(), OpenHeader(), text, TBINFO_FULL);
  EXPECT_NE(text.find("\r\nLeading articles: \r\nStop words: the of \r\n"), std::string::npos) << text;

  // admDescribeFieldValidation: nothing for field 0, past the last, a
  // flag, or a field without validation.
  CDBHeader& header = OpenHeader();
  header.Field(2)->valid = VALIDVAL{};
  header.Field(2)->valid->flags = VF_FLDREQ;
  std::string summary = "stale";
  for (auto [field, flag] : {std::pair{0, 0}, std::pair{6, 0}, std::pair{2, 1}, std::pair{1, 0}}) {
    EXPECT_EQ(admDescribeFieldValidation(App(), header, static_cast<uint16_t>(field), flag, summary), 0) << field;
    EXPECT_EQ(summary, "") << field;
  }
  EXPECT_EQ(admDescribeFieldValidation(App(), header, 2, 0, summary), 1);
  EXPECT_EQ(summary, "Validation: required");

  // The status bar of an edit window says the same.
  doc->ShowValidationStatus(2, 0);
  EXPECT_EQ(Main()->GetStatusText(3).toStdString(), "Validation: required");
  doc->ShowValidationStatus(1, 0);
  EXPECT_EQ(Main()->GetStatusText(3).toStdString(), "Validation: none");
}

TEST_F(TextbaseInformation, TheStructureFormLeavesOutUsersRolesOptionsAndLocale) {
  ASSERT_TRUE(OpenStructure(3));
  const std::string full = Build(TBINFO_FULL);
  const std::string structure = Build(TBINFO_STRUCTURE);
  for (const char* part : {"Users currently in textbase: 1", "Records in textbase: 3", "Permissions on the textbase file:",
                           "\r\nOptions:\r\n", "\r\nLocale Information:\r\n", "Current access mode: SHARED",
                           "\r\n  Current display form: Basic Record Form", "\r\n  Current query screen: Basic Query Screen",
                           "\r\n  Current record skeleton: <none>", "Saved in textbase: 0 sets",
                           "Textbase-specific settings: NONE"}) {
    EXPECT_NE(full.find(part), std::string::npos) << part << "\n" << full;
    EXPECT_EQ(structure.find(part), std::string::npos) << part;
  }
  const std::string head = "Textbase Information\r\n\r\nTextbase: " + uFormatFileName("struct", tb.folder(), FK_TEXTBASE);
  EXPECT_EQ(structure.rfind(head, 0), 0u) << structure;
  EXPECT_NE(structure.find("Textbase file: '"), std::string::npos);
  EXPECT_NE(structure.find("\r\nModified: "), std::string::npos);
  EXPECT_EQ(full.find("\r\nModified: "), std::string::npos);
  EXPECT_NE(structure.find("  5. Twice: Computed Number([Year] * 2), Term\r\n"), std::string::npos);
  const std::string ending = "\r\nTextbase Defaults:\r\n  Default sort order: <none>";
  ASSERT_GE(structure.size(), ending.size());
  EXPECT_EQ(structure.substr(structure.size() - ending.size()), ending) << "ends with the default sort";
}

// A textbase file is told in its own words: no server, server role or
// server operation is named for it.
using StoreWording = TextbaseInformation;

TEST_F(StoreWording, TheInformationOfATextbaseFileNamesNoServerOrItsRoles) {
  ASSERT_TRUE(OpenStructure(3));
  const std::string full = Build(TBINFO_FULL);
  for (const char* word : {"SQL Server", "SQL Database", "BULK INSERT", "sysadmin", "db_owner", "bulkadmin", " role"})
    EXPECT_EQ(full.find(word), std::string::npos) << word << "\n" << full;
  for (const char* part : {"Textbase file: '", "Permissions on the textbase file:\r\n", "  Can perform Express Import\r\n",
                           "  Record permissions:  Update  Insert  Delete"})
    EXPECT_NE(full.find(part), std::string::npos) << part << "\n" << full;
}

TEST_F(TextbaseInformation, TheWindowRefreshesFindsAndPrintsToAPdfAndAFile) {
  ASSERT_TRUE(OpenStructure(3));
  doc->ShowTextbaseInformation();
  Pump();
  ASSERT_NE(InfoView(), nullptr);
  EXPECT_EQ(InfoView()->GetInfoHeader(), &OpenHeader());
  EXPECT_NE(Shown().find("\nField Summary:\n  1. Title: Text, Term & Word\n"), std::string::npos) << Shown();
  EXPECT_NE(Shown().find("Description: Structure tests\n"), std::string::npos);

  // Refresh builds the text anew, of the textbase the window was made for.
  OpenHeader().description = "Renamed in memory";
  Main()->SendMessage(WM_COMMAND, CTBInfoView::ID_WINDOW_REFRESH, 0);
  Pump();
  EXPECT_NE(Shown().find("Description: Renamed in memory\n"), std::string::npos);
  // Display > Textbase Information again finds the window and builds anew.
  OpenHeader().description = "Again";
  doc->ShowTextbaseInformation();
  Pump();
  const std::vector<UINT> windows = Windows(doc);
  EXPECT_EQ(std::count(windows.begin(), windows.end(), KIND_TEXTBASE_INFO), 1);
  EXPECT_NE(Shown().find("Description: Again\n"), std::string::npos);

  // Find selects the text found.
  InfoView()->DoFindReplace(true, 1, "Stop words", "");
  EXPECT_EQ(InfoView()->GetEditCtrl()->textCursor().selectedText().toStdString(), "Stop words");

  // Print on a PDF printer, under the title "Textbase Information".
  const QString pdf = QString::fromStdString(env.file("info.pdf"));
  answers.setDefaultPrinter(pdf);
  answers.answer<CPrintDialog>([](CPrintDialog&) { return IDOK; });
  Main()->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT, 0);
  Pump();
  const QString printed = PdfText(pdf);
  EXPECT_TRUE(printed.contains("Field Summary:")) << printed.toStdString();
  EXPECT_TRUE(printed.contains("Locale Information:"));
  EXPECT_TRUE(testing_support::PdfInfo(pdf).contains("Textbase Information")) << "the job's title";

  // Printing to a file not named as a PDF writes the text itself.
  const std::string file = env.file("info.txt");
  answers.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFileName(QString::fromStdString(file));
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  answers.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(file)});
    return IDOK;
  });
  boxes.answer(IDOK);
  Main()->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT, 0);
  Pump();
  EXPECT_EQ(Boxes().back(), "Successfully created file " + file + ".");
  const std::string written = Read(file);
  EXPECT_EQ(written.rfind("\xEF\xBB\xBFTextbase Information\r\n\r\n", 0), 0u) << written.substr(0, 80);
  EXPECT_NE(written.find("\r\nField Summary:\r\n  1. Title: Text, Term & Word\r\n"), std::string::npos);
  EXPECT_NE(written.find("Description: Again\r\n"), std::string::npos);
  EXPECT_EQ(answers.pending(), 0u);

  // A full disk is said, and the job still ends.
  const std::string full = env.file("full.txt");
  answers.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    dlg.GetPrinter()->setOutputFileName(QString::fromStdString(full));
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  std::filesystem::create_symlink("/dev/full", full);
  answers.answer<CFileDialog>([&](CFileDialog& dlg) {
    dlg.SetChosenFiles({QString::fromStdString(full)});
    return IDOK;
  });
  const size_t shown = Boxes().size();
  boxes.answer(IDOK);
  Main()->SendMessage(WM_COMMAND, CEditView::ID_FILE_PRINT, 0);
  Pump();
  ASSERT_EQ(Boxes().size(), shown + 1) << "the error once, no word of success";
  EXPECT_EQ(Boxes().back().rfind("Error writing to file " + full + ":", 0), 0u) << Boxes().back();
}

TEST_F(TextbaseInformation, PrintStructurePrintsTheEditedStructureWithItsPasswords) {
  ASSERT_TRUE(OpenStructure(2));
  OpenHeader().SetMasterPassword("secret");
  const QString pdf = QString::fromStdString(env.file("structure.pdf"));
  answers.setDefaultPrinter(pdf);
  answers.answer<CPrintDialog>([](CPrintDialog&) { return IDOK; });
  boxes.answer(IDOK);    // "Information printing completed."
  boxes.answer(IDYES);   // discard the description typed
  dialogs.then<CEditTextbaseStructureDlg>([](CEditTextbaseStructureDlg& dlg) {
    platform::Type(dlg, CEditTextbaseStructureDlg::IDC_DESCRIPTION, "Typed, not applied");
    ASSERT_TRUE(dlg.GetDlgItem(CEditTextbaseStructureDlg::IDC_PRINT)->IsWindowEnabled());
    platform::Press(dlg, CEditTextbaseStructureDlg::IDC_PRINT);
    platform::Press(dlg, IDCANCEL);
  });
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
  Pump();
  EXPECT_EQ(dialogs.pending(), 0u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().front(), "Information printing completed.");
  EXPECT_EQ(OpenHeader().description, "Structure tests") << "nothing applied";

  const QString text = PdfText(pdf);
  const auto at = [&](const char* part) { return text.indexOf(QString::fromUtf8(part)); };
  EXPECT_EQ(at("Textbase Structure"), 0) << text.toStdString();
  EXPECT_GT(at("Description: Typed, not applied"), 0);
  EXPECT_GT(at("Field Summary:"), at("Description: Typed"));
  EXPECT_GT(at("5. Twice: Computed Number([Year] * 2), Term"), at("Field Summary:"));
  EXPECT_GT(at("Default sort order: <none>"), at("5. Twice"));
  EXPECT_GT(at("Textbase passwords:"), at("Default sort order"));
  EXPECT_GT(at("Master password = '********'"), at("Textbase passwords:"));
  EXPECT_EQ(at("secret"), -1) << "passwords never in clear";
  EXPECT_EQ(at("Users currently"), -1);
}

// What a new user met: a PDF file named in the print dialog of Print
// Structure was passed over for a question asking for a text file.
using NewUserWalk5 = TextbaseInformation;

TEST_F(NewUserWalk5, PrintStructureWritesThePdfFileNamedInThePrintDialog) {
  ASSERT_TRUE(OpenStructure(2));
  const QString pdf = QString::fromStdString(env.file("named.pdf"));
  // The print dialog as the user leaves it: printing to the file named.
  answers.answer<CPrintDialog>([&](CPrintDialog& dlg) {
    dlg.ChoosePdfFile(pdf);
    dlg.m_pd.Flags |= PD_PRINTTOFILE;
    return IDOK;
  });
  boxes.answer(IDOK);  // "Information printing completed."
  dialogs.then<CEditTextbaseStructureDlg>([](CEditTextbaseStructureDlg& dlg) {
    platform::Press(dlg, CEditTextbaseStructureDlg::IDC_PRINT);
    platform::Press(dlg, IDCANCEL);
  });
  ASSERT_TRUE(docRunToolEntry(*doc, ID_TOOL_EDIT_STRUCTURE));
  Pump();
  EXPECT_EQ(dialogs.pending(), 0u);
  EXPECT_EQ(answers.pending(), 0u);
  ASSERT_FALSE(Boxes().empty());
  EXPECT_EQ(Boxes().front(), "Information printing completed.");
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.startsWith("Textbase Structure")) << text.toStdString();
  EXPECT_TRUE(text.contains("Field Summary:")) << text.toStdString();
}

}  // namespace
