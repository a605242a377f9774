// CCmdTarget: the base of everything that takes part in command routing
// (windows, documents, the application). It looks commands and window
// messages up in its class's message map.
#pragma once

#include "platform/framework/message_map.h"

// Filled instead of running a handler when OnCmdMsg is only asked whether
// someone handles a command.
struct CCmdHandlerInfo {
  CCmdTarget* target = nullptr;
};

class CCmdTarget {
 public:
  CCmdTarget() = default;
  virtual ~CCmdTarget() = default;
  CCmdTarget(const CCmdTarget&) = delete;
  CCmdTarget& operator=(const CCmdTarget&) = delete;

  // Carries out command id (code CN_COMMAND) or runs its update handler
  // (CN_UPDATE_COMMAND_UI, with cmdUI). Answers true when a handler was
  // found. With info the handler is only looked up, not run, and info says
  // who has it. Windows, views and frames override this to pass what they do
  // not handle along the command route.
  virtual bool OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info);

 protected:
  // The entry of this object's message map (own class first, then its bases)
  // for a window message other than WM_COMMAND; null when there is none.
  const framework::MessageMapEntry* FindMessageEntry(UINT message) const;

  static const framework::MessageMap* GetThisMessageMap();
  virtual const framework::MessageMap* GetMessageMap() const;
};
