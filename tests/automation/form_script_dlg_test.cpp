// The Form Script dialog over a form opened in a form window of the books
// textbase: loading, applying, the names page's rules, Cancel's question
// and the help topic by designer.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QComboBox>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>
#include <algorithm>
#include <functional>

#include "app/window_kind_ids.h"
#include "automation/form_script_dlg.h"
#include "forms/box.h"
#include "forms/box_codes.h"
#include "forms/form_obj_ctx.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/forms/window_fixture.h"

namespace {

constexpr char kConfirm[] = "Please confirm discarding the changes you made in this dialog box.";

BOXDEF LiteralBoxDef(const std::string& text) {
  BOXDEF box = formtest::FieldBoxDef(1, "");
  box.m_kind = BOXK_LITERAL;
  box.m_type = BOXT_LITERAL;
  box.m_flags = 0;
  box.m_items.front().type = ITEM_TEXT;
  box.m_items.front().field = 0;
  box.m_items.front().text = text;
  return box;
}

class FormScriptDialog : public formtest::ViewTest {
 protected:
  // A form with a literal box between two field boxes, the first named.
  std::unique_ptr<CPersistentViewHelper> OpenForm(const std::string& script, uint8_t language,
                                                  bool literalsOnly = false) {
    FORMDEF def = formtest::EmptyForm();
    if (literalsOnly) {
      def.recordBoxes = {LiteralBoxDef("Books"), LiteralBoxDef("of the week")};
    } else {
      BOXDEF title = formtest::FieldBoxDef(1, "Title");
      title.m_name = "TitleBox";
      def.recordBoxes = {title, LiteralBoxDef("Books"), formtest::FieldBoxDef(2, "Author")};
    }
    def.form.script = script;
    def.form.scriptLanguage = language;
    auto helper = ViewHelper(KIND_FORM_DESIGNER);
    // A form being designed runs no script, as in the designer's own
    // helper: a test that started the program before this one in the same
    // process leaves its script host maker installed, and the form's
    // script would start (and, being VBScript, say so in a message box).
    helper->m_displayOptions |= DISP_NO_FORM_EVENTS;
    Open(*helper, def);
    return helper;
  }
  static QPlainTextEdit* ScriptEdit(CDesFormScriptDlg& dlg) {
    return qobject_cast<QPlainTextEdit*>(dlg.Sheet().m_scriptPage.GetDlgItem(1126)->GetWidget());
  }
  static QComboBox* Language(CDesFormScriptDlg& dlg) {
    return qobject_cast<QComboBox*>(dlg.Sheet().m_scriptPage.GetDlgItem(1134)->GetWidget());
  }
  static QListWidget* List(CDesFormScriptDlg& dlg, int id) {
    return qobject_cast<QListWidget*>(dlg.Sheet().m_namesPage.GetDlgItem(id)->GetWidget());
  }
  static QStringList Rows(QListWidget* list) {
    QStringList rows;
    for (int i = 0; i < list->count(); ++i) rows << list->item(i)->text();
    return rows;
  }
  static std::vector<std::string> Names(CFormWindowViewHelper& helper) {
    std::vector<std::string> names;
    for (const auto& box : helper.Context().recordBoxes.Boxes()) names.push_back(box->m_name);
    return names;
  }

