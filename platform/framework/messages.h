// Window message numbers: the standard messages the framework delivers, the
// program's private messages (posted between its frames, views and dialogs
// with two arguments), and MSG, the record the application's message filter
// sees before a message is dispatched.
#pragma once

#include "platform/framework/types.h"

class QEvent;
class QObject;

// Standard messages, with the numbers callers and stored data rely on.
enum : UINT {
  WM_CREATE = 0x0001,
  WM_DESTROY = 0x0002,
  WM_CLOSE = 0x0010,
  WM_KEYDOWN = 0x0100,
  WM_KEYUP = 0x0101,
  WM_CHAR = 0x0102,
  WM_SYSKEYDOWN = 0x0104,
  WM_SYSKEYUP = 0x0105,
  WM_COMMAND = 0x0111,
  WM_TIMER = 0x0113,
  WM_MOUSEMOVE = 0x0200,
  WM_LBUTTONDOWN = 0x0201,
  WM_LBUTTONUP = 0x0202,
  WM_LBUTTONDBLCLK = 0x0203,
  WM_RBUTTONDOWN = 0x0204,
  WM_RBUTTONUP = 0x0205,
  WM_RBUTTONDBLCLK = 0x0206,
  WM_MBUTTONDOWN = 0x0207,
  WM_MBUTTONUP = 0x0208,
  WM_MBUTTONDBLCLK = 0x0209,
  WM_MOUSEWHEEL = 0x020A,
  WM_MDIACTIVATE = 0x0222,        // to a child frame: wParam the child losing, lParam the one gaining activation
  WM_SETMESSAGESTRING = 0x0362,   // to a frame: wParam a string id (prompt part shown), or lParam a const QString*
  WM_INITIALUPDATE = 0x0364,      // to a view: the first update after its frame is made
  WM_POPMESSAGESTRING = 0x0375,   // to a frame: a fly-by prompt ends; wParam the id to show again
  WM_USER = 0x0400,
};

// The program's private messages (WM_USER + 0x136 to WM_USER + 0x14A). Each
// is posted or sent with a first and a second argument; the comment says who
// answers it and what the arguments carry.
enum PrivateMessage : UINT {
  WM_FV_RELOADQUERY = 0x536,        // query views: take the other query window's query, re-lay out
  WM_DESPROP_CHANGED = 0x537,       // box property dialogs: a page changed
  WM_FV_CLOSEWINDOWKIND = 0x538,    // main frame: lParam is a window kind; close that window
  WM_FV_CLOSEDOCUMENT = 0x539,      // main frame: lParam is a document whose open failed
  WM_DESPROP_ISDISCARDING = 0x53A,  // box property dialogs: is validation switched off
  WM_DESPROP_GETITEM = 0x53B,       // box property dialogs: lParam a box; answers its content item
  WM_DESPROP_ISPENDING = 0x53C,     // box property dialogs: are changes pending
  WM_FV_SHOWIDLETEXT = 0x53E,       // main frame: put the idle text into the message pane
  WM_FV_BOXACTIVATE = 0x53F,        // boxes and the edit browser: take the focus (wParam: busy)
  WM_FV_SIZECHANGED = 0x540,        // form views: re-lay out after a size change
  WM_DESPROP_REFRESH = 0x541,       // box property dialogs: refresh after a retarget
  WM_FV_PREVIEWENDED = 0x542,       // main frame: print preview ended
  WM_FV_SETCURRENTENTRY = 0x543,    // report view: wParam is the entry that becomes current
  WM_FV_RECALCEXTENT = 0x544,       // form designer view: recompute the surface extent
  WM_FV_PLACEOVERLAY = 0x545,       // report view: place the overlay window
  WM_FV_BOXFOCUSED = 0x546,         // display boxes: finish a focus change
  WM_DESPROP_APPLYFIRST = 0x547,    // box property dialogs: settle pending changes first
  WM_FV_DIALOGSIZED = 0x548,        // resizable dialogs: wParam, lParam are the change in x and y
  WM_FV_PASSWORD = 0x54A,           // password dialog
};

// A message on its way to a window, as the application's message filter
// (CWinApp::PreTranslateMessage) sees it: posted messages, timer messages,
// and key and mouse input. For keys wParam is the Qt key code and lParam the
// keyboard modifiers; for mouse messages wParam holds the buttons down and
// lParam the position in the receiver (MAKELPARAM(x, y)).
struct MSG {
  QObject* receiver = nullptr;  // the widget the message goes to
  UINT message = 0;
  WPARAM wParam = 0;
  LPARAM lParam = 0;
  QEvent* event = nullptr;      // the Qt event that carries it
};
