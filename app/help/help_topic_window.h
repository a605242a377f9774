// CHelpTopicWindow: the program's help window. It shows the help pages
// compiled into the program (":/help/": the start page "fvar.htm", which
// lists every topic, and "topics/<topic>.htm") in a text browser that
// follows only links between those pages, so help never reaches the
// network. A toolbar (1000) carries Back (1001), Forward (1002) and Print
// (1003).
//
// There is one, made on the first request and placed at the top of the
// right half of the screen, a quarter of it in size, with its whole frame
// (the title bar too) on the screen; closed by the user, the
// next request makes a new one. While a modal dialog is up the window is
// shown over it (a window of the dialog, so that it can be used), and it
// goes back to being a window of its own when the dialog goes.
#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QTextBrowser>
#include <QUrl>
#include <memory>

#include "platform/framework/wnd.h"

struct HelpAddress;
class QAction;

class CHelpTopicWindow : public CWnd {
 public:
  enum : int {
    ID_HELP_TOOLBAR = 1000,
    ID_HELP_BACK = 1001,
    ID_HELP_FORWARD = 1002,
    ID_HELP_PRINT = 1003,
  };

  // The help window; with `create`, made (or made again) when there is
  // none. Null without one.
  static CHelpTopicWindow* Get(bool create);
  // Destroys the help window, if any.
  static void Close();

  // Shows the page of an address: the topic of "<id=N" when there is a page
  // for it, else the start page (also for the contents, index and search
  // requests). False, showing nothing, when the address's page is not one of
  // the program's.
  bool Navigate(const HelpAddress& address);
  // The caption becomes `reference`'s followed by " - Help" (unchanged when
  // that is empty), and the icon its icon.
  void TakeCaptionFrom(QWidget* reference);

  QTextBrowser* Browser() const { return m_browser; }
  QUrl CurrentPage() const;
  QString CurrentTitle() const;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  void OnBack();
  void OnForward();
  void OnPrint();

  DECLARE_MESSAGE_MAP()

 private:
  class ModalWatch;
  CHelpTopicWindow();
  ~CHelpTopicWindow() override;
  // Shows the window, over the modal dialog that is up (if any).
  void ShowOverModal();
  void LeaveModal();

  QPointer<QTextBrowser> m_browser;
  QPointer<QAction> m_back;
  QPointer<QAction> m_forward;
  std::unique_ptr<ModalWatch> m_watch;
  bool m_placed = false;

  friend struct std::default_delete<CHelpTopicWindow>;
};

// Where a new help window goes on a screen of the given work area: the top
// of its right half, half as wide and half as high.
QRect fwDefaultHelpWindowRect(const QRect& workArea);
