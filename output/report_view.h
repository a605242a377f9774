// The report window (kind 132): the current set as one scrolling report,
// formatted at idle time through the textbase's current report form.
// CReportView is the window, its commands and its Find host; the overlay
// under the record panes shows the current-record frame, a tabular form's
// row lines and the interruption note. The logic is CReportViewHelper's.
#pragma once

#include <QPointer>
#include <cstdint>

#include "app/frames/find_replace_handler.h"
#include "forms/form_window_view.h"
#include "output/report_view_helper.h"

class CCmdUI;
class CFvarTNGDoc;

class CReportView : public CFormWindowView, public CSRHandler {
 public:
  CReportView();
  ~CReportView() override;

  CReportViewHelper& ReportHelper();
  QWidget* Overlay() const { return m_overlay; }

  void OnInitialUpdate() override;
  // Records written elsewhere (HINT_RECORDS_CHANGED): the report is
  // formatted again when it shows one of them.
  void OnUpdate(CView* sender, LPARAM hint, CCmdTarget* hintObject) override;
  void OnActivate(bool activating) override;

  void DoFindReplace(bool fromFindDialog, uint32_t flags, const QString& findText,
                     const QString& replaceText) override;

 protected:
  int OnCreate();
  void OnDestroy();
  bool OnWidgetEvent(QEvent* event) override;
  void OnViewportResized() override;
  CFvarTNGDoc* Document() const;
  bool NoneOf(uint32_t mask) const;
  // The view scrolled: panes follow.
  void OnScrolled();

  void OnShowImages();
  void OnUpdateShowImages(CCmdUI* pCmdUI);
  void OnDuplicate();
  void OnUpdateDuplicate(CCmdUI* pCmdUI);
  void OnDelete();
  void OnUpdateDelete(CCmdUI* pCmdUI);
  void OnOmit();
  void OnUpdateOmit(CCmdUI* pCmdUI);
  void OnCopyRecord();
  void OnUpdateCopyRecord(CCmdUI* pCmdUI);
  void OnHighlight(UINT id);
  void OnUpdateHighlight(CCmdUI* pCmdUI);
  void OnSelectWindowForm();
  void OnUpdateAlways(CCmdUI* pCmdUI);
  void OnFitWindow();
  void OnUpdateFitWindow(CCmdUI* pCmdUI);
  void OnEditCommand(UINT id);
  void OnUpdateEditCommand(CCmdUI* pCmdUI);
  void OnPrint(UINT id);
  void OnUpdatePrint(CCmdUI* pCmdUI);
  void OnFind();
  void OnRefresh();
  void OnPageCommand(UINT id);
  void OnUpdatePageCommand(CCmdUI* pCmdUI);
  void OnStopFormatting();
  void OnUpdateStopFormatting(CCmdUI* pCmdUI);
  LRESULT OnSizeChanged(WPARAM, LPARAM);
  LRESULT OnSetCurrentEntry(WPARAM index, LPARAM);
  LRESULT OnPlaceOverlay(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  QPointer<QWidget> m_overlay;
  bool m_scrolling = false;  // panes are being placed for a scroll
};
