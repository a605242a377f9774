// The spelling service on hunspell's American English dictionary: words
// checked and suggested, the user's dictionary and the session's ignore
// list; the spelling check of the edit window's boxes in tab order; and
// misspelt words underlined as the user types.
#include <gtest/gtest.h>

#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <filesystem>
#include <fstream>

#include "app/spelling_lexicons.h"
#include "engine/ctx.h"
#include "platform/spelling/spell_check_dlg.h"
#include "platform/spelling/spelling_service.h"
#include "tests/editing/editing_fixture.h"
#include "textbase/textbase_doc.h"

namespace edittest {
namespace {

using spelling::CSpellingService;

class SpellingService : public EditingTest {
 protected:
  // Answers one spelling dialog: the word it shows changed to `to`.
  void Change(const std::string& word, const std::string& to) {
    dialogs.then<spelling::CSpellCheckDlg>([word, to](spelling::CSpellCheckDlg& dlg) {
      EXPECT_EQ(dlg.GetDlgItemText(1002).toStdString(), word);
      platform::Type(dlg, 1003, QString::fromStdString(to));
      platform::Press(dlg, 1012);
    });
  }
};

TEST_F(SpellingService, WordsAreCheckedSuggestedIgnoredAndAddedForTheUser) {
  CSpellingService service;
  ASSERT_TRUE(service.LoadDictionary("en_US"));
  EXPECT_TRUE(service.IsCorrect("house"));
  EXPECT_FALSE(service.IsCorrect("hosue"));
  EXPECT_TRUE(service.Suggestions("hosue").contains("house"));
  EXPECT_TRUE(service.IsCorrect("B52")) << "words with digits are not checked";
  int start = 0, length = 0;
  ASSERT_TRUE(service.FindMisspelling("The old hosue, it's red", 0, -1, start, length));
  EXPECT_EQ(start, 8);
  EXPECT_EQ(length, 5);
  EXPECT_FALSE(service.FindMisspelling("The old hosue", 0, 7, start, length)) << "only the range is checked";
  service.IgnoreWord("hosue");
  EXPECT_TRUE(service.IsCorrect("hosue"));
  service.ResetIgnoreList();
  EXPECT_FALSE(service.IsCorrect("hosue"));

  // A locale without a dictionary of its own takes its language's, then
  // American English.
  ASSERT_TRUE(service.LoadDictionary("xx_YY"));
  EXPECT_EQ(service.DictionaryLocale(), "en_US");
}

TEST_F(SpellingService, TheUsersDictionaryIsMadeInTheUserFileFolderAndKeepsHisWords) {
  CTX& ctx = app.Context();
  const std::string folder = ctx.userFilePath;
  ASSERT_EQ(fwSetupSpellingLexicons(ctx), 0);
  CSpellingService& program = CSpellingService::Instance();
  EXPECT_EQ(program.UserDictionaryFolder(), folder);
  EXPECT_EQ(program.UserDictionaryFiles(), std::vector<std::string>{"userdic.tlx"});
  ASSERT_TRUE(std::filesystem::exists(folder + "userdic.tlx"));
  ASSERT_TRUE(program.LoadDictionary("en_US"));
  EXPECT_FALSE(program.IsCorrect("Quillonese"));
  program.AddWord("Quillonese");
  EXPECT_TRUE(program.IsCorrect("Quillonese"));

  // Another session reads the word from the user's dictionary.
  CSpellingService later;
  ASSERT_TRUE(later.LoadDictionary("en_US"));
  EXPECT_TRUE(later.IsCorrect("Quillonese"));
  // A dictionary the user keeps elsewhere is left as it is.
  ctx.userFilePath = tb.dir().file("elsewhere") + "/";
  ASSERT_EQ(fwSetupSpellingLexicons(ctx), 0);
  EXPECT_EQ(program.UserDictionaryFolder(), folder);
  ctx.userFilePath = folder;
}

TEST_F(SpellingService, TheFormIsCheckedInTabOrderAndWrapsWithAQuestion) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  Box(edit, F_TITLE)->SetValueText("The hosue");
  Box(edit, F_AUTHOR)->SetValueText("Jonh Smith");
  // From the second box: its word first, then round to the first box.
  Box(edit, F_AUTHOR)->OnGotFocus();
  Change("Jonh", "John");
  boxes.answer(IDYES);
  Change("hosue", "house");
  boxes.answer(IDOK);
  edit->SpellCheckForm();
  EXPECT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(Boxes(), (std::vector<std::string>{
                         "Folivar has reached the end of the form. Do you want to continue searching at the beginning?",
                         "Spell Check made 2 changes in 2 fields."}));
  EXPECT_EQ(Shown(Box(edit, F_AUTHOR)), "John Smith");
  EXPECT_EQ(Shown(Box(edit, F_TITLE)), "The house");
  EXPECT_EQ(edit->CurrentBox(), Box(edit, F_AUTHOR)) << "the focus back where it started";

