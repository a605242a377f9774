// Entry into the program: the Qt application, then the application object
// runs until its main frame closes.
#include "app/startup.h"

#include <QApplication>

#include "app/application.h"

namespace app {

int runQuillon(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("quillon");
  CFvarTNGApp theApp;
  return AfxWinMain(theApp);
}

}  // namespace app
