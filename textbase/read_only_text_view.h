// CReadOnlyTextView: the base of the windows that show a text file read-only
// (the log, the check report, the textbase information, the textbase list,
// the exception file). On its first update it tells its child frame the
// kind's menu bar, status layout and help topic, makes itself the frame's
// find handler (Find only), takes the focus, comes to the top, turns
// read-only and calls Refresh. Find searches the text from the caret.
//
// RefreshFromFile reads a file under the wait cursor into the window and
// puts the caret at the end with the last lines in view; a file past the
// window's limit (16 MiB unless the window asks for less) shows its first
// part after saying so (17229).
#pragma once

#include <string>

#include <QPoint>

#include "app/frames/child_frame_view.h"
#include "app/frames/find_replace_handler.h"
#include "platform/framework/edit_view.h"

class CFvarTNGDoc;

class CReadOnlyTextView : public CEditView, public CChildFrameView, public CSRHandler {
 public:
  // The most of a file the window shows.
  static constexpr int64_t kMaxShownBytes = int64_t{16} << 20;

  UINT GetWindowKind() const { return m_nKind; }
  CFvarTNGDoc* GetTextbaseDocument() const;

  // The text windows' context menu: Copy and Find.
  static constexpr UINT kContextMenu = 198;

  // Reads the window's file again (Window > Refresh).
  virtual void Refresh() = 0;
  // Shows the context menu at a screen point (the right button does);
  // true when an item was chosen.
  bool ShowContextMenu(const QPoint& screenPos);

  void OnInitialUpdate() override;

  // CChildFrameView: the text takes the focus; nothing to confirm.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override { return true; }

  // CSRHandler: Find in the text.
  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                     const QString& replaceText) override;

 protected:
  explicit CReadOnlyTextView(UINT kind) : m_nKind(kind) {}

  // Edit > Copy (the selection) and Find (the main frame's find dialog on
  // this text), from the menu bar and the context menu alike.
  void OnEditCopy();
  void OnUpdateEditCopy(CCmdUI* pCmdUI);
  void OnEditFind();
  void OnUpdateEditFind(CCmdUI* pCmdUI);
  DECLARE_MESSAGE_MAP()

  // Shows the file at `path` (see above); false, with the text left as it
  // was and the error told, when it cannot be read.
  bool RefreshFromFile(const std::string& path, int64_t limitBytes = kMaxShownBytes);
  // Prints the text with the document's title set to `titleId`'s text for
  // the job, put back after.
  void PrintUnderTitle(uint16_t titleId);
  QString GetPrintJobName() const override;
  // Puts the caret at the end of the text and scrolls it into view, now and
  // again once the window has laid its lines out.
  void ShowEnd();

 private:
  UINT m_nKind;
  QString m_strJobName;  // set while PrintUnderTitle prints
};
