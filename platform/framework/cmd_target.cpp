// Message-map lookup: the class's own table first, then each base's.
#include "platform/framework/cmd_target.h"

#include <cassert>

#include "platform/framework/cmd_ui.h"

namespace {

// Finds the handler for a command or window message by walking a class's table and then its
// bases', so a derived entry hides a base one. Commands must also match the code and an inclusive
// id range. OnCmdMsg uses the entry found to answer, update or run a command.
const framework::MessageMapEntry* FindEntry(const framework::MessageMap* map, UINT message,
                                            int code, UINT id) {
  for (; map; map = map->base ? map->base() : nullptr) {
    for (const auto* entry = map->entries; entry->handler; ++entry) {
      if (entry->message != message) continue;
      if (message != WM_COMMAND) return entry;
      if (entry->code == code && entry->firstId <= id && id <= entry->lastId) return entry;
    }
  }
  return nullptr;
}

}  // namespace

const framework::MessageMap* CCmdTarget::GetThisMessageMap() {
  // The null handler ends the entry loop and the null base ends the walk up the classes.
  static constexpr framework::MessageMapEntry kEntries[] = {{0, 0, 0, 0, nullptr}};
  static constexpr framework::MessageMap kMap{nullptr, kEntries};
  return &kMap;
}

const framework::MessageMap* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }

bool CCmdTarget::OnCmdMsg(UINT id, int code, CCmdUI* cmdUI, CCmdHandlerInfo* info) {
  const auto* entry = FindEntry(GetMessageMap(), WM_COMMAND, code, id);
  if (!entry) return false;
  if (info) {
    info->target = this;
    return true;
  }
  if (code == CN_UPDATE_COMMAND_UI) {
    assert(cmdUI);
    // Cleared beforehand so that only this handler's own ContinueRouting call counts, which makes
    // the answer false.
    cmdUI->m_bContinueRouting = false;
    entry->handler(this, {id, 0, 0, cmdUI});
    const bool passedOn = cmdUI->m_bContinueRouting;
    cmdUI->m_bContinueRouting = false;
    return !passedOn;
  }
  const LRESULT result = entry->handler(this, {id, 0, 0, cmdUI});
  // A handler marked routeOnRefusal that returns 0 counts as not having handled the command.
  return !entry->routeOnRefusal || result != 0;
}

const framework::MessageMapEntry* CCmdTarget::FindMessageEntry(UINT message) const {
  return FindEntry(GetMessageMap(), message, 0, 0);
}
