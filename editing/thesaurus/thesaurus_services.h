// What the thesaurus gives the rest of the program: the document's Set Up
// Thesaurus (33069) and Maintain Thesaurus (33068) commands, and the
// thesaurus dialogs the browsers open. Installed once at start-up.
#pragma once

void edtInstallThesaurus();
