// CInitialMessage: the notice after a textbase opened with its silent
// password (template 2006), with the choice to show it again next time.
// Help asks for topic 2006.
#pragma once

#include "platform/framework/dialog.h"

class CInitialMessage : public CDialog {
 public:
  explicit CInitialMessage(CWnd* parent = nullptr) : CDialog(2006, parent) {}

  int m_bShowWarning = 0;  // "Show Silent Password Warning"

 protected:
  void DoDataExchange(CDataExchange* pDX) override;
};