  platform::DialogResponder dialogs;
  platform::MessageBoxResponder boxes;
};

TEST_F(FormScriptDialog, LoadsAndAppliesTheLanguageTheTextAndTheBoxNames) {
  auto helper = OpenForm("function onFormOpen() {}", 2);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Form Script");
    EXPECT_EQ(Language(dlg)->currentText(), "VBScript");
    EXPECT_EQ(ScriptEdit(dlg)->toPlainText(), "function onFormOpen() {}");
    EXPECT_EQ(ScriptEdit(dlg)->font().family(), "Courier");
    EXPECT_EQ(ScriptEdit(dlg)->font().pointSize(), 10);
    // The literal box is left out; both lists keep in step.
    ASSERT_EQ(List(dlg, 1138)->count(), 2);
    EXPECT_EQ(Rows(List(dlg, 1139)), (QStringList{"TitleBox", ""}));
    CDesFormScriptNamesPage& names = dlg.Sheet().m_namesPage;
    platform::Choose(names, 1138, 1);
    EXPECT_EQ(List(dlg, 1139)->currentRow(), 1);
    platform::Type(names, 1137, "AuthorBox");
    platform::Press(names, 3177);
    EXPECT_EQ(Rows(List(dlg, 1139)), (QStringList{"TitleBox", "AuthorBox"}));
    // An empty name clears the box's.
    platform::Choose(names, 1139, 0);
    EXPECT_EQ(List(dlg, 1138)->currentRow(), 0);
    EXPECT_EQ(dlg.GetDlgItemText(1137), "");
    EXPECT_EQ(names.GetDlgItemText(1137), "TitleBox");
    platform::Type(names, 1137, "");
    platform::Choose(dlg.Sheet().m_scriptPage, 1134, 0);
    platform::Type(dlg.Sheet().m_scriptPage, 1126, "function onRecordOpen() {}");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT), IDOK);
  EXPECT_EQ(helper->Context().scriptLanguage, 1);
  EXPECT_EQ(helper->Context().scriptText, "function onRecordOpen() {}");
  EXPECT_EQ(Names(*helper), (std::vector<std::string>{"", "", "AuthorBox"}));
}

TEST_F(FormScriptDialog, AFormWithoutALanguageStaysWithout) {
  auto helper = OpenForm("", 0);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Screen Script");
    EXPECT_EQ(Language(dlg)->currentIndex(), -1);
    EXPECT_EQ(ScriptEdit(dlg)->toPlainText(), "");
    platform::Type(dlg.Sheet().m_scriptPage, 1126, "var a;\nvar b;");
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_SCREEN_SCRIPT), IDOK);
  EXPECT_EQ(helper->Context().scriptLanguage, 0);
  EXPECT_EQ(helper->Context().scriptText, "var a;\r\nvar b;");
}

TEST_F(FormScriptDialog, LiteralBoxesOnlyLeaveTheNamesControlsDisabled) {
  auto helper = OpenForm("", 1, true);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    EXPECT_EQ(dlg.GetWindowText(), "Menu Screen Script");
    EXPECT_EQ(List(dlg, 1138)->count(), 0);
    EXPECT_EQ(List(dlg, 1139)->count(), 0);
    for (const int id : {3290, 3291, 1137, 3177, 3410, 1138, 3411, 1139})
      EXPECT_FALSE(dlg.Sheet().m_namesPage.GetDlgItem(id)->GetWidget()->isEnabled()) << id;
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_MENU_SCREEN_SCRIPT), IDCANCEL);
  EXPECT_TRUE(boxes.boxes().empty()) << "nothing changed: no question";
}

TEST_F(FormScriptDialog, ANameOfMoreThanThirtyCharactersIsRefused) {
  auto helper = OpenForm("", 1);
  boxes.answer(IDOK);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    CDesFormScriptNamesPage& names = dlg.Sheet().m_namesPage;
    platform::Type(names, 1137, QString(31, 'n'));
    platform::Press(names, 3177);
    EXPECT_EQ(Rows(List(dlg, 1139)), (QStringList{"TitleBox", ""}));
    platform::Type(names, 1137, QString(30, 'n'));
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT), IDOK);
  ASSERT_EQ(boxes.boxes().size(), 1u) << "the refusal said why";
  EXPECT_EQ(Names(*helper).front(), std::string(30, 'n'));
}

TEST_F(FormScriptDialog, CancelAsksOnlyAfterChangesAndLineEndsBecomeCrLf) {
  auto helper = OpenForm("var a;", 1);
  // Typed text is taken with CR LF line ends at once. Cancel asks; No
  // keeps the dialog, Yes leaves it.
  boxes.answer(IDNO).answer(IDYES);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    platform::Type(dlg.Sheet().m_scriptPage, 1126, "a\nb");
    EXPECT_EQ(dlg.Sheet().m_scriptPage.m_script.toStdString(), "a\r\nb");
    platform::Press(dlg, IDCANCEL);
    EXPECT_TRUE(dlg.GetWidget()->isVisible()) << "No keeps the dialog";
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT), IDCANCEL);
  ASSERT_EQ(boxes.boxes().size(), 2u);
  EXPECT_EQ(boxes.boxes()[0].text, kConfirm);
  EXPECT_EQ(helper->Context().scriptText, "var a;");
}

