// The first-window decisions.
#include "textbase/initial_window.h"

#include "app/window_kinds.h"
#include "engine/menuline.h"

namespace {

constexpr uint16_t IDS_EMPTY_READ_ONLY = 16908;  // "The textbase is empty, ... no window will appear ..."
constexpr uint16_t IDS_EMPTY_NEW_RECORD = 21381; // "The textbase is empty, ... The Edit New Record window will open ..."


int MenuLineChoice(const MenuLineEx& line) {
  switch (line.initialAction) {
    case MLACT_WINDOW: return line.actionArgument;
    case MLACT_QUERY: return IWC_SAVED_QUERIES;
    case MLACT_HTML_APP: return IWC_APPLICATION;
    default: return IWC_QUERY_SCREEN;
  }
}

}  // namespace

int docInitialWindowChoice(const INITIALCHOICEFACTS& facts) {
  int choice;
  if (facts.flags & IWF_MENU_LINE) {
    choice = facts.menuLine ? MenuLineChoice(*facts.menuLine) : IWC_QUERY_SCREEN;
  } else if (facts.textbaseSetting > 0) {
    choice = facts.textbaseSetting;
  } else {
    choice = facts.preference;
  }
  // An empty textbase offers nothing to search: a new record instead.
  if (choice != IWC_NONE && facts.empty && facts.emptyNotify) choice = IWC_EDIT_NEW_RECORD;
  return choice;
}

INITIALWINDOWPLAN docPlanInitialWindow(const INITIALWINDOWFACTS& f) {
  INITIALWINDOWPLAN plan;
  const bool reopen = f.flags & IWF_REOPEN;
  if (f.readOnly && !reopen && f.empty) {
    // Nothing to search and nothing may be added.
    if (f.emptyNotify) {
      plan.message = IDS_EMPTY_READ_ONLY;
    } else {
      plan.action = IWA_QUERY_SCREEN;
    }
  } else if (f.choice == IWC_EDIT_NEW_RECORD && !f.readOnly && !reopen && !f.noAutoEdit) {
    if (f.emptyNotify && f.empty) plan.message = IDS_EMPTY_NEW_RECORD;
    plan.action = IWA_EDIT_NEW_RECORD;
  } else if (!f.empty) {
    if (f.choice == IWC_NONE) {
      plan.activate = false;
    } else if (f.choice == IWC_EDIT_NEW_RECORD || f.queryWindowExists) {
      // No window of its own: an edit window could not open here, and a
      // query window is there already.
    } else if (f.choice == IWC_COMMAND_QUERY) {
      plan.action = IWA_COMMAND_QUERY;
    } else if (f.choice == IWC_SAVED_QUERIES) {
      plan.action = IWA_SAVED_QUERIES;
    } else {
      plan.action = IWA_QUERY_SCREEN;
    }
  } else if (!f.readOnly && !f.noAutoEdit) {
    plan.action = f.emptyNotify ? IWA_EDIT_NEW_RECORD : IWA_QUERY_SCREEN;
  }
  return plan;
}

bool docLastWindowLeavesNone(UINT kind, int choice) {
  switch (kind) {
    case KIND_EDIT: return choice == IWC_EDIT_NEW_RECORD;
    case KIND_QUERY_SCREEN: return choice == IWC_QUERY_SCREEN_CHOSEN;
    case KIND_COMMAND_QUERY: return choice == IWC_COMMAND_QUERY;
    case KIND_SAVED_QUERIES:
    case KIND_PRINT_PREVIEW: return true;
    default: return false;
  }
}
