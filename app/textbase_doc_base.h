// CTextbaseDocBase: what the application object asks of the textbase
// document (CFvarTNGDoc, one per open textbase). The document class derives
// from it; the application opens documents through the framework's
// templates and keeps a pointer to the current one.
#pragma once

#include "platform/framework/document.h"

class CDBCtx;

class CTextbaseDocBase : public CDocument {
 public:
  // The engine context of the document's textbase.
  virtual CDBCtx* GetDBCtx() = 0;
  // Whether the document is the menu-screen pseudo document ("<Search
  // Menu>", open mode 11) rather than a textbase.
  virtual bool IsMenuScreenDocument() const = 0;
  // Whether the user files of the textbase and its secondary textbases must
  // be upgraded now that it opened.
  virtual bool UserFilesNeedUpgrade() const = 0;
  // Closes every window of the document (the document stays).
  virtual void CloseAllWindows() = 0;
  // Opens the first window after an open: `choice` is the after-open
  // value (0: as the textbase and the options say).
  virtual void OpenInitialWindow(int choice) = 0;
  // One idle slice of the report and write-to-file windows; true while one
  // of them has records left to format or write.
  virtual bool DoIdleWork() = 0;
};
