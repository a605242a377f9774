// quillon: the desktop program for textbases.
#include "app/startup.h"

int main(int argc, char** argv) { return app::runQuillon(argc, argv); }
