// CFormWindowView: the view of a form window: a scroll view whose boxes its
// view helper lays out and fills from the textbase document's current
// record. The display, preview and report views (output/) derive from it
// with helpers of their own. Its own first update tells its frame what the
// kind's row says (menu bar, status layout, help topic), opens the window's
// current form (the basic form when there is none) and shows the first
// record of the current set.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/scroll_view.h"
#include "forms/document_window.h"

class QObject;

class CFormWindowView : public CScrollView, public CChildFrameView, public CDocumentWindow {
 public:
  CFormWindowView();
  ~CFormWindowView() override;

  CPersistentViewHelper& Helper() { return *m_helper; }

  void OnInitialUpdate() override;

  // What the child frame asks.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override;

  // What the document asks. The display window is made for no purpose of
  // its own (sub-id 0) and is one the user works in.
  UINT GetSubId() const override { return 0; }
  bool FormFailedToLoad() const override;
  bool IsInteractive() const override { return true; }
  void FireFormClose() override;
  void UpdateScrollSizes() override;
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  // A form window of another kind, over its own helper.
  explicit CFormWindowView(std::unique_ptr<CPersistentViewHelper> helper);
  int OnCreate();
  bool OnWidgetEvent(QEvent* event) override;
  // The window's visible part took a new size (the window resized, or a
  // scroll bar came or went): the scroll range is measured on it.
  virtual void OnViewportResized();
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CPersistentViewHelper> m_helper;
  QObject* m_painter = nullptr;  // paints the form's background under the boxes
  QObject* m_viewportWatcher = nullptr;  // tells OnViewportResized
};
