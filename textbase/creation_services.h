// Making a textbase from a structure definition file: textbase
// administration installs the maker (admCreateTextbaseFromDefinitionFile),
// and the subsystems that make textbases of their own from a template (the
// thesaurus set-up) call it here. The caller has checked the name and made
// the creation mark (CFvarTNGApp::CheckTextbaseNameFree,
// CreateSQLTextbase) and removes what was made when it fails.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CDBCtx;

// Makes the textbase `name` in `folder` from the definition file
// `definitionPath` through `dbctx` (errors reported there): 0, or -1. On a
// server (`server` neither empty nor the embedded instance) the textbase
// goes into the database `databaseId` that CreateSQLTextbase made.
using DOCDEFINITIONMAKER =
    std::function<int(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                      const std::string& definitionPath, const std::string& server, int32_t databaseId)>;
void docSetDefinitionFileMaker(DOCDEFINITIONMAKER maker);
int docCreateTextbaseFromDefinitionFile(CDBCtx& dbctx, const std::string& folder, const std::string& name,
                                        const std::string& definitionPath, const std::string& server = {},
                                        int32_t databaseId = 0);
