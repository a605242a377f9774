// CFormWindowView: the view of a form window: a scroll view whose boxes its
// view helper lays out and fills from the textbase document's current
// record. It serves the display window (kind 130): on its first update it
// tells its frame the kind's menu bar, status layout and help topic, opens
// the window's current form (the basic form when there is none) and shows
// the first record of the current set.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "forms/persistent_view_helper.h"
#include "platform/framework/scroll_view.h"

class QObject;

class CFormWindowView : public CScrollView, public CChildFrameView {
 public:
  CFormWindowView();
  ~CFormWindowView() override;

  CPersistentViewHelper& Helper() { return *m_helper; }

  void OnInitialUpdate() override;

  // What the child frame asks.
  void OnActivate(bool activating) override;
  int FocusCurrentBox() override;
  bool QueryCloseForm() override;

 protected:
  int OnCreate();
  bool OnWidgetEvent(QEvent* event) override;
  void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  std::unique_ptr<CPersistentViewHelper> m_helper;
  QObject* m_painter = nullptr;  // paints the form's background under the boxes
};
