// The application object's members from scripts: the fixed texts and the
// initials, message boxes answered by the test (Escape included), the
// status bar without a textbase, script menu functions run through
// doFunction, and appWindow opening the page's window but answering none.
#include <gtest/gtest.h>

#include <QTest>
#include <fstream>

#include "app/window_kind_ids.h"
#include "automation/application_object.h"
#include "automation/external_object.h"
#include "automation/prompt_for_input_dlg.h"
#include "automation/store_objects.h"
#include "platform/framework/dialog_responder.h"
#include "platform/framework/message_box.h"
#include "tests/automation/page_script.h"
#include "tests/output/report_fixture.h"

namespace {

// Runs short scripts against a real application object and reads back their last value as text.
// Each test gets a new external object and a script host built on it; the textbase, the message
// box answers and the scratch folder come from the output fixture. Tests that need a textbase call
// OpenCatalogue themselves, and those that don't check the members with none open.
class ApplicationMembers : public outtest::OutputTest {
 protected:
  void SetUp() override {
    OutputTest::SetUp();
    external = std::make_unique<CExternalObject>();
    // Only the application slot is filled, so these scripts reach nothing else through
    // window.external.
    external->SetObjects(new CApplicationObject([] { return CConsentAsker::Program(); }), nullptr, nullptr, nullptr);
    host = std::make_unique<PageScript>(external.get());
  }
  void TearDown() override {
    // The host was built on the external object's raw pointer, so it goes first.
    host.reset();
    external.reset();
    OutputTest::TearDown();
  }
  // Declares Application ahead of the code on every call, so a test can pass bare expressions. A
  // script error fails the test here, with the code as its message.
  std::string Js(const std::string& code) {
    std::string error;
    const std::string value =
        host->Run(QString::fromStdString("var Application = window.external.Application; " + code), error);
    EXPECT_EQ(error, "") << code;
    return value;
  }
  std::string Page(const std::string& name) {
    const std::string path = env.file(name);
    std::ofstream(path) << "<html><body>page</body></html>";
    return path;
  }

