// Message maps: each class that handles commands or window messages keeps one
// static table of entries, and a class's table points to its base class's, so
// a derived class extends (and for the same id overrides) what its base
// handles. Handlers are member functions; the macros below build entries that
// call them with the right arguments.
//
//   class CMyView : public CView {
//    protected:
//     void OnRecordNext();
//     void OnUpdateRecordNext(CCmdUI* pCmdUI);
//     LRESULT OnSizeChanged(WPARAM wParam, LPARAM lParam);
//     DECLARE_MESSAGE_MAP()
//   };
//
//   BEGIN_MESSAGE_MAP(CMyView, CView)
//     ON_COMMAND(59654, &CMyView::OnRecordNext)
//     ON_UPDATE_COMMAND_UI(59654, &CMyView::OnUpdateRecordNext)
//     ON_MESSAGE(WM_FV_SIZECHANGED, &CMyView::OnSizeChanged)
//   END_MESSAGE_MAP()
#pragma once

#include "platform/framework/messages.h"
#include "platform/framework/types.h"

class CCmdTarget;
class CCmdUI;

// What OnCmdMsg is asked to do with a command id: carry the command out, or
// update the menu item, button or pane that shows it.
enum : int { CN_COMMAND = 0, CN_UPDATE_COMMAND_UI = -1 };

namespace framework {

// The arguments a handler may take, whatever its kind.
struct MessageCall {
  UINT id;          // command id (commands and update handlers)
  WPARAM wParam;    // window messages
  LPARAM lParam;
  CCmdUI* cmdUI;    // update handlers
};

using MessageHandler = LRESULT (*)(CCmdTarget* target, const MessageCall& call);

struct MessageMapEntry {
  UINT message;            // WM_COMMAND for commands and update handlers, else the window message
  int code;                // WM_COMMAND entries: CN_COMMAND or CN_UPDATE_COMMAND_UI
  UINT firstId;            // WM_COMMAND entries: the command ids handled, firstId to lastId
  UINT lastId;
  MessageHandler handler;  // null marks the end of a table
  // WM_COMMAND entries of ON_COMMAND_EX: the handler answers whether it
  // carried the command out; when not, the route goes on to the next target.
  bool routeOnRefusal = false;
};

struct MessageMap {
  const MessageMap* (*base)();     // the base class's map; null for the root
  const MessageMapEntry* entries;  // ends with an entry whose handler is null
};

// The class a member function belongs to, so a handler is called on the
// object as that class.
template <class>
struct MemberOf;
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...)> {
  using Class = C;
};
template <class C, class R, class... A>
struct MemberOf<R (C::*)(A...) noexcept> {
  using Class = C;
};

template <auto Fn>
auto* Self(CCmdTarget* target) {
  return static_cast<typename MemberOf<decltype(Fn)>::Class*>(target);
}

// Adapters from the one handler signature of the table to each member
// function shape.
template <auto Fn>
LRESULT CallPlain(CCmdTarget* target, const MessageCall&) {
  (Self<Fn>(target)->*Fn)();
  return 0;
}
template <auto Fn>
LRESULT CallWithId(CCmdTarget* target, const MessageCall& call) {
  (Self<Fn>(target)->*Fn)(call.id);
  return 0;
}
template <auto Fn>
LRESULT CallWithCmdUI(CCmdTarget* target, const MessageCall& call) {
  (Self<Fn>(target)->*Fn)(call.cmdUI);
  return 0;
}
template <auto Fn>
LRESULT CallWithArgs(CCmdTarget* target, const MessageCall& call) {
  return (Self<Fn>(target)->*Fn)(call.wParam, call.lParam);
}
template <auto Fn>
LRESULT CallAnswering(CCmdTarget* target, const MessageCall&) {
  return (Self<Fn>(target)->*Fn)();
}
template <auto Fn>
LRESULT CallAnsweringWithId(CCmdTarget* target, const MessageCall& call) {
  return (Self<Fn>(target)->*Fn)(call.id) ? 1 : 0;
}
template <auto Fn>
LRESULT CallWithTimerId(CCmdTarget* target, const MessageCall& call) {
  (Self<Fn>(target)->*Fn)(static_cast<UINT_PTR>(call.wParam));
  return 0;
}

}  // namespace framework

