// CReportViewRecordPane: a child window of the report view (control id
// 1017) that shows one formatted record. Its helper part holds a copy of
// the report form, into which the record's layout snapshot is restored;
// the report keeps a pool of panes and binds them to the records in view.
// A click on the pane or its boxes makes its record current first; keys,
// the wheel, scripts and finding across records go to the report helper.
#pragma once

#include "output/report_ws_view_helper.h"
#include "platform/framework/wnd.h"

class CReportViewHelper;
struct WSRECORD;

constexpr int IDC_RECORD_PANE = 1017;

// Helper flags of a pane.
enum : uint16_t {
  HELPER_PANE = 0x0800,         // the helper is a report's record pane
  HELPER_PANE_HIDDEN = 0x1000,  // the pane's window is hidden
  HELPER_PANE_IN_USE = 0x2000,  // marked during a rebinding
};

class CReportViewRecordPane : public CWnd, public CReportWSViewHelper {
 public:
  explicit CReportViewRecordPane(CReportViewHelper& report);
  ~CReportViewRecordPane() override;

  // Makes the window (hidden, over the report view's client area) and the
  // form from the report helper's definition; false when either fails.
  bool Build();

  CReportViewHelper& Report() const { return m_report; }
  WSRECORD* Entry() const { return m_entry; }
  void Bind(WSRECORD& entry);
  // Unbinds the pane and hides it.
  void Release();
  bool IsCurrent() const { return m_current; }
  // The entry became (or stopped being) current: the first box takes the
  // focus, or the current box lets it go.
  void SetCurrent(bool current, bool focusFirst = true);
  // Focuses the first box (down) or the last one, with the caret at the
  // end of its text, and moves to its first (or last) highlighted hit: 1
  // when it has one.
  int GoToEdgeHit(bool down);
  // Focuses the first box, or the last with the caret at the end of its
  // text, before a search of the record from its edge.
  CBox* FocusEdgeBox(bool down);

  // --- The helper part ---------------------------------------------------------------

  void PlacePane(const WSRECORD& entry) override;
  QWidget* BoxWindowParent() const override { return GetWidget(); }
  int OnRecordBoxPress(CBox* box) override;
  int SetCurrentBox(CBox* box) override;
  void ShowView(bool show) override;
  // Panes start no script, fire no form or record events and ask no
  // prompted texts: the report did.
  int PrepareRunTimeValues() override;
  int FireFormOpen() override { return 1; }
  int FireFormClose() override { return 1; }
  int FireRecordOpen() override { return 1; }
  int RunFormScript(const std::string& procedure) override;
  int OnKeyMessage(uint32_t key, uint32_t flags, unsigned message) override;
  int OnMouseWheel(int delta) override;
  void EnsureBoxVisible(CBox* box) override;
  void ShowContextMenu(int x, int y) override;
  // The report laid the record out with its pictures: a pane shows them
  // as they come.
  bool LoadsPicturesAway() const override { return true; }
  // The record's boxes stay where the snapshot put them.
  int Relayout(int what) override;
  void Invalidate(bool updateNow) override;
  void UpdateScrollSizes(int, int) override {}
  int IsPlainTextOutput() const override;
  int IsBoxListCode(uint8_t code) const override { return code == BOXLIST_RECORD ? 1 : 0; }
  // Within the record: found (1, the match selected in its box with the
  // focus) or not (0), silently; the report goes on to the other records.
  int ReplaceInForm(CBox* box, int position, uint32_t flags, const std::string& findText) override;

 protected:
  QWidget* CreateWidget(QWidget* parent) override;
  bool OnWidgetEvent(QEvent* event) override;

 private:
  CReportViewHelper& m_report;
  WSRECORD* m_entry = nullptr;
  bool m_current = false;
};
