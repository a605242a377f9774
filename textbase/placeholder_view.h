// CPlaceholderView: the view of a window kind whose own view is not part of
// the program yet. It says which window it is and nothing more, but opens,
// activates, keeps its placement and closes like the window it stands for,
// so that the document's roads through the windows can be walked.
//
// Each kind gets a class of its own (CPlaceholderViewOf<kind>), since the
// document tells the kind of a view by its class.
#pragma once

#include "app/frames/child_frame_view.h"
#include "platform/framework/view.h"
#include "forms/document_window.h"

class CPlaceholderView : public CView, public CChildFrameView, public CDocumentWindow {
 public:
  // The template kind the view stands for.
  UINT GetTemplateKind() const { return m_nKind; }
  // The window kind it shows: the template kind, or 163 for a menu screen
  // made with a sub-id and 164 for a printing window made for a preview.
  UINT GetWindowKind() const;

  void OnInitialUpdate() override;

  // CChildFrameView: nothing to activate, focus or confirm.
  void OnActivate(bool) override {}
  int FocusCurrentBox() override { return 0; }
  bool QueryCloseForm() override { return true; }

  // CDocumentWindow: the user works in the kinds whose form windows are
  // made for it; there is no form to load, close or scroll.
  UINT GetSubId() const override { return m_nSubId; }
  bool FormFailedToLoad() const override { return false; }
  bool IsInteractive() const override;
  void FireFormClose() override {}
  void UpdateScrollSizes() override {}
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  explicit CPlaceholderView(UINT kind) : m_nKind(kind) {}
  QWidget* CreateWidget(QWidget* parent) override;

 private:
  UINT m_nKind;
  UINT m_nSubId = 0;  // the document's window sub-id when the view was made
};

template <UINT Kind>
class CPlaceholderViewOf : public CPlaceholderView {
 public:
  CPlaceholderViewOf() : CPlaceholderView(Kind) {}
};
