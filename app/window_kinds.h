// The window kinds: one document template per kind, keyed by its resource
// id, whose string-table entry holds the window title and document name
// ("title\nname\n\n\n\ntype id\ntype name"). The template of kind 129 is the
// main one: opening a textbase file makes its document through it. Kinds
// 163, 164 and 173 are served by the templates of 140, 155 and 170.
//
// Each row names the classes the template makes: the document, the child
// frame and the view of the kind. A subsystem fills in its rows when it
// builds the windows; a template without classes makes nothing, so opening
// one of its windows fails.
#pragma once

#include <span>

#include "platform/framework/runtime_class.h"
#include "platform/framework/types.h"

struct WindowKindRow {
  UINT kind;                          // template resource id
  framework::RuntimeClass document;   // CFvarTNGDoc (145: CViewTextFileDoc)
  framework::RuntimeClass frame;      // CChildFrame unless the kind has its own
  framework::RuntimeClass view;       // the kind's view class
};

// The main template (129), then the window kinds in the order they are
// added to the application.
std::span<const WindowKindRow> fwWindowKinds();

// The kind whose template serves `kind` (163 -> 140, 164 -> 155,
// 173 -> 170); the kind itself otherwise.
UINT fwTemplateKindOf(UINT kind);
