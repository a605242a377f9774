// The two callbacks a textbase document hands the engine when it opens its
// textbase: the engine's Yes/No questions, and the access check of a
// textbase that has passwords. Both run on the user-interface thread
// inside dbOpenTextbase.
#pragma once

#include <cstdint>
#include <functional>

class CDBCtx;
class CDBHeader;

// Asks string `id` as a Yes/No question with no, one or two text arguments
// (a null first argument: none; a null second: one). Nonzero for Yes.
int docAskEngineQuestion(CDBCtx& dbctx, uint16_t id, const char* first, const char* second);

// The default access check of an open: with ACCESSF_MASTER the master
// password is asked; else with ACCESSF_EMPTY_OK whether the textbase needs
// no password; else the textbase password is asked. Nonzero lets the open
// go on.
int docCheckTextbasePassword(CDBHeader& header, uint16_t flags, int32_t extra);

// The password prompts belong to textbase administration, which installs
// them: each answers 0 when access was granted (the level set in the
// header) and -1 when the user cancelled. Until they are installed no
// password can be given: the engine opens a textbase with its silent
// password, or not at all.
using DOCPASSWORDPROMPT = std::function<int(CDBHeader& header, uint16_t flags)>;
void docSetPasswordPrompts(DOCPASSWORDPROMPT master, DOCPASSWORDPROMPT textbase);
// Whether administration installed the textbase password prompt.
bool docHasTextbasePasswordPrompt();
// Runs the textbase password prompt (flags 2: always ask, to change the
// password in use): 0 when access was granted, -1 when the user cancelled
// or no prompt is installed.
int docPromptTextbasePassword(CDBHeader& header, uint16_t flags);
