// Message boxes by style flags, and the test responder that answers them.
#include "platform/framework/message_box.h"
#include "platform/framework/message_box_watch.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtGlobal>

#include <utility>

#include "engine/format.h"
#include "platform/framework/modal_refusal.h"
#include "platform/framework/wnd.h"

namespace platform {

namespace {

MessageBoxResponder* installed = nullptr;

std::function<void(const MessageBoxResponder::Box&)>& BoxWatch() {
  static std::function<void(const MessageBoxResponder::Box&)> look;
  return look;
}

struct ButtonSet {
  std::vector<std::pair<QMessageBox::StandardButton, int>> buttons;  // in order shown
  QMessageBox::StandardButton escape;
};

ButtonSet buttonsFor(unsigned flags) {
  switch (flags & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {{{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}}, QMessageBox::Cancel};
    case MB_YESNOCANCEL:
      return {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}},
              QMessageBox::Cancel};
    case MB_YESNO:
      return {{{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}}, QMessageBox::No};
    default:
      return {{{QMessageBox::Ok, IDOK}}, QMessageBox::Ok};
  }
}

QMessageBox::Icon iconFor(unsigned flags) {
  switch (flags & MB_ICONMASK) {
    case MB_ICONERROR: return QMessageBox::Critical;
    case MB_ICONQUESTION: return QMessageBox::Question;
    case MB_ICONEXCLAMATION: return QMessageBox::Warning;
    case MB_ICONINFORMATION: return QMessageBox::Information;
    default: return QMessageBox::NoIcon;
  }
}

int showBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  ButtonSet set = buttonsFor(flags);
  // The owner (a splash window on its timer, a window closed by a script)
  // may be destroyed while the box is up, and takes the box with it: the
  // box lives on the heap and is watched.
  QPointer<QMessageBox> box = new QMessageBox(iconFor(flags), caption, text, QMessageBox::NoButton,
                                              owner ? owner : QApplication::activeWindow());
  box->setTextFormat(Qt::PlainText);
  for (auto [button, id] : set.buttons) box->addButton(button);
  size_t defaultIndex = (flags & MB_DEFMASK) >> 8;
  if (defaultIndex >= set.buttons.size()) defaultIndex = 0;
  box->setDefaultButton(set.buttons[defaultIndex].first);
  box->setEscapeButton(box->button(set.escape));

  QPointer<QWidget> focus = QApplication::focusWidget();
  box->exec();
  if (focus) focus->setFocus();

  // A box closed without a button, or gone with its owner, answers as if
  // Escape had been pressed.
  QAbstractButton* clicked = box ? box->clickedButton() : nullptr;
  QMessageBox::StandardButton pressed = clicked ? box->standardButton(clicked) : set.escape;
  delete box.data();
  for (auto [button, id] : set.buttons)
    if (button == pressed) return id;
  return IDOK;
}

// The queued answer that stands for Escape.
constexpr int kEscapeAnswer = -1;

int escapeAnswer(unsigned flags) {
  const ButtonSet set = buttonsFor(flags);
  for (auto [button, id] : set.buttons)
    if (button == set.escape) return id;
  return IDOK;
}

bool boxHasAnswer(unsigned flags, int id) {
  for (auto [button, buttonId] : buttonsFor(flags).buttons)
    if (buttonId == id) return true;
  return false;
}

}  // namespace

MessageBoxResponder::MessageBoxResponder() {
  if (installed) qFatal("MessageBoxResponder: another responder is already installed");
  installed = this;
}

MessageBoxResponder::~MessageBoxResponder() { installed = nullptr; }

MessageBoxResponder& MessageBoxResponder::answer(int id) {
  answers_.push_back(id);
  return *this;
}

MessageBoxResponder& MessageBoxResponder::escape() {
  answers_.push_back(kEscapeAnswer);
  return *this;
}

MessageBoxResponder* MessageBoxResponder::current() { return installed; }

void WatchMessageBoxes(std::function<void(const MessageBoxResponder::Box&)> look) { BoxWatch() = std::move(look); }

int MessageBoxResponder::respond(Box box) {
  boxes_.push_back(box);
  if (BoxWatch()) BoxWatch()(box);
  if (answers_.empty())
    qFatal("Message box with no scripted answer: caption \"%s\", flags %#x, text \"%s\"",
           qUtf8Printable(box.caption), box.flags, qUtf8Printable(box.text));
  int id = answers_.front();
  answers_.pop_front();
  if (id == kEscapeAnswer) id = escapeAnswer(box.flags);
  if (!boxHasAnswer(box.flags, id))
    qFatal("Scripted answer %d is not a button of the message box with flags %#x: \"%s\"", id, box.flags,
           qUtf8Printable(box.text));
  return id;
}

}  // namespace platform

int MessageBox(QWidget* owner, const QString& text, const QString& caption, unsigned flags) {
  framework::CheckWindowThread("a message box");
  // A box given no caption bears the program's name, as every other does.
  const QString title = caption.isEmpty() ? QString::fromStdString(appProgramName()) : caption;
  if (platform::ModalRefusal::Refuse()) return platform::escapeAnswer(flags);
  if (auto* responder = platform::MessageBoxResponder::current())
    return responder->respond({text, title, flags, owner});
  return platform::showBox(owner, text, title, flags);
}

int AfxMessageBox(const QString& text, unsigned flags) {
  return MessageBox(nullptr, text, QString::fromStdString(appProgramName()), flags);
}

void MessageBeep(unsigned type) {
  if (auto* responder = platform::MessageBoxResponder::current())
    responder->beep(type);
  else
    QApplication::beep();
}
