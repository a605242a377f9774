// The textbase manager's commands of the application (Manage Textbases:
// check, analyze, dump, load, recover, copy, rename, delete, clear record
// locks; View Check Textbase Report File; Dump Textbase States), installed
// as the application's command entries (app/app_command_entries.h), and the
// Change Indexing Mode dialog installed as the document's prompt.
#pragma once

void admInstallMaintenanceCommands();
void admRemoveMaintenanceCommands();