  std::unique_ptr<CExternalObject> external;
  std::unique_ptr<PageScript> host;
};

// The double blank in the first name must not yield an empty initial, and eleven single letters
// are cut to nine.
TEST_F(ApplicationMembers, InitialsTakeTheFirstLetterAndEachAfterABlankNineAtMost) {
  const std::pair<const char*, const char*> cases[] = {
      {"Ann  Marie Smith", "AMS"},
      {"a b c d e f g h i j k", "abcdefghi"},
      {"Zoe", "Z"},
      {"", ""},
  };
  for (const auto& [name, initials] : cases)
    EXPECT_EQ(CApplicationObject::InitialsOf(QString::fromUtf8(name)).toStdString(), initials) << name;
  EXPECT_EQ(Js("Application.userInitials"), CApplicationObject::userInitials().toStdString());
}

TEST_F(ApplicationMembers, TheProgramsTextsAndTheInstallationsNames) {
  EXPECT_EQ(Js("Application.applicationTitle"), "Folivar") << "the name the windows and message boxes bear";
  EXPECT_EQ(Js("Application.applicationVersion"), "16.00");
  EXPECT_FALSE(Js("Application.userName").empty());
  EXPECT_FALSE(Js("Application.organizationName").empty());
  // The separator is a control character, so its code is compared, not the text.
  EXPECT_EQ(Js("Application.entrySeparator.charCodeAt(0)"), "31");
}

TEST_F(ApplicationMembers, MessageBoxesAnswerByTheButtonAndEscapeCancels) {
  // The answers are used in the order queued, one for each of the five calls below: yes 1, no 0,
  // Escape -1, then OK true and Escape false.
  boxes.answer(IDYES).answer(IDNO).escape().answer(IDOK).escape();
  EXPECT_EQ(Js("[Application.messageYesNoCancel('a'), Application.messageYesNoCancel('b'),"
               " Application.messageYesNoCancel('c'), Application.messageOkCancel('d'),"
               " Application.messageOkCancel('e')].join()"),
            "1,0,-1,true,false");
  ASSERT_EQ(boxes.boxes().size(), 5u);
  // The mask keeps only the icon bits of the box's flags, leaving out its buttons.
  EXPECT_EQ(boxes.boxes()[0].flags & 0xF0, unsigned(MB_ICONQUESTION));
  EXPECT_EQ(boxes.boxes()[3].flags & 0xF0, unsigned(MB_ICONEXCLAMATION));
}

TEST_F(ApplicationMembers, StatusMessageWithoutATextbaseDoesNothing) {
  EXPECT_EQ(Js("Application.statusMessage('hello'); Application.activeTextbase === null"), "true");
  EXPECT_TRUE(boxes.boxes().empty());
}

TEST_F(ApplicationMembers, DoFunctionRunsADescriptorAndIgnoresAnotherObject) {
  OpenCatalogue();
  const std::string page = Page("desk.htm");
  const size_t before = Windows(doc).size();
  // The session store is a valid script object but no function descriptor, so no window may open.
  Js("Application.doFunction(Application.sessionStore);");
  EXPECT_EQ(Windows(doc).size(), before);
  Js("var f = Application.newFunctionDescriptor(); f.functionCode = 2; f.windowTitle = 'Desk'; f.action = '" + page +
     "'; Application.doFunction(f);");
  const auto windows = Windows(doc);
  ASSERT_EQ(windows.size(), before + 1);
  // The new window is expected last in the list.
  EXPECT_EQ(windows.back(), unsigned(KIND_HTML_APPLICATION));
}

TEST_F(ApplicationMembers, AppWindowOpensThePagesWindowButAnswersNoObject) {
  // Null is also the answer with no textbase open, so the window count further down is what shows
  // that the second call worked.
  EXPECT_EQ(Js("Application.appWindow('none.htm') === null"), "true");
  OpenCatalogue();
  const size_t before = Windows(doc).size();
  EXPECT_EQ(Js("Application.appWindow('" + Page("app.htm") + "') === null"), "true");
  EXPECT_EQ(Windows(doc).size(), before + 1);
}

TEST_F(ApplicationMembers, TheStoresAreDictionariesOverTheApplicationsMaps) {
  // With two arguments value stores an entry, with one it reads it back.
  EXPECT_EQ(Js("Application.sessionStore.value('k', 'v'); Application.sessionStore.value('k')"), "v");
  EXPECT_EQ(Js("Application.trlSessionStore.entryCount"), "0");
  EXPECT_EQ(Js("Application.currentMenuPath"), Options().startMenuPath);
}

TEST_F(ApplicationMembers, PromptForInputAnswersTheTextOrNothingOnEscape) {
  // The handlers are queued before the scripts run, since promptForInput returns only once its
  // dialog has been answered. The first script takes the first handler, the second the next.
  platform::DialogResponder dialogs;
  dialogs
      .then<CScrPromptForInput>([](CScrPromptForInput& dlg) {
        EXPECT_EQ(dlg.GetWindowText(), "Information Needed");
        EXPECT_EQ(dlg.GetDlgItemText(CScrPromptForInput::IDC_PROMPT), "Your shelf?");
        EXPECT_EQ(dlg.GetDlgItemText(CScrPromptForInput::IDC_ANSWER), "");
        platform::Type(dlg, CScrPromptForInput::IDC_ANSWER, "B4\nnear the door");
        platform::Press(dlg, IDOK);
      })
      .then<CScrPromptForInput>([](CScrPromptForInput& dlg) {
        // Text is typed before Escape to show that it is dropped and not returned.
        platform::Type(dlg, CScrPromptForInput::IDC_ANSWER, "typed");
        QTest::keyClick(dlg.GetWidget(), Qt::Key_Escape);
      });
  EXPECT_EQ(Js("Application.promptForInput('Your shelf?')"), "B4\nnear the door");
  EXPECT_EQ(Js("Application.promptForInput('Again?')"), "");
  // Nothing pending means both dialogs came up; otherwise the checks inside a handler could be
  // skipped unnoticed.
  EXPECT_EQ(dialogs.pending(), 0u);
}

}  // namespace
