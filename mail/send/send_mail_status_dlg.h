// The status dialog of a per-record mail run (template 2755 "Send Mail
// Operation Status"). It has no worker: each tick of its timer mails one
// record through the document and shows the messages sent (1191), not
// sent (1190) and the percent done. Stop (3088), Enter and Escape ask 17208
// "Processing interrupted by user. Stop processing?"; while the question
// is open no record goes, and Yes ends the run at the next tick.
#pragma once

#include <cstdint>

#include "platform/framework/dialog.h"

struct WRITEDESC;

class CSendMailStatusDlg : public CDialog {
 public:
  static constexpr UINT kTemplate = 2755;

  explicit CSendMailStatusDlg(CWnd* parent = nullptr);
  // The prepared job (its options and document), the temporary file kind
  // and the records of the set.
  void Init(WRITEDESC* job, int kind, int32_t count);

  // One tick's work, as the timer does it (tests drive it directly).
  void Tick();
  // Stop: asks, and with Yes the run ends at the next tick.
  void OnStop();
  int32_t NextIndex() const { return m_index; }
  bool Asking() const { return m_asking; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override { OnStop(); }
  void OnCancel() override { OnStop(); }
  void OnTimer(UINT_PTR id);
  DECLARE_MESSAGE_MAP()

 private:
  void Show();

  WRITEDESC* m_job = nullptr;
  int m_kind = 0;
  int32_t m_count = 0;
  int32_t m_index = 0;
  bool m_stop = false;
  bool m_asking = false;
  float m_fraction = 0.0f;
};
