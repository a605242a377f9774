// The window kinds: one document template per kind, keyed by its resource
// id, whose string-table entry holds the window title and document name
// ("title\nname\n\n\n\ntype id\ntype name"). The template of kind 129 is the
// main one: opening a textbase file makes its document through it. Kinds
// 163, 164 and 173 are served by the templates of 140, 155 and 170.
//
// Each row names the classes the template makes (the document, the child
// frame and the view of the kind), what the kind's view tells its child
// frame on its first update (the menu bar, the status-bar layout and the
// help topic) and the icon its frames show. A subsystem puts its view class into its rows when it builds
// the windows; until then a kind's view is the placeholder that says which
// window it is (textbase/placeholder_view.h). A template without classes
// makes nothing, so opening one of its windows fails.
#pragma once

#include <cstdint>
#include <span>

#include "app/window_kind_ids.h"
#include "platform/framework/runtime_class.h"
#include "platform/framework/types.h"

// What a kind's windows are like.
enum : uint8_t {
  KINDF_INVISIBLE = 0x1,     // made without being shown (printing, writing to files)
  KINDF_NO_PLACEMENT = 0x2,  // keeps no placement and no bar state
};

struct WindowKindRow {
  UINT kind;                          // template resource id
  framework::RuntimeClass document;   // CFvarTNGDoc (145: CViewTextFileDoc)
  framework::RuntimeClass frame;      // CChildFrame unless the kind has its own
  framework::RuntimeClass view;       // the kind's view class
  UINT menuBar;                       // the menu bar while active; 0 none (the frame is never shown)
  int statusLayout;                   // the main frame's status layout while active; -1 none
  UINT helpTopic;                     // the window's help topic; 0 none
  uint8_t flags;                      // KINDF_*
  const char* icon;                   // the toolbar picture that is the frames' icon; null none
};

// The main template (129), then the window kinds in the order they are
// added to the application: the table the composition installed (empty
// before it did).
std::span<const WindowKindRow> fwWindowKinds();

// The kind whose template serves `kind` (163 -> 140, 164 -> 155,
// 173 -> 170); the kind itself otherwise.
UINT fwTemplateKindOf(UINT kind);

// The row of template `kind`; null for a kind without a template of its own
// (163, 164 and 173 among them: ask for fwTemplateKindOf's).
const WindowKindRow* fwFindWindowKind(UINT kind);

// The toolbar picture that is the icon of window kind `kind` (a kind a
// template serves takes its template's); "" for a kind without one.
const char* fwWindowKindIcon(UINT kind);

// Installs what the subsystems give the document beside their windows
// (their tool commands and dialogs), through the composition's installer.
void fwInstallSubsystemServices();

// Installs the commands the subsystems run for the document (the batch
// runs, the document's output, mail, import and administration commands),
// as the application object is made, and takes them away as it goes.
void fwInstallSubsystemCommands();
void fwRemoveSubsystemCommands();

// What the composition folder (program/) hands this floor at start-up: the
// window-kind table names every subsystem's views and the installers name
// every subsystem, which this floor may not. A member left null does
// nothing (and the table is empty).
struct PROGRAMCOMPOSITION {
  std::span<const WindowKindRow> (*windowKinds)() = nullptr;
  void (*installServices)() = nullptr;
  void (*installCommands)() = nullptr;
  void (*removeCommands)() = nullptr;
};
void fwSetComposition(const PROGRAMCOMPOSITION& composition);
