// Entry into the program: for now an empty main window with its menu bar;
// the application object's full start-up replaces this.
#include "app/startup.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>

namespace app {

int runQuillon(int argc, char** argv) {
  QApplication qapp(argc, argv);
  QApplication::setApplicationName("quillon");
  QMainWindow main;
  main.setWindowTitle("Quillon");
  QMenu* file = main.menuBar()->addMenu("&File");
  file->addAction("E&xit", &main, &QMainWindow::close);
  main.resize(900, 640);
  main.show();
  return QApplication::exec();
}

}  // namespace app