TEST_F(FormScriptDialog, TheScriptPageListsTheEventsAndOffersOnlyTheLanguagesThatRun) {
  auto helper = OpenForm("", 1);
  boxes.answer(IDYES);
  dialogs.then<CDesFormScriptDlg>([](CDesFormScriptDlg& dlg) {
    ASSERT_EQ(Language(dlg)->count(), 1);
    EXPECT_EQ(Language(dlg)->itemText(0), "JScript");
    auto* events = qobject_cast<QListWidget*>(dlg.Sheet().m_scriptPage.GetDlgItem(1142)->GetWidget());
    ASSERT_NE(events, nullptr);
    const QStringList listed = Rows(events);
    for (const char* event : {"onFormOpen", "onRecordOpen", "onRecordSave", "onQueryExecute", "onReportInitialize",
                              "TitleBox_onFocus", "TitleBox_onBlur"})
      EXPECT_TRUE(listed.contains(QString::fromLatin1(event))) << event;
    EXPECT_FALSE(listed.contains("TitleBox_onClick")) << "a field box is no button";
    // A box named on the Names page has its events on the Script page.
    CDesFormScriptNamesPage& names = dlg.Sheet().m_namesPage;
    dlg.Sheet().SetActivePage(&names);
    platform::Choose(names, 1138, 1);
    platform::Type(names, 1137, "AuthorBox");
    platform::Press(names, 3177);
    dlg.Sheet().SetActivePage(&dlg.Sheet().m_scriptPage);
    EXPECT_TRUE(Rows(events).contains("AuthorBox_onBlur"));
    platform::Press(dlg, IDCANCEL);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT), IDCANCEL);
}

TEST_F(FormScriptDialog, OKShowsASyntaxErrorAtItsLineAndKeepsTheDialog) {
  auto helper = OpenForm("", 1);
  boxes.answer(IDOK);
  // Read for its syntax, a script does not run: neither its loop nor its
  // call of the application.
  const QString sound = "for (;;) {}\nApplication.message('ran');\nfunction onRecordOpen() { return 1; }";
  dialogs.then<CDesFormScriptDlg>([&](CDesFormScriptDlg& dlg) {
    CDesFormScriptScriptPage& script = dlg.Sheet().m_scriptPage;
    platform::Choose(script, 1134, 0);
    platform::Type(script, 1126, "function onRecordOpen() {\n  var a = 1;\n  var = 2;\n}");
    platform::Press(dlg, IDOK);
    EXPECT_TRUE(dlg.GetWidget()->isVisible()) << "the dialog stays for the script to be mended";
    EXPECT_EQ(ScriptEdit(dlg)->textCursor().blockNumber(), 2) << "the caret is on the line";
    platform::Type(script, 1126, sound);
    platform::Press(dlg, IDOK);
  });
  EXPECT_EQ(autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT), IDOK);
  ASSERT_EQ(boxes.boxes().size(), 1u);
  EXPECT_NE(boxes.boxes()[0].text.indexOf("line 3"), -1) << boxes.boxes()[0].text.toStdString();
  EXPECT_NE(boxes.boxes()[0].text.indexOf("SyntaxError"), -1) << boxes.boxes()[0].text.toStdString();
  EXPECT_EQ(QString::fromStdString(helper->Context().scriptText), CDesFormScriptScriptPage::Normalized(sound));
}

