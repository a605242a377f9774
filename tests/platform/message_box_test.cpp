// Message boxes: the buttons, icon and default of each style the program
// uses, and the responder through which tests answer them.
#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <functional>

#include "engine/format.h"
#include "platform/framework/message_box.h"

namespace {

using platform::MessageBoxResponder;

TEST(MessageBoxResponder, AnswersInOrderAndRecordsEachBox) {
  QWidget owner;
  MessageBoxResponder responder;
  // Answers are queued and used up one per box, first in, first out, so they must stand in the
  // order in which the boxes will appear.
  responder.answer(IDYES).answer(IDCANCEL).answer(IDOK);
  EXPECT_EQ(MessageBox(&owner, "Delete the record?", "Trellic", MB_YESNO | MB_ICONQUESTION), IDYES);
  // 35 is 3 + 32, the Yes, No and Cancel buttons with the question icon; the box above records 4 +
  // 32 = 36.
  EXPECT_EQ(MessageBox(nullptr, "Save changes?", "Edit", 35), IDCANCEL);
  // The framework's own boxes carry the program's name, as its messages do.
  appSetAppInfo("Folivar");
  EXPECT_EQ(AfxMessageBox("Done.", MB_ICONINFORMATION), IDOK);
  // A beep needs no answer and is kept apart from the boxes, which is why three boxes are counted
  // below.
  MessageBeep(MB_ICONEXCLAMATION);

  ASSERT_EQ(responder.boxes().size(), 3u);
  EXPECT_EQ(responder.boxes()[0].text, "Delete the record?");
  EXPECT_EQ(responder.boxes()[0].caption, "Trellic");
  EXPECT_EQ(responder.boxes()[0].flags, 36u);
  EXPECT_EQ(responder.boxes()[0].owner, &owner);
  EXPECT_EQ(responder.boxes()[1].flags, 35u);
  EXPECT_EQ(responder.boxes()[2].caption, "Folivar");
  EXPECT_EQ(responder.beeps(), std::vector<unsigned>{MB_ICONEXCLAMATION});
  // Zero pending answers proves that each scripted answer met a box; a leftover would mean an
  // expected question was not asked.
  EXPECT_EQ(responder.pending(), 0u);
}

TEST(MessageBoxResponderDeathTest, UnscriptedOrImpossibleAnswersStopTheTest) {
  // The threadsafe style runs the test program anew for the dying child instead of going on from a
  // bare fork, which matters when other threads may be running.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        MessageBoxResponder responder;
        MessageBox(nullptr, "Unexpected question", "Trellic", MB_YESNO);
      },
      "no scripted answer.*Unexpected question");
  // An answer is checked against the buttons of the box it meets: Yes cannot be given to a box
  // that has only OK.
  EXPECT_DEATH(
      {
        MessageBoxResponder responder;
        responder.answer(IDYES);
        MessageBox(nullptr, "Only OK here", "Trellic", MB_OK);
      },
      "not a button.*Only OK here");
}

// Without a responder a real box is shown; a timer presses its buttons.
int pressOnShownBox(unsigned flags, const std::function<QAbstractButton*(QMessageBox*)>& choose,
                    QMessageBox::Icon* icon = nullptr, QString* shownButtons = nullptr) {
  // The timer has to be set before MessageBox is called, because that call blocks in its own event
  // loop. The loop fires the timer once the box is up, and the references captured here stay valid
  // as the function has not yet returned.
  QTimer::singleShot(0, [&] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    if (icon) *icon = box->icon();
    if (shownButtons)
      for (QAbstractButton* button : box->buttons()) shownButtons->append(button->text().remove('&') + ";");
    // The text passed below contains tags on purpose: with automatic format detection Qt would
    // render it as bold text instead of showing the characters.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    choose(box)->click();
  });
  return MessageBox(nullptr, "<b>Text</b>", "Caption", flags);
}

TEST(MessageBox, StylesShowTheirButtonsIconAndDefault) {
  auto pressDefault = [](QMessageBox* box) { return box->defaultButton(); };
  auto pressEscape = [](QMessageBox* box) { return box->escapeButton(); };
  // Flags are sums of button set, icon and default position. 0x114 is 256 + 16 + 4: second button
  // as default, critical icon, Yes and No, so Enter gives No. Escape means Cancel where there is
  // one, No for a Yes and No pair, and OK when that is the only button.
  struct Case {
    unsigned flags;
    QMessageBox::Icon icon;
    int byDefault;  // answer of the default button
    int byEscape;   // answer of the Escape key
  } cases[] = {
      {0, QMessageBox::NoIcon, IDOK, IDOK},
      {16, QMessageBox::Critical, IDOK, IDOK},
      {17, QMessageBox::Critical, IDOK, IDCANCEL},
      {35, QMessageBox::Question, IDYES, IDCANCEL},
      {36, QMessageBox::Question, IDYES, IDNO},
      {48, QMessageBox::Warning, IDOK, IDOK},
      {64, QMessageBox::Information, IDOK, IDOK},
      {0x114, QMessageBox::Critical, IDNO, IDNO},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, QMessageBox::NoIcon, IDCANCEL, IDCANCEL},
  };
  // Each case shows two boxes, since pressing a button closes the box.
  for (const Case& c : cases) {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    EXPECT_EQ(pressOnShownBox(c.flags, pressDefault, &icon), c.byDefault) << "flags " << c.flags;
    EXPECT_EQ(icon, c.icon) << "flags " << c.flags;
    EXPECT_EQ(pressOnShownBox(c.flags, pressEscape), c.byEscape) << "flags " << c.flags;
  }
}

TEST(MessageBox, EachButtonAnswersItsId) {
  QString shown;
  auto pressNo = [](QMessageBox* box) { return box->button(QMessageBox::No); };
  EXPECT_EQ(pressOnShownBox(MB_YESNOCANCEL, pressNo, nullptr, &shown), IDNO);
  // The helper ends every label with a semicolon, so three of them mean three buttons.
  EXPECT_EQ(shown.count(';'), 3);
  auto pressCancel = [](QMessageBox* box) { return box->button(QMessageBox::Cancel); };
  EXPECT_EQ(pressOnShownBox(MB_OKCANCEL, pressCancel), IDCANCEL);
}

// An owner destroyed while its box is up (the splash window on its timer)
// takes the box with it: the answer is Escape's, and the program goes on.
TEST(MessageBox, ABoxWhoseOwnerIsDestroyedAnswersAsEscape) {
  for (const unsigned flags : {unsigned{MB_YESNO}, unsigned{MB_OKCANCEL}, unsigned{MB_ICONERROR}}) {
    // The owner lives on the heap because the timer deletes it while MessageBox is still running;
    // a local widget would be destroyed a second time at the end of its scope.
    auto* owner = new QWidget;
    owner->show();
    QTimer::singleShot(0, [owner] {
      EXPECT_NE(qobject_cast<QMessageBox*>(QApplication::activeModalWidget()), nullptr);
      delete owner;
    });
    const int escape = flags == MB_YESNO ? IDNO : flags == MB_OKCANCEL ? IDCANCEL : IDOK;
    EXPECT_EQ(MessageBox(owner, "Strings missing", "Caption", flags), escape) << flags;
  }
}

}  // namespace
