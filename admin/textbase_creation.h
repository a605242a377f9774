// Making a textbase's files from a structure: a newly defined one, the
// structure of another textbase, or a structure definition file. Each call
// works on a creation request (DBEDIT) whose header is bound to the new
// textbase's folder and name; the caller has checked the name
// (CFvarTNGApp::CheckTextbaseNameFree) and made the creation mark
// (CFvarTNGApp::CreateSQLTextbase), and removes what was made when a call
// fails (CFvarTNGApp::DeleteTextbase). Each answers 0 or -1, the engine's
// error reported.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/textbase.h"

class CDBCtx;
struct DBEDIT;

// A creation request for the textbase `name` in `folder`, made through
// `dbctx` (whose program context decides the user file directory): a new
// header bound to the new textbase's files, with no fields, fresh, for 25
// simultaneous users, on `server` (empty: the embedded instance).
std::unique_ptr<DBEDIT> admMakeCreationRequest(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                                               const std::string& server = {});

// The request's header as the new textbase's structure (source kind 1):
// the textbase file, then the user file.
int admCreateNewTextbase(DBEDIT& request);

// Opens the structure header of the textbase the request's source folder,
// name and extension name ("cba" or "tba") and finds what a copy may take
// from it: the validation and substitution lists (a live field has one, and
// the source is on the server the program is connected to), the public
// elements, the user file (private elements there, and no user file of the
// new name yet) and the passwords (a master password). Asks the source's
// master password first; -1 when it is not given or the source cannot be
// read. The header becomes the request's source header.
int admLoadCopySource(DBEDIT& request);

// The new textbase from the source header's structure and what the request
// chose to copy. With `takeSourceServer` the new textbase is on the
// source's server. Fields marked deleted go for good when only the lists
// are copied (no element keeps their numbers); Automatic Number fields go
// on from the source's next numbers. A failed list copy is reported and the
// copy goes on without lists.
int admCreateTextbaseByCopy(DBEDIT& request, bool takeSourceServer);

// The new textbase from the structure definition file of the request's
// source folder, name and extension ("cbb", or "tbb" of an earlier
// format); `access` decides a definition with a master password. A file
// that cannot be read names its line and makes nothing.
int admCreateTextbaseFromDefinitionFile(DBEDIT& request, const ACCESSPROC& access);

// The same for a definition file named by its path (the thesaurus
// set-up's template), with no password callback: the maker
// docCreateTextbaseFromDefinitionFile calls.
int admMakeFromDefinitionFile(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                              const std::string& definitionPath, const std::string& server, int32_t databaseId);
