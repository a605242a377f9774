// The view helper of one of the document's windows, whatever subsystem
// made it: a form window's, or a write or print window's. Output answers
// it through the service it registers (textbase/doc_commands.h), since it
// knows the views of its own windows; the document asks it for the helper
// of any window.
#pragma once

class CPersistentViewHelper;
class CView;

// The helper of `view`; null for a view that has none (a placeholder, a
// hosted page).
CPersistentViewHelper* docViewHelperOf(CView* view);
