// Message boxes chosen by the original platform's style flags and answering
// its button ids, on QMessageBox; and the warning beep.
//
// Tests install a MessageBoxResponder: while one lives no box is shown, each
// box takes the next scripted answer and is recorded, and a box with no
// answer left stops the test program with a message naming the box rather
// than waiting for a click that never comes.
#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <vector>

// Buttons (the low four bits).
constexpr unsigned MB_OK = 0x0;
constexpr unsigned MB_OKCANCEL = 0x1;
constexpr unsigned MB_YESNOCANCEL = 0x3;
constexpr unsigned MB_YESNO = 0x4;
constexpr unsigned MB_TYPEMASK = 0xF;
// Icons (bits 4 to 7).
constexpr unsigned MB_ICONERROR = 0x10;  // also called the stop or hand icon
constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
constexpr unsigned MB_ICONQUESTION = 0x20;
constexpr unsigned MB_ICONEXCLAMATION = 0x30;
constexpr unsigned MB_ICONINFORMATION = 0x40;
constexpr unsigned MB_ICONMASK = 0xF0;
// Default button (bits 8 and 9): the first unless one of these is given.
constexpr unsigned MB_DEFBUTTON1 = 0x000;
constexpr unsigned MB_DEFBUTTON2 = 0x100;
constexpr unsigned MB_DEFBUTTON3 = 0x200;
constexpr unsigned MB_DEFMASK = 0xF00;

// Answers.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

// Shows a modal box over `owner` (the active window when null) with the
// buttons, icon and default button of `flags`; answers the id of the button
// pressed. Escape answers Cancel where there is one, OK in a box with only
// OK, and No in a Yes/No box. A button set the program never uses is shown
// as OK. The widget that had the focus gets it back.
int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags);

// The same over the active window with the application's display name as
// the caption.
int AfxMessageBox(const QString& text, unsigned flags = MB_OK);

// The warning sound; `type` is an icon flag or 0xFFFFFFFF, all sound alike.
void MessageBeep(unsigned type);

namespace platform {

class MessageBoxResponder {
 public:
  // What one box asked.
  struct Box {
    QString text;
    QString caption;
    unsigned flags = 0;
    QPointer<QWidget> owner;
  };

  MessageBoxResponder();   // installs itself; one at a time
  ~MessageBoxResponder();  // uninstalls; boxes show again
  MessageBoxResponder(const MessageBoxResponder&) = delete;
  MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

  // Queues the answer to the next box (IDOK, IDCANCEL, IDYES, IDNO).
  MessageBoxResponder& answer(int id);
  // Queues the answer Escape gives to the next box, whatever its buttons:
  // Cancel where there is one, OK in a box with only OK, No in a Yes/No box.
  MessageBoxResponder& escape();
  // Scripted answers not yet taken.
  size_t pending() const { return answers_.size(); }
  // Every box asked so far, in order.
  const std::vector<Box>& boxes() const { return boxes_; }
  // Every beep so far, by type.
  const std::vector<unsigned>& beeps() const { return beeps_; }

  // The installed responder, or null. Used by MessageBox and MessageBeep.
  static MessageBoxResponder* current();
  int respond(Box box);
  void beep(unsigned type) { beeps_.push_back(type); }

 private:
  std::deque<int> answers_;
  std::vector<Box> boxes_;
  std::vector<unsigned> beeps_;
};

}  // namespace platform
