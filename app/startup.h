// Entry into the program: builds the application object and runs it.
#pragma once

namespace app {

// Runs quillon with the process's command line; answers the exit code.
int runQuillon(int argc, char** argv);

}  // namespace app