// The script's limit of 64,000 characters holds as the user types and
// pastes, not only at OK: what would go past it is taken out at once, in
// the step an undo takes back, and the user is told once, with the
// message OK's check gives. A longer script the form brought is kept
// whole, only not lengthened.
TEST_F(FormScriptDialog, TheScriptLimitHoldsAsTheUserTypesAndPastes) {
  constexpr int kLimit = 64000;
  // A script of `chars` characters in lines of nine "a".
  const auto script = [](int chars) {
    QString text;
    for (int i = 0; i < chars; ++i) text += i % 10 == 9 ? QChar('\n') : QChar('a');
    return text;
  };
  const auto type = [](const QString& text) {
    return [text](QPlainTextEdit* edit) {
      edit->moveCursor(QTextCursor::End);
      QTest::keyClicks(edit, text);
    };
  };
  const auto paste = [](const QString& text, int from, int to) {
    return [text, from, to](QPlainTextEdit* edit) {
      QGuiApplication::clipboard()->setText(text);
      QTextCursor cursor = edit->textCursor();
      cursor.setPosition(from);
      cursor.setPosition(to, QTextCursor::KeepAnchor);
      edit->setTextCursor(cursor);
      edit->paste();
    };
  };
  const struct {
    const char* what;
    int loaded;  // characters of the form's script
    std::vector<std::function<void(QPlainTextEdit*)>> acts;
    int after;
    QString start;      // how the script then begins
    int told;           // limit messages
    bool undoRestores;  // one undo brings back the script as loaded
  } cases[] = {
      {"typed up to the limit", kLimit - 10, {type(QString(10, 'b'))}, kLimit, "aaa", 0, false},
      {"typed past the limit", kLimit - 10, {type(QString(20, 'b'))}, kLimit, "aaa", 1, false},
      {"pasted into a full script", kLimit, {paste(QString(100, 'p'), 0, 0)}, kLimit, "aaa", 1, true},
      {"pasted over less than it brings", kLimit, {paste(QString(60, 'p'), 0, 50)}, kLimit, QString(50, 'p') + "a", 1,
       true},
      {"typed and pasted past it, told once", kLimit,
       {type("b"), paste(QString(10, 'p'), 0, 0), type("b")}, kLimit, "aaa", 1, false},
      // Said as the dialog opens, by the check of the page's limit.
      {"a longer script kept", kLimit + 10, {type("b")}, kLimit + 10, "aaa", 1, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    const QString loaded = script(each.loaded);
    auto helper = OpenForm(loaded.toStdString(), 1);
    const size_t shown = boxes.boxes().size();
    for (int i = 0; i < each.told; ++i) boxes.answer(IDOK);
    dialogs.then<CDesFormScriptDlg>([&](CDesFormScriptDlg& dlg) {
      QPlainTextEdit* edit = ScriptEdit(dlg);
      EXPECT_EQ(edit->toPlainText(), loaded);
      // The message comes once the edit is through with the change, from
      // the queue (which is run here without painting).
      for (const auto& act : each.acts) {
        act(edit);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
      }
      const QString text = edit->toPlainText();
      EXPECT_EQ(text.size(), each.after);
      EXPECT_TRUE(text.startsWith(each.start)) << text.left(60).toStdString();
      EXPECT_EQ(dlg.Sheet().m_scriptPage.m_script, CDesFormScriptScriptPage::Normalized(text))
          << "what the page keeps is what is shown";
      edit->undo();
      EXPECT_LE(edit->toPlainText().size(), std::max(kLimit, each.loaded)) << "undo brought back what was cut";
      if (each.undoRestores) EXPECT_EQ(edit->toPlainText(), loaded);
      dlg.EndDialog(IDCANCEL);
    });
    autRunFormScriptDialog(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT);
    ASSERT_EQ(boxes.boxes().size(), shown + each.told);
    for (size_t i = shown; i < boxes.boxes().size(); ++i)
      EXPECT_EQ(boxes.boxes()[i].text, "Please enter no more than 64000 characters.");
  }
}

TEST_F(FormScriptDialog, TheHelpTopicFollowsTheDesigner) {
  const struct {
    uint32_t kind;
    UINT topic;
  } cases[] = {{KIND_MENU_DESIGNER, 2726}, {KIND_QUERY_DESIGNER, 2730}, {KIND_FORM_DESIGNER, 2728}};
  for (const auto& c : cases) {
    auto helper = Helper(c.kind);
    CDesFormScriptDlg dialog;
    dialog.LoadFromForm(*helper, CDesFormScriptDlg::IDS_FORM_SCRIPT);
    EXPECT_EQ(dialog.HelpTopic(), c.topic) << c.kind;
  }
}

}  // namespace
