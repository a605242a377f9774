// Entry into the program: the Qt application, then the application object
// runs until its main frame closes.
#include "app/startup.h"

#include <QApplication>

#include "app/application.h"
#include "platform/framework/hosted_browser_setup.h"

namespace app {

int runQuillon(int argc, char** argv) {
  // The thesaurus pages and the HTML preview need the browser to start,
  // also for root, whose start the browser would otherwise end at once.
  framework::PrepareHostedBrowser();
  // The application object names the program (string 128), for every
  // window and message box.
  QApplication qapp(argc, argv);
  CFvarTNGApp theApp;
  return AfxWinMain(theApp);
}

}  // namespace app
