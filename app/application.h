// The application object: starts the program with its main frame, takes the
// commands that belong to the whole program, and ends it.
#pragma once

#include "platform/framework/win_app.h"

class CFvarTNGApp : public CWinApp {
 public:
  bool InitInstance() override;

 protected:
  void OnAppExit();

  DECLARE_MESSAGE_MAP()
};