  // No at the wrap stops there.
  Box(edit, F_TITLE)->SetValueText("The hosue");
  Box(edit, F_AUTHOR)->SetValueText("Jonh Smith");
  Box(edit, F_AUTHOR)->OnGotFocus();
  Change("Jonh", "John");
  boxes.answer(IDNO);
  boxes.answer(IDOK);
  edit->SpellCheckForm();
  EXPECT_EQ(Boxes().back(), "Spell Check made 1 change in 1 field.");
  EXPECT_EQ(Shown(Box(edit, F_TITLE)), "The hosue");
}

TEST_F(SpellingService, ASelectionIsCheckedAloneAndTheSettingsLeaveFieldsOut) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  CEditBox* title = Box(edit, F_TITLE);
  title->SetValueText("hosue and hosue");
  Box(edit, F_AUTHOR)->SetValueText("Jonh");
  title->OnGotFocus();
  title->Contents()->SetSelection(0, 5);
  Change("hosue", "house");
  boxes.answer(IDOK);
  edit->SpellCheckForm();
  EXPECT_EQ(dialogs.shown().size(), 1u);
  EXPECT_EQ(Shown(title), "house and hosue");
  EXPECT_EQ(Boxes().back(), "Spell Check made 1 change in 1 field.");

  // The author's field left out by the textbase's settings: only the title.
  ASSERT_TRUE(Header().SCSettingsRead());
  Header().spelling[F_AUTHOR - 1] |= SC_SKIP;
  title->Contents()->SetSelection(0, 0);
  Change("hosue", "house");
  boxes.answer(IDOK);
  edit->SpellCheckForm();
  EXPECT_EQ(dialogs.shown().size(), 2u);
  EXPECT_EQ(Shown(Box(edit, F_AUTHOR)), "Jonh");
}

TEST_F(SpellingService, MisspeltWordsAreUnderlinedAsTheUserTypes) {
  ASSERT_EQ(doc->EditRecord(EDIT_NEW, false, true), 0);
  CEditingViewHelper* edit = Edit();
  const auto underlined = [](CEditBox* box) {
    const QTextDocument& document = box->Contents()->Document();
    const bool highlighted = !document.findChildren<QSyntaxHighlighter*>().isEmpty();
    const QTextLayout* layout = document.firstBlock().layout();
    return highlighted && layout && !layout->formats().isEmpty();
  };
  CEditBox* title = Box(edit, F_TITLE);
  title->OnGotFocus();
  Keys(title, "The hosue");
  EXPECT_TRUE(underlined(title));
  // A field the settings leave out is not underlined.
  ASSERT_TRUE(Header().SCSettingsRead());
  Header().spelling[F_AUTHOR - 1] |= SC_SKIP;
  CEditBox* author = Box(edit, F_AUTHOR);
  Keys(author, "Jonh");
  EXPECT_FALSE(underlined(author));
}

}  // namespace
}  // namespace edittest
