// CWriteToFileView: the hidden window of kind 156 that carries a text, RTF
// or clipboard write job for the document (CWriteToFileViewHelper does
// the work). It opens no form of its own: binding a job does.
#pragma once

#include <memory>

#include "app/frames/child_frame_view.h"
#include "output/write_to_file_helper.h"
#include "platform/framework/view.h"
#include "forms/document_window.h"

class CWriteToFileView : public CView, public CChildFrameView, public CDocumentWindow {
 public:
  CWriteToFileView() : m_helper(std::make_unique<CWriteToFileViewHelper>()) {}

  CWriteToFileViewHelper& Helper() { return *m_helper; }

  void OnInitialUpdate() override;

  // CChildFrameView: a hidden window is never active.
  void OnActivate(bool) override {}
  int FocusCurrentBox() override { return 0; }
  bool QueryCloseForm() override { return true; }

  // CDocumentWindow: nobody works in a write window.
  UINT GetSubId() const override { return 0; }
  bool FormFailedToLoad() const override { return false; }
  bool IsInteractive() const override { return false; }
  void FireFormClose() override { m_helper->FireFormClose(); }
  void UpdateScrollSizes() override {}
  bool IsOverwriteModeActive() const override { return false; }

 protected:
  // A writer window of another kind (the HTML writer) brings its helper.
  explicit CWriteToFileView(std::unique_ptr<CWriteToFileViewHelper> helper) : m_helper(std::move(helper)) {}

 private:
  std::unique_ptr<CWriteToFileViewHelper> m_helper;
};