// In the class declaration.
#define DECLARE_MESSAGE_MAP()                                   \
 protected:                                                     \
  static const ::framework::MessageMap* GetThisMessageMap();    \
  const ::framework::MessageMap* GetMessageMap() const override;

// In the source file, around the entries.
#define BEGIN_MESSAGE_MAP(theClass, baseClass)                               \
  const ::framework::MessageMap* theClass::GetMessageMap() const {          \
    return GetThisMessageMap();                                             \
  }                                                                         \
  const ::framework::MessageMap* theClass::GetThisMessageMap() {            \
    using ThisClass [[maybe_unused]] = theClass;                            \
    using TheBaseClass = baseClass;                                         \
    static constexpr ::framework::MessageMapEntry kEntries[] = {

#define END_MESSAGE_MAP()                                                   \
      {0, 0, 0, 0, nullptr}};                                               \
    static constexpr ::framework::MessageMap kMap{                          \
        &TheBaseClass::GetThisMessageMap, kEntries};                        \
    return &kMap;                                                           \
  }

// Commands: void Handler()
#define ON_COMMAND(id, memberFn) \
  {WM_COMMAND, CN_COMMAND, (id), (id), &::framework::CallPlain<memberFn>},
// A range of commands: void Handler(UINT id)
#define ON_COMMAND_RANGE(firstId, lastId, memberFn) \
  {WM_COMMAND, CN_COMMAND, (firstId), (lastId), &::framework::CallWithId<memberFn>},
// Commands whose handler may decline: bool Handler(UINT id); false passes
// the command on along the route.
#define ON_COMMAND_EX(id, memberFn) \
  {WM_COMMAND, CN_COMMAND, (id), (id), &::framework::CallAnsweringWithId<memberFn>, true},
#define ON_COMMAND_EX_RANGE(firstId, lastId, memberFn) \
  {WM_COMMAND, CN_COMMAND, (firstId), (lastId), &::framework::CallAnsweringWithId<memberFn>, true},
// Update handlers: void Handler(CCmdUI* pCmdUI)
#define ON_UPDATE_COMMAND_UI(id, memberFn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (id), (id), &::framework::CallWithCmdUI<memberFn>},
#define ON_UPDATE_COMMAND_UI_RANGE(firstId, lastId, memberFn) \
  {WM_COMMAND, CN_UPDATE_COMMAND_UI, (firstId), (lastId), &::framework::CallWithCmdUI<memberFn>},
// Private and other window messages: LRESULT Handler(WPARAM wParam, LPARAM lParam)
#define ON_MESSAGE(message, memberFn) \
  {(message), 0, 0, 0, &::framework::CallWithArgs<memberFn>},
// Standard window messages, handled by the class's member of the usual name.
#define ON_WM_TIMER() {WM_TIMER, 0, 0, 0, &::framework::CallWithTimerId<&ThisClass::OnTimer>},
#define ON_WM_CREATE() {WM_CREATE, 0, 0, 0, &::framework::CallAnswering<&ThisClass::OnCreate>},
#define ON_WM_DESTROY() {WM_DESTROY, 0, 0, 0, &::framework::CallPlain<&ThisClass::OnDestroy>},
#define ON_WM_CLOSE() {WM_CLOSE, 0, 0, 0, &::framework::CallPlain<&ThisClass::OnClose>},
// void OnMDIActivate(bool activating, CWnd* activated, CWnd* deactivated)
// (its adapter is in wnd.h)
#define ON_WM_MDIACTIVATE() \
  {WM_MDIACTIVATE, 0, 0, 0, &::framework::CallWithActivation<&ThisClass::OnMDIActivate>},
