// What the image windows give the rest of the program: the name the
// annotation file's Save As proposes, and Manage Image Annotations (32837).
#pragma once

void imgInstallImageWindowCommands();
void imgRemoveImageWindowCommands();
