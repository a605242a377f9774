// Notifications from the controls of a dialog or page to their window: a
// control reports what the user did to it as WM_COMMAND, with its id in
// the low word of wParam, the notification code in the high word and the
// control's widget in lParam. The window's message map takes them with the
// macros below:
//
//   ON_BN_CLICKED(3383, &CMyDlg::OnBrowse)
//   ON_EN_CHANGE(1005, &CMyDlg::OnNameChanged)
//   ON_CONTROL_RANGE(BN_CLICKED, 3664, 3668, &CMyDlg::OnUnit)  // void OnUnit(UINT id)
//
// What is reported, and when:
//   BN_CLICKED      a button, check box or radio button is clicked (also by
//                   the keyboard, or by ClickControl);
//   EN_CHANGE       the text of an edit (line, multi-line or spin box)
//                   changes, also when code sets it;
//   LBN_SELCHANGE   the user changes the selection of a list box (not when
//                   code does, except through ChooseControlRow);
//   LBN_DBLCLK      the user double-clicks a row of a list box;
//   CBN_SELCHANGE   the user chooses a row of a combo box (not code);
//   CBN_EDITCHANGE  the user edits the text of an editable combo box.
//
// A control that is a window of its own (subclassed with DDX_Control) sees
// its notification first, in its own map (ON_CONTROL_REFLECT); when it has
// a handler there, its dialog is not told.
#pragma once

#include "platform/framework/message_map.h"

class QWidget;

// Notification codes (high word of wParam of WM_COMMAND).
enum : UINT {
  BN_CLICKED = 0,
  LBN_SELCHANGE = 1,
  LBN_DBLCLK = 2,
  CBN_SELCHANGE = 1,
  CBN_EDITCHANGE = 5,
  EN_CHANGE = 0x300,
};

namespace framework {

// The message a subclassed control gets for its own notification `code`.
inline constexpr UINT kReflectedNotifyBase = 0xB000;

template <auto Fn>
LRESULT CallReflected(CCmdTarget* target, const MessageCall&) {
  (Self<Fn>(target)->*Fn)();
  return 1;  // handled: the dialog is not told
}

// Connects every control inside `root` (a template just built) so that it
// reports to the window around it.
void ConnectControlNotifications(QWidget* root);

}  // namespace framework

// A notification of one control: void Handler()
#define ON_CONTROL(code, id, memberFn) \
  {WM_COMMAND, static_cast<int>(code), (id), (id), &::framework::CallPlain<memberFn>},
// A notification of a range of controls: void Handler(UINT id)
#define ON_CONTROL_RANGE(code, firstId, lastId, memberFn) \
  {WM_COMMAND, static_cast<int>(code), (firstId), (lastId), &::framework::CallWithId<memberFn>},
#define ON_BN_CLICKED(id, memberFn) ON_CONTROL(BN_CLICKED, id, memberFn)
#define ON_EN_CHANGE(id, memberFn) ON_CONTROL(EN_CHANGE, id, memberFn)
#define ON_LBN_SELCHANGE(id, memberFn) ON_CONTROL(LBN_SELCHANGE, id, memberFn)
#define ON_LBN_DBLCLK(id, memberFn) ON_CONTROL(LBN_DBLCLK, id, memberFn)
#define ON_CBN_SELCHANGE(id, memberFn) ON_CONTROL(CBN_SELCHANGE, id, memberFn)
#define ON_CBN_EDITCHANGE(id, memberFn) ON_CONTROL(CBN_EDITCHANGE, id, memberFn)
// In a subclassed control's own map: its notification `code`. void Handler()
#define ON_CONTROL_REFLECT(code, memberFn) \
  {::framework::kReflectedNotifyBase + (code), 0, 0, 0, &::framework::CallReflected<memberFn>},
